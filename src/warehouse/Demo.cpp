#include "core/Database.h"
#include "core/DemoPlant.h"
#include "warehouse/GoodsReceipts.h"
#include "warehouse/SemiFinished.h"
#include "warehouse/Stocktaking.h"

#include <QDebug>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvik {

// The warehouse part of the demo plant: three counter-sales notes of
// finished bags (the shop's till writes them; the "销售出库" issue reads
// them): one on credit to a customer, one paid at once by a walk-in buyer,
// one still waiting for its goods.
void seedWarehouseDemo(DemoContext& demo) {
    AppContext& ctx = demo.ctx;
    Database& db = ctx.db();
    const QString organ = ctx.organCode();
    const QString client =
        db.scalar(u"SELECT 客户名称 FROM Bas_客户信息表 WHERE 机构编号 = ? ORDER BY 客户编号"_s, {organ}).toString();
    struct Note {
        QString customer, payment;
        const char16_t* bag;
        double quantity, price;
    };
    const QList<Note> notes = {{client, u"待付"_s, u"大米真空袋 5kg", 2000, 0.85},
                               {u"城东副食店"_s, u"即结"_s, u"洗衣粉包装袋 1kg", 500, 0.78},
                               {u"城西粮油批发部"_s, u"即结"_s, u"饲料编织复合袋 25kg", 300, 1.25}};
    const QDate day = ctx.today().addDays(-3);
    int sequence = 0;
    for (const Note& n : notes) {
        Query m(db, u"SELECT 物料编号, 单位, 仓库编号 FROM Bas_物料信息表 WHERE 机构编号 = ? AND 物料描述 = ?"_s);
        m.bind(organ).bind(QString::fromUtf16(n.bag)).exec();
        if (n.customer.isEmpty() || !m.next()) continue;
        const QString number = organ + u"XS"_s + day.toString(u"yyyyMMdd"_s) + u"%1"_s.arg(++sequence, 3, 10, QLatin1Char('0'));
        const double amount = std::round(n.quantity * n.price * 100) / 100;
        const double cost = std::round(n.price * 0.6 * 10000) / 10000;
        db.exec(u"INSERT INTO Sel_销售单主表 (销售单号, 机构编号, 日期, 客户名称, 支付方式, 销售员, 销售总价, 完成标志) "
                u"VALUES (?, ?, ?, ?, ?, ?, ?, 0)"_s,
                {number, organ, QDateTime(day, QTime(0, 0)), n.customer, n.payment, u"刘销售"_s, amount});
        db.exec(u"INSERT INTO Sel_销售单子表 (销售单号, 物料编号, 销售数量, 销售单位, 销售单价, 成本单价, 销售金额, 成本金额, "
                u"仓库编号) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                {number, m.text(0), n.quantity, m.text(1), n.price, cost, amount,
                 std::round(n.quantity * cost * 100) / 100, m.text(2)});
    }
}

namespace {

QStringList firstOf(Database& db, const QString& sql, const QString& organ) {
    Query q(db, sql);
    q.bind(organ).exec();
    QStringList out;
    while (q.next()) out << q.text(0);
    return out;
}

void saveOrWarn(GoodsReceiptService& s, const GoodsReceipt& r) {
    const ResultOf<QString> no = s.save(r);
    if (!no) qWarning().noquote() << u"demo receipt refused:"_s << no.message();
}

// A stocktaking note of yesterday's count: a loss on the first material,
// a surplus on the second, each valued at its row's average cost.
void seedStocktakingDemo(AppContext& ctx, const QStringList& materials) {
    StocktakingService s(ctx);
    StocktakingNote note;
    note.date = ctx.today().addDays(-1);
    note.counter = u"赵盘点"_s;
    note.storekeeper = u"李仓管"_s;
    note.remark = u"月末抽盘"_s;
    const QList<double> differences{-2, 1.5};
    for (int i = 0; i < materials.size() && i < differences.size(); ++i) {
        ResultOf<StocktakingLine> l = s.materialLine(materials[i], {});
        if (!l) continue;
        l.value().difference = differences[i];
        note.lines << l.value();
    }
    if (note.lines.isEmpty()) return;
    const ResultOf<QString> no = s.save(note);
    if (!no) qWarning().noquote() << u"demo stocktaking note refused:"_s << no.message();
}

// Semi-finished film between the laminating and the slitting shop: two
// laminated films taken into the semi-finished store, part of the first
// issued on to slitting.
void seedSemiFinishedDemo(AppContext& ctx) {
    Database& db = ctx.db();
    const QString organ = ctx.organCode();
    const QString store =
        db.scalar(u"SELECT 仓库编号 FROM Bas_仓库信息表 WHERE 机构编号 = ? AND 仓库名称 = '半成品仓'"_s, {organ}).toString();
    const QStringList films = firstOf(db,
                                      u"SELECT 物料编号 FROM Bas_物料信息表 WHERE 机构编号 = ? AND 类别编号 LIKE '2%' "
                                      u"ORDER BY 物料编号"_s,
                                      organ);
    const QString department = u"生产部"_s;
    const QString departmentCode =
        db.scalar(u"SELECT 部门编号 FROM Bas_部门信息表 WHERE 机构编号 = ? AND 部门名称 = ?"_s, {organ, department})
            .toString();
    if (store.isEmpty() || films.isEmpty() || departmentCode.isEmpty()) return;
    SemiFinishedService s(ctx);
    GoodsReceipt in;
    in.date = ctx.today().addDays(-2);
    in.refNo = u"复合机台 交接单 FH-1206"_s;
    in.partyName = department;
    in.partyCode = departmentCode;
    in.storekeeper = u"李仓管"_s;
    in.remark = u"复合后熟化完毕"_s;
    const QList<QPair<double, double>> amounts{{860, 18.65}, {420, 16.2}}; // kg, cost per kg
    for (int i = 0; i < films.size() && i < amounts.size(); ++i) {
        ResultOf<ReceiptLine> l = s.receiptLine(films[i], store);
        if (!l) continue;
        l.value().quantity = amounts[i].first;
        l.value().price = amounts[i].second;
        in.lines << l.value();
    }
    if (in.lines.isEmpty()) return;
    if (const ResultOf<QString> no = s.saveReceipt(in); !no) {
        qWarning().noquote() << u"demo semi-finished receipt refused:"_s << no.message();
        return;
    }
    ResultOf<IssueLine> l = s.issueLine(films[0], store);
    if (!l) return;
    GoodsIssue out;
    out.date = ctx.today().addDays(-1);
    out.refNo = u"分切领料"_s;
    out.partyName = department;
    out.partyCode = departmentCode;
    out.signer = u"分切组 黄师傅"_s;
    out.storekeeper = u"李仓管"_s;
    l.value().quantity = 320;
    out.lines << l.value();
    if (const ResultOf<QString> no = s.saveIssue(out); !no)
        qWarning().noquote() << u"demo semi-finished issue refused:"_s << no.message();
}

} // namespace

// Goods receipts of the demo plant; runs after the purchase orders exist.
// The first open order arrives in full, the second in part; an other receipt
// from a workshop and a subcontracted receipt on credit move stock too;
// then a count finds a loss and a surplus, and semi-finished film passes
// through its store.
void seedReceiptsDemo(DemoContext& demo) {
    AppContext& ctx = demo.ctx;
    Database& db = ctx.db();
    const QString organ = ctx.organCode();
    GoodsReceiptService s(ctx);
    const QDate today = ctx.today();

    // The open orders the purchase receipt offers, in number order.
    const ReceiptType& purchase = *receiptType(u"采购入库"_s);
    const ReceiptRows orders = s.sources(purchase, {});
    for (int i = 0; i < orders.rows.size() && i < 2; ++i) {
        ResultOf<GoodsReceipt> r = s.fromSource(purchase, orders.rows[i].value(0).toString());
        if (!r) continue;
        GoodsReceipt receipt = r.value();
        receipt.typeCode = u"101"_s;
        receipt.date = today.addDays(-3 + i);
        receipt.storekeeper = u"李仓管"_s;
        receipt.inspector = u"王质检"_s;
        QList<ReceiptLine> lines;
        for (ReceiptLine l : receipt.lines) {
            if (i == 1) l.quantity = std::floor(l.quantity / 2); // the second order arrives in part
            if (l.quantity > 0) lines << l;
        }
        receipt.lines = lines;
        if (!receipt.lines.isEmpty()) saveOrWarn(s, receipt);
    }

    const QStringList materials =
        firstOf(db, u"SELECT 物料编号 FROM Bas_物料信息表 WHERE 机构编号 = ? ORDER BY 物料编号"_s, organ);
    const QStringList departments =
        firstOf(db, u"SELECT 部门编号 FROM Bas_部门信息表 WHERE 机构编号 = ? ORDER BY 部门编号"_s, organ);
    const QStringList providers =
        firstOf(db, u"SELECT 供应商编号 FROM Bas_供应商信息表 WHERE 机构编号 = ? ORDER BY 供应商编号"_s, organ);
    if (materials.size() < 2) return;

    auto lineOf = [&](const QString& material, double q, double p) {
        ReceiptLine l = s.materialLine(material).value_or(ReceiptLine{});
        l.quantity = q;
        l.price = p;
        return l;
    };
    if (!departments.isEmpty()) {
        GoodsReceipt other;
        other.date = today.addDays(-2);
        other.typeCode = u"105"_s;
        other.refNo = u"盘盈补录"_s;
        other.partyCode = departments.first();
        other.partyName = db.scalar(u"SELECT 部门名称 FROM Bas_部门信息表 WHERE 部门编号 = ? AND 机构编号 = ?"_s,
                                    {other.partyCode, organ})
                              .toString();
        other.payment = u"即结"_s;
        other.lines = {lineOf(materials[0], 120, 8.5), lineOf(materials[1], 35.5, 12)};
        saveOrWarn(s, other);
    }
    if (!providers.isEmpty()) {
        GoodsReceipt sub;
        sub.date = today.addDays(-1);
        sub.typeCode = u"107"_s;
        sub.refNo = u"WX2026-01"_s;
        sub.partyCode = providers.first();
        sub.partyName = db.scalar(u"SELECT 供应商名称 FROM Bas_供应商信息表 WHERE 供应商编号 = ? AND 机构编号 = ?"_s,
                                  {sub.partyCode, organ})
                            .toString();
        sub.payment = u"待付"_s;
        sub.lines = {lineOf(materials[1], 60, 11.8)};
        saveOrWarn(s, sub);
    }
    seedStocktakingDemo(ctx, materials);
    seedSemiFinishedDemo(ctx);
}

} // namespace tarvik
