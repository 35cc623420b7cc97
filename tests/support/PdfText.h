#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace tarvik::test {

// The text of a PDF as pdftotext reads it, without any white space (so that
// a test reads a printout's texts whatever the line breaks); empty when the
// file cannot be read.
inline QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace tarvik::test
