#include "core/ApprovalSwitches.h"
#include "core/Database.h"
#include "core/DbError.h"
#include "core/DemoPlant.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/PurchaseReturns.h"
#include "warehouse/GoodsReceipts.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

void must(const Result& r, const QString& what) {
    if (!r) throw DbError(u"演示采购单“%1”：%2"_s.arg(what, r.message()));
}
template <class T> T must(const ResultOf<T>& r, const QString& what) {
    must(r.status().isOk() ? Result::ok() : r.status(), what);
    return r.value();
}

struct Material {
    QString number, unit;
};

QList<Material> materialsOf(Database& db, const QString& organ, const QString& category) {
    Query q(db, u"SELECT 物料编号, 单位 FROM Bas_物料信息表 WHERE 机构编号 = ? AND 类别编号 = ? ORDER BY 物料编号"_s);
    q.bind(organ).bind(category).exec();
    QList<Material> out;
    while (q.next()) out.append({q.text(0), q.text(1)});
    return out;
}

} // namespace

// The purchasing part of the demo plant: orders of films, inks and adhesives
// in every state a buyer meets before goods arrive: approved and open,
// waiting for approval, rejected, and completed by force.
void seedPurchasingDemo(DemoContext& demo) {
    AppContext& ctx = demo.ctx;
    Database& db = ctx.db();
    const QString organ = ctx.organCode();
    QStringList providers;
    Query pq(db, u"SELECT 供应商编号 FROM Bas_供应商信息表 WHERE 机构编号 = ? ORDER BY 供应商编号"_s);
    pq.bind(organ).exec();
    while (pq.next()) providers << pq.text(0);
    const QList<Material> films = materialsOf(db, organ, u"101"_s);
    const QList<Material> inks = materialsOf(db, organ, u"102"_s);
    const QList<Material> glues = materialsOf(db, organ, u"103"_s);
    if (providers.size() < 4 || films.size() < 8 || inks.size() < 4 || glues.size() < 2) return;

    PurchaseOrderService svc(ctx);
    const QDate today = ctx.today();
    auto order = [&](int provider, const QList<std::tuple<Material, double, double>>& lines, int daysAgo,
                     const QString& remark) {
        PurchaseOrder o;
        o.date = today.addDays(-daysAgo);
        o.arrivalDate = o.date.addDays(7);
        o.provider = providers[provider];
        o.invoiceType = u"增值税专用发票"_s;
        o.buyer = u"采购部 林志强"_s;
        o.remark = remark;
        for (const auto& [m, qty, price] : lines) {
            PurchaseLine l;
            l.material = m.number;
            l.unit = m.unit;
            l.quantity = qty;
            l.price = price;
            o.lines << l;
        }
        o.deposit = o.total() >= 10000 ? 3000 : 0;
        return must(svc.create(o), remark);
    };

    // The organisation's approval switch, put back as it was at the end.
    const bool switchWas = approvalSwitch(db, organ, ApprovalSwitch::PurchaseOrder).value_or(false);
    auto setSwitch = [&](bool on) { setApprovalSwitch(db, organ, ApprovalSwitch::PurchaseOrder, on); };

    setSwitch(false);
    order(0, {{films[0], 2000, 11.8}, {films[2], 1500, 11.6}}, 9, u"PE膜月度备料"_s);
    order(9, {{films[9], 1200, 13.2}, {films[12], 800, 17.5}}, 6, u"茶叶袋订单用膜"_s);
    order(2, {{inks[0], 400, 28.5}, {inks[1], 120, 32}, {inks[4], 160, 30.5}}, 4, u"表印油墨补货"_s);
    const QString completed = order(3, {{glues[0], 600, 24.8}, {glues[1], 150, 36}}, 12, u"胶粘剂(供应商停产, 余量取消)"_s);
    must(svc.forceComplete(completed), completed);

    setSwitch(true);
    order(1, {{films[5], 1000, 12.9}, {films[6], 1000, 12.7}}, 2, u"BOPP膜询价后下单"_s);
    order(0, {{films[13], 900, 12.4}}, 1, u"CPP膜 紧急"_s);
    const QString approved = order(2, {{inks[2], 100, 35}, {inks[3], 100, 35}}, 3, u"专色油墨"_s);
    must(svc.decide(approved, true, u"同意, 按合同价"_s), approved);
    const QString rejected = order(3, {{glues[0], 2000, 26.5}}, 3, u"胶粘剂大批量"_s);
    must(svc.decide(rejected, false, u"单价高于合同价, 请重新议价"_s), rejected);

    setSwitch(switchWas);
    (void)demo.seed;
}


// Returns of the received orders in every state a buyer meets: one waiting
// for approval, one approved and waiting to go out, and one booked out by a
// "购退入库" receipt. Runs after the receipts; the approval switch is put
// back as it was.
void seedPurchaseReturnsDemo(DemoContext& demo) {
    AppContext& ctx = demo.ctx;
    Database& db = ctx.db();
    const QString organ = ctx.organCode();
    PurchaseReturnService svc(ctx);
    const DataSet orders = svc.returnableOrders({}, {});
    if (orders.isEmpty()) return;
    const QDate today = ctx.today();
    // A return of one order line, by the order's row in the picker's list.
    auto enter = [&](int orderRow, int line, double quantity, const QString& reason, const QString& remark) {
        const QString order = orders.value(std::min<int>(orderRow, orders.rows.size() - 1), 0).toString();
        PurchaseReturn r = must(svc.fromOrder(order), order);
        if (line >= r.lines.size()) return QString();
        r.date = today.addDays(-1);
        r.reason = reason;
        r.lines[line].quantity = std::min(quantity, r.lines[line].limit());
        r.lines[line].remark = remark;
        return must(svc.create(r), reason);
    };

    const bool switchWas = approvalSwitch(db, organ, ApprovalSwitch::PurchaseReturn).value_or(false);
    setApprovalSwitch(db, organ, ApprovalSwitch::PurchaseReturn, true);
    enter(0, 0, 30, u"膜面晶点超标"_s, u"抽检3卷, 晶点超出验收标准"_s);
    const QString approved = enter(0, 1, 25, u"来料宽度不符"_s, u"订1000mm, 实到980mm"_s);
    if (!approved.isEmpty()) must(svc.approve(approved, u"同意退货, 供应商已确认"_s), approved);
    setApprovalSwitch(db, organ, ApprovalSwitch::PurchaseReturn, false);
    const QString booked = enter(1, 0, 40, u"薄膜厚度偏差超标"_s, u"厚度实测偏薄8%"_s);
    setApprovalSwitch(db, organ, ApprovalSwitch::PurchaseReturn, switchWas);
    if (booked.isEmpty()) return;

    // The booked-out return leaves the store by a "购退入库" receipt.
    const ReceiptType* type = receiptType(u"购退入库"_s);
    if (!type) return;
    GoodsReceiptService receipts(ctx);
    GoodsReceipt out = must(receipts.fromSource(*type, booked), booked);
    out.typeCode = db.scalar(u"SELECT 类型编号 FROM Bas_移动类型表 WHERE 类型名称 = ?"_s, {type->name}).toString();
    out.date = today;
    out.storekeeper = u"李仓管"_s;
    out.inspector = u"王质检"_s;
    out.remark = u"退回供应商, 物流单号 SF2026121301"_s;
    must(receipts.save(out), booked);
}

} // namespace tarvik
