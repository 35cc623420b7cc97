// The demo plant's stock documents beyond receipts and issues: purchase
// returns in every state, a stocktaking note, semi-finished goods moved in
// and out of their store, materials the stock alarm shows on opening, and
// books the check finds clean.

#include "admin/LedgerCheck.h"
#include "plant/DemoPlant.h"
#include "support/TestMain.h"
#include "warehouse/StockQueries.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

class TestStockDemo : public QObject {
    Q_OBJECT
private slots:
    void demoStockDocuments() {
        TestDb t;
        DemoContext demo{t.ctx()};
        seedDemoPlant(demo);
        Database& db = t.db();
        const auto exists = [&](const QString& sql, const QVariantList& values = {}) { return db.exists(sql, values); };

        // Returns waiting, approved by a person and waiting to go out, and
        // booked out by a "购退入库" receipt that took the goods back off the
        // order line.
        QVERIFY(exists(u"SELECT 1 FROM Pur_购退单主表 WHERE 审批标志 = 0 AND 出库标志 = 0"_s));
        QVERIFY(exists(u"SELECT 1 FROM Pur_购退单主表 WHERE 通过标志 = 1 AND 出库标志 = 0 AND 审批人 <> '系统自动'"_s));
        QVERIFY(exists(u"SELECT 1 FROM Pur_购退单主表 r JOIN Lib_入库单主表 h ON h.入库单号 = r.出库单号 "
                       u"JOIN Bas_移动类型表 t ON t.类型编号 = h.类型编号 "
                       u"WHERE r.出库标志 = 1 AND h.对应单号 = r.购退单号 AND t.类型名称 = '购退入库'"_s));
        QVERIFY(exists(u"SELECT 1 FROM Pur_购退单子表 d JOIN Pur_购退单主表 r ON r.购退单号 = d.购退单号 "
                       u"JOIN Pur_采购单子表 o ON o.采购单号 = r.采购单号 AND o.物料编号 = d.物料编号 "
                       u"WHERE r.出库标志 = 1 AND o.已退货量 = d.购退数量"_s));

        // A stocktaking note with a loss and a surplus.
        QVERIFY(exists(u"SELECT 1 FROM Lib_盘点单子表 a JOIN Lib_盘点单子表 b ON b.盘点单号 = a.盘点单号 "
                       u"WHERE a.数量 < 0 AND b.数量 > 0"_s));

        // Semi-finished film received into the semi-finished store and part
        // of it issued from there (to slitting, and by a requisition plan):
        // its row holds what is left.
        const QString store = db.scalar(u"SELECT 仓库编号 FROM Bas_仓库信息表 WHERE 仓库名称 = '半成品仓'"_s).toString();
        QVERIFY(exists(u"SELECT 1 FROM Lib_入库单主表 h JOIN Lib_入库单子表 d ON d.入库单号 = h.入库单号 "
                       u"WHERE h.类型编号 = '106' AND d.仓库编号 = ?"_s,
                       {store}));
        Query left(db, u"SELECT s.实有库存, (SELECT SUM(d.库存数量) FROM Lib_入库单子表 d JOIN Lib_入库单主表 h "
                       u"ON h.入库单号 = d.入库单号 WHERE h.类型编号 = '106' AND d.物料编号 = s.物料编号), "
                       u"(SELECT SUM(d.数量) FROM Lib_出库单子表 d JOIN Lib_出库单主表 h ON h.出库单号 = d.出库单号 "
                       u"WHERE d.物料编号 = s.物料编号 AND d.仓库编号 = s.仓库编号) "
                       u"FROM Lib_库存信息表 s WHERE s.仓库编号 = ? AND EXISTS (SELECT 1 FROM Lib_出库单子表 d "
                       u"JOIN Lib_出库单主表 h ON h.出库单号 = d.出库单号 WHERE h.类型编号 = '206' "
                       u"AND d.物料编号 = s.物料编号 AND d.仓库编号 = s.仓库编号)"_s);
        left.bind(store).exec();
        QVERIFY(left.next());
        QVERIFY(left.num(2) > 0);
        QCOMPARE(left.num(0), left.num(1) - left.num(2));

        // The alarm has rows below their minimum on opening.
        AlarmCriteria opening;
        opening.opening = true;
        QVERIFY(!StockQueryService(t.ctx()).alarm(opening).isEmpty());

        const LedgerReport report = checkLedger(db);
        QVERIFY2(report.ok(), qPrintable(report.violations.join(u'\n')));
    }
};

TARVIK_TEST_MAIN(TestStockDemo)
#include "tst_stock_demo.moc"
