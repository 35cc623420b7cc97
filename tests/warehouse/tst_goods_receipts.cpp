/*
 * Exercises the goods-receipt service and its entry window against a seeded test database holding
 * one warehouse, supplier, department, two materials and an approved purchase order. Every test
 * builds its own TestDb and seeds it. It then saves receipts, either straight through
 * GoodsReceiptService or by driving ReceiptWindow with simulated clicks and keys. Afterwards it
 * reads back the stock rows, the stock journal, the receipt header and lines, the payables and the
 * operation log with plain SQL. The cases cover each receipt type, an order advanced to
 * completion, refusals that leave every table untouched, parallel writers on separate connections,
 * and the printout checked through extracted PDF text.
 */
#include "basic/ui/BasicUiTest.h"
#include "core/report/Renderer.h"
#include "forms/DataGrid.h"
#include "forms/LookupEdit.h"
#include "support/GridInput.h"
#include "support/PdfText.h"
#include "support/TestMain.h"
#include "warehouse/GoodsReceipts.h"
#include "warehouse/ui/ReceiptWindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QToolButton>
#include <atomic>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// The seeded purchase order; purchase receipts pass it as their source number so the service can
// find and advance the order.
const QString kOrder = u"18PO20261201001"_s;

// Two materials with stock, a provider, a department and an approved purchase
// order for 10 × M1 at 2.5 and 4 × M2 at 10 (on order in the stock rows).
void seed(Database& db) {
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES ('P01', '华东塑胶原料公司', '18')"_s);
    db.exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('D1', '制袋车间', '18')"_s);
    // Each material's barcode is "69" followed by its number, which fromSource later returns as
    // the line remark, as in 69M1.
    for (const auto& [no, name] : QList<QPair<QString, QString>>{{u"M1"_s, u"BOPP印刷膜"_s}, {u"M2"_s, u"PE热封膜"_s}})
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 仓库编号, 条形码, 机构编号) "
                u"VALUES (?, ?, '0.03*520', '公斤', '1801', ?, '18')"_s,
                {no, name, u"69"_s + no});
    // M1 opens at 10 units worth 100 (average 10) with 10 on order, matching its order line; the
    // stock assertions start from these figures.
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本, 在途库存) "
            u"VALUES ('18', '1801', 'M1', 10, 100, 10, 10)"_s);
    // M2 opens empty, with only the 4 ordered units on order.
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本, 在途库存) "
            u"VALUES ('18', '1801', 'M2', 0, 0, 0, 4)"_s);
    // The order is approved and passed (the last two flags are 1) with its receipt and completion
    // flags at 0; the refusal tests flip 通过标志 or 完成标志 to make the service reject it.
    db.exec(u"INSERT INTO Pur_采购单主表 (采购单号, 机构编号, 日期, 供应商编号, 结算方式, 到货金额, 入库标志, 完成标志, "
            u"审批标志, 通过标志) VALUES (?, '18', ?, 'P01', '待付', 0, 0, 0, 1, 1)"_s,
            {kOrder, QDateTime(QDate(2026, 12, 1), QTime(0, 0))});
    db.exec(u"INSERT INTO Pur_采购单子表 (采购单号, 物料编号, 单位, 采购数量, 单价, 金额合计, 已到货量, 已退货量) "
            u"VALUES (?, 'M1', '公斤', 10, 2.5, 25, 0, 0)"_s,
            {kOrder});
    db.exec(u"INSERT INTO Pur_采购单子表 (采购单号, 物料编号, 单位, 采购数量, 单价, 金额合计, 已到货量, 已退货量) "
            u"VALUES (?, 'M2', '公斤', 4, 10, 40, 0, 0)"_s,
            {kOrder});
}

// Builds one receipt line with the unit fixed to 公斤; fee is the per-unit fee of outsourced
// receipts and stays 0 otherwise.
ReceiptLine line(const QString& material, double q, double p, double fee = 0) {
    ReceiptLine l;
    l.material = material;
    l.unit = u"公斤"_s;
    l.quantity = q;
    l.price = p;
    l.feePrice = fee;
    return l;
}

// Builds a hand-made receipt dated 2026-12-12 with source number 手工 by default. The party name is
// filled from the code to match the seeded rows, and an empty code stands for a typed,
// unregistered supplier.
GoodsReceipt receipt(const QString& typeCode, const QString& partyCode, const QString& payment,
                     const QList<ReceiptLine>& lines, const QString& ref = u"手工"_s) {
    GoodsReceipt r;
    r.date = QDate(2026, 12, 12);
    r.typeCode = typeCode;
    r.refNo = ref;
    r.partyCode = partyCode;
    r.partyName = partyCode.isEmpty() ? u"街头供货人"_s : partyCode == u"D1"_s ? u"制袋车间"_s : u"华东塑胶原料公司"_s;
    r.payment = payment;
    r.lines = lines;
    return r;
}

// Runs a one-value query and reads it as a double, so a NULL sum comes back as 0.
double num(Database& db, const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toDouble(); }

struct StockRow {
    double qty = 0, value = 0, avg = 0, onOrder = 0, latest = 0;
};
// Reads a material's stock row filtered only by material, which is enough because the seed has one
// warehouse; a missing row yields all zeros.
StockRow stock(Database& db, const QString& material) {
    Query q(db, u"SELECT 实有库存, 库存成本, 平均成本, 在途库存, 最新单价 FROM Lib_库存信息表 WHERE 物料编号 = ?"_s);
    q.bind(material).exec();
    if (!q.next()) return {};
    return {q.num(0), q.num(1), q.num(2), q.num(3), q.num(4)};
}

// Whatever the receipt tables, the ledger and the payables hold.
int writtenRows(Database& db) {
    // Comparing this sum before and after a failed save shows whether anything was written,
    // including the log entry.
    return count(db, u"SELECT COUNT(*) FROM Lib_入库单主表"_s) + count(db, u"SELECT COUNT(*) FROM Lib_入库单子表"_s) +
           count(db, u"SELECT COUNT(*) FROM Lib_库存变动表"_s) + count(db, u"SELECT COUNT(*) FROM Cas_应付款信息表"_s) +
           count(db, u"SELECT COUNT(*) FROM Sys_操作流水表"_s);
}

} // namespace

// Each slot builds its own TestDb, so no test depends on rows left by another.
class TestGoodsReceipts : public QObject {
    Q_OBJECT
private slots:
    // One receipt of 5 × M1 at 13 (fee 2.345 a unit for outsourced goods) on a
    // stock of 10 worth 100: the ledger, the note and the payable per type.
    void receiptTypesPostTheLedger_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<double>("total");   // 合计金额 and, when owed, the payable
        QTest::addColumn<QString>("payable"); // 备注 of the payable; empty: none
        // The two 105 rows and the 106 row settle at once, so they expect no payable; the 107 and
        // 103 rows on credit each expect one payable whose remark names the type.
        QTest::newRow("other, unknown supplier, settled at once") << u"105"_s << QString() << u"即结"_s << 65.0 << QString();
        QTest::newRow("other from a department") << u"105"_s << u"D1"_s << u"即结"_s << 65.0 << QString();
        QTest::newRow("subcontract on credit") << u"107"_s << u"P01"_s << u"待付"_s << 65.0 << u"外协入库"_s;
        // For type 103 the header total and the payable are the fees rather than the goods value:
        // 5 × 2.3456 = 11.728, kept as 11.73, while the line amount stays 65.
        QTest::newRow("outsourced on credit owes the fees") << u"103"_s << u"P01"_s << u"待付"_s << 11.73 << u"委外入库"_s;
        QTest::newRow("semi-finished") << u"106"_s << u"D1"_s << u"即结"_s << 65.0 << QString();
    }
    void receiptTypesPostTheLedger() {
        QFETCH(QString, type);
        QFETCH(QString, party);
        QFETCH(QString, payment);
        QFETCH(double, total);
        QFETCH(QString, payable);
        TestDb t;
        seed(t.db());
        GoodsReceiptService s(t.ctx());
        // One line of 5 × 13 = 65 added to the opening 10 units worth 100 gives 15 units worth
        // 165, average 165 / 15 = 11, whatever the type.
        const ResultOf<QString> no = s.save(receipt(type, party, payment, {line(u"M1"_s, 5, 13, 2.3456)}));
        QVERIFY2(no, qPrintable(no.message()));
        // The number's day part is 20261213 although the receipt is dated 12 December, so the
        // number's day is not taken from r.date; 001 is the first draw of that day.
        QCOMPARE(no.value(), u"18IL20261213001"_s);
        Database& db = t.db();

        const StockRow m1 = stock(db, u"M1"_s);
        QCOMPARE(m1.qty, 15.0);
        QCOMPARE(m1.value, 165.0);
        QCOMPARE(m1.avg, 11.0);
        QCOMPARE(m1.onOrder, 10.0); // only purchase receipts take stock off order
        // The journal row holds the in quantity and price, the stock after posting (15) and its
        // value (165), and points back to the note through 对应单号 and 单据类型.
        Query j(db, u"SELECT 入库数量, 入库单价, 出库数量, 类型编号, 对应单号, 单据类型, 当时库存, 库存金额, 单据日期, 仓库编号 "
                    u"FROM Lib_库存变动表"_s);
        j.exec();
        QVERIFY(j.next());
        QCOMPARE(j.num(0), 5.0);
        QCOMPARE(j.num(1), 13.0);
        QCOMPARE(j.num(2), 0.0);
        QCOMPARE(j.text(3), type);
        QCOMPARE(j.text(4), no.value());
        QCOMPARE(j.text(5), u"入库单"_s);
        QCOMPARE(j.num(6), 15.0);
        QCOMPARE(j.num(7), 165.0);
        QCOMPARE(j.date(u"单据日期"_s), QDate(2026, 12, 12));
        QCOMPARE(j.text(9), u"1801"_s);

        // The line's unit 公斤 is the material's unit, so the conversion rate is 1 and the document
        // and stock quantities are both 5.
        Query l(db, u"SELECT 单据数量, 库存数量, 换算率, 金额合计, 费用金额, 单据单位 FROM Lib_入库单子表"_s);
        l.exec();
        QVERIFY(l.next());
        QCOMPARE(l.num(0), 5.0);
        QCOMPARE(l.num(1), 5.0);
        QCOMPARE(l.num(2), 1.0);
        QCOMPARE(l.num(3), 65.0);
        QCOMPARE(l.num(4), 11.73); // 11.728 at 2 decimals
        QCOMPARE(l.text(5), u"公斤"_s);
        // The header keeps the party code as given, which is empty for the unregistered supplier,
        // and the maker 管理员 from the test session.
        Query h(db, u"SELECT 合计金额, 单位编号, 支付方式, 制单员, 类型编号 FROM Lib_入库单主表"_s);
        h.exec();
        QVERIFY(h.next());
        QCOMPARE(h.num(0), total);
        QCOMPARE(h.text(1), party);
        QCOMPARE(h.text(3), u"管理员"_s);

        Query p(db, u"SELECT 供应商编号, 入库单号, 对应单号, 日期, 单据金额, 已付金额, 完成标志, 备注 FROM Cas_应付款信息表"_s);
        p.exec();
        // A payable row must exist exactly when the data row names a remark. When it exists, it
        // starts unpaid and incomplete and carries the receipt's date and source number.
        QCOMPARE(p.next(), !payable.isEmpty());
        if (!payable.isEmpty()) {
            QCOMPARE(p.text(0), u"P01"_s);
            QCOMPARE(p.text(1), no.value());
            QCOMPARE(p.text(2), u"手工"_s);
            QCOMPARE(p.date(u"日期"_s), QDate(2026, 12, 12));
            QCOMPARE(p.num(4), total);
            QCOMPARE(p.num(5), 0.0);
            QCOMPARE(p.flag(u"完成标志"_s), false);
            QCOMPARE(p.text(7), payable);
        }
        // Exactly one log entry naming the new number shows the save logs once.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Sys_操作流水表 WHERE 操作内容 = ?"_s,
                       {u"新建入库单, 单号: "_s + no.value()}),
                 1);
        // the receipt reads back as stored
        const std::optional<GoodsReceipt> back = s.load(no.value());
        // load fills the line's material name from the master; line() never set it on the saved
        // receipt.
        QVERIFY(back);
        QCOMPARE(back->lines.size(), 1);
        QCOMPARE(back->lines[0].name, u"BOPP印刷膜"_s);
    }

    // A partial receipt, then the rest with more than ordered of M2: arrived
    // quantities, amounts, flags, stock on order and a payable per receipt.
    void purchaseReceiptsAdvanceAndCompleteTheOrder() {
        TestDb t;
        seed(t.db());
        Database& db = t.db();
        GoodsReceiptService s(t.ctx());
        // fromSource copies the order into a draft receipt: supplier P01, payment 待付, both order
        // lines at their full quantities, the barcode as remark and the material's warehouse.
        const ResultOf<GoodsReceipt> filled = s.fromSource(*receiptType(u"采购入库"_s), kOrder);
        QVERIFY(filled);
        QCOMPARE(filled.value().partyCode, u"P01"_s);
        QCOMPARE(filled.value().payment, u"待付"_s);
        QCOMPARE(filled.value().lines.size(), 2);
        QCOMPARE(filled.value().lines[0].quantity, 10.0);
        QCOMPARE(filled.value().lines[0].remark, u"69M1"_s);
        QCOMPARE(filled.value().lines[0].warehouse, u"1801"_s);

        GoodsReceipt first = filled.value();
        // The draft is saved as type 101 with only 6 of the 10 M1 at the order price 2.5, so the
        // order stays open.
        first.typeCode = u"101"_s;
        first.lines = {line(u"M1"_s, 6, 2.5)};
        const ResultOf<QString> no1 = s.save(first);
        QVERIFY2(no1, qPrintable(no1.message()));
        auto arrived = [&](const QString& m) {
            return num(db, u"SELECT 已到货量 FROM Pur_采购单子表 WHERE 采购单号 = ? AND 物料编号 = ?"_s, {kOrder, m});
        };
        auto header = [&](const QString& column) {
            // the column comes from this test's fixed texts
            return db.scalar(u"SELECT "_s + column + u" FROM Pur_采购单主表 WHERE 采购单号 = ?"_s, {kOrder});
        };
        // After 6 × 2.5 = 15, M1 has 6 arrived. The order is marked received but not complete,
        // points at this receipt and holds 15 arrived. M1's on-order stock drops from 10 to 4, and
        // its latest price becomes 2.5.
        QCOMPARE(arrived(u"M1"_s), 6.0);
        QCOMPARE(header(u"完成标志"_s).toInt(), 0);
        QCOMPARE(header(u"入库标志"_s).toInt(), 1);
        QCOMPARE(header(u"入库单号"_s).toString(), no1.value());
        QCOMPARE(header(u"到货金额"_s).toDouble(), 15.0);
        QCOMPARE(stock(db, u"M1"_s).onOrder, 4.0);
        QCOMPARE(stock(db, u"M1"_s).latest, 2.5);
        // A fresh draft from the same order now offers only the 4 M1 still outstanding.
        QCOMPARE(s.fromSource(*receiptType(u"采购入库"_s), kOrder).value().lines[0].quantity, 4.0);

        GoodsReceipt rest = first;
        // 3.9996 is kept at three decimals as 4.000, which finishes M1, and M2 is received 5
        // against 4 ordered. This note is worth 4 × 2.5 + 5 × 10 = 60, bringing the arrived amount
        // to 15 + 60 = 75.
        rest.lines = {line(u"M1"_s, 3.9996, 2.5), line(u"M2"_s, 5, 10)};
        const ResultOf<QString> no2 = s.save(rest);
        QVERIFY2(no2, qPrintable(no2.message()));
        QCOMPARE(arrived(u"M1"_s), 10.0); // 3.9996 is stored as 4.000
        QCOMPARE(arrived(u"M2"_s), 5.0);
        // With every line fully arrived the order is completed, and its receipt number moves to
        // the second note.
        QCOMPARE(header(u"完成标志"_s).toInt(), 1);
        QCOMPARE(header(u"入库单号"_s).toString(), no2.value());
        QCOMPARE(header(u"到货金额"_s).toDouble(), 75.0);
        const StockRow m2 = stock(db, u"M2"_s);
        // M2's on-order stock of 4 falls to 0 and does not go negative although 5 arrived.
        QCOMPARE(m2.onOrder, 0.0); // more than was on order
        QCOMPARE(m2.qty, 5.0);
        QCOMPARE(m2.avg, 10.0);
        QCOMPARE(stock(db, u"M1"_s).onOrder, 0.0);

        // One payable per purchase receipt in insertion order, each with the order as source and
        // 采购入库 as remark: 15 for the first note, 60 for the second.
        Query p(db, u"SELECT 供应商编号, 入库单号, 对应单号, 单据金额, 备注 FROM Cas_应付款信息表 ORDER BY 序号"_s);
        p.exec();
        for (const auto& [no, amount] : QList<QPair<QString, double>>{{no1.value(), 15.0}, {no2.value(), 60.0}}) {
            QVERIFY(p.next());
            QCOMPARE(p.text(0), u"P01"_s);
            QCOMPARE(p.text(1), no);
            QCOMPARE(p.text(2), kOrder);
            QCOMPARE(p.num(3), amount);
            QCOMPARE(p.text(4), u"采购入库"_s);
        }
        // a completed order is neither offered nor received again
        QVERIFY(s.sources(*receiptType(u"采购入库"_s), {}).rows.isEmpty());
        const ResultOf<QString> again = s.save(rest);
        QVERIFY(!again);
        QCOMPARE(again.message(), u"该采购单已经完成, 不能再入库!"_s);
    }

    void refusalsWriteNothing_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // Each row names the fault to inject, the exact refusal message and the field the refusal
        // points at.
        QTest::newRow("no lines") << u"no lines"_s << u"请选择对应的入库物料信息再进行保存!"_s << u"物料编号"_s;
        QTest::newRow("zero quantity") << u"zero"_s << u"有一种物料的入库数量为零! 请修改!"_s << u"入库数量"_s;
        // 0.0004 rounds to 0 at the three stored decimals. A line with no material is also
        // reported as a zero quantity, not as a missing material.
        QTest::newRow("quantity rounding to zero") << u"tiny"_s << u"有一种物料的入库数量为零! 请修改!"_s << u"入库数量"_s;
        QTest::newRow("line without material") << u"no material"_s << u"有一种物料的入库数量为零! 请修改!"_s << u"入库数量"_s;
        QTest::newRow("no source number") << u"no ref"_s << u"请选择或填上对应的单据编号再进行保存!"_s << u"对应单号"_s;
        QTest::newRow("no party") << u"no party"_s << u"请选择或填上对应的交库单位再进行保存!"_s << u"交库单位"_s;
        QTest::newRow("on credit to a department")
            << u"department on credit"_s << u"系统中没有您所输入的供应商信息,只能进行即结支付!"_s << u"交库单位"_s;
        QTest::newRow("on credit to a typed name")
            << u"typed on credit"_s << u"系统中没有您所输入的供应商信息,只能进行即结支付!"_s << u"交库单位"_s;
        QTest::newRow("order not approved") << u"not approved"_s << u"该采购单没有被审批通过, 不能入库!"_s << u"对应单号"_s;
        QTest::newRow("order complete") << u"complete"_s << u"该采购单已经完成, 不能再入库!"_s << u"对应单号"_s;
        QTest::newRow("order unknown") << u"unknown order"_s << u"系统中没有您所选择的采购单信息!"_s << u"对应单号"_s;
        QTest::newRow("material not in the master")
            << u"unknown material"_s << u"系统中没有编号为M404的物料信息!"_s << u"物料编号"_s;
        QTest::newRow("material not on the order")
            << u"not on order"_s << u"采购单中没有物料M3, 不能入库!"_s << u"物料编号"_s;
        // refused at the number draw, after the postings: they roll back
        QTest::newRow("999 receipts today")
            << u"day full"_s << u"今天的单据编号已经用到999，不能再保存新的单据，请明天再录入！"_s << QString();
    }
    void refusalsWriteNothing() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestDb t;
        seed(t.db());
        Database& db = t.db();
        // M3 exists in the material master but is not on the order, which the not-on-order row
        // relies on.
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 仓库编号, 机构编号) VALUES ('M3', '油墨', '1801', '18')"_s);
        // The base receipt, type 105 on credit to P01 with one valid line, passes; each fault
        // changes one thing in it.
        GoodsReceipt r = receipt(u"105"_s, u"P01"_s, u"待付"_s, {line(u"M1"_s, 2, 3)});
        if (fault == u"no lines"_s) r.lines.clear();
        if (fault == u"zero"_s) r.lines << line(u"M2"_s, 0, 3);
        if (fault == u"tiny"_s) r.lines[0].quantity = 0.0004;
        if (fault == u"no material"_s) r.lines << line(QString(), 1, 3);
        if (fault == u"unknown material"_s) r.lines << line(u"M404"_s, 1, 3);
        if (fault == u"no ref"_s) r.refNo = u"  "_s;
        if (fault == u"no party"_s) r.partyName.clear();
        // Rebuilding with D1, or with an empty code, keeps the lines but pairs 待付 with a party
        // that has no supplier record, which must be refused.
        if (fault == u"department on credit"_s) r = receipt(u"105"_s, u"D1"_s, u"待付"_s, r.lines);
        if (fault == u"typed on credit"_s) r = receipt(u"107"_s, QString(), u"待付"_s, r.lines);
        const bool purchase = fault == u"not approved"_s || fault == u"complete"_s || fault == u"unknown order"_s ||
                              fault == u"not on order"_s;
        // The order faults switch to a type 101 purchase receipt against kOrder, then break the
        // order header or add an unordered line.
        if (purchase) r = receipt(u"101"_s, u"P01"_s, u"待付"_s, {line(u"M1"_s, 2, 3)}, kOrder);
        if (fault == u"not approved"_s) db.exec(u"UPDATE Pur_采购单主表 SET 通过标志 = 0"_s);
        if (fault == u"complete"_s) db.exec(u"UPDATE Pur_采购单主表 SET 完成标志 = 1"_s);
        if (fault == u"unknown order"_s) r.refNo = u"18PO20261201009"_s;
        if (fault == u"not on order"_s) r.lines << line(u"M3"_s, 1, 1);
        // An existing note numbered 999 on 13 December uses up that day. The receipt itself is
        // valid, so the refusal comes at the number draw after postings and must roll them back.
        if (fault == u"day full"_s) {
            r = receipt(u"105"_s, QString(), u"即结"_s, {line(u"M1"_s, 2, 3)});
            db.exec(u"INSERT INTO Lib_入库单主表 (机构编号, 入库单号, 日期, 对应单号, 交库单位, 类型编号, 支付方式, 合计金额) "
                    u"VALUES ('18', '18IL20261213999', ?, '手工', '街头供货人', '105', '即结', 0)"_s,
                    {QDateTime(QDate(2026, 12, 13), QTime(0, 0))});
        }

        // Counted after the fault setup, so the inserted 999 note is part of the baseline.
        const int before = writtenRows(db);
        const ResultOf<QString> no = GoodsReceiptService(t.ctx()).save(r);
        QVERIFY(!no);
        QCOMPARE(no.message(), message);
        QCOMPARE(no.field(), field);
        // Besides the row counts, M1 stays at its opening 10, nothing has arrived on the order,
        // and the connection is left outside any transaction.
        QCOMPARE(writtenRows(db), before);
        QCOMPARE(stock(db, u"M1"_s).qty, 10.0);
        QCOMPARE(num(db, u"SELECT SUM(已到货量) FROM Pur_采购单子表"_s), 0.0);
        QVERIFY(!db.inTransaction());
    }

    // Several workstations receive the same materials against the same order
    // at once: nothing is lost and every number is drawn once. Their other
    // receipts name the two materials in opposite orders; the stock rows are
    // still locked in one order, so no workstation deadlocks another.
    void concurrentReceiptsLoseNothing() {
        TestDb t;
        seed(t.db());
        // Raising every order line to 1000 keeps the order open across 48 purchase receipts of 1
        // M1 and 2 M2 each, so none is refused as complete.
        t.db().exec(u"UPDATE Pur_采购单子表 SET 采购数量 = 1000"_s);
        const int writers = 4, documents = 12;
        std::atomic<int> failures{0};
        QList<QThread*> threads;
        for (int w = 0; w < writers; ++w) {
            // Each thread opens its own connection and builds its own context and service over it;
            // the threads share only the database and the failure counter.
            threads << QThread::create([&t, &failures, w] {
                try {
                    auto db = t.openAnother();
                    Session session = t.session();
                    AppContext ctx(*db, session, t.clock(), t.prompts(), t.settings());
                    GoodsReceiptService s(ctx);
                    for (int d = 0; d < documents; ++d) {
                        // Each pass saves one purchase receipt on credit against the order and one
                        // other receipt settled at once.
                        const ResultOf<QString> a = s.save(receipt(u"101"_s, u"P01"_s, u"待付"_s,
                                                                   {line(u"M1"_s, 1, 2.5), line(u"M2"_s, 2, 10)}, kOrder));
                        // Odd writers list M2 before M1, even writers the reverse.
                        const QList<ReceiptLine> lines =
                            w % 2 ? QList{line(u"M2"_s, 1, 3), line(u"M1"_s, 0.5, 4)}
                                  : QList{line(u"M1"_s, 0.5, 4), line(u"M2"_s, 1, 3)};
                        const ResultOf<QString> b = s.save(receipt(u"105"_s, QString(), u"即结"_s, lines));
                        if (!a || !b) ++failures;
                    }
                } catch (const DbError& e) {
                    // A database error thrown inside a thread is logged and counted instead of
                    // leaving the thread.
                    qWarning() << e.message();
                    ++failures;
                }
            });
        }
        for (QThread* th : threads) th->start();
        // All threads are joined before any assertion, then deleted, since QThread::create leaves
        // ownership with the caller.
        for (QThread* th : threads) {
            th->wait();
            delete th;
        }
        QCOMPARE(failures.load(), 0);
        Database& db = t.db();
        // 4 writers × 12 passes × 2 receipts = 96 notes; equal distinct and total counts show no
        // number was drawn twice.
        const int notes = writers * documents * 2;
        QCOMPARE(count(db, u"SELECT COUNT(DISTINCT 入库单号) FROM Lib_入库单主表"_s), notes);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Lib_入库单主表"_s), notes);
        // For each material the stock quantity must equal its opening plus the journal's net
        // movement. The order's arrived quantity must equal what the 101 notes put into stock, so
        // no concurrent update was lost.
        for (const QString& m : {u"M1"_s, u"M2"_s}) {
            const double journal =
                num(db, u"SELECT SUM(入库数量 - 出库数量) FROM Lib_库存变动表 WHERE 物料编号 = ?"_s, {m});
            const double opening = m == u"M1"_s ? 10 : 0;
            QCOMPARE(stock(db, m).qty, opening + journal);
            const double received = num(db, u"SELECT SUM(d.库存数量) FROM Lib_入库单子表 d JOIN Lib_入库单主表 h "
                                            u"ON h.入库单号 = d.入库单号 WHERE h.类型编号 = '101' AND d.物料编号 = ?"_s,
                                        {m});
            QCOMPARE(num(db, u"SELECT 已到货量 FROM Pur_采购单子表 WHERE 物料编号 = ?"_s, {m}), received);
        }
        // The order's arrived amount must equal the summed totals of all purchase notes.
        QCOMPARE(num(db, u"SELECT 到货金额 FROM Pur_采购单主表"_s),
                 num(db, u"SELECT SUM(合计金额) FROM Lib_入库单主表 WHERE 类型编号 = '101'"_s));
        QCOMPARE(stock(db, u"M2"_s).onOrder, 0.0); // 4 on order, 48 received
        // Only the 48 purchase receipts are on credit, so there is one payable each.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Cas_应付款信息表"_s), writers * documents);
    }

    // The printout: lines, totals and the total in capital figures; without
    // amounts the layout shows none.
    void printingProducesTheDocument_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("withAmounts");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // With amounts, type 105 prints 5 × 13 = 65 and 3 × 10 = 30, totalling 95.00, shown in
        // capital figures as 玖拾伍元整, with the type name.
        QTest::newRow("with amounts") << u"105"_s << true
                                      << QStringList{u"BOPP印刷膜"_s, u"PE热封膜"_s, u"65.00"_s, u"30.00"_s, u"95.00"_s,
                                                     u"玖拾伍元整"_s, u"其他入库"_s}
                                      << QStringList{};
        QTest::newRow("without amounts") << u"105"_s << false << QStringList{u"BOPP印刷膜"_s, u"PE热封膜"_s, u"原料仓"_s}
                                         << QStringList{u"95.00"_s, u"玖拾伍元整"_s};
        // For type 103 the fees are printed: 5 × 2.3456 = 11.73 and 3 × 1.2 = 3.60, totalling
        // 15.33 in capital figures, while the goods total 95 does not appear.
        QTest::newRow("outsourced fees") << u"103"_s << true
                                         << QStringList{u"委外入库单"_s, u"BOPP印刷膜"_s, u"11.73"_s, u"3.60"_s, u"壹拾伍元叁角叁分"_s}
                                         << QStringList{u"玖拾伍元整"_s};
    }
    void printingProducesTheDocument() {
        QFETCH(QString, type);
        QFETCH(bool, withAmounts);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TestDb t;
        seed(t.db());
        GoodsReceiptService s(t.ctx());
        const ResultOf<QString> no = s.save(
            receipt(type, u"P01"_s, u"即结"_s, {line(u"M1"_s, 5, 13, 2.3456), line(u"M2"_s, 3, 10, 1.2)}));
        QVERIFY2(no, qPrintable(no.message()));
        // The report is rendered for the entry function's name, written as a PDF in the test's
        // temporary directory and read back as text.
        const ResultOf<RenderedReport> report = s.print(GoodsReceiptService::entryFunction(), no.value(), withAmounts);
        QVERIFY2(report, qPrintable(report.message()));
        const QString pdf = t.tempDir() + u"/receipt.pdf"_s;
        QVERIFY(writePdf(report.value(), pdf));
        const QString text = pdfText(pdf);
        // An empty extraction would let every absent check pass without proving anything, so it
        // fails first.
        QVERIFY2(!text.isEmpty(), "pdftotext extracted nothing");
        QVERIFY2(text.contains(no.value()), qPrintable(text));
        for (const QString& p : present) QVERIFY2(text.contains(p), qPrintable(p + u" in "_s + text));
        for (const QString& a : absent) QVERIFY2(!text.contains(a), qPrintable(a));
    }

    // The entry window: type, provider, lines, 保存.
    void entryWindowSavesAReceipt() {
        TestDb t;
        seed(t.db());
        ReceiptWindow w(t.ctx(), ReceiptWindow::Mode::Entry);
        w.setWindowTitle(GoodsReceiptService::entryFunction());
        w.show();
        // Saving before 新建 is refused with a prompt; 新建 then shows the day's first number.
        w.press(u"保存"_s);
        QCOMPARE(t.prompts().texts().value(0), u"请新建一张新单再保存!"_s);
        w.press(u"新建"_s);
        QCOMPARE(w.documentNo(), u"18IL20261213001"_s);
        // Choosing 外协入库 stores type 107, and the lookup gets both code and name as a pick would
        // set them.
        w.selectType(u"外协入库"_s);
        auto* party = w.findChild<LookupEdit*>(u"交库单位"_s);
        party->setIdStr(u"P01"_s);
        party->setText(u"华东塑胶原料公司"_s);
        w.findChild<QLineEdit*>(u"对应单号"_s)->setText(u"WX-7"_s);
        QVERIFY(w.addMaterial(u"M1"_s));
        // Both rows are M1 and are saved as two lines, as the line count below confirms.
        QVERIFY(w.addMaterial(u"M1"_s)); // the same material may come twice
        RowModel* m = w.detail()->model();
        // Row 0 at 4 × 2.5 = 10 plus row 1 at 1 × 3 = 3 gives the header total 13.00.
        m->setData(m->index(0, m->columnIndex(u"入库数量"_s)), 4, Qt::EditRole);
        m->setData(m->index(0, m->columnIndex(u"单价"_s)), 2.5, Qt::EditRole);
        m->setData(m->index(1, m->columnIndex(u"入库数量"_s)), 1, Qt::EditRole);
        m->setData(m->index(1, m->columnIndex(u"单价"_s)), 3, Qt::EditRole);
        QCOMPARE(w.findChild<QLineEdit*>(u"金额合计"_s)->text(), u"13.00"_s);
        w.press(u"保存"_s);
        // The window leaving the new state shows the save went through; on failure the collected
        // prompts explain why.
        QVERIFY2(!w.isNew(), qPrintable(t.prompts().texts().join(u"|"_s)));
        QVERIFY(t.prompts().texts().contains(u"新建的入库单信息保存成功!"_s));
        Database& db = t.db();
        QCOMPARE(db.scalar(u"SELECT 类型编号 FROM Lib_入库单主表"_s).toString(), u"107"_s);
        // The payable takes the typed source number WX-7 and the full 13.
        QCOMPARE(db.scalar(u"SELECT 对应单号 FROM Cas_应付款信息表"_s).toString(), u"WX-7"_s);
        QCOMPARE(num(db, u"SELECT 单据金额 FROM Cas_应付款信息表"_s), 13.0);
        QCOMPARE(stock(db, u"M1"_s).qty, 15.0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Lib_入库单子表"_s), 2);

        // 其他入库 is settled at once; 打印 before saving is refused
        w.press(u"新建"_s);
        // Choosing 其他入库 on a new note switches the payment box to 即结, and printing an unsaved note
        // is refused.
        w.selectType(u"其他入库"_s);
        QCOMPARE(w.findChild<QComboBox*>(u"支付方式"_s)->currentText(), u"即结"_s);
        t.prompts().clear();
        w.press(u"打印"_s);
        QCOMPARE(t.prompts().texts().value(0), u"请先保存本单再按打印！"_s);
    }

    // A receipt of each type whose lines are chosen by hand, as a user makes
    // it: Ctrl+N sent as the window opens, the type chosen by typing its first
    // character, the party typed or picked, the first line by a double-click
    // on the grid's empty area and a double-click in the material picker
    // (Insert adds another, Delete removes it), quantity, price (and the
    // fee of an outsourced receipt) typed into the grid, Ctrl+S.
    void entryWindowTakesLinesFromThePicker_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("party"); // typed; empty: picked (a provider, or the department for 部门)
        QTest::addColumn<bool>("department");
        QTest::addColumn<QString>("partyCode");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<double>("fee");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("payables");
        // Only the rows with a picked provider on 待付 expect a payable. For 委外入库 a fee of 2 makes
        // the total 5 × 2 = 10, while the line amount stays 5 × 3 = 15.
        QTest::newRow("其他入库, unknown party typed") << u"其他入库"_s << u"105"_s << u"ZX"_s << false << QString()
                                                  << u"即结"_s << 0.0 << 15.0 << 0;
        QTest::newRow("外协入库, provider picked") << u"外协入库"_s << u"107"_s << QString() << false << u"P01"_s
                                               << u"待付"_s << 0.0 << 15.0 << 1;
        QTest::newRow("委外入库 owes the fees") << u"委外入库"_s << u"103"_s << QString() << false << u"P01"_s
                                            << u"待付"_s << 2.0 << 10.0 << 1;
        QTest::newRow("半成品入库 from a department") << u"半成品入库"_s << u"106"_s << QString() << true << u"D1"_s
                                                 << u"即结"_s << 0.0 << 15.0 << 0;
    }
    void entryWindowTakesLinesFromThePicker() {
        QFETCH(QString, type);
        QFETCH(QString, code);
        QFETCH(QString, party);
        QFETCH(bool, department);
        QFETCH(QString, partyCode);
        QFETCH(QString, payment);
        QFETCH(double, fee);
        QFETCH(double, total);
        QFETCH(int, payables);
        TestDb t;
        seed(t.db());
        // Copying 单位 into 库存单位 gives the picked line its unit, asserted below as 公斤.
        t.db().exec(u"UPDATE Bas_物料信息表 SET 库存单位 = 单位"_s); // as the material window stores a unit
        // The host keeps the picker windows the entry window opens, so the test can fetch them by
        // form name.
        BasicHost host(t.ctx());
        ReceiptWindow w(t.ctx(), ReceiptWindow::Mode::Entry);
        w.setWindowTitle(GoodsReceiptService::entryFunction());
        w.setHost(&host);
        QVERIFY(activate(&w));
        // Ctrl+N starts a new note and must leave focus on the type box.
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(w.isNew());
        auto* typeBox = w.findChild<QComboBox*>(u"入库类型"_s);
        QCOMPARE(QApplication::focusWidget(), typeBox); // the first input
        // Sending only the first character of the type name must select that type.
        QTest::sendKeyEvent(QTest::Click, typeBox, Qt::Key_unknown, type.left(1), {});
        QCOMPARE(typeBox->currentText(), type);
        QTest::keyClicks(w.findChild<QLineEdit*>(u"对应单号"_s), u"RK-1"_s);
        auto* partyEdit = w.findChild<LookupEdit*>(u"交库单位"_s);
        if (!party.isEmpty()) {
            QTest::keyClicks(partyEdit, party);
        } else {
            // A department is picked through the button beside the edit, a provider by
            // double-clicking the edit. Either way a picker opens, its first row is
            // double-clicked, and the edit must then hold that row's code.
            if (department) QTest::mouseClick(w.findChild<QToolButton*>(u"交库单位按钮"_s), Qt::LeftButton);
            else QTest::mouseDClick(partyEdit, Qt::LeftButton);
            PickerWindow* parties = host.picker(department ? u"Pub_ListDeptForm"_s : u"Pub_ListProviderForm"_s);
            QVERIFY(parties);
            doubleClickCell(parties->grid(), 0, parties->grid()->model()->columns().value(0).name);
            QCOMPARE(partyEdit->idStr(), partyCode);
        }

        QVERIFY(activate(&w));
        // Double-clicking the grid's empty area opens the material picker; double-clicking M1
        // there adds one line carrying the name and unit.
        doubleClickEmptyArea(w.detail());
        PickerWindow* picker = host.picker(u"Pub_ListMaterialInfoForm"_s);
        QVERIFY(picker);
        const int m1 = picker->grid()->model()->findRow(u"物料编号"_s, u"M1"_s);
        QVERIFY(m1 >= 0);
        doubleClickCell(picker->grid(), m1, u"物料编号"_s);
        RowModel* lines = w.detail()->model();
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(lines->value(0, u"物料名称"_s).toString(), u"BOPP印刷膜"_s);
        QCOMPARE(lines->value(0, u"单据单位"_s).toString(), u"公斤"_s);
        // Insert in the grid opens the picker again; Delete takes the line away.
        QVERIFY(activate(&w));
        clickCell(w.detail(), 0, u"物料编号"_s);
        // Insert reopens the same picker and appends M2 as row 1.
        QTest::keyClick(w.detail()->view(), Qt::Key_Insert);
        doubleClickCell(picker->grid(), picker->grid()->model()->findRow(u"物料编号"_s, u"M2"_s), u"物料编号"_s);
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(lines->value(1, u"物料编号"_s).toString(), u"M2"_s);
        QVERIFY(activate(&w));
        clickCell(w.detail(), 1, u"物料编号"_s);
        // Delete on row 1 removes the M2 line again.
        QTest::keyClick(w.detail()->view(), Qt::Key_Delete);
        QCOMPARE(lines->rowCount(), 1);

        QVERIFY(activate(&w));
        // Quantity 5 at price 3 gives a line amount of 15; the header total is compared as
        // formatted to two decimals.
        typeIntoCell(w.detail(), 0, u"入库数量"_s, u"5"_s);
        typeIntoCell(w.detail(), 0, u"单价"_s, u"3"_s);
        if (fee > 0) typeIntoCell(w.detail(), 0, u"费用单价"_s, QString::number(fee));
        QCOMPARE(lines->value(0, u"金额合计"_s).toDouble(), 15.0);
        QCOMPARE(w.findChild<QLineEdit*>(u"金额合计"_s)->text(), QString::number(total, 'f', 2));
        QVERIFY(activate(&w));
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!w.isNew(), qPrintable(t.prompts().texts().join(u"|"_s)));
        // The unregistered-supplier prompt must appear only when the party is typed. The save
        // still succeeds, and the stored payment is 即结 per the data row.
        QCOMPARE(t.prompts().saidText(u"系统中没有您所输入的供应商信息,只能进行即结支付!"_s), !party.isEmpty());

        Database& db = t.db();
        Query h(db, u"SELECT 类型编号, 对应单号, 交库单位, 单位编号, 支付方式, 合计金额 FROM Lib_入库单主表"_s);
        h.exec();
        QVERIFY(h.next());
        QCOMPARE(h.text(0), code);
        QCOMPARE(h.text(1), u"RK-1"_s);
        // The stored party is the picked row's name or the typed text as is; the code is empty for
        // typed text.
        QCOMPARE(h.text(2), party.isEmpty() ? (department ? u"制袋车间"_s : u"华东塑胶原料公司"_s) : party);
        QCOMPARE(h.text(3), partyCode);
        QCOMPARE(h.text(4), payment);
        QCOMPARE(h.num(5), total);
        Query l(db, u"SELECT 物料编号, 单据数量, 单据单位, 单价, 金额合计 FROM Lib_入库单子表"_s);
        l.exec();
        QVERIFY(l.next());
        QCOMPARE(l.text(0), u"M1"_s);
        QCOMPARE(l.num(1), 5.0);
        QCOMPARE(l.text(2), u"公斤"_s);
        QCOMPARE(l.num(3), 3.0);
        QCOMPARE(l.num(4), 15.0);
        // Only one line is stored, since the deleted M2 line left nothing behind.
        QVERIFY(!l.next());
        QCOMPARE(stock(db, u"M1"_s).qty, 15.0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Cas_应付款信息表"_s), payables);
        // The payable equals the header total, which for 委外入库 is the fees.
        if (payables) QCOMPARE(num(db, u"SELECT 单据金额 FROM Cas_应付款信息表"_s), total);
    }
};

TARVIK_TEST_MAIN(TestGoodsReceipts)
#include "tst_goods_receipts.moc"
