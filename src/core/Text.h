#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace tarvik {

// Decodes text written elsewhere: UTF-8 when the bytes are valid UTF-8
// (a byte-order mark is dropped), otherwise GBK.
QString decodeLocalText(const QByteArray& bytes);
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);
bool isValidUtf8(const QByteArray& bytes);

// A LIKE pattern that finds `text` anywhere, with %, _ and the escape
// character escaped; use with likeEscapeClause().
QString containsPattern(const QString& text);
QString startsWithPattern(const QString& text);
QString escapeLike(const QString& text);
// " ESCAPE '\'" for both backends.
QString likeEscapeClause();
// Adds " AND expr = ?" (exact) or " AND expr LIKE ?" finding `text`
// anywhere to a statement and its values; `expr` is fixed text of the
// program, the text is bound.
void appendCriterion(QString& sql, QVariantList& values, const QString& expr, const QString& text, bool exact);

// Length in characters as the database counts it.
int textLength(const QString& s);

} // namespace tarvik
