/*
 * Seeds the production part of the demo plant by driving the same services a user would. The
 * process sheets of four named bags are completed first; seedProductionDemo then enters orders,
 * requisition plans, a finished-goods receipt, delivery notes with a return, goods issues and
 * send-to-warehouse notes, in that order. Most steps take the organisation's first supplier,
 * department or client in number order and skip quietly when none exists, while a service refusal
 * goes through must and throws DbError with the step's label. Later steps lean on earlier ones:
 * the deliveries draw on the goods just received. The production-order approval switch is restored
 * at the end; the other-issue-request switch is left off.
 */
#include "core/ApprovalSwitches.h"
#include "core/DbError.h"
#include "core/DemoPlant.h"
#include "core/Rounding.h"
#include "production/CustomerReturns.h"
#include "production/Deliveries.h"
#include "production/RequisitionPlans.h"
#include "production/SendNotes.h"
#include "production/ProductionOrders.h"
#include "production/SheetEntry.h"
#include "warehouse/GoodsIssues.h"
#include "warehouse/GoodsReceipts.h"
#include "warehouse/OtherIssueRequests.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// A small picture of a bag: its colour, with a window and a seal band; empty
// when no JPEG writer is at hand.
QByteArray bagPicture(const QColor& colour) {
    // A white 240×320 canvas: the body spans x 30–209 and y 20–299, its top 20 rows (y < 40) form
    // the darker seal, and x 81–159 by y 141–239 is the light grey window.
    QImage image(240, 320, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 20; y < 300; ++y)
        for (int x = 30; x < 210; ++x) {
            const bool seal = y < 40;
            const bool window = x > 80 && x < 160 && y > 140 && y < 240;
            image.setPixelColor(x, y, seal ? colour.darker(150) : window ? QColor(230, 230, 230) : colour);
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 80. An empty result makes the sheet keep its existing picture.
    if (!image.save(&buffer, "JPG", 80)) return {};
    return bytes;
}

// The texts are UTF-16 literals, turned into QString with fromUtf16; colours lists one ink per
// roller, and its size becomes 色数.
struct DemoSheet {
    const char16_t* bag;
    const char16_t *material, *materialSize, *lamination, *bagType;
    QColor colour;
    QStringList colours;
};

void must(const Result& r, const QString& what) {
    // The label is put in front of the service's message, so a failed seed names its step.
    if (!r) throw DbError(u"演示生产单“%1”：%2"_s.arg(what, r.message()));
}
template <class T> T must(const ResultOf<T>& r, const QString& what) {
    // Passes the status through the Result overload; the value is read only when no exception was
    // thrown.
    must(r.status().isOk() ? Result::ok() : r.status(), what);
    return r.value();
}

// The demo's production orders, entered, reviewed, scheduled and received
// through the services, in every state a planner meets: approved by the
// system and by a reviewer, waiting, rejected, reversed, scheduled,
// outsourced with a 委外入库 of part of it, completed by force; one due in two
// days, one overdue.
struct DemoOrders {
    QString scheduled, outsourced, approved;
};

DemoOrders seedOrders(AppContext& ctx, const QStringList& bags) {
    Database& db = ctx.db();
    const QString organ = ctx.organCode();
    const QString processor =
        db.scalar(u"SELECT 供应商编号 FROM Bas_供应商信息表 WHERE 机构编号 = ? ORDER BY 供应商编号"_s, {organ}).toString();
    // Fewer than four bags, or no supplier, gives an empty DemoOrders, and every later step checks
    // for empty numbers and skips.
    if (bags.size() < 4 || processor.isEmpty()) return {};
    const QString processorName =
        db.scalar(u"SELECT 供应商名称 FROM Bas_供应商信息表 WHERE 供应商编号 = ? AND 机构编号 = ?"_s, {processor, organ})
            .toString();
    ProductionOrderService svc(ctx);
    const QDate today = ctx.today();
    int clientOrder = 0;
    // Dates are relative to today, and a negative dueIn puts the due date in the past. The client
    // is the product's own client from Bas_物料信息表.
    auto enter = [&](int bag, double quantity, int daysAgo, int dueIn, const QString& remark, bool outsourced = false) {
        const QString product = bags[bag];
        ProductionOrder o;
        o.date = today.addDays(-daysAgo);
        o.due = today.addDays(dueIn);
        o.client = db.scalar(u"SELECT 客户编号 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s, {product}).toString();
        // The counter makes the numbers 0311, 0312 and so on after the fixed prefix.
        o.clientOrderNo = u"KH-2026-%1"_s.arg(++clientOrder + 310, 4, 10, QLatin1Char('0'));
        o.product = product;
        o.quantity = quantity;
        // Header data is copied from the product when productFill finds it; a missing or zero
        // price then falls back to 0.32.
        if (const std::optional<ProductFill> f = svc.productFill(product)) {
            o.productName = f->name;
            o.productSize = f->size;
            o.productBarcode = f->barcode;
            o.unit = f->unit;
            o.special = f->remark;
            o.price = f->price;
            o.process = f->process;
            o.pictures = f->pictures;
            o.processes = f->routing;
            o.materialText = f->process.text(u"材质"_s);
        }
        if (o.price == 0) o.price = 0.32;
        // Every routing step's output is set to the full order quantity before the materials are
        // exploded for that quantity.
        for (OrderProcess& p : o.processes) p.output = quantity;
        o.materials = svc.explode(product, quantity);
        o.outsourced = outsourced;
        if (outsourced) {
            o.processor = processor;
            o.processorName = processorName;
            o.outsourcePrice = 0.0385;
        }
        o.remark = remark;
        return must(svc.create(o), remark);
    };
    auto review = [&](const QString& number, bool pass, const QString& remark) {
        const std::optional<ProductionOrder> loaded = svc.load(number);
        if (!loaded) throw DbError(u"演示生产单“%1”不见了"_s.arg(number));
        must(svc.review(*loaded, pass, remark), number);
    };

    // The organisation's approval switch, put back as it was at the end.
    const bool switchWas = approvalSwitch(db, organ, ApprovalSwitch::ProductionOrder).value_or(false);
    auto setSwitch = [&](bool on) { setApprovalSwitch(db, organ, ApprovalSwitch::ProductionOrder, on); };

    // The orders entered while the switch is off need no review; those entered after
    // setSwitch(true) go through review.
    setSwitch(false);
    const QString scheduled = enter(0, 20000, 12, 18, u"老客户返单, 按上次色样"_s);
    enter(2, 6000, 25, -3, u"客户催货, 优先安排"_s); // overdue
    const QString outsourced = enter(3, 8000, 9, 12, u"复合制袋委外加工"_s, true);
    const QString completed = enter(3, 3000, 30, -10, u"试产订单"_s);
    must(svc.forceComplete(completed), completed);

    // 委外入库: the processor delivers part of the outsourced order.
    GoodsReceiptService receipts(ctx);
    const ReceiptType& outsourcedType = *receiptType(u"委外入库"_s);
    // The receipt is filled from the outsourced order, and every line is set to 3000 of the
    // order's 8000.
    GoodsReceipt receipt = must(receipts.fromSource(outsourcedType, outsourced), outsourced);
    receipt.typeCode = db.scalar(u"SELECT 类型编号 FROM Bas_移动类型表 WHERE 类型名称 = ?"_s, {outsourcedType.name}).toString();
    receipt.date = today.addDays(-1);
    receipt.storekeeper = u"李仓管"_s;
    receipt.inspector = u"王质检"_s;
    for (ReceiptLine& l : receipt.lines) l.quantity = 3000;
    must(receipts.save(receipt), outsourced);

    // Scheduling of the order approved by the system.
    ScheduleFilter start;
    start.start = true;
    QList<ScheduleRow> rows;
    // Only the scheduled order's rows are kept, each with a schedule number built from today's
    // date as yyyyMMdd. No save happens when the list does not show the order.
    for (ScheduleRow r : svc.scheduleList(start))
        if (r.number == scheduled) {
            r.scheduleNo = u"PC-%1-01"_s.arg(today.toString(u"yyyyMMdd"_s));
            r.scheduleDate = today.addDays(1);
            r.team = u"印刷一班"_s;
            r.machine = u"8色凹印机 1#"_s;
            rows << r;
        }
    if (!rows.isEmpty()) must(svc.saveSchedule(rows), scheduled);

    // With the switch on: one order is left waiting, one passes, one is refused, and one passes
    // and is then reversed.
    setSwitch(true);
    enter(1, 5000, 1, 15, u"新品打样后下单"_s); // waiting
    const QString approved = enter(2, 12000, 3, 2, u"旺季备货"_s); // due in two days
    review(approved, true, u"同意, 按期交货"_s);
    const QString rejected = enter(3, 2500, 2, 20, u"小批量特价"_s);
    review(rejected, false, u"单价低于报价, 请与客户确认"_s);
    const QString reversed = enter(0, 10000, 4, 25, u"客户改版中"_s);
    review(reversed, true, u"同意"_s);
    must(svc.reverse(reversed), reversed);

    // Restores the switch as it was before.
    setSwitch(switchWas);
    return {scheduled, outsourced, approved};
}

// Empty when no movement type has this name.
QString typeCode(Database& db, const QString& name) {
    return db.scalar(u"SELECT 类型编号 FROM Bas_移动类型表 WHERE 类型名称 = ?"_s, {name}).toString();
}

// Binds the organisation as the only parameter and returns the first column of every row.
QStringList listOf(Database& db, const QString& sql, const QString& organ) {
    Query q(db, sql);
    q.bind(organ).exec();
    QStringList out;
    while (q.next()) out << q.text(0);
    return out;
}

// The finished goods made so far, received into the finished-goods store
// from the bag workshop, at about six tenths of their sales price.
void receiveFinishedGoods(AppContext& ctx) {
    Database& db = ctx.db();
    const QString organ = ctx.organCode();
    GoodsReceiptService receipts(ctx);
    GoodsReceipt r;
    r.date = ctx.today().addDays(-5);
    // Takes the first department as the party, and falls back to a fixed department name when
    // there is none.
    r.typeCode = u"105"_s;
    r.refNo = u"成品交库"_s;
    r.partyCode = listOf(db, u"SELECT 部门编号 FROM Bas_部门信息表 WHERE 机构编号 = ? ORDER BY 部门编号"_s, organ).value(0);
    r.partyName = db.scalar(u"SELECT 部门名称 FROM Bas_部门信息表 WHERE 部门编号 = ? AND 机构编号 = ?"_s, {r.partyCode, organ})
                      .toString();
    if (r.partyName.isEmpty()) r.partyName = u"制袋车间"_s;
    r.payment = u"即结"_s;
    r.storekeeper = u"李仓管"_s;
    r.inspector = u"王质检"_s;
    // Materials whose 类别编号 starts with 3, with their reference sales price.
    Query q(db, u"SELECT 物料编号, 参考销价 FROM Bas_物料信息表 WHERE 机构编号 = ? AND 类别编号 LIKE '3%' ORDER BY 物料编号"_s);
    q.bind(organ).exec();
    QList<QPair<QString, double>> goods;
    while (q.next()) goods.append({q.text(0), q.num(1)});
    for (const auto& [material, salesPrice] : goods) {
        const std::optional<ReceiptLine> line = receipts.materialLine(material);
        // Materials that materialLine does not return are skipped, and nothing is saved when no
        // line remains.
        if (!line) continue;
        ReceiptLine l = *line;
        l.quantity = 30000;
        // The price is at least 0.3 × 0.6 and rounded to 4 places: a sales price of 0.45 gives
        // 0.27, and one of 0.2 gives 0.18.
        l.price = roundTo(std::max(salesPrice, 0.3) * 0.6, 4);
        r.lines << l;
    }
    if (!r.lines.isEmpty()) must(receipts.save(r), u"成品入库"_s);
}

// Send-to-warehouse notes of the order due soon: one received at once
// ("同步入库"), one waiting for its "生产入库" receipt.
void seedSendNotes(AppContext& ctx, const DemoOrders& orders) {
    Database& db = ctx.db();
    const QString department =
        listOf(db, u"SELECT 部门编号 FROM Bas_部门信息表 WHERE 机构编号 = ? ORDER BY 部门编号"_s, ctx.organCode()).value(0);
    if (orders.approved.isEmpty() || department.isEmpty()) return;
    SendNoteService notes(ctx);
    // Two notes from the same order: 4000 received at once, and 1500 left waiting for its receipt.
    for (const auto& [quantity, atOnce] : QList<QPair<double, bool>>{{4000, true}, {1500, false}}) {
        SendNote n = must(notes.fromOrder(orders.approved), orders.approved);
        n.departmentCode = department;
        n.sentBy = u"赵师傅"_s;
        n.receiveNow = atOnce;
        n.lines[0].quantity = quantity;
        // Only the first line of each note is set; at 0.012 per unit, 4000 gives a weight of 48.
        n.lines[0].weight = roundQty(quantity * 0.012);
        n.lines[0].remark = atOnce ? u"首批"_s : u"第二批"_s;
        must(notes.save(n), u"送库单"_s);
    }
}

// Requisition plans of the approved orders: one issued at once, one waiting
// for its "领用出库". Each draws part of what the order still needs and of
// what the store holds, so no plan is short.
void seedRequisitions(AppContext& ctx, const DemoOrders& orders) {
    Database& db = ctx.db();
    const QString department =
        listOf(db, u"SELECT 部门编号 FROM Bas_部门信息表 WHERE 机构编号 = ? ORDER BY 部门编号"_s, ctx.organCode()).value(0);
    RequisitionPlanService plans(ctx);
    for (const auto& [order, atOnce] :
         QList<QPair<QString, bool>>{{orders.scheduled, true}, {orders.scheduled, false}, {orders.approved, false}}) {
        if (order.isEmpty() || department.isEmpty()) continue;
        const ResultOf<RequisitionPlan> opened = plans.open(order);
        if (!opened) continue;
        RequisitionPlan p = opened.value();
        p.department = department;
        p.drawer = atOnce ? u"印刷机台 李师傅"_s : u"复合机台 周师傅"_s;
        p.issueAtOnce = atOnce;
        QList<RequisitionLine> lines;
        for (RequisitionLine l : p.lines) {
            // Half, or a quarter, of the smaller of need and stock, rounded down: a need of 120
            // against a stock of 90 gives 45 at once or 22 waiting. Lines at zero are dropped, and
            // a plan left with no lines is not saved.
            l.quantity = std::floor(std::min(l.quantity, l.stock) * (atOnce ? 0.5 : 0.25));
            if (l.quantity > 0) lines << l;
        }
        p.lines = lines;
        if (!p.lines.isEmpty()) must(plans.save(p), u"领料计划"_s);
    }
}

// Delivery notes: one finishing the scheduled order, one delivering part of
// the outsourced order, one settled at once ("即结") taking part of the order
// due soon, one without an order; and a customer's return.
void seedDeliveries(AppContext& ctx, const DemoOrders& orders, const QStringList& bags) {
    DeliveryService deliveries(ctx);
    const QDate today = ctx.today();
    auto deliver = [&](const QString& order, double quantity, int daysAgo, const QString& payment, const QString& remark) {
        if (order.isEmpty()) return;
        // An empty onNote list means no order counts as already on the note.
        DeliveryLine l = must(deliveries.orderLine(order, {}), order);
        l.quantity = quantity;
        // The bill price equals the order's price, so no line has a zero amount.
        l.billPrice = l.receivablePrice;
        // The remark counts pieces of 500, so 20000 gives 40件; the weight at 0.012 per unit gives
        // 240.
        l.remark = u"%1件"_s.arg(int(quantity / 500));
        l.weight = roundQty(quantity * 0.012);
        DeliveryNote n;
        n.date = today.addDays(-daysAgo);
        n.clientCode = ctx.db().scalar(u"SELECT 客户编号 FROM Pro_生产单主表 WHERE 生产单号 = ?"_s, {order}).toString();
        n.deliveredBy = u"陈师傅"_s;
        n.payment = payment;
        n.remark = remark;
        n.lines << l;
        must(deliveries.save(n), order);
    };
    // The whole scheduled order, the 3000 received back from the processor, and 2500 of the
    // approved order paid at once.
    deliver(orders.scheduled, 20000, 3, u"待付"_s, u"整单交货"_s);
    deliver(orders.outsourced, 3000, 1, u"待付"_s, u"委外加工回厂, 首批交货"_s);
    deliver(orders.approved, 2500, 1, u"即结"_s, u"客户自提, 现款"_s);
    // A note without an order for the fourth bag's client, carrying lines of the fourth and third
    // bags. The payment keeps its default "待付", and the note is saved only when the client is
    // found.
    if (bags.size() > 3) {
        DeliveryNote n;
        n.date = today;
        n.clientCode = ctx.db().scalar(u"SELECT 客户编号 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s, {bags[3]}).toString();
        n.deliveredBy = u"陈师傅"_s;
        n.remark = u"无订单补货"_s;
        for (const auto& [bag, quantity] : QList<QPair<QString, double>>{{bags[3], 1500}, {bags[2], 800}}) {
            DeliveryLine l = must(deliveries.materialLine(bag), bag);
            l.quantity = quantity;
            l.billPrice = l.receivablePrice;
            l.customerOrderNo = u"补货-2026-12"_s;
            // The piece count is one more than the whole pieces of 500: 1500 gives 4件, and 800
            // gives 2件.
            l.remark = u"%1件"_s.arg(int(quantity / 500) + 1);
            n.lines << l;
        }
        if (!n.clientCode.isEmpty()) must(deliveries.save(n), bags[3]);
    }

    // The first bag's client sends 200 back: colours off the proof.
    if (bags.isEmpty()) return;
    CustomerReturnService returns(ctx);
    CustomerReturn r;
    r.date = today;
    r.clientCode = ctx.db().scalar(u"SELECT 客户编号 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s, {bags[0]}).toString();
    r.reason = u"印刷色差, 与样品不符"_s;
    r.handler = u"陈师傅"_s;
    r.enteredBy = ctx.session().userName;
    // The return is valued at a fixed price of 0.38 per unit.
    ReturnLine line = must(returns.materialLine(bags[0], {}), bags[0]);
    line.quantity = 200;
    line.price = 0.38;
    line.remark = u"整箱退回"_s;
    r.lines << line;
    if (!r.clientCode.isEmpty()) must(returns.save(r), u"退货单"_s);
}

// Goods issues of every type with a source the plant has: the open
// counter-sales notes but the last (one on credit, one paid at once), the
// outsourced order's materials (received first where the store lacks them),
// by hand an outside processing issue and a semi-finished issue, and an
// other issue against an approved request.
// Delivery issues ("发货出库") come with the delivery notes themselves.
void seedIssues(AppContext& ctx, const DemoOrders& orders) {
    Database& db = ctx.db();
    const QString organ = ctx.organCode();
    const QDate today = ctx.today();
    GoodsIssueService issues(ctx);
    auto save = [&](GoodsIssue g, const QString& type, int daysAgo) {
        g.typeCode = typeCode(db, type);
        g.date = today.addDays(-daysAgo);
        g.storekeeper = u"李仓管"_s;
        QList<IssueLine> lines;
        for (IssueLine l : std::as_const(g.lines)) {
            // Each line is capped at its whole stock, so a request of 120 against 80.6 in stock
            // gives 80; lines without a warehouse, or with nothing left, are dropped.
            l.quantity = std::min(l.quantity, std::floor(l.stock));
            if (!l.warehouse.isEmpty() && l.quantity > 0) lines << l;
        }
        g.lines = lines;
        if (!g.lines.isEmpty()) must(issues.save(g), type);
    };

    const IssueType& sales = *issueType(u"销售出库"_s);
    const QStringList notes =
        listOf(db, u"SELECT 销售单号 FROM Sel_销售单主表 WHERE 机构编号 = ? AND 完成标志 = 0 ORDER BY 销售单号"_s, organ);
    // Every open sales note except the last, dated two days back for the first, one day back for
    // the next, and so on.
    for (int i = 0; i + 1 < notes.size(); ++i)
        save(must(issues.fromSource(sales, notes[i]), notes[i]), sales.name, 2 - i);

    // The processor's materials: what the store lacks is received first.
    if (!orders.outsourced.isEmpty()) {
        const IssueType& outsourced = *issueType(u"委外出库"_s);
        // This first fill is read only to find the shortfalls; the issue itself is filled again
        // after the receipt, so it sees the new stock.
        const GoodsIssue fill = must(issues.fromSource(outsourced, orders.outsourced), orders.outsourced);
        GoodsReceiptService receipts(ctx);
        GoodsReceipt r;
        r.date = today.addDays(-9);
        r.typeCode = u"105"_s;
        r.refNo = u"委外备料"_s;
        r.partyName = u"采购部"_s;
        r.payment = u"即结"_s;
        r.storekeeper = u"李仓管"_s;
        for (const IssueLine& l : fill.lines)
            if (const std::optional<ReceiptLine> line = receipts.materialLine(l.material); line && l.stock < l.quantity) {
                ReceiptLine in = *line;
                // Receives the gap rounded up, so a need of 35.2 against 10 in stock gives 26; a
                // line without a price gets 1.2.
                in.quantity = std::ceil(l.quantity - l.stock);
                in.price = l.price > 0 ? l.price : 1.2;
                r.lines << in;
            }
        if (!r.lines.isEmpty()) must(receipts.save(r), u"委外备料"_s);
        save(must(issues.fromSource(outsourced, orders.outsourced), orders.outsourced), outsourced.name, 8);
    }

    // By hand: a few raw materials in stock.
    const QStringList stocked = listOf(db,
                                       u"SELECT s.物料编号 FROM Lib_库存信息表 s JOIN Bas_物料信息表 m ON m.物料编号 = s.物料编号 "
                                       u"WHERE s.机构编号 = ? AND s.实有库存 >= 20 AND m.类别编号 LIKE '1%' ORDER BY s.物料编号"_s,
                                       organ);
    const QString provider =
        listOf(db, u"SELECT 供应商编号 FROM Bas_供应商信息表 WHERE 机构编号 = ? ORDER BY 供应商编号"_s, organ).value(0);
    const QString department =
        listOf(db, u"SELECT 部门编号 FROM Bas_部门信息表 WHERE 机构编号 = ? ORDER BY 部门编号"_s, organ).value(0);
    auto byHand = [&](const QString& type, int material, double quantity, const QString& party, bool supplier,
                      const QString& refNo, int daysAgo) {
        // Skips when the index runs past the list or the party is missing; the party's name comes
        // from the supplier table or the department table.
        if (material >= stocked.size() || party.isEmpty()) return;
        GoodsIssue g;
        g.refNo = refNo;
        g.partyCode = party;
        g.partyName = supplier ? db.scalar(u"SELECT 供应商名称 FROM Bas_供应商信息表 WHERE 供应商编号 = ? AND 机构编号 = ?"_s,
                                           {party, organ})
                                     .toString()
                               : db.scalar(u"SELECT 部门名称 FROM Bas_部门信息表 WHERE 部门编号 = ? AND 机构编号 = ?"_s,
                                           {party, organ})
                                     .toString();
        g.signer = u"张师傅"_s;
        IssueLine l = must(issues.materialLine(stocked[material]), stocked[material]);
        // At most a quarter of the stock: 120 in stock caps a request of 50 at 30.
        l.quantity = std::min(quantity, roundQty(l.stock / 4));
        g.lines << l;
        save(g, type, daysAgo);
    };
    byHand(u"外协出库"_s, 0, 50, provider, true, u"WX2026-02"_s, 4);
    byHand(u"半成品出库"_s, 1, 20, department, false, u"分切车间领用"_s, 3);

    // Other-issue requests in each state: one waiting for the approver, one
    // refused, one approved and issued, one approved by the system (no
    // approved quantities) still to be issued.
    const QString departmentName =
        db.scalar(u"SELECT 部门名称 FROM Bas_部门信息表 WHERE 部门编号 = ? AND 机构编号 = ?"_s, {department, organ}).toString();
    // Requests need at least four stocked materials and a department with a name; they carry the
    // department's name, not its code.
    if (stocked.size() > 3 && !departmentName.isEmpty()) {
        OtherRequestService requests(ctx);
        auto request = [&](int material, double quantity, const QString& reason) {
            OtherRequest r;
            r.date = today.addDays(-3);
            r.needed = today.addDays(-2);
            r.department = departmentName;
            r.reason = reason;
            r.requester = u"张师傅"_s;
            OtherRequestLine l = must(requests.materialLine(stocked[material]), stocked[material]);
            l.requested = quantity;
            r.lines << l;
            return must(requests.create(r), reason);
        };
        // With the switch on, the first request waits, the second is refused, and the third is
        // approved at a quarter of its stock, rounded down. The fourth is entered after the switch
        // is turned off.
        setApprovalSwitch(db, organ, ApprovalSwitch::OtherIssueRequest, true);
        request(3, 5, u"办公室设备维修"_s);
        must(requests.refuse(request(3, 500, u"展会样品"_s), u"数量过多, 请按实际需要重新申请"_s), u"展会样品"_s);
        const QString issued = request(2, 10, u"样品试机"_s);
        OtherRequest approved = *requests.load(issued);
        for (OtherRequestLine& l : approved.lines) l.approved = std::min(l.requested, std::floor(l.stock / 4));
        must(requests.approve(issued, u"同意"_s, approved.lines), issued);
        setApprovalSwitch(db, organ, ApprovalSwitch::OtherIssueRequest, false);
        request(1, 2, u"设备保养用料"_s);
        const IssueType& other = *issueType(u"其他出库"_s);
        // The issue is made against the request approved above.
        save(must(issues.fromSource(other, issued), issued), other.name, 2);
    }
}

} // namespace

// The production part of the demo plant: a process sheet with a picture for
// each of the first bags, each bag tied to a client of its own.
void seedProductionDemo(DemoContext& demo) {
    // Clients are read in number order; bag i gets client i modulo their count.
    AppContext& ctx = demo.ctx;
    Database& db = ctx.db();
    QStringList clients;
    {
        Query q(db, u"SELECT 客户编号 FROM Bas_客户信息表 WHERE 机构编号 = ? ORDER BY 客户编号"_s);
        q.bind(ctx.organCode()).exec();
        while (q.next()) clients << q.text(0);
    }
    const QList<DemoSheet> sheets = {
        {u"茶叶自立拉链袋 250g", u"BOPP/CPP", u"0.045*1050", u"干式复合", u"自立拉链袋", QColor(46, 125, 50),
         {u"白"_s, u"黄"_s, u"品红"_s, u"青"_s, u"黑"_s, u"专金"_s}},
        {u"陈皮铝箔三边封袋 500g", u"PET/VMPET/PE", u"0.09*1000", u"干式复合", u"三边封", QColor(230, 120, 20),
         {u"白"_s, u"品红"_s, u"黄"_s, u"黑"_s}},
        {u"宠物粮背封袋 1.5kg", u"BOPP/PE", u"0.1*900", u"无溶剂复合", u"背封", QColor(30, 90, 170),
         {u"白"_s, u"青"_s, u"黄"_s, u"黑"_s, u"光油"_s}},
        {u"调味品中封袋 400g", u"PET/PE", u"0.08*1000", u"无溶剂复合", u"中封", QColor(190, 30, 40),
         {u"白"_s, u"青"_s, u"品红"_s, u"黑"_s}},
    };
    SheetEntryService service(ctx);
    QStringList bags;
    for (int i = 0; i < sheets.size(); ++i) {
        const DemoSheet& s = sheets[i];
        const QString bag = QString::fromUtf16(s.bag);
        // The bag is found by its description within the organisation, and a missing bag stops the
        // seeding with DbError.
        const QString number =
            db.scalar(u"SELECT 物料编号 FROM Bas_物料信息表 WHERE 机构编号 = ? AND 物料描述 = ?"_s, {ctx.organCode(), bag})
                .toString();
        std::optional<SheetDocument> d = number.isEmpty() ? std::nullopt : service.load(number);
        if (!d) throw DbError(u"演示数据：没有物料“%1”"_s.arg(bag));
        bags << number;
        if (!clients.isEmpty()) d->client = clients.at(i % clients.size());
        ProcessData& p = d->sheet.process;
        p.setText(u"材质"_s, QString::fromUtf16(s.material));
        p.setText(u"用料规格"_s, QString::fromUtf16(s.materialSize));
        p.setText(u"电晕处理方式"_s, u"单面电晕"_s);
        p.setText(u"复合方式"_s, QString::fromUtf16(s.lamination));
        p.setText(u"制袋类型"_s, QString::fromUtf16(s.bagType));
        p.setText(u"版号"_s, u"BG-%1"_s.arg(101 + i));
        p.setText(u"版棍位置"_s, u"版辊架 A-%1"_s.arg(i + 1));
        p.setText(u"色数"_s, QString::number(s.colours.size()));
        // The roller colours are numbered from 0, one entry for each colour of the sheet.
        for (int c = 0; c < s.colours.size(); ++c) p.setText(u"版棍颜色%1"_s.arg(c), s.colours[c]);
        p.setText(u"熟化时间"_s, u"48"_s);
        p.setText(u"上封"_s, u"10"_s);
        p.setText(u"边封"_s, u"8"_s);
        for (const QString& flag : {u"印刷"_s, u"复合"_s, u"制袋"_s, u"里印"_s}) p.setFlag(flag, true);
        d->sheet.engineer = u"陈工"_s;
        d->sheet.approver = u"王建华"_s;
        d->remark = u"食品级油墨，溶剂残留≤5mg/m²"_s;
        // The picture is replaced only when a JPEG could be written.
        if (const QByteArray picture = bagPicture(s.colour); !picture.isEmpty()) d->picture = picture;
        const ResultOf<QString> saved = service.save(SheetEntryService::editCaption(), *d);
        if (!saved) throw DbError(u"演示数据“%1”：%2"_s.arg(bag, saved.message()));
    }
    // Requisitions run before the finished-goods receipt, the deliveries after it so their stock
    // rows exist, then the issues, and the send notes last.
    const DemoOrders orders = seedOrders(ctx, bags);
    seedRequisitions(ctx, orders);
    receiveFinishedGoods(ctx);
    seedDeliveries(ctx, orders, bags);
    seedIssues(ctx, orders);
    seedSendNotes(ctx, orders);
    (void)demo.seed;
}

} // namespace tarvik
