// Purchase returns: what a line may still send back (at entry, at save and
// between two workstations), the approval switch, approval and deletion of
// stale returns, the printed forms, and booking a return out with a
// "购退入库" receipt.
//
// The test program doubles as a workstation: started with
//   --return <quantity> sqlite <file> | postgresql <host> <port> <user> <database>
// it saves a return of <quantity> of M1 on the fixture's order and exits 0
// when saved, 3 when refused.

#include "core/ApprovalSwitches.h"
#include "core/CnDigits.h"
#include "core/DbError.h"
#include "core/FieldCheck.h"
#include "core/Rounding.h"
#include "core/report/Renderer.h"
#include "purchasing/PurchaseReturns.h"
#include "support/TestMain.h"
#include "support/Workstation.h"
#include "warehouse/GoodsReceipts.h"
#include "warehouse/ReceiptTypes.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

const QString kOrder = u"18PO20261201001"_s;
// Its 12 of M1 count as pending on every fill of the order. It is approved and passed, but its
// 出库标志 is 0, so it stays among the returns a 购退入库 receipt may still take.
const QString kHeldBy = u"18PE20261210001"_s; // the unbooked return already holding 12 of M1
// Expected both from the entry check and from the save when a quantity goes over the line's limit.
// The child workstation treats it as the expected refusal and prints only other refusals.
const QString kOverLimit = u"您输入的购退数量大于采购数量，这是不正确的，请重新输入！"_s;

// Every material lands in warehouse 1801 of org 18 with spec 0.03*520 and unit 公斤. The rate goes
// to 采购换算, and the barcode is "69" plus the number, so M1 has 69M1, which comes back as the
// receipt line's remark.
void material(Database& db, const QString& no, const QString& name, double rate = 1) {
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 采购单位, 采购换算, 仓库编号, 条形码, "
            u"机构编号) VALUES (?, ?, '0.03*520', '公斤', '公斤', '公斤', ?, '1801', ?, '18')"_s,
            {no, name, rate, u"69"_s + no});
}

// The received figure fills both 采购数量 and 已到货量, so ordered equals received. The line amount is
// left 0.
void orderLine(Database& db, const QString& order, const QString& m, double received, double returned, double price) {
    db.exec(u"INSERT INTO Pur_采购单子表 (采购单号, 物料编号, 单位, 采购数量, 单价, 金额合计, 已到货量, 已退货量) "
            u"VALUES (?, ?, '公斤', ?, ?, 0, ?, ?)"_s,
            {order, m, received, price, received, returned});
}

// Headers are dated 2026-12-01 with every flag set to 1. The picker test clears 入库标志 on one header
// to make an order not yet received.
void orderHeader(Database& db, const QString& order, const QString& provider = u"P01"_s) {
    db.exec(u"INSERT INTO Pur_采购单主表 (采购单号, 机构编号, 日期, 供应商编号, 结算方式, 到货金额, 入库标志, 完成标志, "
            u"审批标志, 通过标志) VALUES (?, '18', ?, ?, '待付', 0, 1, 1, 1, 1)"_s,
            {order, QDateTime(QDate(2026, 12, 1), QTime(0, 0)), provider});
}

// A received order: M1 received 40 at 6.35, 10 already returned, 12 held by
// an approved return not yet booked out; M2 wholly returned. M1 has 30 in
// stock at 6.35.
void seed(Database& db) {
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 联系人, 机构编号) VALUES ('P01', '华东塑胶原料公司', '王五', '18')"_s);
    // Rate 2 makes a return's 存贮数量 twice its 购退数量, as in the held return's 12 and 24.
    material(db, u"M1"_s, u"BOPP印刷膜"_s, 2);
    material(db, u"M2"_s, u"PE热封膜"_s);
    // 30 in stock at an average of 6.35, so the cost is 30 × 6.35 = 190.5.
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本, 在途库存) "
            u"VALUES ('18', '1801', 'M1', 30, 190.5, 6.35, 0)"_s);
    orderHeader(db, kOrder);
    orderLine(db, kOrder, u"M1"_s, 40, 10, 6.35);
    // M2 is received 5 and returned 5, so nothing is left on it, and fills of the order leave it
    // out.
    orderLine(db, kOrder, u"M2"_s, 5, 5, 1);
    // The held return is approved and passed but not booked out. That is what keeps its 12 pending
    // against the order.
    db.exec(u"INSERT INTO Pur_购退单主表 (购退单号, 机构编号, 日期, 供应商编号, 采购单号, 购退原因, 结算方式, 处理方式, "
            u"审批标志, 通过标志, 出库标志, 入库标志, 完成标志) VALUES (?, '18', ?, 'P01', ?, '破损', '待付', '退款', 1, 1, 0, 0, 0)"_s,
            {kHeldBy, QDateTime(QDate(2026, 12, 10), QTime(0, 0)), kOrder});
    // Amount 12 × 6.35 = 76.2, and 存贮数量 24 = 12 × rate 2.
    db.exec(u"INSERT INTO Pur_购退单子表 (购退单号, 物料编号, 单位, 购退数量, 存贮数量, 回送数量, 单价, 金额合计) "
            u"VALUES (?, 'M1', '公斤', 12, 24, 0, 6.35, 76.2)"_s,
            {kHeldBy});
}

// A return of `quantity` of M1 as the entry window fills it from the order.
PurchaseReturn returnOf(const AppContext& ctx, double quantity) {
    // Assumes the fill succeeds. Because M2 is dropped, lines[0] is the M1 line, as
    // capsAtWhatIsLeft checks.
    PurchaseReturn r = PurchaseReturnService(ctx).fromOrder(kOrder).value();
    r.reason = u"膜面划伤"_s;
    r.lines[0].quantity = quantity;
    return r;
}

// Both helpers read the first column of a one-value query, as int or as double.
int count(Database& db, const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toInt(); }
double num(Database& db, const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toDouble(); }

// Reads the quantity from args[1] and the connection from index 2 on. It exits 2 on bad usage, 0
// when saved, 3 when refused and 1 on a database error.
int runReturnWorkstation(const QStringList& args) {
    const std::optional<ConnectionSettings> c = connectionFromArgs(args, 2);
    if (args.size() < 3 || !c) {
        std::fprintf(stderr, "usage: --return <quantity> <connection>\n");
        return 2;
    }
    try {
        // The fixed date matches the day the in-process tests expect in return numbers and
        // decision dates.
        Workstation ws(*c, QDate(2026, 12, 13));
        const ResultOf<QString> r = PurchaseReturnService(ws.ctx()).create(returnOf(ws.ctx(), args.at(1).toDouble()));
        // The over-limit refusal is the outcome expected for one of two racing children, so only
        // other refusals are printed, where the parent's failure message shows them.
        if (!r && r.message() != kOverLimit) std::fprintf(stderr, "refused: %s\n", qPrintable(r.message()));
        return r ? 0 : 3;
    } catch (const DbError& e) {
        std::fprintf(stderr, "database error: %s [%s]\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
}

// Keeps the text of every Text item, page by page in order, and drops the other item kinds.
QStringList textsOf(const RenderedReport& report) {
    QStringList out;
    for (const RenderedPage& p : report.pages)
        for (const RenderedItem& i : p.items)
            if (i.kind == RenderedItem::Kind::Text) out << i.text;
    return out;
}

} // namespace

// Started with --return, the binary runs runReturnWorkstation instead of the test class.
TARVIK_TEST_CHILD_MODE("--return", runReturnWorkstation)

class TestPurchaseReturns : public QObject {
    Q_OBJECT
private slots:
    // Received 40, returned 10, 12 held by an unbooked return: 18 may go
    // back, checked as the line changes and again at save, also after
    // another return of the order was stored in between.
    void capsAtWhatIsLeft_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("meanwhile"); // another return of M1 stored after the fill
        QTest::addColumn<bool>("saved");
        // The limit is 40 received − 10 returned − 12 held = 18.
        QTest::newRow("the last 18") << 18.0 << 0.0 << true;
        QTest::newRow("one thousandth more") << 18.001 << 0.0 << false;
        // Quantities are rounded before the comparison, so 18.0004 counts as 18 while 18.001 stays
        // over.
        QTest::newRow("18.0004 is 18") << 18.0004 << 0.0 << true;
        // Another return of 1 stored after this one was filled leaves 17. The fill still showed
        // 18, so only the save can catch it.
        QTest::newRow("18 after another return took 1") << 18.0 << 1.0 << false;
        QTest::newRow("17 after another return took 1") << 17.0 << 1.0 << true;
    }
    void capsAtWhatIsLeft() {
        QFETCH(double, quantity);
        QFETCH(double, meanwhile);
        QFETCH(bool, saved);
        TestDb t;
        seed(t.db());
        PurchaseReturnService svc(t.ctx());
        const PurchaseReturn r = returnOf(t.ctx(), quantity);
        const PurchaseReturnLine& l = r.lines[0];
        QCOMPARE(r.provider, u"P01"_s);
        QCOMPARE(r.providerName, u"华东塑胶原料公司"_s);
        QCOMPARE(l.received, 40.0);
        QCOMPARE(l.returned, 10.0);
        QCOMPARE(l.pending, 12.0);
        QCOMPARE(l.rate, 2.0);
        QCOMPARE(l.price, 6.35);
        // limit() = received − returned − pending = 40 − 10 − 12 = 18.
        QCOMPARE(l.limit(), 18.0);
        // The entry check only sees the figures from the fill. With a competing return stored
        // later it still passes, so an empty message is expected and the refusal comes at save.
        QCOMPARE(PurchaseReturnService::checkQuantity(l).message(), meanwhile == 0 && !saved ? kOverLimit : QString());
        // The competing return comes from a fresh fill after r was filled, which leaves r's
        // pending figure stale.
        if (meanwhile > 0) QVERIFY(svc.create(returnOf(t.ctx(), meanwhile)));

        // Counted first so a refusal can be shown to write no header.
        const int before = count(t.db(), u"SELECT COUNT(*) FROM Pur_购退单主表"_s);
        const ResultOf<QString> no = svc.create(r);
        QCOMPARE(bool(no), saved);
        if (!saved) {
            QCOMPARE(no.message(), kOverLimit);
            // The status names the input field the refusal concerns.
            QCOMPARE(no.status().field(), u"购退数量"_s);
            QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Pur_购退单主表"_s), before);
            return;
        }
        // Numbers run per day: the competing return takes the first serial, so this one gets the
        // second.
        QCOMPARE(no.value(), meanwhile > 0 ? u"18PE20261213002"_s : u"18PE20261213001"_s);
        Query q(t.db(), u"SELECT 单位, 购退数量, 存贮数量, 回送数量, 单价, 金额合计 FROM Pur_购退单子表 WHERE 购退单号 = ?"_s);
        q.bind(no.value()).exec();
        QVERIFY(q.next());
        QCOMPARE(q.text(0), u"公斤"_s);
        QCOMPARE(q.num(1), roundQty(quantity));
        // 存贮数量 is the rounded quantity times rate 2, e.g. 18 → 36.
        QCOMPARE(q.num(2), roundQty(quantity) * 2);
        QCOMPARE(q.num(3), 0.0);
        QCOMPARE(q.num(4), 6.35);
        // The amount comes from the rounded quantity times the price: 18 × 6.35 = 114.3.
        QCOMPARE(q.num(5), roundMoney(roundQty(quantity) * 6.35));
        QVERIFY(!q.next()); // the wholly returned M2 line is left out
        // Each successful create writes exactly one log row naming the new return.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Sys_操作流水表 WHERE 操作内容 = ?"_s,
                       {u"新建购退单, 购退单号: "_s + no.value()}),
                 1);
        // Nothing left on the order: the picker no longer offers it.
        if (meanwhile + quantity >= 18) QVERIFY(svc.returnableOrders(u"P01"_s, {}).rows.isEmpty());
    }

    // The picker offers received orders with something left, of the chosen
    // supplier, narrowed by a material description.
    void orderPicker_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("orders");
        const QString other = u"18PO20261202001"_s;
        // P02's order has 3 received and nothing returned. P02's fully returned order and its
        // order not yet received appear in no row.
        QTest::newRow("every supplier") << QString() << QString() << QStringList{kOrder, other};
        QTest::newRow("the chosen supplier") << u"P01"_s << QString() << QStringList{kOrder};
        // 热封 matches only M2, which is fully returned, yet kOrder is listed. The description
        // filter matches any line of an order whose M1 still has something left.
        QTest::newRow("by description") << QString() << u"热封"_s << QStringList{kOrder};
        // The percent sign is matched literally, not as a LIKE wildcard, so no description
        // matches.
        QTest::newRow("a percent sign is text") << QString() << u"%"_s << QStringList{};
    }
    void orderPicker() {
        QFETCH(QString, provider);
        QFETCH(QString, text);
        QFETCH(QStringList, orders);
        TestDb t;
        seed(t.db());
        Database& db = t.db();
        db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES ('P02', '南方包装材料厂', '18')"_s);
        material(db, u"M3"_s, u"CPP膜"_s);
        orderHeader(db, u"18PO20261202001"_s, u"P02"_s);
        orderLine(db, u"18PO20261202001"_s, u"M3"_s, 3, 0, 2);
        orderHeader(db, u"18PO20261203001"_s, u"P02"_s); // everything went back
        orderLine(db, u"18PO20261203001"_s, u"M3"_s, 3, 3, 2);
        orderHeader(db, u"18PO20261204001"_s, u"P02"_s); // nothing received yet
        orderLine(db, u"18PO20261204001"_s, u"M3"_s, 0, 0, 2);
        // Clearing 入库标志 marks this order as not received.
        db.exec(u"UPDATE Pur_采购单主表 SET 入库标志 = 0 WHERE 采购单号 = '18PO20261204001'"_s);
        QStringList found;
        for (const QVariantList& row : PurchaseReturnService(t.ctx()).returnableOrders(provider, text).rows)
            found << row.at(0).toString();
        QCOMPARE(found, orders);
    }

    // Saved under the switch 购退单审批: on, off, and without a row (off).
    void approvalSwitch_data() {
        QTest::addColumn<int>("setting"); // 1 on, 0 off, -1 no row
        QTest::addColumn<bool>("approved");
        QTest::newRow("on") << 1 << false;
        QTest::newRow("off") << 0 << true;
        QTest::newRow("no row") << -1 << true;
    }
    void approvalSwitch() {
        QFETCH(int, setting);
        QFETCH(bool, approved);
        TestDb t;
        seed(t.db());
        // Removing every switch row of org 18 shows that a missing row behaves as off.
        if (setting < 0)
            t.db().exec(u"DELETE FROM Sys_业务流程控制表 WHERE 机构编号 = '18'"_s);
        else
            setApprovalSwitch(t.db(), u"18"_s, ApprovalSwitch::PurchaseReturn, setting == 1);
        // 5 is well within the limit of 18.
        const ResultOf<QString> no = PurchaseReturnService(t.ctx()).create(returnOf(t.ctx(), 5));
        QVERIFY2(no, qPrintable(no.message()));
        const std::optional<PurchaseReturn> r = PurchaseReturnService(t.ctx()).load(no.value());
        QVERIFY(r);
        QCOMPARE(r->decided, approved);
        QCOMPARE(r->approved, approved);
        // An automatic approval records 系统自动 as approver and the working date as decision time.
        // With the switch on, both stay empty.
        QCOMPARE(r->approver, approved ? u"系统自动"_s : QString());
        QCOMPARE(r->decidedAt.date(), approved ? QDate(2026, 12, 13) : QDate());
        QCOMPARE(r->creator, t.session().userName);
        QCOMPARE(r->booked, false);
        QCOMPARE(r->lines.size(), 1);
        QCOMPARE(r->lines[0].quantity, 5.0);
        QCOMPARE(r->lines[0].description, u"BOPP印刷膜"_s);
        QCOMPARE(r->lines[0].pending, 12.0); // what the other return holds
        // Only undecided returns wait in the approval list.
        QCOMPARE(PurchaseReturnService(t.ctx()).approvalList({}).rows.size(), approved ? 0 : 1);
    }

    // Approval takes only an undecided return, deletion only one not
    // approved; a stale list changes nothing and says so.
    void approvalAndDeletionOnStaleState() {
        TestDb t;
        seed(t.db());
        // With the switch on, both returns below are saved undecided.
        setApprovalSwitch(t.db(), u"18"_s, ApprovalSwitch::PurchaseReturn, true);
        PurchaseReturnService svc(t.ctx());
        // Two returns of 5 each, 10 together, stay within the limit of 18.
        const QString a = svc.create(returnOf(t.ctx(), 5)).value();
        const QString b = svc.create(returnOf(t.ctx(), 5)).value();
        QCOMPARE(svc.approvalList({}).rows.size(), 2);

        QVERIFY(svc.approve(a, u"同意"_s));
        const std::optional<PurchaseReturn> ra = svc.load(a);
        QVERIFY(ra->approved);
        QCOMPARE(ra->approver, t.session().userName);
        QCOMPARE(ra->approvalRemark, u"同意"_s);
        // The log text names the return and ends with 为通过.
        QVERIFY(count(t.db(), u"SELECT COUNT(*) FROM Sys_操作流水表 WHERE 操作内容 = ?"_s,
                      {u"购退单审批, 购退单号: "_s + a + u" 为通过"_s}) == 1);
        const QString noneApproved = u"该购退单已被删除或已被审批, 本次没有审批任何购退单!"_s;
        // A second approval finds no undecided return, says so, and leaves the first remark in
        // place.
        QCOMPARE(svc.approve(a, u"再次"_s).message(), noneApproved);
        QCOMPARE(svc.load(a)->approvalRemark, u"同意"_s);
        // An approved return is kept against deletion.
        QCOMPARE(svc.remove(a).message(), u"该购退单已审批通过, 不能删除该购退单!"_s);
        QVERIFY(svc.load(a));

        // b is still undecided, so it may be deleted. Its lines go with it, as the next check
        // shows.
        QVERIFY(svc.remove(b));
        QVERIFY(!svc.load(b));
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Pur_购退单子表 WHERE 购退单号 = ?"_s, {b}), 0);
        QVERIFY(count(t.db(), u"SELECT COUNT(*) FROM Sys_操作流水表 WHERE 操作内容 = ?"_s,
                      {u"删除购退单, 购退单号: "_s + b}) == 1);
        // Deleting again gets its own message, distinct from the approval one.
        QCOMPARE(svc.remove(b).message(), u"该购退单已被删除, 本次没有删除任何购退单!"_s);
        QCOMPARE(svc.approve(b, {}).message(), noneApproved);
        // The list is empty: a is decided and b is gone.
        QVERIFY(svc.approvalList({}).rows.isEmpty());
    }

    // Refusals at save: the message, the field, and nothing written.
    void refusals_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("no supplier") << 0 << u"请选择对应的供应商信息，然后选择对应的采购单再进行保存！"_s << u"供应商名称"_s;
        QTest::newRow("no order") << 1 << u"请选择对应的采购单带出数据后再进行保存！"_s << u"采购单号"_s;
        QTest::newRow("no reason") << 2 << u"请输入购退原因再进行保存！"_s << u"购退原因"_s;
        QTest::newRow("no lines") << 3 << u"请选择有物料信息的采购单进行购退！"_s << u"物料描述"_s;
        // 0.0004 rounds to zero, so no line has anything to return.
        QTest::newRow("every line zero") << 4 << u"您所输入的购退单的物料信息中没有一条是有购退可能，不能保存！"_s
                                         << u"购退数量"_s;
        // The message uses the label 退货原因 and the limit 200, while the field reported is 购退原因. The
        // 201 characters set below exceed that limit.
        QTest::newRow("reason too long") << 5 << tooLongMessage(u"退货原因"_s, 200) << u"购退原因"_s;
        QTest::newRow("negative quantity") << 6 << u"购退数量不能为负数, 请重新输入！"_s << u"购退数量"_s;
    }
    void refusals() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestDb t;
        seed(t.db());
        PurchaseReturn r = returnOf(t.ctx(), 1);
        if (kind == 0) r.provider.clear();
        if (kind == 1) r.order.clear();
        // A reason of only spaces counts as empty.
        if (kind == 2) r.reason = u"  "_s;
        if (kind == 3) r.lines.clear();
        if (kind == 4) r.lines[0].quantity = 0.0004;
        if (kind == 5) r.reason = QString(201, u'破');
        if (kind == 6) r.lines[0].quantity = -1;
        const ResultOf<QString> no = PurchaseReturnService(t.ctx()).create(r);
        QCOMPARE(no.message(), message);
        QCOMPARE(no.status().field(), field);
        // 1 is the held return seeded by the fixture, so no new header was written.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Pur_购退单主表"_s), 1);
        // A refused save writes no log row.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Sys_操作流水表"_s), 0);
    }

    // Quotes and SQL-looking text are stored and found as text.
    void textIsText() {
        TestDb t;
        seed(t.db());
        PurchaseReturnService svc(t.ctx());
        PurchaseReturn r = returnOf(t.ctx(), 1);
        // Quotes, a semicolon and a DROP statement. Equal text on reload shows the reason was
        // stored as a value, not run as SQL.
        r.reason = u"供应商's 膜\"卷\"; DROP TABLE Pur_购退单子表; --"_s;
        // % and _ are LIKE wildcards, and the quote ends an SQL literal.
        r.lines[0].remark = u"50%_'备注"_s;
        const QString no = svc.create(r).value();
        const std::optional<PurchaseReturn> back = svc.load(no);
        QCOMPARE(back->reason, r.reason);
        QCOMPARE(back->lines[0].remark, r.lines[0].remark);

        // Each case gives a criteria column, its text and the return numbers expected, in list
        // order.
        const QList<std::tuple<QString, QString, QStringList>> cases{
            {u"供应商名称"_s, u"华东"_s, {kHeldBy, no}},
            {u"购退单号"_s, no, {no}},
            {u"物料描述"_s, u"印刷"_s, {kHeldBy, no}},
            {u"规格"_s, u"%"_s, {}},
            {u"1=1 OR 购退单号"_s, u"x"_s, {kHeldBy, no}}, // not a criteria column: ignored
        };
        for (const auto& [column, text, expected] : cases) {
            PurchaseReturnFilter f;
            f.column = column;
            f.text = text;
            QStringList found;
            for (const QVariantList& row : svc.findList(f).rows) found << row.at(0).toString();
            QCOMPARE(found, expected);
        }
        PurchaseReturnFilter days;
        // A single day: only the new return is dated 2026-12-13, while the held one is dated
        // 2026-12-10.
        days.from = days.to = QDate(2026, 12, 13);
        QCOMPARE(svc.findList(days).rows.size(), 1);
    }

    // Up to seven lines on the boxed form (amounts in fen), eight on A4.
    void printing_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("layout");
        QTest::newRow("one line") << 1 << u"购退单"_s;
        QTest::newRow("seven lines") << 7 << u"购退单"_s;
        QTest::newRow("eight lines") << 8 << u"购退单A4"_s;
    }
    void printing() {
        QFETCH(int, lines);
        QFETCH(QString, layout);
        TestDb t;
        seed(t.db());
        // M1 18 at 6.35 first, then lines of 1 at 1.
        for (int i = 2; i <= lines; ++i) {
            // Each extra material X2..Xn gets an order line with 5 received at price 1, so each
            // line leaves 5 returnable.
            const QString m = u"X%1"_s.arg(i);
            material(t.db(), m, u"辅料%1"_s.arg(i));
            orderLine(t.db(), kOrder, m, 5, 0, 1);
        }
        // 18 of M1 at 6.35, then 1 of each extra material at 1.
        PurchaseReturn r = returnOf(t.ctx(), 18);
        for (PurchaseReturnLine& l : r.lines)
            if (l.material.startsWith(u'X')) l.quantity = 1;
        const QString no = PurchaseReturnService(t.ctx()).create(r).value();

        const ResultOf<RenderedReport> out = PurchaseReturnService(t.ctx()).print(PurchaseReturnService::findFunction(), no);
        QVERIFY2(out, qPrintable(out.message()));
        QCOMPARE(out.value().name, layout);
        const QStringList texts = textsOf(out.value());
        // 18 × 6.35 = 114.3 plus 1 per extra line, e.g. 120.3 for seven lines.
        const double total = 114.3 + (lines - 1);
        const QString capitals = cnCapitalAmount(total);
        QVERIFY2(texts.contains(capitals), qPrintable(texts.join(u'|')));
        QVERIFY(texts.join(u'|').contains(no));
        if (layout == u"购退单"_s) {
            // The boxed form prints amounts in fen: 114.3 becomes 11430, an extra line of 1
            // becomes 100, and the total follows ¥, e.g. ¥11430 for one line.
            for (const QString& s : {u"BOPP印刷膜"_s, u"0.03*520"_s, u"18.000"_s, u"6.350"_s, u"11430"_s,
                                     u"￥%1"_s.arg(qRound64(total * 100))})
                QVERIFY2(texts.contains(s), qPrintable(s));
            // 114.3 written in capitals.
            if (lines == 1) QCOMPARE(capitals, u"壹佰壹拾肆元叁角整"_s);
            if (lines == 7) QVERIFY(texts.contains(u"辅料7"_s) && texts.contains(u"100"_s));
        } else {
            QVERIFY(texts.join(u'|').contains(u"辅料8"_s));
            QVERIFY(texts.join(u'|').contains(u"114.30"_s));
        }
        // The rendered report must also write out as a PDF in the test's temp directory.
        QVERIFY(writePdf(out.value(), t.tempDir() + u"/购退单.pdf"_s));

        // Without the stored format row the print says so.
        t.db().exec(u"DELETE FROM Sys_打印格式表 WHERE 报表名称 = '购退单'"_s);
        // With the 购退单 format row gone, printing reports damaged system data instead of rendering.
        QCOMPARE(PurchaseReturnService(t.ctx()).print(PurchaseReturnService::findFunction(), no).message(),
                 u"报表系统表的数据被人为破坏，请与开发商联系！"_s);
    }

    // A "购退入库" receipt on credit books the approved return out: stock
    // down by 18, the order line's returned quantity up, the return marked,
    // a negative payable; the return is then offered no more.
    void bookedOutByReceipt() {
        TestDb t;
        seed(t.db());
        Database& db = t.db();
        // Saved under the fixture's default switch, so it is approved at once, as the receipt save
        // below needs.
        const QString no = PurchaseReturnService(t.ctx()).create(returnOf(t.ctx(), 18)).value();
        GoodsReceiptService receipts(t.ctx());
        const ReceiptType& type = *receiptType(u"购退入库"_s);
        QStringList offered;
        // 印刷 matches the M1 description of both returns, which are offered in the order held, then
        // new.
        for (const QVariantList& row : receipts.sources(type, u"印刷"_s).rows) offered << row.at(0).toString();
        QCOMPARE(offered, (QStringList{kHeldBy, no}));

        ResultOf<GoodsReceipt> filled = receipts.fromSource(type, no);
        QVERIFY2(filled, qPrintable(filled.message()));
        GoodsReceipt r = filled.value();
        QCOMPARE(r.partyCode, u"P01"_s);
        QCOMPARE(r.partyName, u"华东塑胶原料公司"_s);
        QCOMPARE(r.payment, u"待付"_s);
        QCOMPARE(r.lines.size(), 1);
        // The receipt line is negative: the return takes 18 out of stock.
        QCOMPARE(r.lines[0].quantity, -18.0);
        QCOMPARE(r.lines[0].price, 6.35);
        QCOMPARE(r.lines[0].warehouse, u"1801"_s);
        // The remark carries M1's barcode 69M1.
        QCOMPARE(r.lines[0].remark, u"69M1"_s);
        r.typeCode = u"104"_s;

        // A receipt that takes less than the return holds is refused.
        GoodsReceipt less = r;
        // A receipt taking less than the return holds is refused, and the stock stays at 30.
        less.lines[0].quantity = -17;
        QVERIFY(!receipts.save(less));
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'M1'"_s), 30.0);

        const ResultOf<QString> receipt = receipts.save(r);
        QVERIFY2(receipt, qPrintable(receipt.message()));
        // 30 − 18 = 12.
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'M1'"_s), 12.0);
        // 10 already returned + 18 = 28.
        QCOMPARE(num(db, u"SELECT 已退货量 FROM Pur_采购单子表 WHERE 采购单号 = ? AND 物料编号 = 'M1'"_s, {kOrder}), 28.0);
        Query h(db, u"SELECT 出库标志, 出库单号 FROM Pur_购退单主表 WHERE 购退单号 = ?"_s);
        h.bind(no).exec();
        QVERIFY(h.next());
        // The return is marked booked out and keeps the receipt number.
        QCOMPARE(h.integer(0), 1);
        QCOMPARE(h.text(1), receipt.value());
        // The payable is negative: −18 × 6.35 = −114.3.
        QCOMPARE(num(db, u"SELECT 单据金额 FROM Cas_应付款信息表 WHERE 入库单号 = ?"_s, {receipt.value()}), -114.3);
        QCOMPARE(num(db, u"SELECT 库存数量 FROM Lib_入库单子表 WHERE 入库单号 = ?"_s, {receipt.value()}), -18.0);

        // Booked out: no longer offered, and a second receipt is refused.
        offered.clear();
        for (const QVariantList& row : receipts.sources(type, {}).rows) offered << row.at(0).toString();
        // Only the held return is still offered.
        QCOMPARE(offered, QStringList{kHeldBy});
        QCOMPARE(receipts.save(r).message(), u"该购退单已经出库, 不能再出库!"_s);
        // What the order still allows: 40 − 28 − the 12 still held.
        QCOMPARE(PurchaseReturnService(t.ctx()).fromOrder(kOrder).value().lines[0].limit(), 0.0);
    }

    // A return waiting for approval cannot be booked out.
    void undecidedReturnIsNotBookedOut() {
        TestDb t;
        seed(t.db());
        // The switch is on, so the return below is saved undecided.
        setApprovalSwitch(t.db(), u"18"_s, ApprovalSwitch::PurchaseReturn, true);
        const QString no = PurchaseReturnService(t.ctx()).create(returnOf(t.ctx(), 3)).value();
        GoodsReceiptService receipts(t.ctx());
        // Filling from an undecided return still succeeds. The refusal comes only at save.
        GoodsReceipt r = receipts.fromSource(*receiptType(u"购退入库"_s), no).value();
        r.typeCode = u"104"_s;
        QCOMPARE(receipts.save(r).message(), u"该购退单没有被审批通过, 不能出库!"_s);
        // The refused receipt leaves the stock at 30.
        QCOMPARE(num(t.db(), u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'M1'"_s), 30.0);
    }

    // Two workstations returning the same last 18 at once: one is stored.
    void twoWorkstationsReturnTheLast18() {
        // Two rounds, each on a fresh seeded database, give the race more than one chance to show.
        for (int round = 0; round < 2; ++round) {
            TestDb t;
            seed(t.db());
            QProcess a, b;
            // Both children get the same quantity and the same connection as this database.
            const QStringList args = QStringList{u"--return"_s, u"18"_s} + connectionArgs(t.connection());
            a.start(QCoreApplication::applicationFilePath(), args);
            b.start(QCoreApplication::applicationFilePath(), args);
            // Each child gets up to 60 seconds to finish.
            QVERIFY(a.waitForFinished(60000));
            QVERIFY(b.waitForFinished(60000));
            const QList<int> codes = {a.exitCode(), b.exitCode()};
            // With two children, finding both 0 and 3 means exactly one saved and one was refused.
            // Their error output is shown if not.
            QVERIFY2(codes.contains(0) && codes.contains(3),
                     qPrintable(QString::fromLocal8Bit(a.readAllStandardError() + b.readAllStandardError())));
            // 30 is the held 12 plus one return of 18. Two saves would give 48.
            QCOMPARE(num(t.db(), u"SELECT SUM(购退数量) FROM Pur_购退单子表 WHERE 物料编号 = 'M1'"_s), 30.0);
        }
    }
};

TARVIK_TEST_MAIN(TestPurchaseReturns)
#include "tst_purchase_returns.moc"
