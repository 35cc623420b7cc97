/*
 * Shared helpers for the master-data services: a lock key for one table of one organisation, a
 * uniqueness probe, a sequence-number generator, log-text formatting and a generic delete. A save
 * takes lockTable inside its transaction before calling taken or nextNumber, so what those reads
 * find still holds when the row is written.
 */
#include "basic/MasterData.h"
#include "core/Workflow.h"
#include "core/Transaction.h"
#include "core/Rights.h"

#include "core/Rounding.h"
#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace tarvik::masterdata {

void lockTable(Database& db, const QString& table, const QString& organCode) {
    // The key joins table and organisation, so two organisations never wait on each other and two
    // tables of one organisation never share a lock.
    db.lockKey(u"master:"_s + table + u":"_s + organCode);
}

bool taken(Database& db, const QString& table, const QString& column, const QVariant& value,
           const QString& organCode, const QString& keyColumn, const QVariant& exceptKey) {
    QString sql = u"SELECT 1 FROM "_s + table + u" WHERE "_s + column + u" = ?"_s;
    QVariantList values{value};
    if (!organCode.isEmpty()) {
        sql += u" AND 机构编号 = ?"_s;
        values << organCode;
    }
    // An invalid or empty exceptKey adds no exclusion, so a new row without a key is tested
    // against every row.
    if (!keyColumn.isEmpty() && exceptKey.isValid() && !exceptKey.toString().isEmpty()) {
        sql += u" AND "_s + keyColumn + u" <> ?"_s;
        values << exceptKey;
    }
    return db.exists(sql, values);
}

ResultOf<QString> nextNumber(Database& db, const QString& table, const QString& column,
                             const QString& organCode, const QString& prefix, int digits) {
    Query q(db, u"SELECT "_s + column + u" FROM "_s + table + u" WHERE 机构编号 = ? AND "_s + column +
                    u" LIKE ?"_s + likeEscapeClause());
    q.bind(organCode).bind(startsWithPattern(prefix)).exec();
    qint64 highest = 0;
    while (q.next()) {
        const QString no = q.text(0);
        // Only numbers of the exact width with the prefix count: with prefix "01101" and 5 digits,
        // "0110100007" counts as 7, while "011010007" and "01101000A7" are skipped.
        if (no.size() != prefix.size() + digits || !no.startsWith(prefix)) continue;
        bool ok = false;
        const QString tail = no.mid(prefix.size());
        bool allDigits = true;
        for (QChar ch : tail)
            if (ch < u'0' || ch > u'9') allDigits = false;
        const qint64 n = tail.toLongLong(&ok);
        if (ok && allDigits) highest = std::max(highest, n);
    }
    // limit is 10 to the power of digits; with 5 digits a highest of 99999 gives 100000 >= limit
    // and fails rather than widening the number.
    qint64 limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    if (highest + 1 >= limit)
        return Result::fail(u"编号“%1”后的%2位流水号已经用完，不能再生成新的编号！"_s.arg(prefix).arg(digits));
    // Zero-padded to the width: highest 7 with 5 digits gives prefix + "00008".
    return prefix + QStringLiteral("%1").arg(highest + 1, digits, 10, QLatin1Char('0'));
}

// Rounds first, then trims: 12.50 gives "12.5" and 3.00 gives "3"; a negative value that rounds to
// zero would read "-0" and is shown as "0".
QString amountText(double value) {
    QString s = QString::number(roundMoney(value), 'f', 2);
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    if (s == u"-0"_s) s = u"0"_s;
    return s;
}

QString requiredMessage() { return u"该项为必填项，请填入相关内容再进行保存！"_s; }
QString confirmDeleteMessage() { return u"真的要删除选中的记录吗？"_s; }
QString nothingToDeleteMessage() { return u"没有可以删除的记录, 请重新选择!"_s; }

QString deleteLogText(const QString& caption, const QString& first, const QString& second) {
    return u"删除"_s + caption + u" 信息 编号: "_s + first + u" 名称: "_s + second;
}

Result removeRow(const AppContext& ctx, const QString& caption, const QString& table, const QString& keyColumn,
                 const QString& nameColumn, const QString& key) {
    if (Result r = requireRight(ctx, caption, u"删除"_s); !r) return r;
    Database& db = ctx.db();
    // Table and columns are fixed text of the calling service.
    const QVariant name = key.isEmpty() ? QVariant()
                                        : db.scalar(u"SELECT "_s + nameColumn + u" FROM "_s + table + u" WHERE "_s +
                                                        keyColumn + u" = ? AND 机构编号 = ?"_s,
                                                    {key, ctx.organCode()});
    // An empty key, or a key with no row in this organisation, ends here before the question is
    // asked.
    if (!name.isValid()) return Result::fail(nothingToDeleteMessage());
    if (!ctx.prompts().confirm(confirmDeleteMessage())) return Result::fail({});
    Transaction tx(db);
    // The log line shares the delete's transaction, so it is committed only together with the
    // delete.
    addWorkflow(ctx, deleteLogText(caption, key, name.toString()));
    db.exec(u"DELETE FROM "_s + table + u" WHERE "_s + keyColumn + u" = ? AND 机构编号 = ?"_s, {key, ctx.organCode()});
    tx.commit();
    return Result::ok();
}

} // namespace tarvik::masterdata
