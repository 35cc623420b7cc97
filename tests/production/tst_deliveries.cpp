// Delivery notes: a save stores the note with its goods issue, takes the
// goods out at the average cost, advances the orders and owes the customer,
// in one transaction; modification and deletion touch the note and its
// receivables only, and never once the customer has paid on them.

#include "core/CnDigits.h"
#include "core/FieldCheck.h"
#include "core/Rounding.h"
#include "core/report/Renderer.h"
#include "production/Deliveries.h"
#include "production/OrderTestPlant.h"
#include "support/PdfText.h"
#include "support/TestMain.h"
#include "warehouse/GoodsIssues.h"

// Lets DeliveryNote serve as the QTest data column in refusedSavesWriteNothing_data.
Q_DECLARE_METATYPE(tarvik::DeliveryNote)

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// C02 belongs to organisation 18, so notes for it are valid on their own. refusedSavesWriteNothing
// uses it as an order's client to make the order mismatch the note's client.
const QString kOther = u"C02"_s; // a second customer of the organisation

// The order plant with 800 of P in stock at 0.52 and 1,000 of Q at 0.2, and
// a second customer.
void seed(TestDb& t) {
    // The update has no WHERE and runs before C02 is inserted, so only C01 gets the contact,
    // phones and address that printsEachLayout looks for. Stock costs match the averages: 800 ×
    // 0.52 = 416 and 1000 × 0.2 = 200.
    Database& db = t.db();
    seedOrderPlant(db);
    db.exec(u"UPDATE Bas_客户信息表 SET 联系人 = '王经理', 联系电话 = '020-8888', 手机号码 = '13800000000', "
            u"联系地址 = '广州市天河路1号'"_s);
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES (?, '南方茶业公司', '18')"_s, {kOther});
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
            u"VALUES ('18', '1801', 'P', 800, 416, 0.52)"_s);
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
            u"VALUES ('18', '1801', 'Q', 1000, 200, 0.2)"_s);
}

// An order of the plant's client (or `client`) for `product`, stored as the
// order windows would leave it.
struct OrderRow {
    // The defaults give an open, passed order for 500 of P for C01, nothing delivered, due
    // 2026-12-20. Tests override single fields with designated initialisers.
    QString number, product = u"P"_s;
    double ordered = 500, delivered = 0;
    QDate due = QDate(2026, 12, 20);
    bool passed = true, finished = false;
    QString client = kOrderClient;
};

// 订单编号 is "KD-" plus the last three characters of the number, so order 1 gets KD-001. The price is
// always 0.85 and 生产电脑码 is T-88, which orderLine reports as the drawing number. 审批标志 is always 1
// and 通过标志 follows passed.
void addOrder(Database& db, const OrderRow& o) {
    db.exec(u"INSERT INTO Pro_生产单主表 (生产单号, 机构编号, 单据日期, 交货日期, 订单编号, 客户编号, 物料编号, 成品规格, "
            u"订单数量, 单价, 已送数量, 审批标志, 通过标志, 完成标志, 送货状态, 生产电脑码, 制单员) "
            u"VALUES (?, '18', ?, ?, ?, ?, ?, '180*260', ?, 0.85, ?, 1, ?, ?, '没有', 'T-88', '管理员')"_s,
            {o.number, QDateTime(QDate(2026, 12, 1), QTime(0, 0)), QDateTime(o.due, QTime(0, 0)), u"KD-"_s + o.number.right(3),
             o.client, o.product, o.ordered, o.delivered, o.passed ? 1 : 0, o.finished ? 1 : 0});
}

// Three-digit zero padding: orderNo(1) is 18PN20261201001 and orderNo(12) is 18PN20261201012.
QString orderNo(int i) { return u"18PN20261201%1"_s.arg(i, 3, 10, QChar(u'0')); }

// Any material other than P gets Q's name, and the receivable and bill prices are set equal. The
// customer order number mirrors addOrder's, so a line for order 1 carries KD-001 and a line
// without an order carries none.
DeliveryLine line(const QString& material, double quantity, double price, const QString& order = {}) {
    DeliveryLine l;
    l.order = order;
    l.material = material;
    l.name = material == u"P"_s ? u"茶叶自立袋"_s : u"陈皮三边封袋"_s;
    l.unit = u"个"_s;
    l.quantity = quantity;
    l.receivablePrice = price;
    l.billPrice = price;
    l.customerOrderNo = order.isEmpty() ? QString() : u"KD-"_s + order.right(3);
    l.remark = u"3件"_s;
    l.weight = 1.5;
    return l;
}

// Dated 2026-12-13. The payment 待付 means on credit and 即结 means settled at once.
DeliveryNote note(const QList<DeliveryLine>& lines, const QString& payment = u"待付"_s,
                  const QString& client = kOrderClient) {
    DeliveryNote n;
    n.date = QDate(2026, 12, 13);
    n.clientCode = client;
    n.deliveredBy = u"李师傅"_s;
    n.payment = payment;
    n.remark = u"轻放"_s;
    n.lines = lines;
    return n;
}

// The plant with an order of 500 of P, 200 delivered, and a note on credit
// delivering the rest at 0.85 (255.00), with `more` lines.
ResultOf<QString> deliverTheRest(TestDb& t, const QList<DeliveryLine>& more = {}) {
    seed(t);
    addOrder(t.db(), {.number = orderNo(1), .delivered = 200});
    return DeliveryService(t.ctx()).save(note(QList<DeliveryLine>{line(u"P"_s, 300, 0.85, orderNo(1))} + more));
}

// A NULL result, such as SUM over no rows, reads as 0.
double num(Database& db, const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toDouble(); }
// Counts log rows with exactly this text, so a duplicated entry fails any comparison with 1.
int logged(Database& db, const QString& text) {
    return db.scalar(u"SELECT COUNT(*) FROM Sys_操作流水表 WHERE 操作内容 = ?"_s, {text}).toInt();
}
int rows(Database& db, const QString& table) { return db.scalar(u"SELECT COUNT(*) FROM "_s + table).toInt(); }

// Everything a delivery writes, for "nothing written".
QString written(Database& db) {
    QStringList out;
    for (const QString& t : {u"Pro_生产送货单主表"_s, u"Pro_生产送货单子表"_s, u"Lib_出库单主表"_s, u"Lib_出库单子表"_s,
                             u"Lib_库存变动表"_s, u"Cas_应收款信息表"_s, u"Sys_操作流水表"_s})
        out << QString::number(rows(db, t));
    out << QString::number(num(db, u"SELECT SUM(实有库存) FROM Lib_库存信息表"_s))
        << QString::number(num(db, u"SELECT SUM(已送数量) FROM Pro_生产单主表"_s));
    return out.join(u',');
}

} // namespace

class TestDeliveries : public QObject {
    Q_OBJECT
private slots:
    // Order 500 with 200 delivered, 800 in stock at 0.52: the rest at 0.85
    // on credit finishes it; a part settled at once leaves it open.
    void deliveryAgainstAnOrder_data() {
        // value is 库存成本 after the issue at the average 0.52: 416 − 300 × 0.52 = 260, and 416 − 100
        // × 0.52 = 364.
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<double>("value"); // 库存成本 after
        // 200 + 300 = 500 reaches the ordered quantity, so the order becomes 全部 and finished. 200
        // + 100 = 300 leaves it 部分 and open.
        QTest::newRow("the rest on credit") << 300.0 << u"待付"_s << u"全部"_s << true << 260.0;
        QTest::newRow("a part at once") << 100.0 << u"即结"_s << u"部分"_s << false << 364.0;
    }
    void deliveryAgainstAnOrder() {
        QFETCH(double, quantity);
        QFETCH(QString, payment);
        QFETCH(QString, state);
        QFETCH(bool, finished);
        QFETCH(double, value);
        TestDb t;
        seed(t);
        Database& db = t.db();
        addOrder(db, {.number = orderNo(1), .delivered = 200});
        DeliveryService s(t.ctx());
        const ResultOf<QString> no = s.save(note({line(u"P"_s, quantity, 0.85, orderNo(1))}, payment));
        QVERIFY2(no, qPrintable(no.message()));
        // The note and its goods issue are both numbered on the day 20261213, each with the
        // sequence 001.
        QCOMPARE(no.value(), u"18SG20261213001"_s);
        const QString issueNo = u"18OL20261213001"_s;
        // Rounded to cents like the service's amounts: 255.00 or 85.00.
        const double amount = roundMoney(quantity * 0.85);

        Query o(db, u"SELECT 已送数量, 送货状态, 完成标志 FROM Pro_生产单主表 WHERE 生产单号 = ?"_s);
        o.bind(orderNo(1)).exec();
        QVERIFY(o.next());
        QCOMPARE(o.num(0), 200 + quantity);
        QCOMPARE(o.text(1), state);
        QCOMPARE(o.flag(u"完成标志"_s), finished);

        // Stock falls by the quantity whether the note is paid at once or on credit.
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'P'"_s), 800 - quantity);
        QCOMPARE(num(db, u"SELECT 库存成本 FROM Lib_库存信息表 WHERE 物料编号 = 'P'"_s), value);
        // One journal row: out at the average cost 0.52 rather than the sale price, type 202, tied
        // to the issue number, with 当时库存 holding the balance left.
        Query j(db, u"SELECT 出库数量, 出库单价, 类型编号, 对应单号, 当时库存 FROM Lib_库存变动表"_s);
        j.exec();
        QVERIFY(j.next());
        QCOMPARE(j.num(0), quantity);
        QCOMPARE(j.num(1), 0.52);
        QCOMPARE(j.text(2), u"202"_s);
        QCOMPARE(j.text(3), issueNo);
        QCOMPARE(j.num(4), 800 - quantity);

        Query h(db, u"SELECT 完成标志, 出库标志, 出库单号, 金额合计, 已收金额, 支付方式, 创建人 FROM Pro_生产送货单主表"_s);
        h.exec();
        QVERIFY(h.next());
        // The note is saved complete and issued in one step, with the issue number stored on it.
        QVERIFY(h.flag(u"完成标志"_s) && h.flag(u"出库标志"_s));
        QCOMPARE(h.text(2), issueNo);
        QCOMPARE(h.num(3), amount);
        // Only a note settled at once records the full amount as received.
        QCOMPARE(h.num(4), payment == u"即结"_s ? amount : 0.0);
        QCOMPARE(h.text(6), u"管理员"_s);
        Query l(db, u"SELECT 送货数量, 开单金额, 应收金额, 客户订单号, 生产单号 FROM Pro_生产送货单子表"_s);
        l.exec();
        QVERIFY(l.next());
        QCOMPARE(l.num(0), quantity);
        // The bill amount and the receivable amount are equal here because line() gives both
        // prices the same value.
        QCOMPARE(l.num(1), amount);
        QCOMPARE(l.num(2), amount);
        QCOMPARE(l.text(3), u"KD-001"_s);
        QCOMPARE(l.text(4), orderNo(1));

        Query i(db, u"SELECT 对应单号, 单位编号, 签收单位, 类型编号, 签收人, 备注, 日期 FROM Lib_出库单主表"_s);
        i.exec();
        QVERIFY(i.next());
        QCOMPARE(i.text(0), no.value());
        QCOMPARE(i.text(1), kOrderClient);
        QCOMPARE(i.text(2), u"东方食品有限公司"_s);
        QCOMPARE(i.text(3), u"202"_s);
        QCOMPARE(i.text(4), u"李师傅"_s);
        // The issue's 备注 carries the note's payment term.
        QCOMPARE(i.text(5), payment);
        // The issue line is priced at the average cost of 0.52.
        QCOMPARE(num(db, u"SELECT 单价 FROM Lib_出库单子表"_s), 0.52);

        Query r(db, u"SELECT 客户编号, 订单编号, 对应单号, 单据金额, 已收金额, 数量, 单价, 单据类别, 送货员 FROM Cas_应收款信息表"_s);
        r.exec();
        // A receivable exists only on credit; for 即结 the table stays empty.
        QCOMPARE(r.next(), payment == u"待付"_s);
        if (payment == u"待付"_s) {
            QCOMPARE(r.text(0), kOrderClient);
            QCOMPARE(r.text(1), u"KD-001"_s);
            QCOMPARE(r.text(2), no.value());
            // Only the 300-piece row reaches this check: 300 × 0.85 = 255.0.
            QCOMPARE(r.num(3), 255.0);
            QCOMPARE(r.num(4), 0.0);
            QCOMPARE(r.num(5), quantity);
            QCOMPARE(r.num(6), 0.85);
            QCOMPARE(r.text(7), u"送货单"_s);
            QCOMPARE(r.text(8), u"李师傅"_s);
        }
        QCOMPARE(logged(db, u"新建送货单, 单号: "_s + no.value()), 1);
        // Read back as stored.
        const std::optional<DeliveryNote> back = s.load(no.value());
        QVERIFY(back);
        QCOMPARE(back->clientName, u"东方食品有限公司"_s);
        QCOMPARE(back->issueNo, issueNo);
        QCOMPARE(back->lines.size(), 1);
        QCOMPARE(back->lines[0].name, u"茶叶自立袋"_s);
    }

    // Eight lines make a note, without orders; each owes its receivable.
    void eightLinesWithoutOrders() {
        TestDb t;
        seed(t);
        QList<DeliveryLine> lines;
        // Odd i gives Q, so four lines of 10 take Q from 1000 to 960. Eight is the most a note
        // takes, as the nine-line refusal shows.
        for (int i = 0; i < 8; ++i) lines << line(i % 2 ? u"Q"_s : u"P"_s, 10, 1.1);
        const ResultOf<QString> no = DeliveryService(t.ctx()).save(note(lines));
        QVERIFY2(no, qPrintable(no.message()));
        Database& db = t.db();
        // Each note line gets its own issue line and its own receivable.
        QCOMPARE(rows(db, u"Pro_生产送货单子表"_s), 8);
        QCOMPARE(rows(db, u"Lib_出库单子表"_s), 8);
        QCOMPARE(rows(db, u"Cas_应收款信息表"_s), 8);
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'Q'"_s), 960.0);
    }

    // Each refusal names its reason and leaves every table as it was.
    void refusedSavesWriteNothing_data() {
        QTest::addColumn<DeliveryNote>("n");
        QTest::addColumn<QString>("message");
        const QString o1 = orderNo(1), o2 = orderNo(2);
        // Each line fits within the 600 of P set below, but together 350 + 300 = 650 exceed it, so
        // the check adds up lines of the same product.
        QTest::newRow("two orders of one product beyond the stock")
            << note({line(u"P"_s, 350, 0.85, o1), line(u"P"_s, 300, 0.85, o2)}) << DeliveryService::shortMessage();
        DeliveryNote wide = note({line(u"P"_s, 10, 0.85, o1)});
        // 31 characters, one over the 30 allowed for 客户订单号.
        wide.lines[0].customerOrderNo = QString(31, u'K');
        QTest::newRow("a text over its width") << wide << tooLongMessage(u"客户订单号"_s, 30);
        QList<DeliveryLine> nine;
        for (int i = 0; i < 9; ++i) nine << line(u"Q"_s, 1, 1);
        // Nine lines exceed the eight-line limit of the printed layout.
        QTest::newRow("nine lines") << note(nine) << u"送货单打印格式不能多于8行,若超过8行请分成两张送货单！"_s;
        // Order 3 belongs to C02, while the note is for C01.
        QTest::newRow("an order of another client")
            << note({line(u"P"_s, 10, 0.85, orderNo(3))}) << u"生产单%1不是该客户的订单, 不能送货!"_s.arg(orderNo(3));
        // Order 4 has 审批标志 1 but 通过标志 0.
        QTest::newRow("an order not approved")
            << note({line(u"P"_s, 10, 0.85, orderNo(4))}) << u"生产单%1还没有审批通过, 不能送货!"_s.arg(orderNo(4));
        QTest::newRow("a complete order")
            << note({line(u"P"_s, 10, 0.85, orderNo(5))}) << u"生产单%1已经完成, 不能再送货!"_s.arg(orderNo(5));
        QTest::newRow("not a customer")
            << note({line(u"Q"_s, 10, 1)}, u"待付"_s, u"C99"_s) << u"系统中没有您所输入的客户信息, 不能送货!"_s;
        DeliveryNote unnamed = note({line(u"Q"_s, 10, 1)});
        unnamed.lines[0].name.clear();
        QTest::newRow("a line without a name") << unnamed << u"没有物料名称, 不能保存出库!"_s;
        // A quantity of 0.0004 counts as zero.
        QTest::newRow("a zero quantity") << note({line(u"Q"_s, 0.0004, 1)}) << u"有物料的送货数量为零, 不能保存出库!"_s;
        QTest::newRow("no client") << note({line(u"Q"_s, 1, 1)}, u"待付"_s, QString())
                                   << u"请选择对应的客户名称, 选择要送货的生产单再进行保存!"_s;
    }
    void refusedSavesWriteNothing() {
        QFETCH(DeliveryNote, n);
        QFETCH(QString, message);
        TestDb t;
        seed(t);
        Database& db = t.db();
        // Orders 1 and 2 match the two-order row. Orders 3 to 5 each break one rule: another
        // client, not passed, finished.
        addOrder(db, {.number = orderNo(1), .ordered = 350});
        addOrder(db, {.number = orderNo(2), .ordered = 300});
        addOrder(db, {.number = orderNo(3), .client = kOther});
        addOrder(db, {.number = orderNo(4), .passed = false});
        addOrder(db, {.number = orderNo(5), .finished = true});
        // P is cut to 600 at the same average, 600 × 0.52 = 312, so the two-order row runs short.
        db.exec(u"UPDATE Lib_库存信息表 SET 实有库存 = 600, 库存成本 = 312 WHERE 物料编号 = 'P'"_s);
        const QString before = written(db);
        const ResultOf<QString> no = DeliveryService(t.ctx()).save(n);
        QVERIFY(!no);
        QCOMPARE(no.message(), message);
        // The snapshot is unchanged: no note, issue, journal, receivable or log row was written,
        // and stock and delivered totals are as before.
        QCOMPARE(written(db), before);
    }

    // A note whose receivables were received on stays as it is.
    void settledNoteIsKept_data() {
        QTest::addColumn<QString>("settle");
        // Either a partial receipt or a receivable closed without payment blocks modify and
        // remove.
        QTest::newRow("100.00 of 255.00 received") << u"UPDATE Cas_应收款信息表 SET 已收金额 = 100"_s;
        QTest::newRow("closed") << u"UPDATE Cas_应收款信息表 SET 完成标志 = 1"_s;
    }
    void settledNoteIsKept() {
        QFETCH(QString, settle);
        TestDb t;
        // A note for 300 at 0.85 on credit, with one receivable of 255.00.
        const ResultOf<QString> no = deliverTheRest(t);
        QVERIFY2(no, qPrintable(no.message()));
        Database& db = t.db();
        DeliveryService s(t.ctx());
        db.exec(settle);
        const QString before = written(db);
        DeliveryNote changed = *s.load(no.value());
        // The price change gives modify something to store; after the refusal the stored price is
        // still 0.85.
        changed.lines[0].billPrice = 0.9;
        const Result modified = s.modify(changed);
        QVERIFY(!modified);
        QCOMPARE(modified.message(), u"该送货单的应收款已经收过款, 不能修改!"_s);
        const Result removed = s.remove(no.value());
        QVERIFY(!removed);
        QCOMPARE(removed.message(), u"该送货单的应收款已经收过款, 不能删除!"_s);
        QCOMPARE(written(db), before);
        QCOMPARE(num(db, u"SELECT 开单单价 FROM Pro_生产送货单子表"_s), 0.85);
    }

    // Deleting an unpaid note removes it and its receivables; the issue, the
    // journal and the orders stay.
    void unpaidNoteDeleted() {
        TestDb t;
        // The extra Q line is 5 × 2 = 10.00 without an order, which makes a second receivable.
        const ResultOf<QString> no = deliverTheRest(t, {line(u"Q"_s, 5, 2)});
        QVERIFY2(no, qPrintable(no.message()));
        Database& db = t.db();
        DeliveryService s(t.ctx());
        QCOMPARE(rows(db, u"Cas_应收款信息表"_s), 2);
        QVERIFY(s.remove(no.value()));
        QCOMPARE(rows(db, u"Pro_生产送货单主表"_s), 0);
        QCOMPARE(rows(db, u"Pro_生产送货单子表"_s), 0);
        QCOMPARE(rows(db, u"Cas_应收款信息表"_s), 0);
        // The goods issue, its two lines and the two journal rows stay. Stock of P therefore stays
        // at 500, and order 1 stays at 500 delivered.
        QCOMPARE(rows(db, u"Lib_出库单主表"_s), 1);
        QCOMPARE(rows(db, u"Lib_出库单子表"_s), 2);
        QCOMPARE(rows(db, u"Lib_库存变动表"_s), 2);
        QCOMPARE(num(db, u"SELECT 已送数量 FROM Pro_生产单主表"_s), 500.0);
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'P'"_s), 500.0);
        QCOMPARE(logged(db, u"删除送货单, 送货单号: "_s + no.value()), 1);
    }

    // The modification rewrites lines and receivables only.
    void modificationRewritesLinesAndReceivables_data() {
        // receivables is the row count of Cas_应收款信息表 afterwards; received is the note's 已收金额.
        QTest::addColumn<QString>("payment");
        QTest::addColumn<int>("receivables");
        QTest::addColumn<double>("received"); // 已收金额 of the note
        QTest::newRow("still on credit") << u"待付"_s << 2 << 0.0;
        // Settling at once drops the receivables and records the full 300.00 as received.
        QTest::newRow("now settled at once") << u"即结"_s << 0 << 300.0;
    }
    void modificationRewritesLinesAndReceivables() {
        QFETCH(QString, payment);
        QFETCH(int, receivables);
        QFETCH(double, received);
        TestDb t;
        const ResultOf<QString> no = deliverTheRest(t);
        QVERIFY2(no, qPrintable(no.message()));
        Database& db = t.db();
        DeliveryService s(t.ctx());
        DeliveryNote changed = *s.load(no.value());
        changed.payment = payment;
        changed.lines[0].billPrice = 0.9;  // 270.00
        // The added Q line counts in the amounts but is never issued: Q's stock stays at 1000 and
        // there is still one issue line.
        changed.lines << line(u"Q"_s, 10, 3); // 30.00
        const Result r = s.modify(changed);
        QVERIFY2(r, qPrintable(r.message()));
        QCOMPARE(rows(db, u"Pro_生产送货单子表"_s), 2);
        QCOMPARE(num(db, u"SELECT SUM(开单金额) FROM Pro_生产送货单子表"_s), 300.0);
        QCOMPARE(num(db, u"SELECT 金额合计 FROM Pro_生产送货单主表"_s), 300.0);
        QCOMPARE(num(db, u"SELECT 已收金额 FROM Pro_生产送货单主表"_s), received);
        QCOMPARE(rows(db, u"Cas_应收款信息表"_s), receivables);
        // 270.00 + 30.00 = 300.00, spread over both receivables.
        if (receivables) QCOMPARE(num(db, u"SELECT SUM(单据金额) FROM Cas_应收款信息表"_s), 300.0);
        // stock, issue and the order as the save left them
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'Q'"_s), 1000.0);
        QCOMPARE(rows(db, u"Lib_出库单子表"_s), 1);
        QCOMPARE(num(db, u"SELECT 已送数量 FROM Pro_生产单主表"_s), 500.0);
        QCOMPARE(logged(db, u"送货单修改保存成功, 单号: "_s + no.value()), 1);
    }

    // Lines for the entry window, and their refusals.
    void linesForTheEntryWindow() {
        TestDb t;
        seed(t);
        Database& db = t.db();
        addOrder(db, {.number = orderNo(1), .delivered = 200});
        // Order 2 is for Q. Order 3 is for N, a material added without a stock row.
        addOrder(db, {.number = orderNo(2), .product = u"Q"_s});
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 单位, 仓库编号, 机构编号) VALUES ('N', '新品袋', '个', '1801', '18')"_s);
        addOrder(db, {.number = orderNo(3), .product = u"N"_s});
        DeliveryService s(t.ctx());
        // The second argument lists orders already on the note. Order 1 offers 500 − 200 = 300 to
        // deliver, with 800 in stock and the order's price, customer order number, drawing number
        // and warehouse.
        const ResultOf<DeliveryLine> l = s.orderLine(orderNo(1), {});
        QVERIFY2(l, qPrintable(l.message()));
        QCOMPARE(l.value().quantity, 300.0);
        QCOMPARE(l.value().delivered, 200.0);
        QCOMPARE(l.value().stock, 800.0);
        QCOMPARE(l.value().billPrice, 0.85);
        QCOMPARE(l.value().customerOrderNo, u"KD-001"_s);
        QCOMPARE(l.value().drawingNo, u"T-88"_s);
        QCOMPARE(l.value().warehouse, u"1801"_s);
        // Order 2 is already in the chosen list, so it is refused.
        QCOMPARE(s.orderLine(orderNo(2), {orderNo(2)}).message(), u"该份单已经选择过, 请选择其他的生产单!"_s);
        // N has no stock row, so its order cannot be delivered.
        QCOMPARE(s.orderLine(orderNo(3), {}).message(), u"在仓库中没有您所输入的物料信息, 该种物料不能送货!"_s);
        const ResultOf<DeliveryLine> m = s.materialLine(u"Q"_s);
        QVERIFY(m);
        // Without an order, the bill price is the material's 参考销价, 0.38 from the order plant.
        QCOMPARE(m.value().billPrice, 0.38);
        QCOMPARE(m.value().stock, 1000.0);
        // The same stockless N, this time picked as a material.
        QCOMPARE(s.materialLine(u"N"_s).message(), u"该项物料从来没有入过仓库, 不能送货!"_s);
        // An exact name gives the client code; an unknown name gives no value.
        QCOMPARE(s.clientByName(u"南方茶业公司"_s), std::optional<QString>(kOther));
        QVERIFY(!s.clientByName(u"无此客户"_s));
    }

    // The reminder lists open orders due by today + 3 days.
    void dueOrders() {
        TestDb t;
        seed(t);
        Database& db = t.db();
        // Today is 2026-12-13 in these tests, so the cut-off is 12-16. The first three dates are
        // listed, the overdue 12-12 among them, and 12-17 is not.
        const QList<QDate> due{{2026, 12, 12}, {2026, 12, 13}, {2026, 12, 16}, {2026, 12, 17}};
        for (int i = 0; i < due.size(); ++i) addOrder(db, {.number = orderNo(i + 1), .due = due[i]});
        // This order is overdue but finished, so it is left out.
        addOrder(db, {.number = orderNo(9), .due = QDate(2026, 12, 10), .finished = true});
        const DataSet d = DeliveryService(t.ctx()).dueOrders();
        QStringList listed;
        // Columns are looked up by name, so their position in the result does not matter.
        for (const QVariantList& row : d.rows) listed << row.at(d.columns.indexOf(u"生产单号"_s)).toString();
        QCOMPARE(listed, (QStringList{orderNo(1), orderNo(2), orderNo(3)}));
        QCOMPARE(d.rows[0].at(d.columns.indexOf(u"产品名称"_s)).toString(), u"茶叶自立袋"_s);
        QCOMPARE(d.rows[0].at(d.columns.indexOf(u"客户名称"_s)).toString(), u"东方食品有限公司"_s);
    }

    // The list: 物料编号 matches exactly, the other columns contain the text.
    void listCriteria_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        // Two notes dated 12-13 give three lines: C01 with P and Q, and C02 with P. An empty text
        // matches all of them.
        QTest::newRow("everything") << u"客户名称"_s << QString() << 3;
        QTest::newRow("client contains") << u"客户名称"_s << u"南方"_s << 1;
        QTest::newRow("material exact") << u"物料编号"_s << u"P"_s << 2;
        // % is compared for equality with material codes and matches none.
        QTest::newRow("material never contains") << u"物料编号"_s << u"%"_s << 0;
        QTest::newRow("name contains") << u"物料名称"_s << u"陈皮"_s << 1;
        // Quotes are matched as plain characters, and no customer order number contains them.
        QTest::newRow("quotes are text") << u"客户订单号"_s << u"K' OR '1'='1"_s << 0;
    }
    void listCriteria() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(int, lines);
        TestDb t;
        seed(t);
        DeliveryService s(t.ctx());
        QVERIFY(s.save(note({line(u"P"_s, 10, 1), line(u"Q"_s, 10, 1)})));
        QVERIFY(s.save(note({line(u"P"_s, 10, 1)}, u"待付"_s, kOther)));
        const DataSet d = s.list({column, text, QDate(2026, 12, 10), QDate(2026, 12, 13)});
        QCOMPARE(d.rows.size(), lines);
        // Both notes are dated 12-13, outside 12-14 to 12-20.
        QVERIFY(s.list({column, text, QDate(2026, 12, 14), QDate(2026, 12, 20)}).rows.isEmpty());
    }

    // A note stored without its issue goes out through the issue window:
    // its lines, the orders and the receivables follow, once.
    void unissuedNoteThroughTheIssueWindow() {
        TestDb t;
        seed(t);
        Database& db = t.db();
        addOrder(db, {.number = orderNo(1), .delivered = 200});
        // A note dated 12-01, inserted directly with 出库标志 0 as if saved without its issue. Its
        // total of 263.5 is 255 for 300 of P against order 1 plus 8.5 for 5 of Q without an order.
        const QString sg = u"18SG20261201001"_s;
        db.exec(u"INSERT INTO Pro_生产送货单主表 (送货单号, 日期, 客户编号, 送货人, 支付方式, 已收金额, 金额合计, 机构编号, "
                u"完成标志, 出库标志) VALUES (?, ?, ?, '李师傅', '待付', 0, 263.5, '18', 0, 0)"_s,
                {sg, QDateTime(QDate(2026, 12, 1), QTime(0, 0)), kOrderClient});
        db.exec(u"INSERT INTO Pro_生产送货单子表 (送货单号, 生产单号, 物料编号, 送货数量, 已送数量, 单位, 开单单价, 开单金额, 客户订单号) "
                u"VALUES (?, ?, 'P', 300, 0, '个', 0.85, 255, 'KD-001')"_s,
                {sg, orderNo(1)});
        db.exec(u"INSERT INTO Pro_生产送货单子表 (送货单号, 生产单号, 物料编号, 送货数量, 已送数量, 单位, 开单单价, 开单金额, 客户订单号) "
                u"VALUES (?, '', 'Q', 5, 0, '个', 1.7, 8.5, 'KD-X')"_s,
                {sg});
        GoodsIssueService issues(t.ctx());
        // The issue type 发货出库 offers notes not yet issued as sources, and this note is the only
        // one.
        const IssueType& type = *issueType(u"发货出库"_s);
        const DataSet offered = issues.sources(type, {});
        QCOMPARE(offered.rows.size(), 1);
        // fromSource fills the issue from the note: the client as party, the deliverer as signer,
        // one line per note line, and the customer order number in each remark.
        const ResultOf<GoodsIssue> filled = issues.fromSource(type, sg);
        QVERIFY2(filled, qPrintable(filled.message()));
        GoodsIssue g = filled.value();
        QCOMPARE(g.partyCode, kOrderClient);
        QCOMPARE(g.signer, u"李师傅"_s);
        QCOMPARE(g.lines.size(), 2);
        QCOMPARE(g.lines[0].order, orderNo(1));
        QCOMPARE(g.lines[0].remark, u"KD-001"_s);
        QCOMPARE(g.lines[0].billPrice, 0.85);
        g.date = QDate(2026, 12, 12); // issued the day before today
        g.typeCode = u"202"_s;
        g.storekeeper = u"管理员"_s;
        const ResultOf<QString> no = issues.save(g);
        QVERIFY2(no, qPrintable(no.message()));

        Query h(db, u"SELECT 完成标志, 出库标志, 出库单号 FROM Pro_生产送货单主表"_s);
        h.exec();
        QVERIFY(h.next());
        QVERIFY(h.flag(u"完成标志"_s) && h.flag(u"出库标志"_s));
        QCOMPARE(h.text(2), no.value());
        // Both lines count as delivered: 300 + 5 = 305.
        QCOMPARE(num(db, u"SELECT SUM(已送数量) FROM Pro_生产送货单子表"_s), 305.0);
        Query o(db, u"SELECT 已送数量, 送货状态, 完成标志 FROM Pro_生产单主表"_s);
        o.exec();
        QVERIFY(o.next());
        // Order 1 reaches 200 + 300 = 500 and is marked 全部 and finished.
        QCOMPARE(o.num(0), 500.0);
        QCOMPARE(o.text(1), u"全部"_s);
        QVERIFY(o.flag(u"完成标志"_s));
        // Two receivables in insertion order, one per note line, each carrying its line's customer
        // order number.
        Query r(db, u"SELECT 订单编号, 对应单号, 单据金额, 数量, 单价, 日期 FROM Cas_应收款信息表 ORDER BY 序号"_s);
        r.exec();
        QVERIFY(r.next());
        QCOMPARE(r.text(0), u"KD-001"_s);
        QCOMPARE(r.text(1), sg);
        QCOMPARE(r.num(2), 255.0);
        QCOMPARE(r.dateTime(u"日期"_s).date(), QDate(2026, 12, 12)); // dated with the issue
        QVERIFY(r.next());
        QCOMPARE(r.text(0), u"KD-X"_s);
        QCOMPARE(r.num(2), 8.5);
        QVERIFY(!r.next());
        // Stock of P goes from 800 to 800 − 300 = 500.
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'P'"_s), 500.0);
        // Issued once: the picker no longer offers it and a second issue is refused.
        QVERIFY(issues.sources(type, {}).rows.isEmpty());
        // Snapshot after the first issue; saving the same issue again must leave it unchanged.
        const QString before = written(db);
        QVERIFY(!issues.save(g));
        QCOMPARE(written(db), before);
    }

    // Each layout prints the lines and totals; the priced ones the capital figures.
    void printsEachLayout_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("prices");
        // One row per layout that printChoices offers; only 通用送货单 and 送货单格式1 are expected to show
        // prices.
        for (const QString& c : DeliveryService::printChoices())
            QTest::newRow(qPrintable(c)) << c << (c == u"通用送货单"_s || c == u"送货单格式1"_s);
    }
    void printsEachLayout() {
        QFETCH(QString, choice);
        QFETCH(bool, prices);
        TestDb t;
        // A note for 300 of P at 0.85 plus 12.5 of Q at 2.4. Every layout prints the quantity
        // total, 300 + 12.5 = 312.5.
        const ResultOf<QString> no = deliverTheRest(t, {line(u"Q"_s, 12.5, 2.4)});
        QVERIFY2(no, qPrintable(no.message()));
        DeliveryService s(t.ctx());
        // A number with no note has nothing to print and gets this message.
        QCOMPARE(s.print(DeliveryService::entryFunction(), u"18SG20261213999"_s, choice).message(),
                 u"没有送货物品可打印!"_s);
        const ResultOf<RenderedReport> report = s.print(DeliveryService::entryFunction(), no.value(), choice);
        QVERIFY2(report, qPrintable(report.message()));
        const QString pdf = t.tempDir() + u"/delivery.pdf"_s;
        QVERIFY(writePdf(report.value(), pdf));
        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), "pdftotext extracted nothing");
        for (const QString& expected : {no.value(), u"东方食品有限公司"_s, u"王经理"_s, u"广州市天河路1号"_s, u"茶叶自立袋"_s,
                                        u"陈皮三边封袋"_s, u"KD-001"_s, u"312.5"_s})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        const QString capital = cnCapitalAmount(285.0); // 255.00 + 30.00
        // The capital figures and the 285.00 total appear only in the layouts with prices.
        QCOMPARE(text.contains(capital), prices);
        QCOMPARE(text.contains(u"285.00"_s), prices);
    }
};

TARVIK_TEST_MAIN(TestDeliveries)
#include "tst_deliveries.moc"
