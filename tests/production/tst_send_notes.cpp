// Send-to-warehouse notes: a save raises the order's received quantity and
// lowers its stock in production; with "同步入库" the same save writes the
// "102" receipt at the order's unit price, otherwise the note waits for one
// "生产入库" receipt. Refused notes leave nothing behind.

#include "core/Rounding.h"
#include "production/OrderTestPlant.h"
#include "production/SendNotes.h"
#include "support/TestMain.h"
#include "warehouse/GoodsReceipts.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// The seed gives this client the name "内部生产订单". Only an order for it is marked complete once
// everything is in.
const QString kInternal = u"C09"_s; // the client "内部生产订单"
// The one order every test works on: addOrder stores it and noteOf fills notes from it.
const QString kOrder = u"18PN20261201001"_s;

// The order plant with the internal client, the packing department and P's
// stock row (empty, 1,200 in production).
void seed(TestDb& t) {
    Database& db = t.db();
    seedOrderPlant(db);
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES (?, '内部生产订单', '18')"_s, {kInternal});
    db.exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('0203', '包装车间', '18')"_s);
    // P's stock starts empty with 1200 in production, exactly the default order's 3000 ordered
    // less 1800 received. A full send therefore takes 在产库存 to 0.
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本, 在产库存) "
            u"VALUES ('18', '1801', 'P', 0, 0, 0, 1200)"_s);
}

// The defaults give an approved, unfinished order of 3000 with 1800 received, leaving 1200 to
// send. Tests override single fields, as in {.client = client} or {.ordered = 24.6, .stored = 0}.
// The seven-decimal price makes the rounding to the receipt's six decimals visible.
struct OrderRow {
    double ordered = 3000, stored = 1800;
    double price = 0.4567891;
    QString client = kOrderClient;
    bool passed = true, finished = false;
};

void addOrder(Database& db, const OrderRow& o) {
    // The order is written as already approved (审批标志 1), partly received (入库状态 '部分') and not
    // subcontracted. 通过标志 and 完成标志 come from passed and finished as 1 or 0.
    db.exec(u"INSERT INTO Pro_生产单主表 (生产单号, 机构编号, 单据日期, 订单编号, 客户编号, 物料编号, 成品规格, 订单数量, 单价, "
            u"入库数量, 入库状态, 审批标志, 通过标志, 完成标志, 委外标志) "
            u"VALUES (?, '18', ?, 'DF-2026-118', ?, 'P', '180*260', ?, ?, ?, '部分', 1, ?, ?, 0)"_s,
            {kOrder, QDateTime(QDate(2026, 12, 1), QTime(0, 0)), o.client, o.ordered, o.price, o.stored,
             o.passed ? 1 : 0, o.finished ? 1 : 0});
}

// A note of the order as the entry window fills it, sending `quantity`.
SendNote noteOf(TestDb& t, double quantity, bool receiveNow = true) {
    // Filling through the service, not by hand, makes the quantity default to what is still to
    // come; sendAndReceive checks that this is 1200.
    const ResultOf<SendNote> filled = SendNoteService(t.ctx()).fromOrder(kOrder);
    // No test can go on without a note, so a failed fill ends the whole run rather than one test.
    if (!filled) qFatal("%s", qPrintable(filled.message()));
    SendNote n = filled.value();
    n.departmentCode = u"0203"_s;
    n.sentBy = u"赵师傅"_s;
    n.receiveNow = receiveNow;
    n.lines[0].quantity = quantity;
    n.lines[0].weight = 36.5;
    return n;
}

double num(Database& db, const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toDouble(); }
int rows(Database& db, const QString& table) { return db.scalar(u"SELECT COUNT(*) FROM "_s + table).toInt(); }

// Everything a note's save writes, for "nothing written".
QString written(Database& db) {
    // The values are the row counts of the six tables a save can write, then P's stock plus stock
    // in production, then the order's received quantity. Equal strings before and after a refused
    // save show that nothing was added or moved. Both value queries read a table holding one row.
    QStringList out;
    for (const QString& t : {u"Pro_生产送库单主表"_s, u"Pro_生产送库单子表"_s, u"Lib_入库单主表"_s, u"Lib_入库单子表"_s,
                             u"Lib_库存变动表"_s, u"Sys_操作流水表"_s})
        out << QString::number(rows(db, t));
    out << QString::number(num(db, u"SELECT 实有库存 + 在产库存 FROM Lib_库存信息表"_s))
        << QString::number(num(db, u"SELECT 入库数量 FROM Pro_生产单主表"_s));
    return out.join(u',');
}

} // namespace

class TestSendNotes : public QObject {
    Q_OBJECT
private slots:
    // Order 3000 with 1800 in at 0.4567891: sending the remaining 1200 with
    // "同步入库" receives them at 0.456789 and completes only an internal order.
    void sendAndReceive_data() {
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("finished");
        // An ordinary client's order stays open even with all 3000 received.
        QTest::newRow("ordinary client") << kOrderClient << false;
        QTest::newRow("内部生产订单") << kInternal << true;
    }
    void sendAndReceive() {
        QFETCH(QString, client);
        QFETCH(bool, finished);
        TestDb t;
        seed(t);
        Database& db = t.db();
        addOrder(db, {.client = client});
        const SendNote n = noteOf(t, 1200);
        QCOMPARE(n.lines[0].quantity, 1200.0); // what is still to come
        QCOMPARE(n.remark, u"DF-2026-118"_s);
        const ResultOf<QString> no = SendNoteService(t.ctx()).save(n);
        QVERIFY2(no, qPrintable(no.message()));
        // The first number of the session day: organisation 18, SL, the day as yyyyMMdd, then 001.
        QCOMPARE(no.value(), u"18SL20261213001"_s);

        Query o(db, u"SELECT 入库数量, 入库状态, 完成标志 FROM Pro_生产单主表 WHERE 生产单号 = ?"_s);
        o.bind(kOrder).exec();
        QVERIFY(o.next());
        // 1800 + 1200 = 3000, so 入库状态 becomes 全部.
        QCOMPARE(o.num(0), 3000.0);
        QCOMPARE(o.text(1), u"全部"_s);
        QCOMPARE(o.flag(u"完成标志"_s), finished);

        Query s(db, u"SELECT 实有库存, 库存成本, 在产库存 FROM Lib_库存信息表 WHERE 物料编号 = 'P'"_s);
        s.exec();
        QVERIFY(s.next());
        QCOMPARE(s.num(0), 1200.0);
        // 1200 at the rounded price 0.456789 is 548.1468. Rounding to 6 decimals hides
        // floating-point noise in the stored cost.
        QCOMPARE(roundTo(s.num(1), 6), 548.1468);
        QCOMPARE(s.num(2), 0.0);

        Query h(db, u"SELECT 入库单号, 日期, 交库单位, 单位编号, 类型编号, 支付方式, 合计金额, 备注 FROM Lib_入库单主表 "
                    u"WHERE 对应单号 = ?"_s);
        h.bind(no.value()).exec();
        QVERIFY(h.next());
        QCOMPARE(h.text(0), u"18IL20261213001"_s);
        QCOMPARE(h.dateTime(u"日期"_s).date(), QDate(2026, 12, 13));
        QCOMPARE(h.text(2), u"包装车间"_s);
        QCOMPARE(h.text(3), u"0203"_s);
        QCOMPARE(h.text(4), u"102"_s);
        // A production receipt carries no payment method.
        QCOMPARE(h.text(5), QString());
        // The header total keeps two decimals: 548.1468 becomes 548.15, while the line below keeps
        // 548.1468.
        QCOMPARE(h.num(6), 548.15);
        QCOMPARE(h.text(7), u"DF-2026-118 生产送库自动入库"_s);
        Query l(db, u"SELECT 单价, 金额合计, 库存数量 FROM Lib_入库单子表"_s);
        l.exec();
        QVERIFY(l.next());
        // 0.4567891 rounded to six decimals.
        QCOMPARE(l.num(0), 0.456789);
        QCOMPARE(l.num(1), 548.1468);
        QCOMPARE(l.num(2), 1200.0);
        QCOMPARE(db.scalar(u"SELECT 类型编号 FROM Lib_库存变动表 WHERE 对应单号 = '18IL20261213001'"_s).toString(),
                 u"102"_s);

        // Loading back shows the note marked received, with the department name and the receipt
        // price filled in.
        const std::optional<SendNote> stored = SendNoteService(t.ctx()).load(no.value());
        QVERIFY(stored);
        QVERIFY(stored->received);
        QVERIFY(stored->receiveNow);
        QCOMPARE(stored->departmentName, u"包装车间"_s);
        QCOMPARE(stored->lines[0].price, 0.456789);
        QCOMPARE(stored->lines[0].weight, 36.5);
        // The journal entry names the stored note number.
        QVERIFY(db.exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = ?"_s, {u"录入送库单，单号是："_s + no.value()}));
    }

    // 24.6 sent as 8.2 three times: the state compares at 3 decimals.
    void partsAddUpToAll() {
        TestDb t;
        seed(t);
        addOrder(t.db(), {.ordered = 24.6, .stored = 0});
        QStringList states;
        for (int i = 0; i < 3; ++i) {
            const ResultOf<QString> no = SendNoteService(t.ctx()).save(noteOf(t, 8.2));
            QVERIFY2(no, qPrintable(no.message()));
            states << t.db().scalar(u"SELECT 入库状态 FROM Pro_生产单主表"_s).toString();
        }
        // 8.2 added three times in doubles need not equal 24.6 exactly. The third save still reads
        // 全部 because received and ordered are compared at 3 decimals.
        QCOMPARE(states, (QStringList{u"部分"_s, u"部分"_s, u"全部"_s}));
    }

    // Refused notes write nothing.
    void refused_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("change"); // SQL run after the note was filled
        QTest::addColumn<QString>("message");
        QTest::newRow("all lines zero") << 0.0 << QString() << u"没有可以送库在物料, 不能这样保存!"_s;
        QTest::newRow("negative") << -5.0 << QString() << u"送库数量不能为负数, 请修改!"_s;
        QTest::newRow("unapproved since chosen")
            << 100.0 << u"UPDATE Pro_生产单主表 SET 通过标志 = 0"_s << u"该生产单没有被审批通过, 不能送库!"_s;
        QTest::newRow("completed since chosen")
            << 100.0 << u"UPDATE Pro_生产单主表 SET 完成标志 = 1"_s << u"该生产单已经完成, 不能再送库!"_s;
        QTest::newRow("department gone")
            << 100.0 << u"DELETE FROM Bas_部门信息表"_s << u"请选择送库部门， 然后再进行保存！"_s;
    }
    void refused() {
        QFETCH(double, quantity);
        QFETCH(QString, change);
        QFETCH(QString, message);
        TestDb t;
        seed(t);
        addOrder(t.db(), {});
        const SendNote n = noteOf(t, quantity);
        // The change runs after the note was filled, so the note still carries what the window
        // saw. Save must read the order and department again to refuse it.
        if (!change.isEmpty()) t.db().exec(change);
        // The snapshot is taken after the change, so only what the save itself writes can differ.
        const QString before = written(t.db());
        const ResultOf<QString> no = SendNoteService(t.ctx()).save(n);
        QVERIFY(!no);
        QCOMPARE(no.message(), message);
        QCOMPARE(written(t.db()), before);
    }

    // Without "同步入库" the note waits: the order and stock in production
    // move, the stock does not; one "生产入库" receipt takes it, a second is refused.
    void waitingNoteReceivedOnce() {
        TestDb t;
        seed(t);
        Database& db = t.db();
        addOrder(db, {});
        const ResultOf<QString> no = SendNoteService(t.ctx()).save(noteOf(t, 1200, false));
        QVERIFY2(no, qPrintable(no.message()));
        // With no receipt, stock stays 0. Yet the 1200 already leave stock in production, and the
        // order's received quantity already reaches 3000.
        QCOMPARE(rows(db, u"Lib_入库单主表"_s), 0);
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表"_s), 0.0);
        QCOMPARE(num(db, u"SELECT 在产库存 FROM Lib_库存信息表"_s), 0.0);
        QCOMPARE(num(db, u"SELECT 入库数量 FROM Pro_生产单主表"_s), 3000.0);

        GoodsReceiptService receipts(t.ctx());
        const ReceiptType& type = *receiptType(u"生产入库"_s);
        // Filtering by the text 东方 still offers the one waiting note.
        const DataSet offered = receipts.sources(type, u"东方"_s);
        QCOMPARE(offered.rows.size(), 1);
        QCOMPARE(offered.rows[0].value(0).toString(), no.value());
        const ResultOf<GoodsReceipt> filled = receipts.fromSource(type, no.value());
        QVERIFY2(filled, qPrintable(filled.message()));
        GoodsReceipt r = filled.value();
        QCOMPARE(r.partyName, u"包装车间"_s);
        QCOMPARE(r.lines[0].price, 0.456789);
        // The receipt is saved under type 102, the code the automatic receipt also gets.
        r.typeCode = u"102"_s;
        const ResultOf<QString> in = receipts.save(r);
        QVERIFY2(in, qPrintable(in.message()));
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表"_s), 1200.0);
        // The receipt raises stock to 1200 but not the order, which the note's own save already
        // counted.
        QCOMPARE(num(db, u"SELECT 入库数量 FROM Pro_生产单主表"_s), 3000.0);
        QVERIFY(db.scalar(u"SELECT 入库标志 FROM Pro_生产送库单主表"_s).toInt() == 1);
        // A received note is no longer offered.
        QCOMPARE(receipts.sources(type, {}).rows.size(), 0);

        // Saving the same filled receipt again would be a second receipt for the note, so it is
        // refused and stock stays at 1200.
        const ResultOf<QString> again = receipts.save(r);
        QVERIFY(!again);
        QCOMPARE(again.message(), u"该送库单已经入库, 不能重复入库!"_s);
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表"_s), 1200.0);
    }
};

TARVIK_TEST_MAIN(TestSendNotes)
#include "tst_send_notes.moc"
