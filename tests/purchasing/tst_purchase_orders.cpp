/*
 * Tests PurchaseOrderService against a fresh TestDb. It covers creation with the approval switch
 * off and on, approval decisions, save refusals, modification, forced completion, deletion, the
 * list filters, the demo data and the printed order. Helpers seed three materials and one
 * supplier, build orders for that supplier, and stand in for goods receipt by updating arrived
 * quantities and stock on order directly. Most checks trace 在途库存 in Lib_库存信息表 and the header flags
 * read back through flagsOf. The service raises 在途库存 on creation and gives it back on completion,
 * deletion and modification.
 */
#include "core/CnDigits.h"
#include "core/DemoPlant.h"
#include "core/Transaction.h"
#include "core/report/Renderer.h"
#include "purchasing/PurchaseOrders.h"
#include "support/PdfText.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QRegularExpression>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// The only supplier seeded. Every order built by order() uses it, so a filter on the supplier name
// matches every order.
const QString kProvider = u"GYS001"_s;

void seed(TestDb& t) {
    Database& db = t.db();
    for (const auto& [no, name, size] : {std::tuple{u"18001"_s, u"BOPP光膜"_s, u"0.02*1000"_s},
                                        std::tuple{u"18002"_s, u"PE热封膜"_s, u"0.05*600"_s},
                                        std::tuple{u"18003"_s, u"复合胶水"_s, u"25kg"_s}})
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 仓库编号, 机构编号) VALUES (?, ?, ?, 'kg', '1801', '18')"_s,
                {no, name, size});
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 联系人, 机构编号) VALUES (?, ?, ?, '18')"_s,
            {kProvider, u"华东塑胶原料公司"_s, u"王五"_s});
}

// Sets organ 18's switch for purchase-order approval. When it is off, creation approves at once as
// 系统自动; when it is on, orders wait for decide.
void requireApproval(TestDb& t, bool on) {
    t.db().exec(u"UPDATE Sys_业务流程控制表 SET 采购订单审批 = ? WHERE 机构编号 = '18'"_s, {on ? 1 : 0});
}

// The unit is fixed to kg. The line amount follows as quantity times price, for example 5 × 1.2 =
// 6.0 in entryAndApproval.
PurchaseLine line(const QString& material, double qty, double price) {
    PurchaseLine l;
    l.material = material;
    l.unit = u"kg"_s;
    l.quantity = qty;
    l.price = price;
    return l;
}

// Fills the header fields an order needs to be accepted. refusals clears or breaks one of them at
// a time.
PurchaseOrder order(const QList<PurchaseLine>& lines) {
    PurchaseOrder o;
    o.date = QDate(2026, 12, 13);
    o.provider = kProvider;
    o.invoiceType = u"增值税发票"_s;
    o.buyer = u"李采购"_s;
    o.lines = lines;
    return o;
}

// Reads stock on order for organ 18 only, the figure most tests trace after each step.
double onOrder(TestDb& t, const QString& material) {
    return t.db().scalar(u"SELECT 在途库存 FROM Lib_库存信息表 WHERE 物料编号 = ? AND 机构编号 = '18'"_s, {material}).toDouble();
}

// A receipt as the goods receipt note books it on an order line.
void receive(TestDb& t, const QString& number, const QString& material, double qty) {
    // Raises the arrived quantity, marks the header as received and lowers stock on order by the
    // same amount. Stock on order thus stays at ordered minus arrived, as the later checks expect.
    t.db().exec(u"UPDATE Pur_采购单子表 SET 已到货量 = 已到货量 + ? WHERE 采购单号 = ? AND 物料编号 = ?"_s, {qty, number, material});
    t.db().exec(u"UPDATE Pur_采购单主表 SET 入库标志 = 1 WHERE 采购单号 = ?"_s, {number});
    t.db().exec(u"UPDATE Lib_库存信息表 SET 在途库存 = 在途库存 - ? WHERE 物料编号 = ?"_s, {qty, material});
}

struct Flags {
    // The -1 defaults are what flagsOf returns when no row is found, so a deleted or unknown order
    // fails any comparison with 0 or 1.
    int decided = -1, approved = -1, complete = -1;
    QString approver;
};

Flags flagsOf(TestDb& t, const QString& number) {
    Query q(t.db(), u"SELECT 审批标志, 通过标志, 完成标志, 审批人 FROM Pur_采购单主表 WHERE 采购单号 = ?"_s);
    q.bind(number).exec();
    if (!q.next()) return {};
    return {int(q.integer(0)), int(q.integer(1)), int(q.integer(2)), q.text(3)};
}

} // namespace

class TestPurchaseOrders : public QObject {
    Q_OBJECT
private slots:
    // Entry with the switch off and on; the approval of a waiting order.
    void entryAndApproval() {
        TestDb t;
        seed(t);
        PurchaseOrderService svc(t.ctx());

        // With the switch off, the order is approved on creation. Being the first in a fresh
        // database, it gets sequence 001.
        const ResultOf<QString> auto1 = svc.create(order({line(u"18001"_s, 10, 2.5), line(u"18002"_s, 5, 1.2)}));
        QVERIFY2(auto1, qPrintable(auto1.message()));
        QCOMPARE(auto1.value(), u"18PO20261213001"_s);
        const Flags a = flagsOf(t, auto1.value());
        QCOMPARE(a.decided, 1);
        QCOMPARE(a.approved, 1);
        QCOMPARE(a.approver, u"系统自动"_s);
        QCOMPARE(onOrder(t, u"18001"_s), 10.0);
        // Creation sets the average cost to the line price 2.5 and puts the 10 ordered on order.
        QCOMPARE(t.db().scalar(u"SELECT 平均成本 FROM Lib_库存信息表 WHERE 物料编号 = '18001'"_s).toDouble(), 2.5);
        QCOMPARE(t.db().scalar(u"SELECT 金额合计 FROM Pur_采购单子表 WHERE 物料编号 = '18002'"_s).toDouble(), 6.0);

        requireApproval(t, true);
        const ResultOf<QString> waiting = svc.create(order({line(u"18001"_s, 4, 2.5)}));
        QVERIFY(waiting);
        QCOMPARE(flagsOf(t, waiting.value()).decided, 0);
        // A waiting order still adds its 4 to stock on order: 10 + 4 = 14.
        QCOMPARE(onOrder(t, u"18001"_s), 14.0);
        // Only the waiting order is listed for approval, and its first column holds the order
        // number.
        PurchaseOrderRows list = svc.approvalList({});
        QCOMPARE(list.rows.size(), 1);
        QCOMPARE(list.rows[0][0].toString(), waiting.value());

        // A refusal without an opinion is itself refused with a message, leaving the order
        // undecided.
        QCOMPARE(svc.decide(waiting.value(), false, {}).message(), u"您不同意采购本采购订单, 请填写审批意见!"_s);
        QVERIFY(svc.decide(waiting.value(), true, {}));
        const Flags d = flagsOf(t, waiting.value());
        QCOMPARE(d.approved, 1);
        // The session user is recorded as approver for a manual decision.
        QCOMPARE(d.approver, t.session().userName);
        // Decided orders are not decided twice.
        QVERIFY(!svc.decide(waiting.value(), false, u"价格太高"_s));
        QCOMPARE(flagsOf(t, waiting.value()).approved, 1);
    }

    // The approval of an order deleted meanwhile approves nothing.
    void approvalOfDeletedOrder() {
        TestDb t;
        seed(t);
        requireApproval(t, true);
        PurchaseOrderService svc(t.ctx());
        const QString no = svc.create(order({line(u"18001"_s, 10, 1)})).value();
        QVERIFY(svc.remove(no));
        // Deciding on a removed order fails, recreates no header and writes no approval entry to
        // the operation log.
        const Result r = svc.decide(no, true, {});
        QVERIFY(!r);
        QVERIFY(!t.db().exists(u"SELECT 1 FROM Pur_采购单主表 WHERE 采购单号 = ?"_s, {no}));
        QVERIFY(!t.db().exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 LIKE '%审批%'"_s));
    }

    // Save refusals: nothing is written.
    void refusals_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero quantity") << 0 << u"有一种物料的采购数量为零! 请修改!"_s;
        QTest::newRow("no provider") << 1 << u"请选择供应商名称, 然后再进行保存!"_s;
        QTest::newRow("deposit one cent over the total") << 2 << u"您填写的订金金额大于单据总金额，不合理，请重新填写！"_s;
        QTest::newRow("same material twice") << 3 << u"该种物料已经被选择, 不能重复选择!"_s;
        QTest::newRow("no lines") << 4 << u"请选择对应的采购物料信息再进行保存!"_s;
    }
    void refusals() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        TestDb t;
        seed(t);
        PurchaseOrder o = order({line(u"18001"_s, 10, 2.5)});
        // A quantity of 0.0004 is refused as a zero quantity.
        if (kind == 0) o.lines[0].quantity = 0.0004;
        if (kind == 1) o.provider.clear();
        // The order totals 10 × 2.5 = 25, so a deposit of 25.01 exceeds it by one cent.
        if (kind == 2) o.deposit = 25.01;
        if (kind == 3) o.lines.append(line(u"18001"_s, 1, 1));
        if (kind == 4) o.lines.clear();
        QCOMPARE(PurchaseOrderService(t.ctx()).create(o).message(), message);
        // Each refusal leaves neither an order header nor a stock row.
        QCOMPARE(t.db().scalar(u"SELECT COUNT(*) FROM Pur_采购单主表"_s).toInt(), 0);
        QCOMPARE(t.db().scalar(u"SELECT COUNT(*) FROM Lib_库存信息表"_s).toInt(), 0);
        // A deposit of exactly the total is accepted.
        if (kind == 2) {
            o.deposit = 25;
            QVERIFY(PurchaseOrderService(t.ctx()).create(o));
        }
    }

    // Modification keeps stock on order at what is still to arrive.
    void modification_data() {
        QTest::addColumn<double>("ordered");
        QTest::addColumn<double>("arrived");
        QTest::addColumn<double>("newQty");
        QTest::addColumn<double>("onOrderAfter");
        // 10 ordered, 4 arrived, raised to 12: stock on order becomes 12 − 4 = 8.
        QTest::newRow("raised after a partial receipt") << 10.0 << 4.0 << 12.0 << 8.0;
        // 10 ordered, all 10 arrived, lowered to 8: stock on order stays 0 rather than going to
        // −2.
        QTest::newRow("lowered below what arrived adds nothing") << 10.0 << 10.0 << 8.0 << 0.0;
        // With nothing arrived, stock on order simply follows the new quantity of 3.
        QTest::newRow("nothing arrived") << 10.0 << 0.0 << 3.0 << 3.0;
    }
    void modification() {
        QFETCH(double, ordered);
        QFETCH(double, arrived);
        QFETCH(double, newQty);
        QFETCH(double, onOrderAfter);
        TestDb t;
        seed(t);
        requireApproval(t, true);
        PurchaseOrderService svc(t.ctx());
        const QString no = svc.create(order({line(u"18001"_s, ordered, 2)})).value();
        // The order is approved first, so the check at the end can see the modification put it
        // back to waiting.
        QVERIFY(svc.decide(no, true, {}));
        if (arrived > 0) receive(t, no, u"18001"_s, arrived);

        PurchaseOrder o = *svc.load(no);
        o.lines[0].quantity = newQty;
        // The added 18002 line puts its 5 on order, checked alongside the changed 18001 line.
        o.lines.append(line(u"18002"_s, 5, 1));
        const Result r = svc.modify(o);
        QVERIFY2(r, qPrintable(r.message()));
        QCOMPARE(onOrder(t, u"18001"_s), onOrderAfter);
        QCOMPARE(onOrder(t, u"18002"_s), 5.0);
        // The arrived quantity on the changed line survives the modification.
        QCOMPARE(t.db().scalar(u"SELECT 已到货量 FROM Pur_采购单子表 WHERE 采购单号 = ? AND 物料编号 = '18001'"_s, {no})
                     .toDouble(),
                 arrived);
        // Modified under the approval switch, the order waits again.
        QCOMPARE(flagsOf(t, no).decided, 0);
    }

    // A line on which goods arrived or were returned can be neither removed nor zeroed.
    void modificationRefusesReceivedLine_data() {
        QTest::addColumn<bool>("returned");
        QTest::addColumn<bool>("zeroInsteadOfRemove");
        QTest::newRow("received, removed") << false << false;
        QTest::newRow("received, set to zero") << false << true;
        QTest::newRow("returned, removed") << true << false;
    }
    void modificationRefusesReceivedLine() {
        QFETCH(bool, returned);
        QFETCH(bool, zeroInsteadOfRemove);
        TestDb t;
        seed(t);
        PurchaseOrderService svc(t.ctx());
        const QString no = svc.create(order({line(u"18001"_s, 10, 2), line(u"18002"_s, 5, 1)})).value();
        // The returned case sets 已退货量 directly. The received case books 4 through receive.
        if (returned)
            t.db().exec(u"UPDATE Pur_采购单子表 SET 已退货量 = 1 WHERE 物料编号 = '18001'"_s);
        else
            receive(t, no, u"18001"_s, 4);
        const double before = onOrder(t, u"18001"_s);
        PurchaseOrder o = *svc.load(no);
        if (zeroInsteadOfRemove)
            o.lines[0].quantity = 0;
        else
            o.lines.removeFirst();
        const Result r = svc.modify(o);
        QVERIFY(!r);
        // The refusal names the material concerned. Stock on order and both lines stay exactly as
        // they were.
        QVERIFY(r.message().contains(u"18001"_s));
        QCOMPARE(onOrder(t, u"18001"_s), before);
        QCOMPARE(t.db().scalar(u"SELECT COUNT(*) FROM Pur_采购单子表 WHERE 采购单号 = ?"_s, {no}).toInt(), 2);
    }

    // Forced completion and deletion give back what is still on order.
    void completionAndDeletion() {
        TestDb t;
        seed(t);
        requireApproval(t, true);
        PurchaseOrderService svc(t.ctx());
        const QString a = svc.create(order({line(u"18001"_s, 10, 2), line(u"18002"_s, 6, 1)})).value();
        // Forced completion needs an approved order and is refused while the order waits.
        QCOMPARE(svc.forceComplete(a).message(), u"该采购单没有被审批通过, 不能强制完成该采购单!"_s);
        QVERIFY(svc.decide(a, true, {}));
        receive(t, a, u"18001"_s, 7);
        // After receiving 7 of 10 and 6 of 6, 3 of 18001 remain on order.
        receive(t, a, u"18002"_s, 6);
        // Goods already received block deletion of the order.
        QCOMPARE(svc.remove(a).message(), u"该采购单采购的物料已入库, 不能删除该采购单!"_s);
        // Completion gives back the remaining 3, so both materials end at 0 on order.
        QVERIFY(svc.forceComplete(a));
        QCOMPARE(onOrder(t, u"18001"_s), 0.0);
        QCOMPARE(onOrder(t, u"18002"_s), 0.0);
        QCOMPARE(flagsOf(t, a).complete, 1);
        QCOMPARE(svc.checkModifiable(a).message(), u"该采购单采购的物料已完成, 不能再修改该采购单!"_s);
        // The completed order, the only one so far, drops out of the list of modifiable orders.
        QVERIFY(svc.editList({}).rows.isEmpty());

        const QString b = svc.create(order({line(u"18001"_s, 10, 2), line(u"18003"_s, 5, 1)})).value();
        QCOMPARE(onOrder(t, u"18001"_s), 10.0);
        // Deleting the unreceived order b gives back its 10 and 5 and removes its lines.
        QVERIFY(svc.remove(b));
        QCOMPARE(onOrder(t, u"18001"_s), 0.0);
        QCOMPARE(onOrder(t, u"18003"_s), 0.0);
        QVERIFY(!t.db().exists(u"SELECT 1 FROM Pur_采购单子表 WHERE 采购单号 = ?"_s, {b}));
    }

    // The lists' criteria: supplier on the header, materials through the lines.
    void lists_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        // Both orders come from the one supplier, so both match.
        QTest::newRow("supplier name") << u"供应商名称"_s << u"塑胶"_s << 2;
        // Only the first order has 18003 复合胶水.
        QTest::newRow("material description") << u"物料描述"_s << u"胶水"_s << 1;
        // Only the order with 18002, whose 规格 is 0.05*600, matches.
        QTest::newRow("规格 with a LIKE wildcard") << u"规格"_s << u"0.05*"_s << 1;
        // The percent sign is matched as a character, and no order built here has a remark
        // containing it.
        QTest::newRow("percent sign is literal") << u"备注"_s << u"%"_s << 0;
        // A column outside the known ones is dropped, so no condition applies and both orders
        // return. The text is not run as SQL.
        QTest::newRow("unknown column is ignored") << u"1=1 OR 供应商名称"_s << u"x"_s << 2;
    }
    void lists() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(int, rows);
        TestDb t;
        seed(t);
        PurchaseOrderService svc(t.ctx());
        QVERIFY(svc.create(order({line(u"18001"_s, 1, 1), line(u"18003"_s, 1, 1)})));
        QVERIFY(svc.create(order({line(u"18002"_s, 1, 1)})));
        PurchaseOrderFilter f;
        f.column = column;
        f.text = text;
        QCOMPARE(svc.findList(f).rows.size(), rows);
    }

    // The demo orders cover every state, and stock on order is exactly what
    // the open orders still await.
    void demoPlant() {
        TestDb t;
        DemoContext demo{t.ctx()};
        // All demo seeding runs in one transaction, committed before any check reads the tables.
        Transaction tx(t.db());
        seedBasicDemo(demo);
        seedPurchasingDemo(demo);
        tx.commit();
        const auto n = [&](const QString& where) {
            return t.db().scalar(u"SELECT COUNT(*) FROM Pur_采购单主表 WHERE "_s + where).toInt();
        };
        // At least one order must exist in each state: waiting, approved and open, refused, and
        // completed.
        QVERIFY(n(u"审批标志 = 0"_s) > 0);
        QVERIFY(n(u"审批标志 = 1 AND 通过标志 = 1 AND 完成标志 = 0"_s) > 0);
        QVERIFY(n(u"审批标志 = 1 AND 通过标志 = 0"_s) > 0);
        QVERIFY(n(u"完成标志 = 1"_s) > 0);
        QCOMPARE(t.db().scalar(u"SELECT 采购订单审批 FROM Sys_业务流程控制表 WHERE 机构编号 = '18'"_s).toInt(), 0);
        // Sums ordered minus arrived over every order not completed. The stock on order of all
        // materials must equal it exactly.
        const double awaited = t.db().scalar(u"SELECT SUM(d.采购数量 - d.已到货量) FROM Pur_采购单子表 d JOIN "
                                             u"Pur_采购单主表 h ON h.采购单号 = d.采购单号 WHERE h.完成标志 = 0"_s).toDouble();
        QCOMPARE(t.db().scalar(u"SELECT SUM(在途库存) FROM Lib_库存信息表"_s).toDouble(), awaited);
    }

    void printsToPdf() {
        TestDb t;
        seed(t);
        // The organ name set on the session must appear in the printed header.
        t.session().organName = u"塔维克软包装有限公司"_s;
        PurchaseOrderService svc(t.ctx());
        const QString no =
            svc.create(order({line(u"18001"_s, 1000, 1.234), line(u"18002"_s, 12.5, 14.2)})).value();
        const ResultOf<RenderedReport> out = svc.print(PurchaseOrderService::findFunction(), no);
        QVERIFY2(out, qPrintable(out.message()));
        const QString path = t.tempDir() + u"/采购单.pdf"_s;
        // The rendered report is written as a PDF and its text read back, so each expected string
        // is searched in what a reader would see.
        QVERIFY(writePdf(out.value(), path));
        const QString text = pdfText(path);
        for (const QString& s : {u"塔维克软包装有限公司"_s, no, u"华东塑胶原料公司"_s, u"BOPP光膜"_s, u"0.02*1000"_s,
                                 u"1,000.000"_s, u"1,234.00"_s, u"PE热封膜"_s, u"177.50"_s, u"1,411.50"_s,
                                 cnCapitalAmount(1411.5)})
            QVERIFY2(text.contains(s), qPrintable(s));
    }
};

TARVIK_TEST_MAIN(TestPurchaseOrders)
#include "tst_purchase_orders.moc"
