// The demo plant's production orders: every state a planner meets, their
// deliveries, issues and a return, and books that the check finds clean.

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
        QCOMPARE(n(u"完成标志 = 1"_s), 2); // completed by force, and delivered in full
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

        // Deliveries: an order delivered in full, two in part (one "即结"),
        // one note without an order; each with its issue note.
        const auto rows = [&](const QString& sql) { return db.scalar(sql).toInt(); };
        QCOMPARE(n(u"送货状态 = '全部' AND 完成标志 = 1 AND 已送数量 >= 订单数量"_s), 1);
        QCOMPARE(n(u"送货状态 = '部分' AND 完成标志 = 0 AND 已送数量 > 0"_s), 2);
        QCOMPARE(rows(u"SELECT COUNT(*) FROM Pro_生产送货单主表 WHERE 出库标志 = 1"_s), 4);
        QCOMPARE(rows(u"SELECT COUNT(*) FROM Pro_生产送货单主表 WHERE 支付方式 = '即结'"_s), 1);
        QCOMPARE(rows(u"SELECT COUNT(*) FROM Pro_生产送货单子表 WHERE 生产单号 = '' OR 生产单号 IS NULL"_s), 2);
        QCOMPARE(rows(u"SELECT COUNT(*) FROM Lib_出库单主表 h JOIN Pro_生产送货单主表 d ON d.出库单号 = h.出库单号 "
                      u"WHERE h.类型编号 = '202'"_s),
                 4);
        // The receivables are the deliveries' on credit and the return's, some settled.
        QCOMPARE(rows(u"SELECT COUNT(*) FROM Cas_应收款信息表 r JOIN Pro_生产送货单主表 d ON d.送货单号 = r.对应单号"_s), 4);
        QCOMPARE(rows(u"SELECT COUNT(*) FROM Cas_应收款信息表 r JOIN Sel_退货单主表 e ON e.退货单号 = r.对应单号 "
                      u"WHERE r.单据金额 < 0"_s),
                 1);
        QCOMPARE(rows(u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 对应单号 NOT IN (SELECT 送货单号 FROM Pro_生产送货单主表) "
                      u"AND 对应单号 NOT IN (SELECT 退货单号 FROM Sel_退货单主表) "
                      u"AND 对应单号 NOT IN (SELECT 出库单号 FROM Lib_出库单主表)"_s),
                 0);
        QVERIFY(rows(u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 已收金额 <> 0"_s) >= 3);
        // Issues of every type with a source, or taken by hand.
        for (const QString& type : {u"203"_s, u"204"_s, u"205"_s, u"206"_s, u"207"_s})
            QVERIFY2(db.exists(u"SELECT 1 FROM Lib_出库单主表 WHERE 类型编号 = ?"_s, {type}), qPrintable(type));
        // Other-issue requests waiting, refused, issued, and approved by the system to be issued.
        for (const QString& state : {u"审批标志 = 0"_s, u"审批标志 = 1 AND 通过标志 = 0"_s,
                                     u"出库标志 = 1 AND 审批人 <> '系统'"_s, u"出库标志 = 0 AND 审批人 = '系统'"_s})
            QVERIFY2(db.exists(u"SELECT 1 FROM Lib_其他出库申请单主表 WHERE "_s + state), qPrintable(state));
        QVERIFY(db.exists(u"SELECT 1 FROM Lib_出库单主表 o JOIN Lib_其他出库申请单主表 r ON r.出库单号 = o.出库单号 "
                          u"WHERE o.类型编号 = '204' AND o.对应单号 = r.申请编号"_s));
        QCOMPARE(rows(u"SELECT COUNT(*) FROM Sel_销售单主表 WHERE 完成标志 = 1"_s), 2);
        QCOMPARE(rows(u"SELECT COUNT(*) FROM Sel_销售单主表 WHERE 完成标志 = 0"_s), 1);
        // Send-to-warehouse notes: one received with its "102" receipt, one waiting.
        QVERIFY(db.exists(u"SELECT 1 FROM Pro_生产送库单主表 h JOIN Lib_入库单主表 r ON r.对应单号 = h.送库编号 "
                          u"WHERE h.入库标志 = 1 AND r.类型编号 = '102'"_s));
        QVERIFY(db.exists(u"SELECT 1 FROM Pro_生产送库单主表 WHERE 入库标志 = 0"_s));
        const LedgerReport report = checkLedger(db);
        QVERIFY2(report.ok(), qPrintable(report.violations.join(u'\n')));
    }
};

TARVIK_TEST_MAIN(TestOrderDemo)
#include "tst_order_demo.moc"
