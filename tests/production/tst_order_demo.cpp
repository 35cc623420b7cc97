// The demo plant's production orders: every state a planner meets, and books
// that the check finds clean.

#include "admin/LedgerCheck.h"
#include "plant/DemoPlant.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

class TestOrderDemo : public QObject {
    Q_OBJECT
private slots:
    void demoOrdersCoverEveryState() {
        TestDb t;
        DemoContext demo{t.ctx()};
        seedDemoPlant(demo);
        Database& db = t.db();
        const auto n = [&](const QString& where, const QVariantList& values = {}) {
            return db.scalar(u"SELECT COUNT(*) FROM Pro_生产单主表 WHERE 机构编号 = '18' AND "_s + where, values).toInt();
        };
        const QDate today = t.ctx().today();
        QCOMPARE(n(u"审批标志 = 0 AND 通过标志 = 0"_s), 2); // waiting, and reversed
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Sys_操作流水表 WHERE 操作内容 LIKE '反审生产单%'"_s).toInt(), 1);
        QVERIFY(n(u"通过标志 = 1 AND 审批人 = '系统自动审批'"_s) >= 3);
        QCOMPARE(n(u"通过标志 = 1 AND 审批人 <> '系统自动审批'"_s), 1);
        QCOMPARE(n(u"审批标志 = 1 AND 通过标志 = 0 AND 审批意见 <> ''"_s), 1);
        QCOMPARE(n(u"排产标志 = 1 AND 排产编号 <> ''"_s), 1);
        QCOMPARE(n(u"完成标志 = 1"_s), 1);
        QCOMPARE(n(u"委外标志 = 1 AND 入库数量 > 0 AND 入库状态 = '部分'"_s), 1);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Lib_入库单主表 h JOIN Pro_生产单主表 o ON o.生产单号 = h.对应单号 "
                           u"WHERE h.类型编号 = '103'"_s)
                     .toInt(),
                 1);
        QCOMPARE(n(u"通过标志 = 1 AND 完成标志 = 0 AND 交货日期 >= ? AND 交货日期 < ?"_s,
                   {QDateTime(today.addDays(2), QTime(0, 0)), QDateTime(today.addDays(3), QTime(0, 0))}),
                 1);
        QCOMPARE(n(u"通过标志 = 1 AND 完成标志 = 0 AND 交货日期 < ?"_s, {QDateTime(today, QTime(0, 0))}), 1);
        // each order of a product with a BOM has its materials
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Pro_生产单主表 h WHERE EXISTS (SELECT 1 FROM Bas_物料BOM表 b "
                           u"WHERE b.物料编号 = h.物料编号) AND NOT EXISTS "
                           u"(SELECT 1 FROM Pro_生产单物料子表 m WHERE m.生产单号 = h.生产单号)"_s)
                     .toInt(),
                 0);
        QVERIFY(db.scalar(u"SELECT COUNT(*) FROM Pro_生产单物料子表"_s).toInt() > 0);
        const LedgerReport report = checkLedger(db);
        QVERIFY2(report.ok(), qPrintable(report.violations.join(u'\n')));
    }
};

TARVIK_TEST_MAIN(TestOrderDemo)
#include "tst_order_demo.moc"
