#pragma once

#include "core/DbError.h"
#include "core/Result.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace tarvik {

// A text longer than its column's declared width, refused before the write
// was sent. It is a database error for whoever only knows those (the
// transaction guard rolls back as for any other), and a failure the user can
// correct for the window's button boundary, which shows result() and focuses
// the column's field.
class TextTooLong : public DbError {
public:
    TextTooLong(const QString& table, const QString& column, int width, const QString& statement = {});

    const QString& table() const { return m_table; }
    const QString& column() const { return m_column; }
    int width() const { return m_width; }
    // The message names the column; `label` is the caption of its field.
    Result result(const QString& label = {}) const;

private:
    QString m_table;
    QString m_column;
    int m_width;
};

// A bound value of a write that lands in a text column of declared width.
struct TextSlot {
    int parameter = 0; // index of the '?' placeholder, from 0
    QString table;
    QString column;
    int width = 0;
    bool operator==(const TextSlot&) const = default;
};

// The placeholders of `sql` that stand alone for the value of a text column
// of declared width: "INSERT INTO T (a, b) VALUES (?, ?)[, (?, ?)…]" and
// "UPDATE T SET a = ?, b = ? WHERE …". Placeholders inside expressions, in
// WHERE clauses and in statements of any other shape map to nothing.
QList<TextSlot> textSlots(const QString& sql);

// A text that stands in a value for another of a known length (a document
// number not drawn yet).
struct StandIn {
    QString text;
    int length = 0;
};

// Throws TextTooLong for the first value of `values` (bound in placeholder
// order) longer than its column holds, counted as textLength() counts, each
// stand-in it holds counted at its length. Statements are analysed once per
// text and thread.
void checkTextWidths(const QString& sql, const QVariantList& values, const QList<StandIn>& standIns = {});

// Runs `call` (a service call returning Result or ResultOf) and turns a text
// refused for its width into the failure it returns.
template <typename Call> auto refuseTooLong(Call&& call) -> decltype(call()) {
    try {
        return call();
    } catch (const TextTooLong& e) {
        return e.result();
    }
}

} // namespace tarvik
