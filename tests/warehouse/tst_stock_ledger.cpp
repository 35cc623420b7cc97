/*
 * Tests how StockLedger changes a material's stock row (Lib_库存信息表) and writes its journal
 * (Lib_库存变动表) for receipts, issues, stocktaking, opening stock and stock on order. The helpers
 * insert a material master and, if needed, a stock row directly, build a StockMove, and read the
 * stock row back together with the number of rows the material has. Each test posts through a
 * StockLedger inside a Transaction, commits, and then compares the stock row and the journal with
 * expected figures. The last test runs four threads, each on its own connection, posting the same
 * two materials at once.
 */
#include "core/Transaction.h"
#include "support/TestMain.h"
#include "warehouse/StockLedger.h"

#include <QThread>
#include <atomic>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// The master carries minimum 5 and maximum 500 in organisation 18; a new stock row takes its
// warehouse and its maximum from here.
void addMaterial(Database& db, const QString& no, const QString& warehouse = u"1801"_s) {
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 仓库编号, 最低存量, 最高存量, 机构编号) VALUES (?, ?, ?, 5, 500, '18')"_s,
            {no, u"BOPP膜 "_s + no, warehouse});
}

// Writes the stock row straight into the table without the ledger, in organisation 18 and
// warehouse 1801, so a test can start from any quantity, value and average; on-order defaults to
// 0.
void setRow(Database& db, const QString& material, double qty, double value, double avg, double onOrder = 0) {
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本, 在途库存) "
            u"VALUES ('18', '1801', ?, ?, ?, ?, ?)"_s,
            {material, qty, value, avg, onOrder});
}

// Every move gets the same document number and document date, which the journal tests compare
// against; type 105 is used for receipts and 204 for issues.
StockMove move(const QString& material, double q, double p, double a, const QString& type = u"105"_s,
               const QString& warehouse = u"1801"_s) {
    StockMove m;
    m.material = material;
    m.warehouse = warehouse;
    m.quantity = q;
    m.price = p;
    m.amount = a;
    m.typeCode = type;
    m.documentNo = u"18IL20261213001"_s;
    m.documentDate = QDate(2026, 12, 12);
    return m;
}

// rows counts every stock row of the material, and the other fields hold the first row's figures;
// rows 0 means no row, with all figures left at zero.
struct Stock {
    int rows = 0;
    double qty = 0, value = 0, avg = 0, onOrder = 0;
    QString warehouse;
};

Stock stockOf(Database& db, const QString& material) {
    Stock s;
    Query q(db, u"SELECT 实有库存, 库存成本, 平均成本, 在途库存, 仓库编号 FROM Lib_库存信息表 WHERE 物料编号 = ? ORDER BY 序号"_s);
    q.bind(material).exec();
    while (q.next()) {
        // rows++ is evaluated before the assignment, so the first row overwrites s with rows
        // already set to 1, and later rows only raise the count while the first row's figures
        // stay.
        if (s.rows++ == 0) s = Stock{1, q.num(0), q.num(1), q.num(2), q.num(3), q.text(4)};
    }
    return s;
}

} // namespace

class TestStockLedger : public QObject {
    Q_OBJECT
private slots:
    // Worked numbers: 10 held at a value of 100 plus 5 received for 65 gives 15 worth 165, and an
    // average of 165 / 15 = 11. Issuing 4 from 3 held at 10 gives -1 worth -10, and the average
    // stays 10. With no row, receipts of 0.1, 0.2 and -0.3 leave a quantity that is not exactly
    // zero in double arithmetic, a value of 0, and an average of 10.
    void postings_data() {
        QTest::addColumn<QList<double>>("start"); // qty, value, avg; empty: no row
        QTest::addColumn<QString>("kind");        // receipt / issue
        QTest::addColumn<QList<double>>("lines"); // q, p, a triples
        QTest::addColumn<QList<double>>("end");   // qty, value, avg
        QTest::newRow("receipt raises quantity, value and average")
            << QList<double>{10, 100, 10} << u"receipt"_s << QList<double>{5, 13, 65} << QList<double>{15, 165, 11};
        QTest::newRow("issue below zero keeps the average")
            << QList<double>{3, 30, 10} << u"issue"_s << QList<double>{4, 10, 0} << QList<double>{-1, -10, 10};
        QTest::newRow("float noise back to zero keeps the average")
            << QList<double>{} << u"receipt"_s << QList<double>{0.1, 10, 1, 0.2, 10, 2, -0.3, 10, -3}
            << QList<double>{0.1 + 0.2 - 0.3, 0, 10};
        QTest::newRow("negative receipt of the whole stock keeps the average")
            << QList<double>{4, 48, 12} << u"receipt"_s << QList<double>{-4, 11, -44} << QList<double>{0, 4, 12};
        QTest::newRow("first receipt takes the line price as average")
            << QList<double>{} << u"receipt"_s << QList<double>{8, 2.5, 20} << QList<double>{8, 20, 2.5};
    }
    void postings() {
        QFETCH(QList<double>, start);
        QFETCH(QString, kind);
        QFETCH(QList<double>, lines);
        QFETCH(QList<double>, end);
        TestDb t;
        addMaterial(t.db(), u"M1"_s);
        if (!start.isEmpty()) setRow(t.db(), u"M1"_s, start[0], start[1], start[2]);
        StockLedger ledger(t.ctx());
        Transaction tx(t.db());
        StockBalance last;
        // The lines are read three at a time (quantity, price, amount), and an incomplete triple
        // at the end is ignored.
        for (int i = 0; i + 2 < lines.size(); i += 3) {
            const StockMove m = move(u"M1"_s, lines[i], lines[i + 1], lines[i + 2], kind == u"issue"_s ? u"204"_s : u"105"_s);
            last = kind == u"issue"_s ? ledger.postIssue(m) : ledger.postReceipt(m);
        }
        tx.commit();
        const Stock s = stockOf(t.db(), u"M1"_s);
        QCOMPARE(s.rows, 1);
        QCOMPARE(s.qty, end[0]);
        QCOMPARE(s.value, end[1]);
        QCOMPARE(s.avg, end[2]);
        // the journal's running balance is the row after the last posting
        Query j(t.db(), u"SELECT 当时库存, 库存金额, 单据类型, 创建人 FROM Lib_库存变动表 ORDER BY 序号 DESC LIMIT 1"_s);
        j.exec();
        QVERIFY(j.next());
        QCOMPARE(j.num(0), end[0]);
        QCOMPARE(j.num(1), end[1]);
        QCOMPARE(j.text(2), kind == u"issue"_s ? u"出库单"_s : u"入库单"_s);
        QCOMPARE(j.text(3), u"管理员"_s);
        // The balance returned by the last posting agrees with the stored row.
        QCOMPARE(last.quantity, end[0]);
    }

    void newRowLivesInTheMastersWarehouseAndJournalInTheLines() {
        TestDb t;
        addMaterial(t.db(), u"M2"_s, u"1801"_s);
        Transaction tx(t.db());
        // The move names warehouse 1802, but the row the ledger creates takes 1801 from the
        // master; the journal line keeps 1802.
        StockLedger(t.ctx()).postReceipt(move(u"M2"_s, 3, 4, 12, u"105"_s, u"1802"_s));
        tx.commit();
        const Stock s = stockOf(t.db(), u"M2"_s);
        QCOMPARE(s.warehouse, u"1801"_s);
        QCOMPARE(s.onOrder, 0.0); // every counter is written
        Query q(t.db(), u"SELECT 仓库编号, 单据日期, 创建日期, 入库数量, 出库数量, 对应单号 FROM Lib_库存变动表"_s);
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.text(0), u"1802"_s);
        QCOMPARE(q.date(u"单据日期"_s), QDate(2026, 12, 12));
        // The creation date differs from the document date the move carries, so the two journal
        // columns are filled from different sources.
        QCOMPARE(q.date(u"创建日期"_s), QDate(2026, 12, 13));
        QCOMPARE(q.num(3), 3.0);
        QCOMPARE(q.num(4), 0.0);
        QCOMPARE(q.text(5), u"18IL20261213001"_s);
        QCOMPARE(t.db().scalar(u"SELECT 最高库存量 FROM Lib_库存信息表"_s).toDouble(), 500.0);
    }

    void purchaseReceiptTakesStockOffOrderNeverBelowZero() {
        TestDb t;
        addMaterial(t.db(), u"M3"_s);
        setRow(t.db(), u"M3"_s, 0, 0, 9, 10);
        Transaction tx(t.db());
        // The row expects 10 on order; receiving 12 would take on-order to -2, but it stops at 0.
        // 9.5 becomes the latest unit price.
        StockLedger(t.ctx()).postReceipt(move(u"M3"_s, 12, 9.5, 114, u"101"_s), PurchaseReceiptEffect{9.5, 12});
        tx.commit();
        const Stock s = stockOf(t.db(), u"M3"_s);
        QCOMPARE(s.onOrder, 0.0);
        QCOMPARE(s.qty, 12.0);
        QCOMPARE(t.db().scalar(u"SELECT 最新单价 FROM Lib_库存信息表"_s).toDouble(), 9.5);
    }

    void issueWithoutAStockRowCreatesNone() {
        TestDb t;
        addMaterial(t.db(), u"M4"_s);
        Transaction tx(t.db());
        // An issue for a material with no stock row returns rowExists false and creates no row,
        // yet still writes a journal line whose running quantity and amount are both 0.
        const StockBalance b = StockLedger(t.ctx()).postIssue(move(u"M4"_s, 2, 7, 0, u"204"_s));
        tx.commit();
        QVERIFY(!b.rowExists);
        QCOMPARE(stockOf(t.db(), u"M4"_s).rows, 0);
        QCOMPARE(t.db().scalar(u"SELECT 当时库存 + 库存金额 FROM Lib_库存变动表"_s).toDouble(), 0.0);
    }

    void stocktakingAndOpeningStock() {
        TestDb t;
        addMaterial(t.db(), u"M5"_s);
        StockLedger ledger(t.ctx());
        Transaction tx(t.db());
        ledger.setOpeningStock({u"M5"_s, u"1801"_s, 20, 0, 3, 60, 1, 100});
        // Opening stock of 20 worth 60, then a count loss of 5 at 3, leaves 15 worth 45. The loss
        // is journalled as a negative receipt quantity, not as an issue.
        ledger.postStocktaking(move(u"M5"_s, -5, 3, -15, u"301"_s));
        tx.commit();
        const Stock s = stockOf(t.db(), u"M5"_s);
        QCOMPARE(s.qty, 15.0);
        QCOMPARE(s.value, 45.0);
        Query q(t.db(), u"SELECT 单据类型, 类型编号, 入库数量, 出库数量, 入库单价, 当时库存, 库存金额 FROM Lib_库存变动表 ORDER BY 序号"_s);
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.text(0), u"期初设置"_s);
        QCOMPARE(q.num(2) + q.num(3) + q.num(4), 0.0);
        QCOMPARE(q.num(5), 20.0);
        QCOMPARE(q.num(6), 60.0);
        QVERIFY(q.next());
        QCOMPARE(q.text(0), u"盘点单"_s);
        QCOMPARE(q.num(2), -5.0);
        QCOMPARE(q.num(3), 0.0);
    }

    void stockOnOrder() {
        TestDb t;
        addMaterial(t.db(), u"M6"_s, u"1803"_s);
        StockLedger ledger(t.ctx());
        Transaction tx(t.db());
        // The row is created in warehouse 1803 taken from the master. The on-order quantity goes
        // 10, then 15, then 0 (reduced by 20 but not below zero), then 2. The average stays at the
        // first price, 4.2, even though later prices are 4.5.
        ledger.addOnOrder(u"M6"_s, 10, 4.2); // creates the row from the master
        ledger.addOnOrder(u"M6"_s, 5, 4.5);
        ledger.reduceOnOrder(u"M6"_s, 20); // never below 0
        ledger.addOnOrder(u"M6"_s, 2, 4.5);
        tx.commit();
        const Stock s = stockOf(t.db(), u"M6"_s);
        QCOMPARE(s.rows, 1);
        QCOMPARE(s.onOrder, 2.0);
        QCOMPARE(s.avg, 4.2);
        QCOMPARE(s.warehouse, u"1803"_s);
    }

    // Several workstations posting the same materials at once: every stock row
    // ends equal to the sum of its journal, and the journal's running balances
    // are each a distinct step of it.
    void concurrentPostingsLoseNothing() {
        TestDb t;
        // The rows exist before the race: an issue that finds no row posts a
        // journal line without a stock change, by design.
        for (const QString& m : {u"C1"_s, u"C2"_s}) {
            addMaterial(t.db(), m);
            // With zero quantity and an average of 10, every receipt and issue at price 10 keeps
            // value equal to quantity times 10, which is checked at the end.
            setRow(t.db(), m, 0, 0, 10);
        }
        // Each writer saves 50 documents, each posting both materials in the same order. A
        // document is an issue of 1 when (d + w) % 3 == 2; otherwise it is a receipt of 2 for 20.
        const int writers = 4, documents = 50;
        std::atomic<int> failures{0};
        QList<QThread*> threads;
        for (int w = 0; w < writers; ++w) {
            threads << QThread::create([&t, &failures, w] {
                try {
                    // Each thread opens its own connection, session, context and ledger; only the
                    // TestDb and the failure counter are shared.
                    auto db = t.openAnother();
                    Session session = t.session();
                    AppContext ctx(*db, session, t.clock(), t.prompts(), t.settings());
                    StockLedger ledger(ctx);
                    for (int d = 0; d < documents; ++d) {
                        Transaction tx(*db);
                        for (const QString& m : {u"C1"_s, u"C2"_s}) {
                            if ((d + w) % 3 == 2) ledger.postIssue(move(m, 1, 10, 0, u"204"_s));
                            else ledger.postReceipt(move(m, 2, 10, 20));
                        }
                        tx.commit();
                    }
                } catch (const DbError& e) {
                    qWarning() << e.message();
                    ++failures;
                }
            });
        }
        // All threads are started before any wait, so their transactions overlap.
        for (QThread* th : threads) th->start();
        for (QThread* th : threads) {
            th->wait();
            delete th;
        }
        QCOMPARE(failures.load(), 0);
        for (const QString& m : {u"C1"_s, u"C2"_s}) {
            const Stock s = stockOf(t.db(), m);
            QCOMPARE(s.rows, 1);
            const double journal =
                t.db().scalar(u"SELECT SUM(入库数量 - 出库数量) FROM Lib_库存变动表 WHERE 物料编号 = ?"_s, {m}).toDouble();
            QCOMPARE(s.qty, journal);
            // The running balance on the material's last journal line must equal the row, so no
            // posting read a stale balance.
            QCOMPARE(t.db().scalar(u"SELECT 当时库存 FROM Lib_库存变动表 WHERE 物料编号 = ? ORDER BY 序号 DESC LIMIT 1"_s, {m})
                         .toDouble(),
                     s.qty);
            QCOMPARE(s.value, s.qty * 10);
        }
    }
};

TARVIK_TEST_MAIN(TestStockLedger)
#include "tst_stock_ledger.moc"
