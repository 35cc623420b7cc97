#pragma once

#include "core/Database.h"
#include "core/DocumentKinds.h"
#include "core/Result.h"

#include <QDate>
#include <QString>

namespace tarvik {

// A kind of document number is a declared document kind: its prefix, and
// the table and column the numbers are stored in.
using NoteKind = DocumentKind;
inline const NoteKind* noteKind(const QString& prefix) { return documentKind(prefix); }
inline const QList<NoteKind>& noteKinds() { return documentKinds(); }

// organisation + prefix + yyyymmdd + three-digit sequence
QString composeNoteNo(const QString& organCode, const QString& prefix, const QDate& day, int sequence);

// The next number: the highest stored number of the organisation in the
// kind's column (any prefix, any date) + 1 when it is of `day`, else 001.
// Inside a transaction the column is locked for the organisation until the
// transaction ends, so that no other workstation draws the same number; a
// save draws its number this way. Outside a transaction the result is only
// the number a save would get now (shown when a new document is started).
ResultOf<QString> nextNoteNo(Database& db, const QString& organCode, const QString& prefix, const QDate& day);
// The same for a kind given by the caller (its table and column must be
// fixed text of the program).
ResultOf<QString> nextNoteNo(Database& db, const QString& organCode, const NoteKind& kind, const QDate& day);

// The key Database::lockKey takes for drawing a number of the kind.
QString noteLockKey(const NoteKind& kind, const QString& organCode);

// PostgreSQL: one row, column `no`, holding the number nextNoteNo would
// draw now, or NULL where nextNoteNo refuses (999 used, a stored number
// that is not ours). For saves that draw the number in the statement that
// writes it; run it after the lock is taken, in a statement of its own
// snapshot. Its values are nextNoteSqlValues().
QString nextNoteNoSql(const NoteKind& kind);
QVariantList nextNoteSqlValues(const NoteKind& kind, const QString& organCode, const QDate& day);

} // namespace tarvik
