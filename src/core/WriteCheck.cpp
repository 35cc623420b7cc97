/*
 * Refuses text values too long for their columns before a write is sent. A small tokenizer and
 * parser read INSERT … VALUES and UPDATE … SET statements. Each placeholder that stands alone as a
 * column's value is mapped to that column's declared width in the schema catalog. checkTextWidths
 * caches these slots per statement text and thread, compares each bound string against them, and
 * throws TextTooLong on the first overflow. TextTooLong carries table, column and width, so
 * callers can turn it back into a Result.
 */
#include "core/WriteCheck.h"

#include "core/FieldCheck.h"
#include "core/Schema.h"
#include "core/Text.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace tarvik {

TextTooLong::TextTooLong(const QString& table, const QString& column, int width, const QString& statement)
    : DbError(tooLongMessage(column, width), statement), m_table(table), m_column(column), m_width(width) {}

Result TextTooLong::result(const QString& label) const {
    // An empty label falls back to the column's own name in the message.
    return Result::fail(tooLongMessage(label.isEmpty() ? m_column : label, m_width), m_column);
}

namespace {

// The statement text as far as the analysis needs it: names, quoted text,
// placeholders and single punctuation characters.
struct Token {
    // Word is an unquoted identifier or keyword, Name a double-quoted identifier, and Literal
    // single-quoted text.
    enum Kind { Word, Name, Literal, Placeholder, Punct } kind;
    QString text; // a word or a quoted name without its quotes; the character of Punct
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

QList<Token> tokenise(const QString& sql) {
    QList<Token> out;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'' || c == u'"') {
            // '' inside quoted text continues it; the pieces join into one token
            qsizetype end = i + 1;
            for (;;) {
                // Example: in 'it''s' the first closing quote is followed by another, so the scan
                // skips both and stops at the last one; the token text keeps the doubled quote as
                // written.
                end = sql.indexOf(c, end);
                // An unclosed quote runs to the end of the statement.
                if (end < 0) end = n;
                if (end + 1 < n && sql.at(end + 1) == c) {
                    end += 2;
                    continue;
                }
                break;
            }
            out.append({c == u'"' ? Token::Name : Token::Literal, sql.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c == u'?') {
            out.append(Token{Token::Placeholder, QString()});
            ++i;
        } else if (isWordChar(c)) {
            qsizetype end = i + 1;
            while (end < n && isWordChar(sql.at(end))) ++end;
            out.append({Token::Word, sql.mid(i, end - i)});
            i = end;
        } else {
            // Any other character, including ( , ) = and ., becomes a one-character Punct token;
            // operators of several characters split into several tokens.
            out.append({Token::Punct, QString(c)});
            ++i;
        }
    }
    return out;
}

// Walks the token list once through m_pos; each Parser serves one call of insert() or update().
class Parser {
public:
    explicit Parser(const QString& sql) : m_tokens(tokenise(sql)) {}

    QList<TextSlot> insert() {
        // Any departure from the expected shape returns no slots at all, so the widths of a
        // statement the parser does not follow are never checked.
        if (!word(u"INSERT") || !word(u"INTO")) return {};
        const QString table = name();
        if (table.isEmpty() || !punct(u'(')) return {};
        QStringList columns;
        do {
            const QString column = name();
            if (column.isEmpty()) return {};
            columns << column;
        } while (punct(u','));
        if (!punct(u')') || !word(u"VALUES")) return {};
        QList<TextSlot> out;
        // Placeholder numbering continues across rows: in VALUES (?, ?), (?, ?) the second row's
        // placeholders are 2 and 3.
        do {
            if (!punct(u'(')) return {};
            qsizetype index = 0;
            for (;;) {
                // More values than columns in a row, or fewer (checked after the row), abandons
                // the whole analysis.
                if (index >= columns.size()) return {};
                expression(table, columns.at(index), out);
                ++index;
                if (punct(u')')) break;
                if (!punct(u',')) return {};
            }
            if (index != columns.size()) return {};
        } while (punct(u','));
        return out;
    }

    QList<TextSlot> update() {
        if (!word(u"UPDATE")) return {};
        const QString table = name();
        if (table.isEmpty() || !word(u"SET")) return {};
        QList<TextSlot> out;
        do {
            const QString column = name();
            if (column.isEmpty() || !punct(u'=')) return {};
            // At WHERE the expression stops and the comma test fails, so placeholders of the
            // condition are counted by nobody and never mapped.
            expression(table, column, out);
        } while (punct(u','));
        return out;
    }

private:
    bool atEnd() const { return m_pos >= m_tokens.size(); }
    const Token& peek() const { return m_tokens.at(m_pos); }

    bool word(QStringView w) {
        if (atEnd() || peek().kind != Token::Word || peek().text.compare(w, Qt::CaseInsensitive) != 0) return false;
        ++m_pos;
        return true;
    }
    bool punct(QChar c) {
        if (atEnd() || peek().kind != Token::Punct || peek().text.at(0) != c) return false;
        ++m_pos;
        return true;
    }
    // A table or column name, possibly qualified (the last part counts).
    QString name() {
        QString out;
        do {
            if (atEnd() || (peek().kind != Token::Word && peek().kind != Token::Name)) return {};
            // Each part replaces the previous one: main.T yields T.
            out = m_tokens.at(m_pos++).text;
        } while (punct(u'.'));
        return out;
    }

    // One value expression, up to a ',' or ')' outside parentheses or a
    // clause word (WHERE, FROM, RETURNING); a lone placeholder is the
    // column's value. Every placeholder is counted.
    void expression(const QString& table, const QString& column, QList<TextSlot>& out) {
        const qsizetype start = m_pos;
        int depth = 0;
        int firstParameter = -1;
        while (!atEnd()) {
            const Token& t = peek();
            if (t.kind == Token::Punct) {
                const QChar c = t.text.at(0);
                // A ',' or ')' at depth zero ends the value; one inside parentheses, as in
                // coalesce(?, 'x'), belongs to it.
                if (depth == 0 && (c == u',' || c == u')')) break;
                if (c == u'(') ++depth;
                if (c == u')') --depth;
            } else if (t.kind == Token::Word && depth == 0 &&
                       (t.text.compare(u"WHERE", Qt::CaseInsensitive) == 0 ||
                        t.text.compare(u"FROM", Qt::CaseInsensitive) == 0 ||
                        t.text.compare(u"RETURNING", Qt::CaseInsensitive) == 0)) {
                break;
            } else if (t.kind == Token::Placeholder) {
                // m_parameters counts the placeholders of the whole statement, so later indices
                // stay right after placeholders inside larger expressions.
                if (firstParameter < 0) firstParameter = m_parameters;
                ++m_parameters;
            }
            ++m_pos;
        }
        // Only an expression of exactly one token that is a placeholder maps to the column: ?
        // qualifies, upper(?) or ? || 'x' does not.
        if (m_pos != start + 1 || firstParameter < 0) return;
        const TableDef* def = schemaCatalog().findTable(table);
        const ColumnDef* col = def ? def->column(column) : nullptr;
        const int width = def ? schemaCatalog().columnWidth(table, column) : 0;
        // The slot takes the catalog's spelling of table and column; unknown tables or columns,
        // and columns without a positive width, get no slot.
        if (col && width > 0) out.append({firstParameter, def->name(), col->name, width});
    }

    QList<Token> m_tokens;
    qsizetype m_pos = 0;
    int m_parameters = 0;
};

// The first six characters of the statement: INSERT and UPDATE are told
// apart from everything else without reading further.
QStringView head(const QString& sql) {
    qsizetype i = 0;
    while (i < sql.size() && sql.at(i).isSpace()) ++i;
    // A statement shorter than six characters yields a shorter view, which matches neither
    // keyword.
    return QStringView(sql).mid(i, 6);
}
bool isInsert(const QString& sql) { return head(sql).compare(u"INSERT", Qt::CaseInsensitive) == 0; }
bool isWrite(const QString& sql) { return isInsert(sql) || head(sql).compare(u"UPDATE", Qt::CaseInsensitive) == 0; }

} // namespace

QList<TextSlot> textSlots(const QString& sql) {
    if (!isWrite(sql)) return {};
    Parser p(sql);
    return isInsert(sql) ? p.insert() : p.update();
}

void checkTextWidths(const QString& sql, const QVariantList& values, const QList<StandIn>& standIns) {
    if (values.isEmpty() || !isWrite(sql)) return;
    // Statement texts come from a fixed set of shapes; the bound only
    // guards against a caller that builds texts without end.
    thread_local QHash<QString, QList<TextSlot>> analysed;
    auto it = analysed.constFind(sql);
    if (it == analysed.cend()) {
        // Clearing the whole cache at 4096 texts keeps it bounded; later calls simply analyse
        // their statements again.
        if (analysed.size() >= 4096) analysed.clear();
        it = analysed.insert(sql, textSlots(sql));
    }
    for (const TextSlot& slot : *it) {
        // Slots beyond the bound values, and values that are not strings (numbers, nulls), are
        // skipped.
        if (slot.parameter >= values.size()) continue;
        const QVariant& v = values.at(slot.parameter);
        if (v.metaType().id() != QMetaType::QString) continue;
        const QString text = v.toString();
        qsizetype grows = 0;
        for (const StandIn& s : standIns)
            if (const qsizetype n = text.count(s.text)) grows += n * (s.length - textLength(s.text));
        // A character takes one or two UTF-16 units: most texts need no count.
        if (text.size() + grows <= slot.width) continue;
        if (textLength(text) + grows > slot.width) throw TextTooLong(slot.table, slot.column, slot.width, sql);
    }
}

} // namespace tarvik
