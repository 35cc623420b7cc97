// Semi-finished goods: receipts ("106") and issues ("206") that post every
// line to the stock row of the warehouse the line carries.

#include "core/Rounding.h"
#include "support/TestMain.h"
#include "warehouse/SemiFinished.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Warehouses 1801 (raw), 1802 (semi-finished) and 1803 (empty); the
// department D1; S1 kept in 1802 with rows in 1802 (6 worth 2) and 1801
// (2 worth 3); S2 kept in 1801 with no row at all.
void seed(Database& db) {
    // Three warehouses are seeded for institution 18, and 1803 is given no stock row for any
    // material, so tests can post to or take from a warehouse where no row exists yet.
    for (const auto& [no, name] : QList<QPair<QString, QString>>{
             {u"1801"_s, u"原料仓"_s}, {u"1802"_s, u"半成品仓"_s}, {u"1803"_s, u"分切待料仓"_s}})
        db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES (?, ?, '18')"_s, {no, name});
    // The department D1 is the party code that both the receipt and issue builders put on their
    // notes.
    db.exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('D1', '印刷车间', '18')"_s);
    // S1 is kept in 1802. Its 参考销价 of 5.5 is the price linesOfTheChosenWarehouse expects on a
    // receipt line, whichever warehouse is chosen.
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 仓库编号, 参考销价, 机构编号) "
            u"VALUES ('S1', '印刷半成品膜', '0.05*800', '米', '1802', 5.5, '18')"_s);
    // S2's master warehouse is 1801, but it gets no stock row anywhere. The receipt test posts it
    // to 1802 and then checks that 1801 still has no row.
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 仓库编号, 参考销价, 机构编号) "
            u"VALUES ('S2', '复合半成品膜', '0.07*800', '米', '1801', 7, '18')"_s);
    // S1 in 1802 holds 6 units with a stock value of 2. Its average cost is 2 / 6 = 0.3333… stored
    // at 6 decimals as 0.333333.
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
            u"VALUES ('18', '1802', 'S1', 6, 2, 0.333333)"_s);
    // S1 in 1801 holds 2 units with a stock value of 3, so its average is 1.5. Issue lines from
    // 1801 must carry 1.5 as their unit price.
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
            u"VALUES ('18', '1801', 'S1', 2, 3, 1.5)"_s);
}

// A default Row has exists false and zero figures, so a missing row reads as quantity 0.
struct Row {
    bool exists = false;
    double qty = 0, value = 0, avg = 0;
};
// Looks up one stock row by material and warehouse. If no row matches, it returns the default Row
// instead of failing, which lets tests assert that a row is absent.
Row row(Database& db, const QString& material, const QString& warehouse) {
    Query q(db, u"SELECT 实有库存, 库存成本, 平均成本 FROM Lib_库存信息表 WHERE 物料编号 = ? AND 仓库编号 = ?"_s);
    q.bind(material).bind(warehouse).exec();
    if (!q.next()) return {};
    return {true, q.num(0), q.num(1), q.num(2)};
}

// Every receipt is dated 2026-12-13 for party D1. That date is the one embedded in the expected
// number 18IL20261213001.
GoodsReceipt receipt(const QList<ReceiptLine>& lines) {
    GoodsReceipt r;
    r.date = QDate(2026, 12, 13);
    r.partyCode = u"D1"_s;
    r.partyName = u"印刷车间"_s;
    r.lines = lines;
    return r;
}

// The signer is later compared with the issue header's 签收人 column.
GoodsIssue issue(const QList<IssueLine>& lines) {
    GoodsIssue g;
    g.date = QDate(2026, 12, 13);
    g.partyCode = u"D1"_s;
    g.partyName = u"印刷车间"_s;
    g.signer = u"王师傅"_s;
    g.lines = lines;
    return g;
}

// A line built here has a non-empty name, so it passes validation. The refusal test clears the
// name to trigger that check.
ReceiptLine in(const QString& material, const QString& warehouse, double q, double p) {
    ReceiptLine l;
    l.material = material;
    l.name = u"半成品"_s;
    l.unit = u"米"_s;
    l.warehouse = warehouse;
    l.quantity = q;
    l.price = p;
    return l;
}

// An issue line carries no price, because the save prices it from the stock row of the line's
// warehouse.
IssueLine out(const QString& material, const QString& warehouse, double q) {
    IssueLine l;
    l.material = material;
    l.name = u"半成品"_s;
    l.unit = u"米"_s;
    l.warehouse = warehouse;
    l.quantity = q;
    return l;
}

} // namespace

// QTest can only hold a list in a data column once its type is declared as a metatype.
Q_DECLARE_METATYPE(QList<ReceiptLine>)
Q_DECLARE_METATYPE(QList<IssueLine>)

class TestSemiFinished : public QObject {
    Q_OBJECT
private slots:
    // A receipt posts to the row of the line's warehouse: onto the row
    // there, or a new row made there (not in the master's warehouse); the
    // average cost at 6 decimals. The note, its line and the journal keep
    // the warehouse.
    void receiptsPostToTheLineWarehouse_data() {
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("qty");   // the row after
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("avg");
        // Receiving 1 at price 0 onto (6, 2) gives quantity 7 and value 2. The average 2 / 7 =
        // 0.285714… is cut to 6 decimals.
        QTest::newRow("1 at 0 onto (6, 2)") << u"S1"_s << u"1802"_s << 1.0 << 0.0 << 7.0 << 2.0 << 0.285714;
        // 1803 has no S1 row, so one is created with 3 units, value 3 × 1.5 = 4.5 and average 1.5.
        QTest::newRow("a warehouse without a row gets one") << u"S1"_s << u"1803"_s << 3.0 << 1.5 << 3.0 << 4.5 << 1.5;
        // S2 goes to 1802 rather than its master warehouse 1801. The value is 3 × (1/3) = 1, and
        // the average 0.333333 is 1/3 at 6 decimals.
        QTest::newRow("a new row away from the master's warehouse")
            << u"S2"_s << u"1802"_s << 3.0 << 1.0 / 3 << 3.0 << 1.0 << 0.333333;
    }
    void receiptsPostToTheLineWarehouse() {
        QFETCH(QString, material);
        QFETCH(QString, warehouse);
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(double, qty);
        QFETCH(double, value);
        QFETCH(double, avg);
        TestDb t;
        Database& db = t.db();
        seed(db);
        SemiFinishedService s(t.ctx());
        // Each data row starts from a fresh database, so the receipt always draws the day's first
        // number, 001.
        const ResultOf<QString> no = s.saveReceipt(receipt({in(material, warehouse, quantity, price)}));
        QVERIFY2(no, qPrintable(no.message()));
        QCOMPARE(no.value(), u"18IL20261213001"_s);

        const Row after = row(db, material, warehouse);
        QVERIFY(after.exists);
        QCOMPARE(after.qty, qty);
        QVERIFY(moneyEqual(after.value, value));
        QCOMPARE(after.avg, avg);
        // nothing else moved, and the master's warehouse got no row
        QCOMPARE(row(db, u"S1"_s, u"1801"_s).qty, 2.0);
        // When the receipt posts to 1802, that row is the one expected to change. The untouched
        // check on 1802 therefore only applies when the receipt went to another warehouse.
        if (warehouse != u"1802"_s) QCOMPARE(row(db, u"S1"_s, u"1802"_s).qty, 6.0);
        // Not even the S2 case may create a row in S2's master warehouse.
        QVERIFY(!row(db, u"S2"_s, u"1801"_s).exists);

        // The header, its single line and the journal entry are joined on the note number, so
        // exactly one result row is expected.
        Query h(db, u"SELECT h.类型编号, h.单位编号, h.交库单位, d.仓库编号, d.库存数量, j.仓库编号, j.类型编号, j.当时库存 "
                    u"FROM Lib_入库单主表 h JOIN Lib_入库单子表 d ON d.入库单号 = h.入库单号 "
                    u"JOIN Lib_库存变动表 j ON j.对应单号 = h.入库单号"_s);
        h.exec();
        QVERIFY(h.next());
        QCOMPARE(h.text(0), u"106"_s);
        QCOMPARE(h.text(1), u"D1"_s);
        QCOMPARE(h.text(2), u"印刷车间"_s);
        QCOMPARE(h.text(3), warehouse);
        QCOMPARE(h.num(4), quantity);
        QCOMPARE(h.text(5), warehouse);
        QCOMPARE(h.text(6), u"106"_s);
        // The journal's 当时库存 must equal the row's quantity after posting; for example, it is 7 in
        // the first data row.
        QCOMPARE(h.num(7), qty);
        QVERIFY(db.exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = ?"_s, {u"新建入库单, 单号: "_s + no.value()}));
    }

    // An issue takes each material's lines of one warehouse together against
    // that warehouse's row as locked by the save; a row of another warehouse
    // does not count. Stock taken to 0 keeps its average cost.
    void issuesTakeFromTheLineWarehouse_data() {
        QTest::addColumn<QList<IssueLine>>("lines");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<double>("left1802"); // S1's rows after
        QTest::addColumn<double>("left1801");
        // Taking exactly the whole stock is allowed and leaves the 1802 row at 0.
        QTest::newRow("equal to the stock") << QList<IssueLine>{out(u"S1"_s, u"1802"_s, 6)} << true << 0.0 << 2.0;
        // Each line is checked against its own warehouse's row: 1802 goes from 6 to 2, and 1801
        // goes from 2 to 0.
        QTest::newRow("one material from two warehouses")
            << QList<IssueLine>{out(u"S1"_s, u"1802"_s, 4), out(u"S1"_s, u"1801"_s, 2)} << true << 2.0 << 0.0;
        // Each line alone fits within the 6 in stock, but together they need 6.001. Summed per
        // material and warehouse, the issue is refused and both rows stay unchanged.
        QTest::newRow("two lines above their row together")
            << QList<IssueLine>{out(u"S1"_s, u"1802"_s, 4), out(u"S1"_s, u"1802"_s, 2.001)} << false << 6.0 << 2.0;
        // 1803 has no S1 row, so even 1 unit is refused, and no row is created there.
        QTest::newRow("a warehouse without a row") << QList<IssueLine>{out(u"S1"_s, u"1803"_s, 1)} << false << 6.0 << 2.0;
    }
    void issuesTakeFromTheLineWarehouse() {
        QFETCH(QList<IssueLine>, lines);
        QFETCH(bool, saved);
        QFETCH(double, left1802);
        QFETCH(double, left1801);
        TestDb t;
        Database& db = t.db();
        seed(db);
        SemiFinishedService s(t.ctx());
        const ResultOf<QString> no = s.saveIssue(issue(lines));
        QCOMPARE(bool(no), saved);
        // A refused issue leaves neither a header nor a journal entry, so nothing of the note is
        // written.
        if (!saved) {
            QCOMPARE(no.message(), u"所需要出库的物料最少有一种是库存不足, 不能保存出库单!"_s);
            QVERIFY(!db.exists(u"SELECT 1 FROM Lib_出库单主表"_s));
            QVERIFY(!db.exists(u"SELECT 1 FROM Lib_库存变动表"_s));
        }
        QCOMPARE(row(db, u"S1"_s, u"1802"_s).qty, left1802);
        QCOMPARE(row(db, u"S1"_s, u"1801"_s).qty, left1801);
        // The average cost stays at 0.333333 even after the first data row empties the 1802 row.
        QCOMPARE(row(db, u"S1"_s, u"1802"_s).avg, 0.333333); // never changed by an issue
        QCOMPARE(row(db, u"S1"_s, u"1801"_s).avg, 1.5);
        QVERIFY(!row(db, u"S1"_s, u"1803"_s).exists);
        if (!saved) return;
        // Ordering by 序号 returns the lines in the order they were given, which lets the loop pair
        // each result row with its line.
        Query h(db, u"SELECT h.类型编号, h.签收单位, h.签收人, d.仓库编号, d.单价 FROM Lib_出库单主表 h "
                    u"JOIN Lib_出库单子表 d ON d.出库单号 = h.出库单号 ORDER BY d.序号"_s);
        h.exec();
        for (const IssueLine& l : lines) {
            QVERIFY(h.next());
            QCOMPARE(h.text(0), u"206"_s);
            QCOMPARE(h.text(1), u"印刷车间"_s);
            QCOMPARE(h.text(2), u"王师傅"_s);
            QCOMPARE(h.text(3), l.warehouse);
            // Each line is priced at the average cost of its own warehouse's row.
            QCOMPARE(h.num(4), l.warehouse == u"1802"_s ? 0.333333 : 1.5); // the row's average cost
        }
        QVERIFY(db.exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = ?"_s, {u"新建出库单, 单号: "_s + no.value()}));
    }

    // What a note needs before anything is read or written, with the field
    // a failure points at.
    void incompleteNotesAreRefused_data() {
        // Each data row picks a receipt or an issue, names one damage to apply, and gives the
        // message and field the refusal must report.
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("receipt line without a name") << true << u"name"_s << u"没有物料名称, 不能保存入库单!"_s << u"物料名称"_s;
        // The quantity is set to 0.0004 rather than 0, and a quantity this small is still expected
        // to be refused as zero.
        QTest::newRow("receipt line of 0") << true << u"zero"_s << u"有一种物料的入库数量为零! 请修改!"_s << u"入库数量"_s;
        QTest::newRow("receipt without department")
            << true << u"party"_s << u"请选择或填上对应的交库单位再进行保存!"_s << u"交库部门"_s;
        QTest::newRow("issue line without a name") << false << u"name"_s << u"没有物料名称, 不能保存出库单!"_s << u"物料名称"_s;
        QTest::newRow("issue line without a warehouse")
            << false << u"warehouse"_s << u"有一种出库物料的仓库编号为空! 请修改!"_s << u"出库数量"_s;
        QTest::newRow("issue without department")
            << false << u"party"_s << u"请输入或带出对应的签收单位然后再进行保存！"_s << u"签收部门"_s;
    }
    void incompleteNotesAreRefused() {
        QFETCH(bool, receipt);
        QFETCH(QString, damage);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestDb t;
        seed(t.db());
        SemiFinishedService s(t.ctx());
        // The result starts from an empty QString, and one of the two branches always overwrites
        // it.
        ResultOf<QString> no = QString();
        if (receipt) {
            // The local bool named receipt hides the helper of the same name, so the helper is
            // reached through ::.
            GoodsReceipt r = ::receipt({in(u"S1"_s, u"1802"_s, 1, 1)});
            if (damage == u"name"_s) r.lines[0].name.clear();
            if (damage == u"zero"_s) r.lines[0].quantity = 0.0004;
            if (damage == u"party"_s) r.partyName.clear();
            no = s.saveReceipt(r);
        } else {
            GoodsIssue g = issue({out(u"S1"_s, u"1802"_s, 1)});
            if (damage == u"name"_s) g.lines[0].name.clear();
            if (damage == u"warehouse"_s) g.lines[0].warehouse.clear();
            // A department name of spaces only counts as missing.
            if (damage == u"party"_s) g.partyName = u"  "_s;
            no = s.saveIssue(g);
        }
        QVERIFY(!no);
        QCOMPARE(no.message(), message);
        QCOMPARE(no.field(), field);
        // Validation happens before any write, so the journal stays empty.
        QVERIFY(!t.db().exists(u"SELECT 1 FROM Lib_库存变动表"_s));
    }

    // Lines as the pickers fill them: a receipt line priced at the
    // material's 参考销价 in the chosen warehouse; an issue line with the
    // stock and average cost of that warehouse's row, refused without one.
    void linesOfTheChosenWarehouse() {
        TestDb t;
        seed(t.db());
        SemiFinishedService s(t.ctx());
        // S1 is kept in 1802 but asked for in 1803. The line takes the chosen warehouse, the
        // master's 物料描述 as its name, and 5.5 as its price.
        const ResultOf<ReceiptLine> r = s.receiptLine(u"S1"_s, u"1803"_s);
        QVERIFY(r);
        QCOMPARE(r.value().warehouse, u"1803"_s);
        QCOMPARE(r.value().price, 5.5);
        QCOMPARE(r.value().name, u"印刷半成品膜"_s);
        QCOMPARE(s.receiptLine(u"S1"_s, QString()).message(), SemiFinishedService::noWarehouseMessage());
        // Asking for 1801 returns that row's stock of 2 and average cost of 1.5, not the figures
        // from the master warehouse 1802.
        const ResultOf<IssueLine> i = s.issueLine(u"S1"_s, u"1801"_s);
        QVERIFY(i);
        QCOMPARE(i.value().stock, 2.0);
        QCOMPARE(i.value().price, 1.5);
        QCOMPARE(i.value().warehouse, u"1801"_s);
        // S1 has no row in 1803, so no issue line can be filled from there.
        QCOMPARE(s.issueLine(u"S1"_s, u"1803"_s).message(), u"该项物料从来没有入过仓库, 不能出库!"_s);
    }
};

TARVIK_TEST_MAIN(TestSemiFinished)
#include "tst_semi_finished.moc"
