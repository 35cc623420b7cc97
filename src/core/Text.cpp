#include "core/Text.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace tarvik {

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)d.decode(bytes);
    return !d.hasError();
}

QString fromGbk(const QByteArray& bytes) {
    QStringDecoder d("GB18030");
    if (!d.isValid()) return QString::fromLatin1(bytes);
    return d.decode(bytes);
}

QByteArray toGbk(const QString& text) {
    QStringEncoder e("GB18030");
    if (!e.isValid()) return text.toLatin1();
    return e.encode(text);
}

QString decodeLocalText(const QByteArray& bytes) {
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
    if (isValidUtf8(b)) return QString::fromUtf8(b);
    return fromGbk(b);
}

QString escapeLike(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString containsPattern(const QString& text) {
    return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%');
}

QString startsWithPattern(const QString& text) { return escapeLike(text) + QLatin1Char('%'); }

QString likeEscapeClause() { return QStringLiteral(" ESCAPE '\\'"); }

} // namespace tarvik

namespace tarvik {
int textLength(const QString& s) { return int(s.toUcs4().size()); }
} // namespace tarvik
