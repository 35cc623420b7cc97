/*
 * Manages purchase orders: entry, modification, deletion, forced completion, the approval decision
 * and the list windows. Each order is stored as a header row plus line rows, and each material's
 * stock on order is kept in step through StockLedger. Every write first checks the user's right.
 * Entry and modification then run checkOrder before opening a transaction. Modify, remove and
 * forceComplete lock in a fixed order: the header row, then its lines, then the ledger's stock
 * rows, then the writes. The approval switch decides whether a saved order waits for decide or is
 * stored already approved under "系统自动".
 */
#include "purchasing/PurchaseOrders.h"

#include "core/ApprovalSwitches.h"
#include "core/BatchSql.h"
#include "core/CnDigits.h"
#include "core/Database.h"
#include "core/Dates.h"
#include "core/FieldCheck.h"
#include "core/NoteNumbers.h"
#include "core/Rights.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"
#include "core/report/StoredPrint.h"
#include "warehouse/StockLedger.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// checkText checks field texts against these table names; the SQL strings below spell the table
// names out themselves.
const QString kHeader = u"Pur_采购单主表"_s;
const QString kLines = u"Pur_采购单子表"_s;


// Refusal texts shared by modify, remove, forceComplete and checkModifiable, so the early check
// and the locked check say the same thing.
QString goneMessage() { return u"该采购单已不存在, 请重新查询!"_s; }
QString completedMessage() { return u"该采购单采购的物料已完成, 不能再修改该采购单!"_s; }

// What is still to arrive on a line: the line's share of the stock on order.
double stillToArrive(double quantity, double arrived) { return std::max(0.0, roundQty(quantity - arrived)); }

// A stored line as read under its lock: only what the stock-on-order arithmetic and the
// arrived/returned carry-over need.
struct StoredLine {
    QString material;
    double quantity = 0, arrived = 0, returned = 0;
};

// The header row under its lock, for the rest of the save's transaction.
struct LockedHeader {
    // Stays false when no row matched, since lockHeader then returns the default object; callers
    // test it before reading any flag.
    bool exists = false;
    bool received = false, complete = false, approved = false;
};

// Appends the dialect's row-lock clause, so another save of the same order waits until this
// transaction ends; it is only meaningful inside an open Transaction. It also filters by the
// session's organ code.
LockedHeader lockHeader(const AppContext& ctx, const QString& number) {
    Database& db = ctx.db();
    Query q(db, u"SELECT 入库标志, 完成标志, 通过标志 FROM Pur_采购单主表 WHERE 采购单号 = ? AND 机构编号 = ?"_s +
                    db.dialect().forUpdate());
    q.bind(number).bind(ctx.organCode()).exec();
    if (!q.next()) return {};
    return {true, q.flag(u"入库标志"_s), q.flag(u"完成标志"_s), q.flag(u"通过标志"_s)};
}

// Not filtered by organ: every caller has already found the header under the organ code via
// lockHeader and returned on a miss.
QList<StoredLine> lockLines(const AppContext& ctx, const QString& number) {
    Database& db = ctx.db();
    Query q(db, u"SELECT 物料编号, 采购数量, 已到货量, 已退货量 FROM Pur_采购单子表 WHERE 采购单号 = ? ORDER BY 序号"_s +
                    db.dialect().forUpdate());
    q.bind(number).exec();
    QList<StoredLine> out;
    while (q.next()) out.append({q.text(0), q.num(1), q.num(2), q.num(3)});
    return out;
}

// Works for both PurchaseLine and StoredLine through their shared material field; duplicates and
// order are passed to lockMaterials as they come.
template <class Line> QStringList materialsOf(const QList<Line>& lines) {
    QStringList out;
    for (const Line& l : lines) out << l.material;
    return out;
}

// Every stored line gives back to stock on order what it still awaited; the
// ledger holds the lines' stock rows locked.
void releaseOnOrder(StockLedger& ledger, const QList<StoredLine>& lines) {
    // For example, quantity 10 with 4 arrived releases 6. Quantity 10 with 12 arrived gives max(0,
    // -2) = 0, so nothing is reduced.
    for (const StoredLine& l : lines) {
        const double open = stillToArrive(l.quantity, l.arrived);
        if (open > 0) ledger.reduceOnOrder(l.material, open);
    }
}

// The criteria columns of the lists and the expression each one searches.
// Material columns search through the order's lines.
QString criteriaExpression(const QString& column) {
    // Aliases follow list's SQL: h is the header, p the supplier, d an order line and m the
    // material master. An unknown name yields an empty string, but list only asks for names in
    // criteriaColumns or approvalCriteriaColumns, all of which are in this map.
    static const QHash<QString, QString> map{
        {u"采购单号"_s, u"h.采购单号"_s},
        {u"供应商编号"_s, u"h.供应商编号"_s},
        {u"供应商名称"_s, u"p.供应商名称"_s},
        {u"发票类型"_s, u"h.发票类型"_s},
        {u"结算方式"_s, u"h.结算方式"_s},
        {u"创建人"_s, u"h.创建人"_s},
        {u"备注"_s, u"h.备注"_s},
        {u"物料编号"_s, u"d.物料编号"_s},
        {u"物料描述"_s, u"m.物料描述"_s},
        {u"规格"_s, u"m.规格"_s},
    };
    return map.value(column);
}

// These three columns live in the line and material tables, so list puts their condition in an
// EXISTS over the lines. An order then matches when any one of its lines matches, and its header
// row still appears once.
bool isMaterialCriteria(const QString& column) {
    return column == u"物料编号"_s || column == u"物料描述"_s || column == u"规格"_s;
}

// List columns and their expressions (fixed text).
QString listExpression(const QString& column) {
    // Only the supplier name comes from the joined supplier table; every other list column is read
    // from the header. The callers pass only their own fixed column lists.
    if (column == u"供应商名称"_s) return u"p.供应商名称"_s;
    return u"h."_s + column;
}

} // namespace

// Each line is rounded by lineAmount before summing, the same way create and modify store 金额合计.
// For example, two lines of 2 × 0.333 give 0.67 + 0.67 = 1.34, not a rounded 1.332. The stored
// amount field is not used here.
double PurchaseOrder::total() const {
    double sum = 0;
    for (const PurchaseLine& l : lines) sum += PurchaseOrderService::lineAmount(l.quantity, l.price);
    return roundMoney(sum);
}

// These names are the keys requireRight checks; editFunction guards modify, remove and
// forceComplete.
QString PurchaseOrderService::entryFunction() { return u"采购单录入"_s; }
QString PurchaseOrderService::editFunction() { return u"采购单修改"_s; }
QString PurchaseOrderService::findFunction() { return u"采购单查询"_s; }
QString PurchaseOrderService::approvalFunction() { return u"采购单审批"_s; }

QString PurchaseOrderService::savedMessage() { return u"采购订单保存成功, 现在请打印出采购订单送供应商采购!"_s; }
QString PurchaseOrderService::modifiedMessage() {
    return u"修改采购订单保存成功, 现在请打印出采购订单送供应商采购!"_s;
}
QString PurchaseOrderService::decidedMessage() { return u"采购订单审批完毕, 将会关闭审批窗口!"_s; }

double PurchaseOrderService::lineAmount(double quantity, double price) { return roundMoney(quantity * price); }

// The first entry matches PurchaseOrder's default settlement. checkOrder refuses any settlement
// not in this list.
QStringList PurchaseOrderService::settlements() { return {u"待付"_s, u"即结"_s}; }

// create does not use this value; it draws its own number inside its transaction. A failed lookup
// shows as an empty string.
QString PurchaseOrderService::previewNumber(const QDate& day) const {
    const ResultOf<QString> n = nextNoteNo(m_ctx.db(), m_ctx.organCode(), u"PO"_s, day);
    return n ? n.value() : QString();
}

Result PurchaseOrderService::checkDeposit(double deposit, double total) {
    if (roundMoney(deposit) > roundMoney(total))
        return Result::fail(u"您填写的订金金额大于单据总金额，不合理，请重新填写！"_s, u"订金金额"_s);
    return Result::ok();
}

// Checked while a line is being picked; checkOrder repeats the duplicate check at save time, since
// lines can change in between.
Result PurchaseOrderService::checkNewLine(const QList<PurchaseLine>& lines, const QString& material) {
    for (const PurchaseLine& l : lines)
        if (l.material == material) return Result::fail(u"该种物料已经被选择, 不能重复选择!"_s);
    return Result::ok();
}

// Every caller uses value_or(false), so a switch that yields no value behaves as off.
std::optional<bool> PurchaseOrderService::approvalRequired() const {
    return approvalSwitch(m_ctx.db(), m_ctx.organCode(), ApprovalSwitch::PurchaseOrder);
}

// The checks entry and modification share; all of them come before the first write.
Result PurchaseOrderService::checkOrder(const PurchaseOrder& o) const {
    QStringList seen;
    for (const PurchaseLine& l : o.lines) {
        // Here only a missing material or a negative rounded quantity fails; zero passes. create
        // refuses zero before calling this, and modify drops zero lines.
        if (l.material.isEmpty() || roundQty(l.quantity) < 0)
            return Result::fail(u"有一种物料的采购数量为零! 请修改!"_s, u"采购数量"_s);
        if (seen.contains(l.material)) return Result::fail(u"该种物料已经被选择, 不能重复选择!"_s, u"物料编号"_s);
        seen.append(l.material);
        if (Result r = checkText(kLines, u"备注"_s, l.remark, u"备注"_s); !r) return r;
        if (Result r = checkText(kLines, u"单位"_s, l.unit, u"采购单位"_s); !r) return r;
    }
    // The supplier must exist under the current organ, not just be filled in.
    if (o.provider.isEmpty() ||
        !m_ctx.db().exists(u"SELECT 1 FROM Bas_供应商信息表 WHERE 供应商编号 = ? AND 机构编号 = ?"_s,
                           {o.provider, m_ctx.organCode()}))
        return Result::fail(u"请选择供应商名称, 然后再进行保存!"_s, u"供应商名称"_s);
    // Lines left at zero still pass the line loop, so an order whose lines are all zero (possible
    // on modify) is refused here. modify therefore never stores an order without lines.
    const bool anyLine = std::any_of(o.lines.begin(), o.lines.end(),
                                     [](const PurchaseLine& l) { return !isZeroQty(l.quantity); });
    if (!anyLine) return Result::fail(u"请选择对应的采购物料信息再进行保存!"_s, u"物料编号"_s);
    if (!settlements().contains(o.settlement)) return Result::fail(u"请选择结算方式!"_s, u"结算方式"_s);
    if (Result r = checkText(kHeader, u"发票类型"_s, o.invoiceType, u"发票类型"_s); !r) return r;
    if (Result r = checkText(kHeader, u"创建人"_s, o.buyer, u"采购人员"_s); !r) return r;
    if (Result r = checkText(kHeader, u"备注"_s, o.remark, u"备注"_s); !r) return r;
    // Last, against the total of all lines; zero lines add nothing.
    return checkDeposit(o.deposit, o.total());
}

ResultOf<QString> PurchaseOrderService::create(const PurchaseOrder& order) {
    // The right is checked before any validation or database read.
    if (Result r = requireRight(m_ctx, entryFunction(), u"新建"_s); !r) return r;
    // Entry refuses a zero quantity outright (modification drops such lines).
    for (const PurchaseLine& l : order.lines)
        if (l.material.isEmpty() || isZeroQty(l.quantity) || l.quantity < 0)
            return Result::fail(u"有一种物料的采购数量为零! 请修改!"_s, u"采购数量"_s);
    if (Result r = checkOrder(order); !r) return r;

    Database& db = m_ctx.db();
    Transaction tx(db);
    const QDate today = m_ctx.today();
    // A missing arrival date defaults to three days after today; modify applies the same default.
    const QDate arrival = order.arrivalDate.isValid() ? order.arrivalDate : today.addDays(3);

    // Stock on order first (it carries no number), the rows locked in
    // material order; then the number and everything that carries it, sent
    // with the commit (see WriteBatch::commitNumbered).
    StockLedger ledger(m_ctx);
    ledger.lockMaterials(materialsOf(order.lines));
    // Nothing has arrived on a new order, so each line adds its whole rounded quantity, which is
    // what stillToArrive would give.
    for (const PurchaseLine& l : order.lines) ledger.addOnOrder(l.material, roundQty(l.quantity), l.price);

    WriteBatch batch(db);
    // Drawn under today's date, not the order date, so the numbering follows the day of the save.
    const QString no = batch.drawNumber(*noteKind(u"PO"_s), m_ctx.organCode(), today);
    // Values follow the placeholders in order. The literal zeros for 到货金额, 已开票额, 入库标志 and 完成标志 sit
    // between 订金金额 and 创建人 in VALUES, and 审批人/审批日期 are appended only in the auto-approved form.
    const QVariantList header{no,
                              m_ctx.organCode(),
                              dayStart(order.date.isValid() ? order.date : today),
                              dayStart(arrival),
                              order.provider,
                              order.invoiceType,
                              order.settlement,
                              roundMoney(order.deposit),
                              order.buyer,
                              dayStart(today),
                              order.remark};
    const QString columns = u"INSERT INTO Pur_采购单主表 (采购单号, 机构编号, 日期, 到货日期, 供应商编号, 发票类型, 结算方式, "
                            u"订金金额, 到货金额, 已开票额, 入库标志, 完成标志, 创建人, 创建日期, 备注, 审批标志, 通过标志"_s;
    // Without the switch (or with it off) the order is stored approved.
    if (approvalRequired().value_or(false))
        batch.add(columns + u") VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ?, ?, ?, 0, 0)"_s, header);
    else
        batch.add(columns + u", 审批人, 审批日期) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ?, ?, ?, 1, 1, ?, ?)"_s,
                  header + QVariantList{u"系统自动"_s, dayStart(today)});
    QList<QVariantList> lines;
    for (const PurchaseLine& l : order.lines)
        lines.append({no, l.material, l.unit, roundQty(l.quantity), l.price, lineAmount(l.quantity, l.price), l.remark});
    batch.addRows(u"INSERT INTO Pur_采购单子表 (采购单号, 物料编号, 单位, 采购数量, 单价, 金额合计, 已到货量, 已退货量, 备注) "
                  u"VALUES "_s,
                  u"(?, ?, ?, ?, ?, ?, 0, 0, ?)"_s, lines);
    // Passed the batch, unlike the other workflow calls, so the entry is sent with the numbered
    // commit and can carry the drawn number.
    addWorkflow(m_ctx, u"新建采购订单, 单号: "_s + no, batch);
    // On success, returns the drawn number as the result.
    return batch.commitNumbered(tx);
}

Result PurchaseOrderService::modify(const PurchaseOrder& order) {
    if (Result r = requireRight(m_ctx, editFunction(), u"修改"_s); !r) return r;
    // Field checks run before the transaction opens; the state checks come only after the header
    // is locked.
    if (Result r = checkOrder(order); !r) return r;

    Database& db = m_ctx.db();
    Transaction tx(db);
    const LockedHeader head = lockHeader(m_ctx, order.number);
    if (!head.exists) return Result::fail(goneMessage());
    // Only completed orders are refused; an order with goods received can still be modified,
    // unlike remove.
    if (head.complete) return Result::fail(completedMessage());
    const QList<StoredLine> stored = lockLines(m_ctx, order.number);

    // Arrived and returned quantities come from the stored lines, read under
    // their lock, so a receipt booked while the window was open is kept.
    QHash<QString, StoredLine> byMaterial;
    for (const StoredLine& s : stored) byMaterial.insert(s.material, s);
    // A stored line with anything arrived or returned must stay with a non-zero quantity. For
    // example, if material A has 4 arrived and the new order drops A or sets it to 0, the save is
    // refused and names A.
    for (const StoredLine& s : stored) {
        if (isZeroQty(s.arrived) && isZeroQty(s.returned)) continue;
        const auto kept = std::find_if(order.lines.begin(), order.lines.end(), [&](const PurchaseLine& l) {
            return l.material == s.material && !isZeroQty(l.quantity);
        });
        if (kept == order.lines.end())
            return Result::fail(u"物料 %1 已有到货或退货, 不能删除该物料或将采购数量改为零!"_s.arg(s.material),
                                u"物料编号"_s);
    }

    const QDate today = m_ctx.today();
    // Keyed by number only; the header was already found under the organ and stays locked. 创建日期 is
    // reset to today on every modification.
    db.exec(u"UPDATE Pur_采购单主表 SET 日期 = ?, 到货日期 = ?, 供应商编号 = ?, 发票类型 = ?, 结算方式 = ?, 订金金额 = ?, "
            u"创建人 = ?, 创建日期 = ?, 备注 = ? WHERE 采购单号 = ?"_s,
            {dayStart(order.date.isValid() ? order.date : today),
             dayStart(order.arrivalDate.isValid() ? order.arrivalDate : today.addDays(3)), order.provider,
             order.invoiceType, order.settlement, roundMoney(order.deposit), order.buyer, dayStart(today), order.remark,
             order.number});
    // The approval columns as at entry: an order that needs approval waits again.
    if (approvalRequired().value_or(false))
        db.exec(u"UPDATE Pur_采购单主表 SET 审批标志 = 0, 通过标志 = 0 WHERE 采购单号 = ?"_s, {order.number});
    else
        db.exec(u"UPDATE Pur_采购单主表 SET 审批标志 = 1, 通过标志 = 1, 审批人 = ?, 审批日期 = ? WHERE 采购单号 = ?"_s,
                {u"系统自动"_s, dayStart(today), order.number});

    // The stock rows of old and new lines at once, in material order.
    StockLedger ledger(m_ctx);
    // Old and new materials are locked together, because the release touches the stored lines'
    // materials and the re-add touches the new lines' materials.
    ledger.lockMaterials(materialsOf(order.lines) + materialsOf(stored));
    // Everything the old lines still awaited is released first, then each new line adds its own
    // share. For example, stored 10 with 4 arrived releases 6; a new quantity of 15 adds 11; the
    // net change is +5.
    releaseOnOrder(ledger, stored);
    db.exec(u"DELETE FROM Pur_采购单子表 WHERE 采购单号 = ?"_s, {order.number});
    for (const PurchaseLine& l : order.lines) {
        if (isZeroQty(l.quantity)) continue;
        // A material new to the order gets a default StoredLine, so it starts with 0 arrived and 0
        // returned.
        const StoredLine before = byMaterial.value(l.material);
        db.exec(u"INSERT INTO Pur_采购单子表 (采购单号, 物料编号, 单位, 采购数量, 单价, 金额合计, 已到货量, 已退货量, 备注) "
                u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                {order.number, l.material, l.unit, roundQty(l.quantity), l.price, lineAmount(l.quantity, l.price),
                 before.arrived, before.returned, l.remark});
        // Measured against the carried-over arrivals: a new quantity of 3 with 4 already arrived
        // adds 0.
        ledger.addOnOrder(l.material, stillToArrive(l.quantity, before.arrived), l.price);
    }
    // No batch here: the entry is written directly inside the open transaction and committed with
    // it.
    addWorkflow(m_ctx, u"修改采购订单, 单号: "_s + order.number);
    tx.commit();
    return Result::ok();
}

Result PurchaseOrderService::remove(const QString& number) {
    if (Result r = requireRight(m_ctx, editFunction(), u"删除"_s); !r) return r;
    Database& db = m_ctx.db();
    Transaction tx(db);
    const LockedHeader head = lockHeader(m_ctx, number);
    if (!head.exists) return Result::fail(goneMessage());
    // Removal is refused once goods were received, because the lines' arrivals would be lost with
    // them.
    if (head.received) return Result::fail(u"该采购单采购的物料已入库, 不能删除该采购单!"_s);
    // A completed order no longer holds stock on order; deleting it would take it away twice.
    if (head.complete) return Result::fail(u"该采购单已完成, 不能删除该采购单!"_s);
    addWorkflow(m_ctx, u"删除采购单, 采购单号: "_s + number);
    // Lines are locked after the header, the same order modify uses, so two saves on one order
    // cannot lock each other out.
    const QList<StoredLine> lines = lockLines(m_ctx, number);
    StockLedger ledger(m_ctx);
    ledger.lockMaterials(materialsOf(lines));
    releaseOnOrder(ledger, lines);
    db.exec(u"DELETE FROM Pur_采购单子表 WHERE 采购单号 = ?"_s, {number});
    db.exec(u"DELETE FROM Pur_采购单主表 WHERE 采购单号 = ? AND 机构编号 = ?"_s, {number, m_ctx.organCode()});
    tx.commit();
    return Result::ok();
}

Result PurchaseOrderService::forceComplete(const QString& number) {
    if (Result r = requireRight(m_ctx, editFunction(), u"删除"_s); !r) return r;
    Database& db = m_ctx.db();
    Transaction tx(db);
    const LockedHeader head = lockHeader(m_ctx, number);
    if (!head.exists) return Result::fail(goneMessage());
    if (!head.approved) return Result::fail(u"该采购单没有被审批通过, 不能强制完成该采购单!"_s);
    if (head.complete) return Result::fail(u"该采购单已完成, 不能再强制完成!"_s);
    addWorkflow(m_ctx, u"强制完成采购单, 编号: "_s + number);
    QList<StoredLine> open;
    // Only lines short of their quantity are kept. A line with 10 ordered and 10 arrived is left
    // out of both the lock and the release; 10 ordered with 7 arrived releases 3.
    for (const StoredLine& l : lockLines(m_ctx, number))
        if (roundQty(l.arrived) < roundQty(l.quantity)) open.append(l);
    StockLedger ledger(m_ctx);
    ledger.lockMaterials(materialsOf(open));
    releaseOnOrder(ledger, open);
    // The lines stay untouched; the completed flag alone marks that what remained has left stock
    // on order.
    db.exec(u"UPDATE Pur_采购单主表 SET 完成标志 = 1 WHERE 采购单号 = ?"_s, {number});
    tx.commit();
    return Result::ok();
}

Result PurchaseOrderService::decide(const QString& number, bool approve, const QString& remark) {
    // Refusing requires a remark; approving may leave it empty.
    if (!approve && remark.trimmed().isEmpty())
        return Result::fail(u"您不同意采购本采购订单, 请填写审批意见!"_s, u"审批意见"_s);
    if (Result r = checkText(kHeader, u"审批意见"_s, remark, u"审批意见"_s); !r) return r;
    Database& db = m_ctx.db();
    Transaction tx(db);
    // Only an order still waiting for the decision changes; one deleted,
    // decided or sent back meanwhile is reported, never approved.
    Query q(db, u"UPDATE Pur_采购单主表 SET 审批标志 = 1, 通过标志 = ?, 审批人 = ?, 审批日期 = ?, 审批意见 = ? "
                u"WHERE 采购单号 = ? AND 机构编号 = ? AND 审批标志 = 0 AND 完成标志 = 0"_s);
    q.bindAll({approve ? 1 : 0, m_ctx.operatorName(), db.serverNow(), remark, number, m_ctx.organCode()}).exec();
    // Returns without commit, so nothing is written, the workflow entry included.
    if (q.rowsAffected() == 0)
        return Result::fail(u"该采购单已被删除或已被审批, 本次没有审批任何采购单!"_s);
    addWorkflow(m_ctx, u"采购订单审批, 采购单号: "_s + number + (approve ? u" 为通过"_s : u" 为不通过"_s));
    tx.commit();
    return Result::ok();
}

// Both joins are LEFT joins, so an order whose supplier or material row is gone still loads, with
// empty names. Line amounts are the stored 金额合计, not recomputed.
std::optional<PurchaseOrder> PurchaseOrderService::load(const QString& number) const {
    Database& db = m_ctx.db();
    Query h(db, u"SELECT h.*, p.供应商名称 AS 供应商名称 FROM Pur_采购单主表 h LEFT JOIN Bas_供应商信息表 p "
                u"ON p.供应商编号 = h.供应商编号 AND p.机构编号 = h.机构编号 WHERE h.采购单号 = ? AND h.机构编号 = ?"_s);
    h.bind(number).bind(m_ctx.organCode()).exec();
    if (!h.next()) return std::nullopt;
    PurchaseOrder o;
    o.number = h.text(u"采购单号"_s);
    o.date = h.dateTime(u"日期"_s).date();
    o.arrivalDate = h.dateTime(u"到货日期"_s).date();
    o.provider = h.text(u"供应商编号"_s);
    o.providerName = h.text(u"供应商名称"_s);
    o.invoiceType = h.text(u"发票类型"_s);
    o.settlement = h.text(u"结算方式"_s);
    o.deposit = h.num(u"订金金额"_s);
    o.buyer = h.text(u"创建人"_s);
    o.remark = h.text(u"备注"_s);
    o.arrivedAmount = h.num(u"到货金额"_s);
    o.received = h.flag(u"入库标志"_s);
    o.complete = h.flag(u"完成标志"_s);
    o.decided = h.flag(u"审批标志"_s);
    o.approved = h.flag(u"通过标志"_s);
    o.approver = h.text(u"审批人"_s);
    o.decidedAt = h.dateTime(u"审批日期"_s);
    o.approvalRemark = h.text(u"审批意见"_s);

    Query l(db, u"SELECT d.物料编号, m.物料描述, m.规格, d.单位, d.采购数量, d.单价, d.金额合计, d.已到货量, d.已退货量, "
                u"d.备注 FROM Pur_采购单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                u"WHERE d.采购单号 = ? ORDER BY d.序号"_s);
    l.bind(number).exec();
    // The positional initializer follows PurchaseLine's member order: material, description, size,
    // unit, quantity, price, amount, arrived, returned, remark.
    while (l.next())
        o.lines.append({l.text(0), l.text(1), l.text(2), l.text(3), l.num(4), l.num(5), l.num(6), l.num(7), l.num(8),
                        l.text(9)});
    return o;
}

// An unlocked read for the windows. modify repeats the same check under the header lock. A missing
// row gives an invalid QVariant.
Result PurchaseOrderService::checkModifiable(const QString& number) const {
    const QVariant complete = m_ctx.db().scalar(
        u"SELECT 完成标志 FROM Pur_采购单主表 WHERE 采购单号 = ? AND 机构编号 = ?"_s, {number, m_ctx.organCode()});
    if (!complete.isValid()) return Result::fail(goneMessage());
    if (complete.toInt() != 0) return Result::fail(completedMessage());
    return Result::ok();
}

QStringList PurchaseOrderService::criteriaColumns() {
    return {u"采购单号"_s, u"供应商编号"_s, u"供应商名称"_s, u"物料编号"_s, u"物料描述"_s,
            u"规格"_s,     u"发票类型"_s,   u"结算方式"_s,   u"创建人"_s,   u"备注"_s};
}

QStringList PurchaseOrderService::approvalCriteriaColumns() {
    return {u"采购单号"_s, u"供应商名称"_s, u"发票类型"_s, u"结算方式"_s};
}

PurchaseOrderRows PurchaseOrderService::list(const QStringList& columns, const PurchaseOrderFilter& f,
                                             const QStringList& allowedCriteria) const {
    QStringList select;
    for (const QString& c : columns) select << listExpression(c) + u" AS "_s + c;
    QString sql = u"SELECT "_s + select.join(u", "_s) +
                  u" FROM Pur_采购单主表 h LEFT JOIN Bas_供应商信息表 p ON p.供应商编号 = h.供应商编号 "
                  u"AND p.机构编号 = h.机构编号 WHERE h.机构编号 = ?"_s;
    // The organ filter always applies; the other conditions are added in order, with their values
    // appended to match.
    QVariantList values{m_ctx.organCode()};
    // The text filter is ignored when the text is empty or its column is not among the caller's
    // allowed criteria. The column becomes a fixed expression; only the text is bound, as a
    // contains-pattern with the dialect's escape clause.
    if (!f.text.isEmpty() && allowedCriteria.contains(f.column)) {
        // The column is one of the fixed criteria; the text is a bound pattern.
        const QString expr = criteriaExpression(f.column) + u" LIKE ?"_s + likeEscapeClause();
        if (isMaterialCriteria(f.column))
            sql += u" AND EXISTS (SELECT 1 FROM Pur_采购单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                   u"WHERE d.采购单号 = h.采购单号 AND "_s + expr + u")"_s;
        else
            sql += u" AND "_s + expr;
        values << containsPattern(f.text);
    }
    if (f.from.isValid()) {
        sql += u" AND h.日期 >= ?"_s;
        values << dayStart(f.from);
    }
    if (f.to.isValid()) {
        sql += u" AND h.日期 < ?"_s;
        // The end day is included by comparing against the start of the next day: with 'to' on the
        // 5th, the condition is h.日期 before the 6th begins.
        values << dayStart(f.to.addDays(1));
    }
    if (f.openOnly) sql += u" AND h.完成标志 = 0"_s;
    if (f.notReceivedOnly) sql += u" AND h.入库标志 = 0"_s;
    if (f.undecidedOnly) sql += u" AND h.审批标志 = 0"_s;
    sql += u" ORDER BY h.采购单号"_s;

    Query q(m_ctx.db(), sql);
    q.bindAll(values).exec();
    PurchaseOrderRows out;
    out.columns = columns;
    while (q.next()) {
        QVariantList row;
        // Values are read by position in the order of columns; date-times become plain dates.
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = q.value(i);
            // Dates show as days; flags as the 0/1 the grids show.
            row << (v.metaType().id() == QMetaType::QDateTime ? QVariant(v.toDateTime().date()) : v);
        }
        out.rows.append(row);
    }
    return out;
}

PurchaseOrderRows PurchaseOrderService::editList(const PurchaseOrderFilter& filter) const {
    PurchaseOrderFilter f = filter;
    // The modification list always shows open orders only, whatever the filter says.
    f.openOnly = true;
    return list({u"采购单号"_s, u"日期"_s, u"到货日期"_s, u"供应商名称"_s, u"结算方式"_s, u"审批标志"_s, u"通过标志"_s,
                 u"审批意见"_s, u"入库标志"_s},
                f, criteriaColumns());
}

PurchaseOrderRows PurchaseOrderService::findList(const PurchaseOrderFilter& filter) const {
    // The query window shows every state unless the filter's own boxes narrow it.
    return list({u"采购单号"_s, u"日期"_s, u"供应商名称"_s, u"到货日期"_s, u"发票类型"_s, u"审批标志"_s, u"通过标志"_s,
                 u"入库标志"_s, u"完成标志"_s, u"备注"_s},
                filter, criteriaColumns());
}

PurchaseOrderRows PurchaseOrderService::approvalList(const PurchaseOrderFilter& filter) const {
    PurchaseOrderFilter f = filter;
    // The approval list always shows undecided orders only and offers the shorter criteria list.
    f.undecidedOnly = true;
    return list({u"采购单号"_s, u"日期"_s, u"供应商名称"_s, u"到货日期"_s, u"发票类型"_s, u"订金金额"_s, u"结算方式"_s},
                f, approvalCriteriaColumns());
}

ResultOf<RenderedReport> PurchaseOrderService::print(const QString& function, const QString& number) const {
    const std::optional<PurchaseOrder> order = load(number);
    // Summed from the stored line amounts; if the order cannot be loaded, the total stays 0 and
    // the request still goes out under the given number.
    double total = 0;
    if (order)
        for (const PurchaseLine& l : order->lines) total += l.amount;
    const Session& s = m_ctx.session();
    StoredPrintRequest req;
    req.function = function;
    req.reportName = u"采购订单"_s;
    req.keyColumn = u"Pur_采购单主表.采购单号"_s;
    req.detailKeyColumn = u"Pur_采购单子表.采购单号"_s;
    req.documentNo = number;
    req.layoutName = u"采购单NEW"_s;
    req.storedMaster = true;
    req.storedDetail = true;
    // The memo keys are fields of the print layout: the capital-amount text of the total, and the
    // organ's name, address and contact line from the session.
    req.texts = {
        {u"Memo11"_s, cnCapitalAmount(roundMoney(total))},
        {u"Memo4"_s, s.organName},
        {u"Memo39"_s, s.organAddress},
        {u"Memo50"_s, u"地址: "_s + s.organAddress + u"  电话: "_s + s.organPhone + u"  传真: "_s + s.organFax},
    };
    return printStoredDocument(m_ctx, req);
}

} // namespace tarvik
