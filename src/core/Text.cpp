/*
 * Converts between raw bytes and QString, and builds LIKE patterns for bound statement values. GBK
 * conversion goes through iconv using GB18030, replacing undecodable bytes instead of failing;
 * decodeLocalText tries UTF-8 first and falls back to GBK. The LIKE helpers escape with a
 * backslash, so their patterns only match as intended together with likeEscapeClause().
 */
#include "core/Text.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace tarvik {

bool isValidUtf8(const QByteArray& bytes) { return QByteArrayView(bytes).isValidUtf8(); }

namespace {

// GB18030 (a superset of GBK) through the C library's converter.
QByteArray convert(const char* to, const char* from, const QByteArray& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return {};
    QByteArray out;
    // Reserves four output bytes per input byte plus slack: 10 input bytes reserve 56.
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1)) break;
        if (errno == EILSEQ || errno == EINVAL) {
            // An invalid or cut-off sequence: keep going with a replacement.
            ++src;
            --srcLeft;
            if (dstLeft >= 3 && qstrcmp(to, "UTF-8") == 0) {
                memcpy(dst, "\xEF\xBF\xBD", 3);
                dst += 3;
                dstLeft -= 3;
            } else if (dstLeft >= 1) {
                *dst++ = '?';
                --dstLeft;
            }
        } else {
            break; // E2BIG cannot happen with the room reserved above
        }
    }
    // Trims the buffer to the bytes actually written.
    out.resize(out.size() - int(dstLeft));
    iconv_close(cd);
    return out;
}

} // namespace

QString fromGbk(const QByteArray& bytes) { return QString::fromUtf8(convert("UTF-8", "GB18030", bytes)); }

QByteArray toGbk(const QString& text) { return convert("GB18030", "UTF-8", text.toUtf8()); }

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
        // Example: 50%_a becomes 50\%\_a.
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

void appendCriterion(QString& sql, QVariantList& values, const QString& expr, const QString& text, bool exact) {
    if (exact) {
        sql += QStringLiteral(" AND ") + expr + QStringLiteral(" = ?");
        values << text;
    } else {
        // Example: text a_b appends " AND expr LIKE ? ESCAPE '\'" and binds %a\_b%.
        sql += QStringLiteral(" AND ") + expr + QStringLiteral(" LIKE ?") + likeEscapeClause();
        values << containsPattern(text);
    }
}

} // namespace tarvik

namespace tarvik {
// Counts code points, not UTF-16 units: a character outside the Basic Multilingual Plane counts 1
// here, although QString::size() gives 2.
int textLength(const QString& s) { return int(s.toUcs4().size()); }
} // namespace tarvik
