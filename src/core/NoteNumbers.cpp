/*
 * Draws document numbers: organisation + prefix + yyyyMMdd + three-digit sequence. nextNoteNo
 * continues the organisation's highest stored number on the same day, under the noteLockKey lock
 * inside a transaction; nextNoteNoSql states the same rule as one PostgreSQL statement fed by
 * nextNoteSqlValues.
 */
#include "core/NoteNumbers.h"

using namespace Qt::StringLiterals;

namespace tarvik {

QString composeNoteNo(const QString& organCode, const QString& prefix, const QDate& day, int sequence) {
    // Organisation 01, prefix RK and sequence 7 give 01RK, then the yyyyMMdd day, then 007.
    return organCode + prefix + day.toString(u"yyyyMMdd"_s) + QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0'));
}

ResultOf<QString> nextNoteNo(Database& db, const QString& organCode, const QString& prefix, const QDate& day) {
    const NoteKind* kind = noteKind(prefix);
    if (!kind) return Result::fail(u"未知的单据类型：%1"_s.arg(prefix));
    return nextNoteNo(db, organCode, *kind, day);
}

ResultOf<QString> nextNoteNo(Database& db, const QString& organCode, const NoteKind& k, const QDate& day) {
    const NoteKind* kind = &k;
    // The lock comes before the read, so two saves cannot both read the same highest number.
    if (db.inTransaction()) db.lockKey(noteLockKey(*kind, organCode));

    // Table and column come from the fixed list above.
    const QString sql = u"SELECT "_s + kind->column + u" FROM "_s + kind->table + u" WHERE 机构编号 = ? ORDER BY "_s +
                        db.dialect().binaryOrder(kind->column) + u" DESC LIMIT 1"_s;
    const QVariant last = db.scalar(sql, {organCode});
    const QString ymd = day.toString(u"yyyyMMdd"_s);
    int sequence = 0;
    if (last.isValid()) {
        const QString no = last.toString();
        // Offsets 4 and 12 assume a two-character organisation and a two-letter prefix; a highest
        // number of another day leaves the sequence at 0, so the day starts at 001.
        if (no.mid(4, 8) == ymd) {
            bool ok = false;
            sequence = no.mid(12, 3).toInt(&ok);
            if (!ok || no.mid(12, 3).size() != 3)
                return Result::fail(u"单据编号“%1”的流水号不是三位数字，无法生成新的单据编号！"_s.arg(no));
        }
    }
    // 999 means 001 to 999 are used, so no further number is formed.
    if (sequence >= 999)
        return Result::fail(u"今天的单据编号已经用到999，不能再保存新的单据，请明天再录入！"_s);
    return composeNoteNo(organCode, kind->prefix, day, sequence + 1);
}

QString noteLockKey(const NoteKind& kind, const QString& organCode) {
    return u"note:"_s + kind.table + u"."_s + kind.column + u":"_s + organCode;
}

QString nextNoteNoSql(const NoteKind& kind) {
    // The same rule as nextNoteNo: the highest number of the organisation,
    // + 1 when it is of the day and ends in three digits below 999.
    const QString ordered = kind.column + u" COLLATE \"C\""_s;
    // substr counts from 1, so 5..12 and 13..15 match mid(4, 8) and mid(12, 3). Joining onto one
    // constant row yields a row even with no stored number, giving 001; an unmatched CASE gives
    // NULL.
    return u"SELECT CASE WHEN l.c IS NULL OR substr(l.c, 5, 8) <> CAST(? AS TEXT) THEN CAST(? AS TEXT) || '001' "
           u"WHEN substr(l.c, 13, 3) ~ '^[0-9]{3}$' AND substr(l.c, 13, 3) <> '999' "
           u"THEN CAST(? AS TEXT) || lpad(CAST(CAST(substr(l.c, 13, 3) AS INTEGER) + 1 AS TEXT), 3, '0') END AS no "
           u"FROM (SELECT 1) AS one LEFT JOIN (SELECT "_s +
           kind.column + u" AS c FROM "_s + kind.table + u" WHERE 机构编号 = ? ORDER BY "_s + ordered +
           u" DESC LIMIT 1) AS l ON TRUE"_s;
}

QVariantList nextNoteSqlValues(const NoteKind& kind, const QString& organCode, const QDate& day) {
    const QString ymd = day.toString(u"yyyyMMdd"_s);
    const QString head = organCode + kind.prefix + ymd;
    // The values follow the ? marks in order: the day to compare, the head for 001, the head for
    // the next number, and the organisation.
    return {ymd, head, head, organCode};
}

} // namespace tarvik
