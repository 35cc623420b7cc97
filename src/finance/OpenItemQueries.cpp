/*
 * Lists the open items of either ledger read-only, from one fixed SELECT per ledger. load appends
 * the date range, completion flag and party as bound conditions and orders by 序号. findOpenItems
 * applies the filter as given. overdueOpenItems forces open items only and caps the end day at the
 * ageing cut-off.
 */
#include "finance/OpenItemQueries.h"

#include "finance/Journal.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The statement's fixed part and the party column of each ledger.
struct Ledger {
    QString select;
    QString partyColumn;
};

// Both statements end with the organisation condition, so load can append further AND clauses
// directly.
const Ledger& ledgerOf(LedgerSide side) {
    static const Ledger receivables{
        u"SELECT i.序号, i.日期, i.订单编号, p.客户名称, i.对应单号, i.单据金额, i.已收金额, i.完成标志, "
        u"i.单据类别, i.物料描述, i.数量, i.单位, i.客户编号 FROM Cas_应收款信息表 i "
        u"LEFT JOIN Bas_客户信息表 p ON p.机构编号 = i.机构编号 AND p.客户编号 = i.客户编号 "
        u"WHERE i.机构编号 = ?"_s,
        u"i.客户编号"_s};
    static const Ledger payables{
        u"SELECT i.序号, i.日期, i.对应单号, p.供应商名称, i.入库单号, i.单据金额, i.已付金额, i.完成标志, "
        u"i.备注, i.供应商编号 FROM Cas_应付款信息表 i "
        u"LEFT JOIN Bas_供应商信息表 p ON p.机构编号 = i.机构编号 AND p.供应商编号 = i.供应商编号 "
        u"WHERE i.机构编号 = ?"_s,
        u"i.供应商编号"_s};
    return side == LedgerSide::Receivables ? receivables : payables;
}

DataSet load(const AppContext& ctx, LedgerSide side, const OpenItemFilter& f, Completion completion,
             const QDate& to) {
    const Ledger& l = ledgerOf(side);
    QString sql = l.select;
    QVariantList values{ctx.organCode()};
    appendDayRange(sql, values, u"i.日期"_s, f.from, to);
    // Completion::All adds no condition; Complete binds 1 and Open binds 0 to 完成标志.
    if (completion != Completion::All) {
        sql += u" AND i.完成标志 = ?"_s;
        values << (completion == Completion::Complete ? 1 : 0);
    }
    if (!f.partyNo.trimmed().isEmpty()) {
        sql += u" AND "_s + l.partyColumn + u" = ?"_s;
        values << f.partyNo.trimmed();
    }
    return loadDataSet(ctx.db(), {}, sql + u" ORDER BY i.序号"_s, values);
}

} // namespace

QString openItemQueryFunction(LedgerSide side) {
    return side == LedgerSide::Receivables ? u"应收款查询"_s : u"应付款查询"_s;
}

QString openItemReminderFunction(LedgerSide side) {
    return side == LedgerSide::Receivables ? u"应收款提醒"_s : u"应付款提醒"_s;
}

DataSet findOpenItems(const AppContext& ctx, LedgerSide side, const OpenItemFilter& filter) {
    return load(ctx, side, filter, filter.completion, filter.to);
}

QDate ageingCutOff(const QDate& today, int ageingDays) {
    // A negative limit is clamped to zero: -5 gives today itself, while 30 gives the day 30 days
    // back.
    return today.addDays(-std::max(0, ageingDays));
}

DataSet overdueOpenItems(const AppContext& ctx, LedgerSide side, const OpenItemFilter& filter, int ageingDays) {
    const QDate cutOff = ageingCutOff(ctx.today(), ageingDays);
    // A filter end later than the cut-off is lowered to it, an earlier end is kept, and an invalid
    // end becomes the cut-off.
    const QDate to = filter.to.isValid() ? std::min(filter.to, cutOff) : cutOff;
    return load(ctx, side, filter, Completion::Open, to);
}

} // namespace tarvik
