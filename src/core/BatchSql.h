#pragma once

#include "core/Database.h"
#include "core/NoteNumbers.h"
#include "core/Transaction.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <optional>

namespace tarvik {

// Statements that carry many rows or many keys at once, so that a save costs
// a few statements per document rather than several per line. The texts come
// in a handful of fixed sizes (powers of two up to 64 rows; 1, 4, 16 or 64
// keys), so a connection keeps only a few prepared variants of each.

// Inserts `rows` with `head` ("INSERT INTO T (a, b, c) VALUES ") followed by
// one `group` per row ("(?, ?, 1, ?)": the placeholders of one row, in the
// order of each row's values). Every row must hold as many values as the
// group has placeholders.
void insertRows(Database& db, const QString& head, const QString& group, const QList<QVariantList>& rows);

// Writes that need no answer (INSERT, UPDATE, DELETE without RETURNING),
// sent together when run(): PostgreSQL receives them as one statement (each
// write but the last in a WITH clause), so a save that holds a lock waits for
// one round trip instead of one per write; SQLite runs them one by one. The
// writes must not touch the same rows (PostgreSQL runs them on one snapshot).
class WriteBatch {
public:
    explicit WriteBatch(Database& db) : m_db(db) {}
    void add(const QString& sql, const QVariantList& values);
    // Rows as insertRows writes them.
    void addRows(const QString& head, const QString& group, const QList<QVariantList>& rows);
    void run();

    // A new document number of `kind` for `organ` on `day`, drawn when
    // commitNumbered() runs. Until then the returned text stands for it:
    // every value that is that text, or contains it, gets the number. Writes
    // added before the first such call carry no number and go ahead of the
    // numbering locks. A save may draw numbers of several kinds (a delivery
    // with its issue note); each kind at most once.
    QString drawNumber(const NoteKind& kind, const QString& organ, const QDate& day);
    // Draws the numbers, runs the writes one after the other (each sees what
    // the ones before it wrote) and commits `tx`, the save's own
    // transaction; returns the numbers in the order they were asked for. The
    // numbering locks are taken in one fixed order (by kind), whatever that
    // order, so that two saves never wait for each other's numbers. On
    // PostgreSQL, in an outermost transaction, the locks, the numbers, the
    // writes and the commit go to the server at once, so that the locks are
    // held only while the server writes and commits; each write keeps a
    // text of its own, prepared once per connection. Elsewhere the numbers
    // are drawn by nextNoteNo. When a number cannot be drawn (999 used
    // today) the save fails with nextNoteNo's message and nothing is written.
    ResultOf<QStringList> commitNumbers(Transaction& tx);
    // The same for a save that draws one number.
    ResultOf<QString> commitNumbered(Transaction& tx);

private:
    struct Write {
        QString sql;
        QVariantList values;
    };
    struct Numbering {
        NoteKind kind;
        QString organ;
        QDate day;
        QString mark;
    };
    // Writes [from, to) as few statements (PostgreSQL).
    QList<Database::Statement> statementsOf(qsizetype from, qsizetype to) const;
    // The statements that draw the numbers, the writes from m_numberedFrom
    // and, last, the one that answers the numbers, separated by spaces, in
    // the order they were asked for.
    QList<Database::Statement> numberedStatements() const;
    // The numberings in the order their locks are taken.
    QList<const Numbering*> lockOrder() const;
    Database& m_db;
    QList<Write> m_writes;
    QList<Numbering> m_numberings;
    qsizetype m_numberedFrom = 0;
};

// Runs `sql` once per chunk of at most 64 keys, with each `{keys}` in the text
// replaced by the chunk's placeholders (padded by repeating the last key, so
// that IN lists take one of the fixed sizes). `leading` values are bound
// before the keys of every chunk; a text with several `{keys}` gets the
// chunk's keys once for each. `row` is called for each result row.
template <typename RowFn>
void selectByKeys(Database& db, const QString& sql, const QVariantList& leading, const QStringList& keys, RowFn&& row);

// `keys` as one PostgreSQL text-array value ('{"a","b"}', every element
// quoted), bound to `CAST(? AS TEXT[])` so that a key list of any length is
// one parameter and one statement text.
QString pgTextArray(const QStringList& keys);

// The placeholder list for n keys ("?, ?, ?") and the fixed size a chunk of n
// keys is padded to.
QString placeholders(int n);
int paddedSize(int n);

template <typename RowFn>
void selectByKeys(Database& db, const QString& sql, const QVariantList& leading, const QStringList& keys, RowFn&& row) {
    constexpr int kChunk = 64;
    for (int start = 0; start < keys.size(); start += kChunk) {
        const int n = std::min<int>(kChunk, keys.size() - start);
        const int padded = paddedSize(n);
        QString text = sql;
        const qsizetype lists = text.count(QStringLiteral("{keys}"));
        text.replace(QStringLiteral("{keys}"), placeholders(padded));
        Query q(db, text);
        q.bindAll(leading);
        for (qsizetype list = 0; list < lists; ++list)
            for (int i = 0; i < padded; ++i) q.bind(keys.at(start + std::min(i, n - 1)));
        q.exec();
        while (q.next()) row(q);
    }
}

} // namespace tarvik
