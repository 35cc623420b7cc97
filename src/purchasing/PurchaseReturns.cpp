/*
 * Keeps purchase returns taken against received purchase orders. fromOrder fills a new return from
 * an order's lines, and checkQuantity tests each typed quantity against what arrived, less what
 * went back and what unbooked returns already hold. create checks the form, locks the order and
 * its lines, checks every material again and writes header, lines and workflow in one batch under
 * a drawn number. approve and remove act only on returns still undecided or not approved, checked
 * inside their own transaction. Both lists share one query builder, and print picks the boxed or
 * A4 layout by line count.
 */
#include "purchasing/PurchaseReturns.h"

#include "core/ApprovalSwitches.h"
#include "core/BatchSql.h"
#include "core/CnDigits.h"
#include "core/Dates.h"
#include "core/FieldCheck.h"
#include "core/NoteNumbers.h"
#include "core/Rights.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"
#include "core/report/StoredPrint.h"

#include <QHash>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kHeader = u"Pur_购退单主表"_s;
const QString kLines = u"Pur_购退单子表"_s;
// Prefix of return numbers, used by both the preview and the number drawn at save.
const QString kPrefix = u"PE"_s;
// Slots of the boxed form; a return with more lines prints on the A4 layout.
constexpr int kBoxedSlots = 7;

// Shared by checkQuantity and the save's per-material check, so the user sees the same text
// whichever refuses.
QString overLimitMessage() { return u"您输入的购退数量大于采购数量，这是不正确的，请重新输入！"_s; }
// Used by print when the return is no longer found in the operator's organisation.
QString goneMessage() { return u"该购退单已不存在, 请重新查询!"_s; }

// The stored line of the order a return is taken from, under its lock at save.
struct OrderLine {
    // material is the key the save looks lines up by; unit and price are the ones stored on the
    // return's lines.
    QString material, unit;
    // received, returned and pending feed PurchaseReturnLine::limit; price replaces whatever price
    // the window held.
    double received = 0, returned = 0, price = 0;
};

// The list columns and what each reads (fixed text).
QString listExpression(const QString& column) {
    // The supplier name comes from the joined supplier table p; every other column is read from
    // header h by its own name.
    if (column == u"供应商名称"_s) return u"p.供应商名称"_s;
    return u"h."_s + column;
}

// The criteria columns ("条件类别") and the expression each one searches;
// material columns search through the return's lines.
QString criteriaExpression(const QString& column) {
    // A column outside this map yields an empty expression, which listReturns treats as no
    // criterion.
    static const QHash<QString, QString> map{
        {u"供应商名称"_s, u"p.供应商名称"_s}, {u"购退单号"_s, u"h.购退单号"_s}, {u"采购单号"_s, u"h.采购单号"_s},
        {u"物料描述"_s, u"m.物料描述"_s},     {u"规格"_s, u"m.规格"_s},
    };
    return map.value(column);
}

// These two columns live on the material table, so they are searched through the return's lines
// rather than the header.
bool isMaterialCriteria(const QString& column) { return column == u"物料描述"_s || column == u"规格"_s; }

// A material's purchase unit converts to stock units by its 采购换算; a
// material without one converts one to one.
double rateOf(const QVariant& v) {
    const double r = v.toDouble();
    // A null, zero or negative rate becomes 1.0: a stored 0 gives 1, a stored 12 gives 12.
    return v.isNull() || r <= 0 ? 1.0 : r;
}

// What returns of `order` not yet booked out hold, per material; `except`
// (a return being shown) is left out.
QHash<QString, double> pendingByMaterial(Database& db, const QString& organ, const QString& order,
                                         const QString& except = {}) {
    // Sums every return of the order not yet booked out, whether approved or not, so a saved but
    // undecided return already narrows what others may take.
    Query q(db, u"SELECT d.物料编号, SUM(d.购退数量) FROM Pur_购退单子表 d JOIN Pur_购退单主表 h ON h.购退单号 = d.购退单号 "
                u"WHERE h.采购单号 = ? AND h.机构编号 = ? AND h.出库标志 = 0 AND h.购退单号 <> ? GROUP BY d.物料编号"_s);
    q.bind(order).bind(organ).bind(except.isNull() ? u""_s : except).exec(); // never NULL: <> NULL matches nothing
    QHash<QString, double> out;
    while (q.next()) out.insert(q.text(0), q.num(1));
    return out;
}

QHash<QString, double> ratesOf(Database& db, const QStringList& materials) {
    QHash<QString, double> out;
    // Materials missing from the material table get no entry; the save falls back to 1.0 for them.
    selectByKeys(db, u"SELECT 物料编号, 采购换算 FROM Bas_物料信息表 WHERE 物料编号 IN ({keys})"_s, {}, materials,
                 [&](Query& q) { out.insert(q.text(0), rateOf(q.value(1))); });
    return out;
}

// Rows of a list: dates as days.
DataSet rowsOf(Query& q, const QStringList& columns) {
    DataSet out;
    out.columns = columns;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = q.value(i);
            // Date-times become dates so lists show days; every other value passes through. The
            // query's column order must match `columns`.
            row << (v.metaType().id() == QMetaType::QDateTime ? QVariant(v.toDateTime().date()) : v);
        }
        out.rows.append(row);
    }
    return out;
}

// A line from a row of 物料编号, 物料描述, 规格, 单位, 库存单位, 采购换算,
// 已到货量, 已退货量, 单价 (the order line's, or the return's).
PurchaseReturnLine lineFrom(const Query& q, const QHash<QString, double>& pending) {
    PurchaseReturnLine line;
    line.material = q.text(0);
    line.description = q.text(1);
    line.size = q.text(2);
    line.unit = q.text(3);
    line.stockUnit = q.text(4);
    line.rate = rateOf(q.value(5));
    line.received = q.num(6);
    line.returned = q.num(7);
    line.price = q.num(8);
    // A material with no unbooked returns gets a pending of 0.
    line.pending = pending.value(line.material);
    return line;
}

// E.g. 2.5 prints as "2.500".
QString fixed3(double v) { return QString::number(roundQty(v), 'f', 3); }
// An amount in fen, as the boxed figures print it: "##0".
QString fen(double yuan) { return QString::number(std::llround(roundMoney(yuan) * 100)); }

} // namespace

double PurchaseReturnLine::stored() const { return roundQty(quantity * rate); }
double PurchaseReturnLine::amount() const { return roundMoney(quantity * price); }
// Clamped at zero: received 10, returned 3, pending 2 gives 5; pending 8 would give −1, shown as
// 0.
double PurchaseReturnLine::limit() const { return std::max(0.0, roundQty(received - returned - pending)); }

double PurchaseReturn::total() const {
    double sum = 0;
    for (const PurchaseReturnLine& l : lines) sum += l.amount();
    // Each line's amount is already rounded, then the sum is rounded again, as print totals it.
    return roundMoney(sum);
}

QString PurchaseReturnService::entryFunction() { return u"购退单录入"_s; }
QString PurchaseReturnService::approvalFunction() { return u"购退单审批"_s; }
QString PurchaseReturnService::findFunction() { return u"购退单查询"_s; }
QStringList PurchaseReturnService::settlements() { return {u"待付"_s, u"即结"_s}; }
QStringList PurchaseReturnService::handlings() { return {u"退款"_s}; }
QString PurchaseReturnService::savedMessage() { return u"购退单保存成功，若要审批，待审批后进行购退出库！"_s; }
QString PurchaseReturnService::approvedMessage() { return u"购退单审批完毕, 按确字后将会关闭审批窗口!"_s; }

QString PurchaseReturnService::previewNumber(const QDate& day) const {
    const ResultOf<QString> n = nextNoteNo(m_ctx.db(), m_ctx.organCode(), kPrefix, day);
    // Empty when no next number can be produced; the stored number comes from the save's own draw,
    // not from this value.
    return n ? n.value() : QString();
}

DataSet PurchaseReturnService::returnableOrders(const QString& provider, const QString& text) const {
    // An order line has something left when what arrived, less what went
    // back and what returns not yet booked out hold, is at least 0.001.
    QString sql =
        u"SELECT h.采购单号, h.日期, p.供应商名称, h.到货金额, h.入库标志, h.入库单号 FROM Pur_采购单主表 h "
        u"LEFT JOIN Bas_供应商信息表 p ON p.供应商编号 = h.供应商编号 AND p.机构编号 = h.机构编号 "
        u"WHERE h.机构编号 = ? AND h.入库标志 = 1 AND EXISTS (SELECT 1 FROM Pur_采购单子表 d "
        u"WHERE d.采购单号 = h.采购单号 AND d.已到货量 - d.已退货量 - COALESCE((SELECT SUM(rd.购退数量) "
        u"FROM Pur_购退单子表 rd JOIN Pur_购退单主表 rh ON rh.购退单号 = rd.购退单号 WHERE rh.采购单号 = h.采购单号 "
        u"AND rh.机构编号 = h.机构编号 AND rh.出库标志 = 0 AND rd.物料编号 = d.物料编号), 0) > 0.0005)"_s;
    // The organisation is bound first; each optional condition below appends its placeholder and
    // its value in the same order.
    QVariantList values{m_ctx.organCode()};
    if (!provider.trimmed().isEmpty()) {
        sql += u" AND h.供应商编号 = ?"_s;
        values << provider.trimmed();
    }
    if (!text.trimmed().isEmpty()) {
        // The pattern and its ESCAPE clause come from the shared text helpers; an order qualifies
        // if any one of its materials matches.
        sql += u" AND EXISTS (SELECT 1 FROM Pur_采购单子表 d JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
               u"WHERE d.采购单号 = h.采购单号 AND m.物料描述 LIKE ?"_s +
               likeEscapeClause() + u")"_s;
        values << containsPattern(text.trimmed());
    }
    Query q(m_ctx.db(), sql + u" ORDER BY h.采购单号"_s);
    q.bindAll(values).exec();
    return rowsOf(q, {u"采购单号"_s, u"日期"_s, u"供应商名称"_s, u"到货金额"_s, u"入库标志"_s, u"入库单号"_s});
}

// Neither the order's received flag nor its provider is checked here; create checks both again
// under lock.
ResultOf<PurchaseReturn> PurchaseReturnService::fromOrder(const QString& order) const {
    Database& db = m_ctx.db();
    Query h(db, u"SELECT h.供应商编号, p.供应商名称 FROM Pur_采购单主表 h LEFT JOIN Bas_供应商信息表 p "
                u"ON p.供应商编号 = h.供应商编号 AND p.机构编号 = h.机构编号 WHERE h.采购单号 = ? AND h.机构编号 = ?"_s);
    h.bind(order).bind(m_ctx.organCode()).exec();
    // An order of another organisation is reported as missing.
    if (!h.next()) return Result::fail(u"系统中没有您所选择的采购单信息!"_s, u"采购单号"_s);
    PurchaseReturn ret;
    ret.date = m_ctx.today();
    ret.order = order;
    ret.provider = h.text(0);
    ret.providerName = h.text(1);
    // No return is excluded because this one is not stored yet.
    const QHash<QString, double> pending = pendingByMaterial(db, m_ctx.organCode(), order);
    Query l(db, u"SELECT d.物料编号, m.物料描述, m.规格, d.单位, m.库存单位, m.采购换算, d.已到货量, d.已退货量, d.单价 "
                u"FROM Pur_采购单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                u"WHERE d.采购单号 = ? ORDER BY d.序号"_s);
    l.bind(order).exec();
    while (l.next()) ret.lines << lineFrom(l, pending);
    return ret;
}

Result PurchaseReturnService::checkQuantity(const PurchaseReturnLine& line) {
    // Both tests compare the rounded quantity: 5.0004 counts as 5.000 and passes a limit of 5.
    if (roundQty(line.quantity) < 0) return Result::fail(u"购退数量不能为负数, 请重新输入！"_s, u"购退数量"_s);
    if (roundQty(line.quantity) > line.limit()) return Result::fail(overLimitMessage(), u"购退数量"_s);
    return Result::ok();
}

ResultOf<QString> PurchaseReturnService::create(const PurchaseReturn& ret) {
    if (Result r = requireRight(m_ctx, entryFunction(), u"新建"_s); !r) return r;
    // The checks of the form, in the order the user meets them.
    if (ret.provider.trimmed().isEmpty())
        return Result::fail(u"请选择对应的供应商信息，然后选择对应的采购单再进行保存！"_s, u"供应商名称"_s);
    if (ret.order.trimmed().isEmpty()) return Result::fail(u"请选择对应的采购单带出数据后再进行保存！"_s, u"采购单号"_s);
    if (ret.reason.trimmed().isEmpty()) return Result::fail(u"请输入购退原因再进行保存！"_s, u"购退原因"_s);
    if (ret.lines.isEmpty()) return Result::fail(u"请选择有物料信息的采购单进行购退！"_s, u"物料描述"_s);
    QList<PurchaseReturnLine> kept;
    for (const PurchaseReturnLine& l : ret.lines) {
        // One negative line refuses the whole save with checkQuantity's negative-quantity message.
        if (roundQty(l.quantity) < 0) return checkQuantity(l);
        // Lines without a material or with a zero quantity are dropped; only the rest are checked
        // and stored.
        if (!l.material.isEmpty() && !isZeroQty(l.quantity)) kept << l;
    }
    if (kept.isEmpty())
        return Result::fail(u"您所输入的购退单的物料信息中没有一条是有购退可能，不能保存！"_s, u"购退数量"_s);
    // The reason is checked against its header column, naming the form field 退货原因 in any message.
    if (Result r = checkText(kHeader, u"购退原因"_s, ret.reason, u"退货原因"_s); !r) return r;
    // Settlement and handling must be one of the fixed values offered by settlements() and
    // handlings().
    if (!settlements().contains(ret.settlement)) return Result::fail(u"请选择支付方式!"_s, u"结算方式"_s);
    if (!handlings().contains(ret.handling)) return Result::fail(u"请选择处理方式!"_s, u"处理方式"_s);
    for (const PurchaseReturnLine& l : kept)
        if (Result r = checkText(kLines, u"备注"_s, l.remark, u"备注"_s); !r) return r;

    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    Transaction tx(db);
    // The order first, then its lines, both locked: two returns of one
    // order are checked one after the other, each seeing what the other holds.
    Query h(db, u"SELECT 供应商编号, 入库标志 FROM Pur_采购单主表 WHERE 采购单号 = ? AND 机构编号 = ?"_s +
                    db.dialect().forUpdate());
    h.bind(ret.order).bind(organ).exec();
    if (!h.next()) return Result::fail(u"系统中没有您所选择的采购单信息!"_s, u"采购单号"_s);
    // The order's provider must still be the one on the form.
    if (h.text(0) != ret.provider)
        return Result::fail(u"请选择对应的供应商信息，然后选择对应的采购单再进行保存！"_s, u"供应商名称"_s);
    // Only an order already received can be returned against.
    if (!h.flag(u"入库标志"_s)) return Result::fail(u"该采购单还没有入库, 不能购退!"_s, u"采购单号"_s);
    QHash<QString, OrderLine> onOrder;
    Query ol(db, u"SELECT 物料编号, 单位, 已到货量, 已退货量, 单价 FROM Pur_采购单子表 WHERE 采购单号 = ? ORDER BY 序号"_s +
                     db.dialect().forUpdate());
    ol.bind(ret.order).exec();
    while (ol.next()) onOrder.insert(ol.text(0), {ol.text(0), ol.text(1), ol.num(2), ol.num(3), ol.num(4)});
    // Read after both locks, so it includes returns stored by any save that held the order lock
    // first.
    const QHash<QString, double> pending = pendingByMaterial(db, organ, ret.order);

    // Each material, over all its lines, within what may still go back.
    QHash<QString, double> asked;
    QStringList materials;
    for (const PurchaseReturnLine& l : kept) {
        if (!onOrder.contains(l.material))
            return Result::fail(u"采购单中没有物料%1, 不能购退!"_s.arg(l.material), u"物料描述"_s);
        // materials keeps each material once, in the order first met, for the limit check and the
        // rate lookup.
        if (!asked.contains(l.material)) materials << l.material;
        asked[l.material] += roundQty(l.quantity);
    }
    for (const QString& m : materials) {
        const OrderLine& o = onOrder[m];
        // A scratch line that only reuses PurchaseReturnLine::limit with the locked order's
        // figures.
        PurchaseReturnLine limit;
        limit.received = o.received;
        limit.returned = o.returned;
        limit.pending = pending.value(m);
        if (roundQty(asked.value(m)) > limit.limit()) return Result::fail(overLimitMessage(), u"购退数量"_s);
    }
    const QHash<QString, double> rates = ratesOf(db, materials);
    // Without a switch row for the organisation, value_or gives false and the return is stored
    // approved.
    const bool waits = approvalSwitch(db, organ, ApprovalSwitch::PurchaseReturn).value_or(false);

    const QDate today = m_ctx.today();
    WriteBatch batch(db);
    // The number is drawn inside the batch, so it belongs to the same commit as the rows that use
    // it.
    const QString no = batch.drawNumber(*noteKind(kPrefix), organ, today);
    // An invalid form date falls back to today; both are stored as the start of their day.
    const QVariantList header{no,        organ,          dayStart(ret.date.isValid() ? ret.date : today),
                              ret.provider, ret.order,   ret.reason,
                              ret.settlement, ret.handling, m_ctx.operatorName()};
    const QString columns = u"INSERT INTO Pur_购退单主表 (购退单号, 机构编号, 日期, 供应商编号, 采购单号, 购退原因, 结算方式, "
                            u"处理方式, 创建人, 出库标志, 入库标志, 完成标志, 审批标志, 通过标志"_s;
    // With the switch on the return waits for approval; off, or without a
    // row for the organisation, it is stored approved.
    if (waits)
        batch.add(columns + u") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0)"_s, header);
    else
        batch.add(columns + u", 审批人, 审批日期) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 1, 1, ?, ?)"_s,
                  header + QVariantList{u"系统自动"_s, dayStart(today)});
    QList<QVariantList> rows;
    for (const PurchaseReturnLine& l : kept) {
        const OrderLine& o = onOrder[l.material];
        PurchaseReturnLine stored = l;
        // What is stored is rounded to three decimals, whatever the window held.
        stored.quantity = roundQty(l.quantity);
        stored.rate = rates.value(l.material, 1.0);
        // The price always comes from the locked order line, not the window: 2.5 at 4.00 with rate
        // 12 stores 存贮数量 30.000 and 金额合计 10.00.
        stored.price = o.price;
        rows.append({no, l.material, o.unit, stored.quantity, stored.stored(), o.price, stored.amount(), l.remark});
    }
    batch.addRows(u"INSERT INTO Pur_购退单子表 (购退单号, 物料编号, 单位, 购退数量, 存贮数量, 回送数量, 单价, 金额合计, 备注) "
                  u"VALUES "_s,
                  u"(?, ?, ?, ?, ?, 0, ?, ?, ?)"_s, rows);
    // The workflow row joins the batch, so it commits with the return or not at all.
    addWorkflow(m_ctx, u"新建购退单, 购退单号: "_s + no, batch);
    return batch.commitNumbered(tx);
}

Result PurchaseReturnService::approve(const QString& number, const QString& remark) {
    // The remark is checked before any transaction is opened.
    if (Result r = checkText(kHeader, u"审批意见"_s, remark, u"审批意见"_s); !r) return r;
    Database& db = m_ctx.db();
    Transaction tx(db);
    // Only a return still undecided changes; one deleted or approved
    // meanwhile is reported, and nothing is written.
    Query q(db, u"UPDATE Pur_购退单主表 SET 审批标志 = 1, 通过标志 = 1, 审批人 = ?, 审批日期 = ?, 审批意见 = ? "
                u"WHERE 购退单号 = ? AND 机构编号 = ? AND 审批标志 = 0"_s);
    q.bindAll({m_ctx.operatorName(), db.serverNow(), remark, number, m_ctx.organCode()}).exec();
    // Zero rows covers both a deleted return and one already decided.
    if (q.rowsAffected() == 0) return Result::fail(u"该购退单已被删除或已被审批, 本次没有审批任何购退单!"_s);
    // Written before the commit, inside the same transaction as the approval.
    addWorkflow(m_ctx, u"购退单审批, 购退单号: "_s + number + u" 为通过"_s);
    tx.commit();
    return Result::ok();
}

Result PurchaseReturnService::remove(const QString& number) {
    if (Result r = requireRight(m_ctx, approvalFunction(), u"删除"_s); !r) return r;
    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    Transaction tx(db);
    // The header is locked, so an approval arriving meanwhile waits until this delete ends.
    Query h(db, u"SELECT 通过标志, 出库标志 FROM Pur_购退单主表 WHERE 购退单号 = ? AND 机构编号 = ?"_s +
                    db.dialect().forUpdate());
    h.bind(number).bind(organ).exec();
    if (!h.next()) return Result::fail(u"该购退单已被删除, 本次没有删除任何购退单!"_s);
    // Deletion depends on 通过标志 and 出库标志; 审批标志 is not read here.
    if (h.flag(u"通过标志"_s) || h.flag(u"出库标志"_s))
        return Result::fail(u"该购退单已审批通过, 不能删除该购退单!"_s);
    addWorkflow(m_ctx, u"删除购退单, 购退单号: "_s + number);
    // Lines go first, then the header limited to the organisation.
    db.exec(u"DELETE FROM Pur_购退单子表 WHERE 购退单号 = ?"_s, {number});
    db.exec(u"DELETE FROM Pur_购退单主表 WHERE 购退单号 = ? AND 机构编号 = ?"_s, {number, organ});
    tx.commit();
    return Result::ok();
}

std::optional<PurchaseReturn> PurchaseReturnService::load(const QString& number) const {
    Database& db = m_ctx.db();
    Query h(db, u"SELECT h.*, p.供应商名称 AS 供应商名称 FROM Pur_购退单主表 h LEFT JOIN Bas_供应商信息表 p "
                u"ON p.供应商编号 = h.供应商编号 AND p.机构编号 = h.机构编号 WHERE h.购退单号 = ? AND h.机构编号 = ?"_s);
    h.bind(number).bind(m_ctx.organCode()).exec();
    // A number of another organisation, or one deleted, gives no return.
    if (!h.next()) return std::nullopt;
    PurchaseReturn r;
    r.number = h.text(u"购退单号"_s);
    r.date = h.dateTime(u"日期"_s).date();
    r.provider = h.text(u"供应商编号"_s);
    r.providerName = h.text(u"供应商名称"_s);
    r.order = h.text(u"采购单号"_s);
    r.reason = h.text(u"购退原因"_s);
    r.settlement = h.text(u"结算方式"_s);
    r.handling = h.text(u"处理方式"_s);
    r.creator = h.text(u"创建人"_s);
    r.remark = h.text(u"备注"_s);
    r.decided = h.flag(u"审批标志"_s);
    r.approved = h.flag(u"通过标志"_s);
    r.approver = h.text(u"审批人"_s);
    r.decidedAt = h.dateTime(u"审批日期"_s);
    r.approvalRemark = h.text(u"审批意见"_s);
    r.booked = h.flag(u"出库标志"_s);
    r.bookedBy = h.text(u"出库单号"_s);

    // This return is excluded so its own quantities do not narrow the limit shown beside them.
    const QHash<QString, double> pending = pendingByMaterial(db, m_ctx.organCode(), r.order, r.number);
    Query l(db, u"SELECT d.物料编号, m.物料描述, m.规格, d.单位, m.库存单位, m.采购换算, o.已到货量, o.已退货量, "
                u"d.单价, d.购退数量, d.备注 FROM Pur_购退单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                u"LEFT JOIN Pur_采购单子表 o ON o.采购单号 = ? AND o.物料编号 = d.物料编号 "
                u"WHERE d.购退单号 = ? ORDER BY d.序号"_s);
    l.bind(r.order).bind(number).exec();
    while (l.next()) {
        PurchaseReturnLine line = lineFrom(l, pending);
        // Columns 9 and 10 follow the nine that lineFrom reads by position.
        line.quantity = l.num(9);
        line.remark = l.text(10);
        r.lines << line;
    }
    return r;
}

QStringList PurchaseReturnService::criteriaColumns() {
    // Matches the keys criteriaExpression knows; any other column searches nothing.
    return {u"供应商名称"_s, u"购退单号"_s, u"采购单号"_s, u"物料描述"_s, u"规格"_s};
}

namespace {

// The organisation's returns by number: criteria, date range, and only the
// undecided ones for the approval list.
DataSet listReturns(const AppContext& ctx, const QStringList& columns, const PurchaseReturnFilter& f,
                    bool undecidedOnly) {
    QStringList select;
    // Each expression is aliased to its column name, so rowsOf's columns match the result.
    for (const QString& c : columns) select << listExpression(c) + u" AS "_s + c;
    QString sql = u"SELECT "_s + select.join(u", "_s) +
                  u" FROM Pur_购退单主表 h LEFT JOIN Bas_供应商信息表 p ON p.供应商编号 = h.供应商编号 "
                  u"AND p.机构编号 = h.机构编号 WHERE h.机构编号 = ?"_s;
    QVariantList values{ctx.organCode()};
    const QString expr = criteriaExpression(f.column);
    // An empty text or an unknown column adds no condition; the date range still applies.
    if (!f.text.isEmpty() && !expr.isEmpty()) {
        if (isMaterialCriteria(f.column)) {
            QString inner = u" AND EXISTS (SELECT 1 FROM Pur_购退单子表 d LEFT JOIN Bas_物料信息表 m "
                            u"ON m.物料编号 = d.物料编号 WHERE d.购退单号 = h.购退单号"_s;
            // The condition goes inside an EXISTS over the return's lines, so a return matches
            // when any of its lines does.
            appendCriterion(inner, values, expr, f.text, false);
            sql += inner + u")"_s;
        } else {
            appendCriterion(sql, values, expr, f.text, false);
        }
    }
    appendDayRange(sql, values, u"h.日期"_s, f.from, f.to);
    // Only the approval list drops decided returns.
    if (undecidedOnly) sql += u" AND h.审批标志 = 0"_s;
    Query q(ctx.db(), sql + u" ORDER BY h.购退单号"_s);
    q.bindAll(values).exec();
    return rowsOf(q, columns);
}

} // namespace

DataSet PurchaseReturnService::approvalList(const PurchaseReturnFilter& filter) const {
    // The approval list shows undecided returns with their creator, for deciding.
    return listReturns(m_ctx,
                       {u"购退单号"_s, u"日期"_s, u"采购单号"_s, u"供应商名称"_s, u"结算方式"_s, u"处理方式"_s, u"创建人"_s},
                       filter, true);
}

DataSet PurchaseReturnService::findList(const PurchaseReturnFilter& filter) const {
    // The query list shows every return with its 通过标志 and 出库标志.
    return listReturns(m_ctx,
                       {u"购退单号"_s, u"日期"_s, u"供应商名称"_s, u"采购单号"_s, u"结算方式"_s, u"通过标志"_s, u"出库标志"_s,
                        u"创建人"_s},
                       filter, false);
}

ResultOf<RenderedReport> PurchaseReturnService::print(const QString& function, const QString& number) const {
    Database& db = m_ctx.db();
    // Checked within the operator's organisation before anything is loaded.
    if (!db.exists(u"SELECT 1 FROM Pur_购退单主表 WHERE 购退单号 = ? AND 机构编号 = ?"_s, {number, m_ctx.organCode()}))
        return Result::fail(goneMessage());
    DataSet lines = loadDataSet(
        db, u"SubDB"_s,
        u"SELECT d.序号, d.物料编号, m.物料描述, m.规格, d.单位, d.购退数量, d.单价, d.金额合计, d.备注 "
        u"FROM Pur_购退单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
        u"WHERE d.购退单号 = ? AND d.物料编号 <> '' AND d.购退数量 <> 0 ORDER BY d.序号"_s,
        {number});
    // Columns are found by name in the loaded set, not by position.
    const int quantityAt = int(lines.columns.indexOf(u"购退数量"_s));
    const int priceAt = int(lines.columns.indexOf(u"单价"_s));
    const int amountAt = int(lines.columns.indexOf(u"金额合计"_s));
    double total = 0;
    // Each row's amount is rounded before adding, then the total is rounded again.
    for (const QVariantList& row : lines.rows) total += roundMoney(row.at(amountAt).toDouble());
    total = roundMoney(total);

    StoredPrintRequest req;
    req.function = function;
    req.reportName = u"购退单"_s;
    req.keyColumn = u"Pur_购退单主表.购退单号"_s;
    req.documentNo = number;
    req.storedMaster = true;
    // Up to seven lines fill the boxed form; an eighth switches to A4.
    if (lines.rows.size() <= kBoxedSlots) {
        // The boxed form: each slot's texts, the amounts in fen for the boxed figures.
        req.layoutName = u"购退单"_s;
        const auto memo = [](int n) { return u"Memo%1"_s.arg(n); };
        // Each field of slot i has its own base: for i = 2 the description goes to Memo20, 规格 to
        // Memo66, unit Memo27, quantity Memo34, price Memo41, amount Memo48.
        for (int i = 0; i < lines.rows.size(); ++i) {
            const QVariantList& row = lines.rows.at(i);
            req.texts.insert(memo(18 + i), row.at(lines.columns.indexOf(u"物料描述"_s)).toString());
            // The first line's 规格 goes to Memo58; later lines use Memo65 onwards.
            req.texts.insert(i == 0 ? memo(58) : memo(64 + i), row.at(lines.columns.indexOf(u"规格"_s)).toString());
            req.texts.insert(memo(25 + i), row.at(lines.columns.indexOf(u"单位"_s)).toString());
            req.texts.insert(memo(32 + i), fixed3(row.at(quantityAt).toDouble()));
            req.texts.insert(memo(39 + i), fixed3(row.at(priceAt).toDouble()));
            req.texts.insert(memo(46 + i), fen(row.at(amountAt).toDouble()));
        }
        // The total prints in fen after ￥, beside it in capital figures.
        req.texts.insert(u"Memo53"_s, u"￥"_s + fen(total));
        req.texts.insert(u"Memo54"_s, cnCapitalAmount(total));
    } else {
        req.layoutName = u"购退单A4"_s;
        // The A4 layout takes the lines as its own data set; only the capital total is set as
        // text.
        req.ownSets = {lines};
        req.texts.insert(u"Memo11"_s, cnCapitalAmount(total));
    }
    return printStoredDocument(m_ctx, req);
}

} // namespace tarvik
