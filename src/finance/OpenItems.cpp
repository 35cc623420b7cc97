#include "finance/OpenItems.h"

#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/Dates.h"
#include "core/Rounding.h"

#include <QHash>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The two ledgers differ only in these names; all of them are fixed text.
struct Ledger {
    QString table;
    QString party;
    QString settled;
    QString documentNo;
    QString refNo;
    QString noun;      // how a message names an item
    QString lineDocument; // the column a settlement line names the item by
    QString kind;         // 单据类别, or an empty text where the ledger has none
};

const Ledger& receivables() {
    static const Ledger l{u"Cas_应收款信息表"_s, u"客户编号"_s, u"已收金额"_s, u"对应单号"_s, u"订单编号"_s, u"应收款"_s,
                          u"对应单号"_s, u"单据类别"_s};
    return l;
}

const Ledger& payables() {
    static const Ledger l{u"Cas_应付款信息表"_s, u"供应商编号"_s, u"已付金额"_s, u"入库单号"_s, u"对应单号"_s, u"应付款"_s,
                          u"入库单号"_s, u"''"_s};
    return l;
}

// The settled amount is rounded to the fen after each addition, so the row is
// read and written under its lock inside the caller's transaction.
Result settle(const AppContext& ctx, const Ledger& l, qint64 id, double amount) {
    Database& db = ctx.db();
    Query q(db, u"SELECT "_s + l.settled + u" FROM "_s + l.table + u" WHERE 序号 = ? AND 机构编号 = ?"_s +
                    db.dialect().forUpdate());
    q.bind(id).bind(ctx.organCode()).exec();
    if (!q.next()) return Result::fail(u"该笔款项已不存在, 请重新选择!"_s);
    const double after = roundMoney(q.num(0) + amount);
    db.exec(u"UPDATE "_s + l.table + u" SET "_s + l.settled + u" = ? WHERE 序号 = ?"_s, {after, id});
    return Result::ok();
}

// Settles several items of one party: each is locked in 序号 order (so two
// saves over the same items never wait for each other crosswise), checked,
// then raised by its amount rounded to the fen. Nothing is written when one
// is refused.
Result settleMany(const AppContext& ctx, const Ledger& l, const QString& party, QList<Settlement> items,
                  WriteBatch* batch) {
    std::sort(items.begin(), items.end(), [](const Settlement& a, const Settlement& b) { return a.id < b.id; });
    Database& db = ctx.db();
    // The items are read and locked with one statement, in 序号 order.
    struct Row {
        double amount = 0, settled = 0;
        QString party, document;
        bool complete = false;
    };
    QHash<qint64, Row> rows;
    QStringList keys;
    for (const Settlement& s : items) keys << QString::number(s.id);
    selectByKeys(db,
                 u"SELECT 序号, "_s + l.settled + u", "_s + l.party + u", 完成标志, "_s + l.lineDocument + u", 单据金额 FROM "_s +
                     l.table + u" WHERE 机构编号 = ? AND 序号 IN ({keys}) ORDER BY 序号"_s + db.dialect().forUpdate(),
                 {ctx.organCode()}, keys, [&](Query& q) {
                     rows.insert(q.integer(0), {q.num(5), q.num(1), q.text(2), q.text(4), q.flag(u"完成标志"_s)});
                 });
    QList<double> after;
    QList<bool> covered;
    for (const Settlement& s : items) {
        const auto found = rows.constFind(s.id);
        if (found == rows.cend())
            return Result::fail(u"%1%2已不存在, 请重新选择!"_s.arg(l.noun, s.documentNo), l.lineDocument);
        const QString name = found->document.isEmpty() ? s.documentNo : found->document;
        if (found->complete) return Result::fail(u"%1%2已经结清, 请重新选择!"_s.arg(l.noun, name), l.lineDocument);
        if (found->party != party)
            return Result::fail(u"%1%2不是该单位的款项, 请重新选择!"_s.arg(l.noun, name), l.lineDocument);
        after << roundMoney(found->settled + s.amount);
        covered << (std::fabs(found->amount - after.last()) < 0.00501);
    }
    if (batch) {
        // Sent with the save's other writes; an item this save covers is
        // marked complete here, as the closing statement would.
        for (qsizetype i = 0; i < items.size(); ++i)
            batch->add(u"UPDATE "_s + l.table + u" SET "_s + l.settled + u" = ?, 完成标志 = ? WHERE 序号 = ?"_s,
                       {after.at(i), covered.at(i) ? 1 : 0, items.at(i).id});
        return Result::ok();
    }
    for (qsizetype i = 0; i < items.size(); ++i)
        db.exec(u"UPDATE "_s + l.table + u" SET "_s + l.settled + u" = ? WHERE 序号 = ?"_s, {after.at(i), items.at(i).id});
    return Result::ok();
}

// An item is complete when its amount and what was settled are the same
// number of fen. One statement closes every covered item of the
// organisation and takes only those: settled amounts are whole fen and an
// amount of 4 decimals is covered within half a fen (the tie included, as
// the open amount a picker proposes rounds it). On PostgreSQL an item another
// save is settling right now is not covered in this save's view and is
// passed over without waiting; that save closes it.
int close(const AppContext& ctx, const Ledger& l, const QString& party) {
    // The party's items by its index; the organisation's when none is named.
    Query u(ctx.db(), u"UPDATE "_s + l.table + u" SET 完成标志 = 1 WHERE 机构编号 = ? AND 完成标志 = 0 AND ABS(单据金额 - "_s +
                          l.settled + u") < 0.00501"_s + (party.isEmpty() ? QString() : u" AND "_s + l.party + u" = ?"_s));
    u.bind(ctx.organCode());
    if (!party.isEmpty()) u.bind(party);
    u.exec();
    return u.rowsAffected();
}

QList<OpenItem> openItems(const AppContext& ctx, const Ledger& l, const QString& party) {
    QString sql = u"SELECT 序号, "_s + l.party + u", "_s + l.documentNo + u", "_s + l.refNo + u", 日期, 单据金额, "_s +
                  l.settled + u", "_s + l.kind + u" FROM "_s + l.table + u" WHERE 机构编号 = ? AND 完成标志 = 0"_s;
    if (!party.isEmpty()) sql += u" AND "_s + l.party + u" = ?"_s;
    sql += u" ORDER BY 序号"_s;
    Query q(ctx.db(), sql);
    q.bind(ctx.organCode());
    if (!party.isEmpty()) q.bind(party);
    q.exec();
    QList<OpenItem> out;
    while (q.next()) {
        OpenItem it;
        it.id = q.integer(0);
        it.partyNo = q.text(1);
        it.documentNo = q.text(2);
        it.refNo = q.text(3);
        it.date = q.dateTime(u"日期"_s).date();
        it.amount = q.num(5);
        it.settled = q.num(6);
        it.open = roundMoney(it.amount - it.settled);
        it.kind = q.text(7);
        out.append(it);
    }
    return out;
}

double total(const QList<OpenItem>& items) {
    double sum = 0;
    for (const OpenItem& it : items) sum += it.open;
    return roundMoney(sum);
}

} // namespace

namespace {
const QString kPayableInsert =
    u"INSERT INTO Cas_应付款信息表 (机构编号, 供应商编号, 入库单号, 对应单号, 日期, 单据金额, 已付金额, 完成标志, 备注) "
    u"VALUES (?, ?, ?, ?, ?, ?, 0, 0, ?)"_s;
QVariantList payableValues(const AppContext& ctx, const PayableItem& item) {
    return {ctx.organCode(), item.providerNo, item.receiptNo, item.refNo, dayStart(item.date), item.amount, item.remark};
}
} // namespace

qint64 addPayable(const AppContext& ctx, const PayableItem& item) {
    return ctx.db().insertReturningId(kPayableInsert, payableValues(ctx, item), u"序号"_s);
}

void addPayable(const AppContext& ctx, const PayableItem& item, WriteBatch& batch) {
    batch.add(kPayableInsert, payableValues(ctx, item));
}

namespace {
const QString kReceivableInsert =
    u"INSERT INTO Cas_应收款信息表 (机构编号, 客户编号, 订单编号, 对应单号, 送货员, 单据金额, 已收金额, 日期, 物料编号, "
    u"物料描述, 单位, 数量, 单价, 金额合计, 单据类别, 款项类别) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
QVariantList receivableValues(const AppContext& ctx, const ReceivableItem& item) {
    return {ctx.organCode(), item.clientNo,     item.orderNo, item.refNo,    item.deliveredBy,
            item.amount,     dayStart(item.date), item.materialNo, item.materialName, item.unit,
            item.quantity,   item.price,        item.lineAmount, item.documentKind, u"应收货款"_s};
}
} // namespace

qint64 addReceivable(const AppContext& ctx, const ReceivableItem& item) {
    return ctx.db().insertReturningId(kReceivableInsert, receivableValues(ctx, item), u"序号"_s);
}

void addReceivable(const AppContext& ctx, const ReceivableItem& item, WriteBatch& batch) {
    batch.add(kReceivableInsert, receivableValues(ctx, item));
}

namespace {

class OpenItemLedger : public PartyLedger {
public:
    explicit OpenItemLedger(const AppContext& ctx) : m_ctx(ctx) {}
    void addPayable(const PayableItem& item, WriteBatch& batch) override { tarvik::addPayable(m_ctx, item, batch); }
    void addReceivable(const ReceivableItem& item, WriteBatch& batch) override {
        tarvik::addReceivable(m_ctx, item, batch);
    }
    bool receivablesSettled(const QString& documentNo) override {
        Database& db = m_ctx.db();
        Query q(db, u"SELECT 已收金额, 完成标志 FROM Cas_应收款信息表 WHERE 机构编号 = ? AND 对应单号 = ? ORDER BY 序号"_s +
                        db.dialect().forUpdate());
        q.bind(m_ctx.organCode()).bind(documentNo).exec();
        bool settled = false;
        while (q.next())
            if (q.num(0) != 0 || q.integer(1) != 0) settled = true;
        return settled;
    }
    int removeReceivables(const QString& documentNo) override { return removeReceivablesOf(m_ctx, documentNo); }

private:
    const AppContext& m_ctx;
};

} // namespace

void registerFinanceModule() {
    registerPartyLedger([](const AppContext& ctx) { return std::make_unique<OpenItemLedger>(ctx); });
}


int removeReceivablesOf(const AppContext& ctx, const QString& documentNo) {
    Query q(ctx.db(), u"DELETE FROM Cas_应收款信息表 WHERE 机构编号 = ? AND 对应单号 = ?"_s);
    q.bind(ctx.organCode()).bind(documentNo).exec();
    return q.rowsAffected();
}

Result settleReceivable(const AppContext& ctx, qint64 id, double amount) { return settle(ctx, receivables(), id, amount); }
Result settlePayable(const AppContext& ctx, qint64 id, double amount) { return settle(ctx, payables(), id, amount); }

Result settleReceivables(const AppContext& ctx, const QString& clientNo, const QList<Settlement>& items,
                         WriteBatch* batch) {
    return settleMany(ctx, receivables(), clientNo, items, batch);
}
Result settlePayables(const AppContext& ctx, const QString& providerNo, const QList<Settlement>& items,
                      WriteBatch* batch) {
    return settleMany(ctx, payables(), providerNo, items, batch);
}

int closeReceivables(const AppContext& ctx, const QString& clientNo) { return close(ctx, receivables(), clientNo); }
int closePayables(const AppContext& ctx, const QString& providerNo) { return close(ctx, payables(), providerNo); }

QList<OpenItem> openReceivables(const AppContext& ctx, const QString& clientNo) {
    return openItems(ctx, receivables(), clientNo);
}
QList<OpenItem> openPayables(const AppContext& ctx, const QString& providerNo) {
    return openItems(ctx, payables(), providerNo);
}

double openReceivableTotal(const AppContext& ctx, const QString& clientNo) {
    return total(openReceivables(ctx, clientNo));
}
double openPayableTotal(const AppContext& ctx, const QString& providerNo) {
    return total(openPayables(ctx, providerNo));
}

} // namespace tarvik
