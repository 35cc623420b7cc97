#include "admin/LedgerCheck.h"
#include "core/Transaction.h"
#include "support/TestMain.h"
#include "warehouse/StockLedger.h"

#include <QProcess>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

StockMove line(const QString& material, double q, double p, const QString& no) {
    StockMove m;
    m.material = material;
    m.warehouse = u"1801"_s;
    m.quantity = q;
    m.price = p;
    m.amount = q * p;
    m.typeCode = u"105"_s;
    m.documentNo = no;
    m.documentDate = QDate(2026, 12, 13);
    return m;
}

// A small consistent ledger: opening stock, receipts, issues, an issue of a
// material without a stock row, a purchase order's row.
void postSome(TestDb& t) {
    for (const QString& m : {u"A"_s, u"B"_s, u"C"_s, u"D"_s})
        t.db().exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 仓库编号, 机构编号) VALUES (?, ?, '1801', '18')"_s,
                    {m, u"物料"_s + m});
    StockLedger ledger(t.ctx());
    Transaction tx(t.db());
    ledger.setOpeningStock({u"A"_s, u"1801"_s, 10, 0, 2, 20, 0, 0});
    ledger.postReceipt(line(u"A"_s, 5, 3, u"18IL20261213001"_s));
    ledger.postIssue(line(u"A"_s, 7, 2.333333, u"18OL20261213001"_s));
    ledger.postIssue(line(u"B"_s, 2, 1, u"18OL20261213002"_s)); // no stock row yet
    ledger.postReceipt(line(u"B"_s, 4, 1, u"18IL20261213002"_s));
    ledger.addOnOrder(u"C"_s, 10, 5); // a row without journal
    ledger.postIssue(line(u"C"_s, 1, 5, u"18OL20261213003"_s));
    ledger.postReceipt(line(u"D"_s, 0.1, 10, u"18IL20261213003"_s));
    ledger.postReceipt(line(u"D"_s, 0.2, 10, u"18IL20261213004"_s));
    tx.commit();
}

// Semi-finished goods kept per warehouse: S is kept in 1801 and has rows in
// 1801 and 1802 made by receipts into each; an issue and a stocktaking
// difference in 1802; opening stock of S in 1803; a difference in 1804,
// where S has no row. Every posting finds its row by (organisation,
// material, warehouse).
void postSemiFinished(TestDb& t) {
    t.db().exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 仓库编号, 机构编号) VALUES ('S', '半成品膜', '1801', '18')"_s);
    StockLedger ledger(t.ctx());
    const auto at = [](StockMove m, const QString& warehouse) {
        m.warehouse = warehouse;
        m.lookup = StockLookup::OrganMaterialWarehouse;
        return m;
    };
    Transaction tx(t.db());
    ledger.postReceipt(at(line(u"S"_s, 6, 1.0 / 3, u"18IL20261213011"_s), u"1802"_s), {}, true, 6);
    ledger.postReceipt(at(line(u"S"_s, 2, 1.5, u"18IL20261213012"_s), u"1801"_s), {}, true, 6);
    ledger.postReceipt(at(line(u"S"_s, 1, 0, u"18IL20261213013"_s), u"1802"_s), {}, true, 6);
    ledger.postIssue(at(line(u"S"_s, 4, 0.285714, u"18OL20261213011"_s), u"1802"_s));
    ledger.postStocktaking(at(line(u"S"_s, -0.5, 0.285714, u"18CL20261213001"_s), u"1802"_s));
    ledger.setOpeningStock({u"S"_s, u"1803"_s, 3, 0, 2, 6, 0, 0});
    // a difference where S has no row: journal only, at a zero balance
    ledger.postStocktaking(at(line(u"S"_s, 1, 0.5, u"18CL20261213002"_s), u"1804"_s));
    tx.commit();
}

} // namespace

class TestLedgerCheck : public QObject {
    Q_OBJECT
private slots:
    void consistentBooksPass() {
        TestDb t;
        postSome(t);
        const LedgerReport r = checkLedger(t.db());
        QVERIFY2(r.ok(), qPrintable(r.violations.join(u'\n')));
        QCOMPARE(r.stockRowsChecked, 4);
    }

    // Stock rows of one material in several warehouses replay their own
    // journal rows: the books pass, and a row of the second warehouse that
    // drifted is named with its warehouse.
    void rowsPerWarehouseReplayTheirOwnJournal_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("found"); // empty: the books pass
        QTest::newRow("clean") << QString() << QString();
        QTest::newRow("the second warehouse's quantity")
            << u"UPDATE Lib_库存信息表 SET 实有库存 = 实有库存 + 1 WHERE 物料编号 = 'S' AND 仓库编号 = '1802'"_s
            << u"仓库 1802 物料 S：实有库存"_s;
        QTest::newRow("the second warehouse's value")
            << u"UPDATE Lib_库存信息表 SET 库存成本 = 库存成本 - 0.5 WHERE 物料编号 = 'S' AND 仓库编号 = '1802'"_s
            << u"仓库 1802 物料 S：库存成本"_s;
        QTest::newRow("a journal row moved to another warehouse")
            << u"UPDATE Lib_库存变动表 SET 仓库编号 = '1801' WHERE 对应单号 = '18OL20261213011'"_s
            << u"仓库 1801 物料 S：流水"_s;
    }
    void rowsPerWarehouseReplayTheirOwnJournal() {
        QFETCH(QString, damage);
        QFETCH(QString, found);
        TestDb t;
        postSome(t);
        postSemiFinished(t);
        if (!damage.isEmpty()) t.db().exec(damage);
        const LedgerReport r = checkLedger(t.db());
        const QString said = r.violations.join(u'\n');
        if (found.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(said));
            QCOMPARE(r.stockRowsChecked, 7); // A, B, C, D and S in three warehouses
        } else {
            QVERIFY2(said.contains(found), qPrintable(said));
            QVERIFY2(!said.contains(u"仓库 1803"_s), qPrintable(said));
        }
    }

    void violationsAreFound_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("found");
        QTest::newRow("a lost update of a stock row")
            << u"UPDATE Lib_库存信息表 SET 实有库存 = 实有库存 + 1 WHERE 物料编号 = 'A'"_s << u"物料 A：实有库存"_s;
        QTest::newRow("a value that drifted") << u"UPDATE Lib_库存信息表 SET 库存成本 = 库存成本 + 0.02 WHERE 物料编号 = 'B'"_s
                                              << u"物料 B：库存成本"_s;
        QTest::newRow("a journal row lost")
            << u"DELETE FROM Lib_库存变动表 WHERE 对应单号 = '18IL20261213001'"_s << u"物料 A：流水"_s;
        QTest::newRow("an order without lines")
            << u"INSERT INTO Pur_采购单主表 (采购单号, 机构编号) VALUES ('18PO20261213001', '18')"_s
            << u"Pur_采购单主表：单据 18PO20261213001 没有明细"_s;
        QTest::newRow("a payable settled without payment lines")
            << u"INSERT INTO Cas_应付款信息表 (机构编号, 入库单号, 单据金额, 已付金额) VALUES ('18', '18IL20261213001', 50, 10)"_s
            << u"Cas_应付款信息表：单据 18IL20261213001"_s;
        QTest::newRow("a receivable settled without receipt lines")
            << u"INSERT INTO Cas_应收款信息表 (机构编号, 对应单号, 单据金额, 已收金额) VALUES ('18', '18SG20261213001', 80, 30)"_s
            << u"Cas_应收款信息表：单据 18SG20261213001"_s;
    }
    void violationsAreFound() {
        QFETCH(QString, damage);
        QFETCH(QString, found);
        TestDb t;
        postSome(t);
        t.db().exec(damage);
        const LedgerReport r = checkLedger(t.db());
        QVERIFY(!r.ok());
        QVERIFY2(r.violations.join(u'\n').contains(found), qPrintable(r.violations.join(u'\n')));
    }

    // Issue and stocktaking notes are checked against their journal rows by
    // their lines' 数量: a line posted once passes, a line whose journal row
    // is missing does not.
    void stockNoteLinesMatchTheirJournalRows_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("found"); // empty: the books pass
        QTest::newRow("an issue with its journal row") << u"18OL20261213001"_s << QString();
        QTest::newRow("an issue without its journal row")
            << u"18OL20261213009"_s << u"Lib_出库单主表：单据 18OL20261213009 有 1 行明细，但库存流水有 0 笔"_s;
        QTest::newRow("a stocktaking note with its journal row") << u"18CL20261213001"_s << QString();
        QTest::newRow("a stocktaking note without its journal row")
            << u"18CL20261213009"_s << u"Lib_盘点单主表：单据 18CL20261213009 有 1 行明细，但库存流水有 0 笔"_s;
    }
    void stockNoteLinesMatchTheirJournalRows() {
        QFETCH(QString, number);
        QFETCH(QString, found);
        TestDb t;
        postSome(t);
        postSemiFinished(t);
        if (number.contains(u"OL"_s)) {
            t.db().exec(u"INSERT INTO Lib_出库单主表 (出库单号, 机构编号, 类型编号) VALUES (?, '18', '204')"_s, {number});
            t.db().exec(u"INSERT INTO Lib_出库单子表 (出库单号, 物料编号, 单位, 数量, 单价, 金额合计) "
                        u"VALUES (?, 'A', '个', 7, 2.333333, 16.33)"_s,
                        {number});
        } else {
            t.db().exec(u"INSERT INTO Lib_盘点单主表 (盘点单号, 机构编号, 仓库编号) VALUES (?, '18', '1802')"_s, {number});
            t.db().exec(u"INSERT INTO Lib_盘点单子表 (盘点单号, 物料编号, 仓库编号, 单位, 数量, 单价, 金额合计) "
                        u"VALUES (?, 'S', '1802', '米', -0.5, 0.285714, -0.14)"_s,
                        {number});
        }
        const LedgerReport r = checkLedger(t.db());
        const QString said = r.violations.join(u'\n');
        if (found.isEmpty()) QVERIFY2(r.ok(), qPrintable(said));
        else QVERIFY2(said.contains(found), qPrintable(said));
    }

    void commandLineExitsNonZeroOnAViolation() {
        if (testBackend() != Backend::SQLite) QSKIP("the command line checks an SQLite file");
        TestDb t;
        postSome(t);
        const QString program = QCoreApplication::applicationDirPath() + u"/tarvikerp"_s;
        QProcess p;
        p.start(program, {u"--check"_s, t.connection().sqliteFile});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        t.db().exec(u"UPDATE Lib_库存信息表 SET 实有库存 = 99 WHERE 物料编号 = 'A'"_s);
        p.start(program, {u"--check"_s, t.connection().sqliteFile});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(u"物料 A"_s));
    }
};

TARVIK_TEST_MAIN(TestLedgerCheck)
#include "tst_ledger_check.moc"
