// Customer returns: a save stores the return and credits the customer with a
// negative receivable per line, in one transaction, without touching stock.

#include "admin/LedgerCheck.h"
#include "core/FieldCheck.h"
#include "core/Transaction.h"
#include "core/report/Renderer.h"
#include "production/CustomerReturns.h"
#include "production/OrderTestPlant.h"
#include "support/PdfText.h"
#include "support/TestMain.h"
#include "warehouse/StockLedger.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// The order plant (client C01, products P and Q) with opening stock of P, and a
// client of another organisation.
void seed(TestDb& t) {
    // Organisation 18 gets warehouse 1801, client C01 and products P and Q from the order plant.
    // C19 belongs to organisation 19, so it exists in the table yet must be refused as a client of
    // this organisation.
    seedOrderPlant(t.db());
    t.db().exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('C19', '西部外机构客户', '19')"_s);
    // The opening stock of P, 100 pieces valued at 50, is written through the stock ledger and
    // committed before any test runs the service. It leaves the one journal row that
    // aReturnCreditsTheCustomer counts to show a return adds none.
    StockLedger ledger(t.ctx());
    Transaction tx(t.db());
    ledger.setOpeningStock({u"P"_s, u"1801"_s, 100, 0, 0.5, 50, 0, 0});
    tx.commit();
}

// One return line in the unit 个, with an empty remark unless one is given. Quantity and price go
// in unchecked, so the refusal rows can pass zero, negative or tiny values.
ReturnLine line(const QString& material, double quantity, double price, const QString& remark = {}) {
    ReturnLine l;
    l.material = material;
    l.unit = u"个"_s;
    l.quantity = quantity;
    l.price = price;
    l.remark = remark;
    return l;
}

// Dated 2026-12-12 with a reason, a handler and a clerk. The numbers the tests expect carry
// 20261213, so the number's date part does not come from this date. An empty client is passed to
// test the missing-customer refusal.
CustomerReturn customerReturn(const QList<ReturnLine>& lines, const QString& client = kOrderClient) {
    CustomerReturn r;
    r.date = QDate(2026, 12, 12);
    r.clientCode = client;
    r.reason = u"封口不牢"_s;
    r.handler = u"李明"_s;
    r.enteredBy = u"王芳"_s;
    r.lines = lines;
    return r;
}

// Counts every row of a table. The name is joined into the SQL, so callers pass only fixed table
// names.
int rows(Database& db, const QString& table) { return db.scalar(u"SELECT COUNT(*) FROM "_s + table).toInt(); }

// Whatever a return could write, and the stock it must not touch.
QString written(Database& db) {
    // Takes the row counts of the four tables a save could write and of the stock journal, then
    // P's stock, joined with '/'. Equal snapshots before and after a call mean nothing was
    // written.
    QStringList out;
    for (const QString& t : {u"Sel_退货单主表"_s, u"Sel_退货单子表"_s, u"Cas_应收款信息表"_s, u"Sys_操作流水表"_s,
                             u"Lib_库存变动表"_s})
        out << QString::number(rows(db, t));
    // scalar takes the first row, which is P's single stock row.
    out << db.scalar(u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'P'"_s).toString();
    return out.join(u'/');
}

} // namespace

class TestCustomerReturns : public QObject {
    Q_OBJECT
private slots:
    // Each line becomes a return line and a negative receivable; the stock
    // and the journal stay as they were.
    void aReturnCreditsTheCustomer_data() {
        // Each row holds a quantity, a price and the receivable's expected amount, which carries
        // the minus sign: 3 × 12.40 = 37.20 gives -37.20.
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount"); // the receivable's 单据金额
        QTest::newRow("3 at 12.40") << 3.0 << 12.40 << -37.20;
        QTest::newRow("2 at 10.5") << 2.0 << 10.5 << -21.0;
        // 1.333 × 0.3333 = 0.44429, which is 0.44 to the cent, so the stored amount is rounded
        // rather than the raw product.
        QTest::newRow("amount rounded to cents") << 1.333 << 0.3333 << -0.44;
        // A zero price still saves, with a zero amount.
        QTest::newRow("free goods back") << 5.0 << 0.0 << 0.0;
    }
    void aReturnCreditsTheCustomer() {
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(double, amount);
        TestDb t;
        seed(t);
        Database& db = t.db();
        // The snapshot is taken after seeding, so the inequality checked later shows the save
        // reached the counted tables.
        const QString before = written(db);
        const ResultOf<QString> no =
            CustomerReturnService(t.ctx()).save(customerReturn({line(u"P"_s, quantity, price, u"退回2箱"_s)}));
        QVERIFY2(no, qPrintable(no.message()));
        // The first return of the day starts with the organisation code 18, then carries 20261213
        // and the sequence 001.
        QCOMPARE(no.value(), u"18EP20261213001"_s);

        Query h(db, u"SELECT 机构编号, 日期, 退货金额, 客户编号, 退货原因, 经手人, 录入员 FROM Sel_退货单主表 WHERE 退货单号 = ?"_s);
        h.bind(no.value()).exec();
        QVERIFY(h.next());
        QCOMPARE(h.text(0), u"18"_s);
        QCOMPARE(h.dateTime(u"日期"_s).date(), QDate(2026, 12, 12));
        // The header and the line hold the amount as a positive figure (-amount); only the
        // receivable is negative.
        QCOMPARE(h.num(2), -amount);
        QCOMPARE(h.text(3), kOrderClient);
        QCOMPARE((QStringList{h.text(4), h.text(5), h.text(6)}), (QStringList{u"封口不牢"_s, u"李明"_s, u"王芳"_s}));
        Query l(db, u"SELECT 物料编号, 单位, 单价, 数量, 金额合计, 备注 FROM Sel_退货单子表 WHERE 退货单号 = ?"_s);
        l.bind(no.value()).exec();
        QVERIFY(l.next());
        QCOMPARE((QStringList{l.text(0), l.text(1), l.text(5)}), (QStringList{u"P"_s, u"个"_s, u"退回2箱"_s}));
        QCOMPARE(l.num(2), price);
        QCOMPARE(l.num(3), quantity);
        QCOMPARE(l.num(4), -amount);

        // The query has no filter, so exactly one receivable may exist after the save; the
        // !r.next() below shows that one line makes one receivable.
        Query r(db, u"SELECT 机构编号, 客户编号, 订单编号, 对应单号, 单据金额, 已收金额, 日期, 物料编号, 物料描述, 单位, "
                    u"数量, 单价, 金额合计, 单据类别, 款项类别, 完成标志 FROM Cas_应收款信息表"_s);
        r.exec();
        QVERIFY(r.next());
        QCOMPARE((QStringList{r.text(0), r.text(1), r.text(2), r.text(3)}),
                 (QStringList{u"18"_s, kOrderClient, QString(), no.value()}));
        QCOMPARE(r.num(4), amount);
        QCOMPARE(r.num(5), 0.0);
        QCOMPARE(r.dateTime(u"日期"_s).date(), QDate(2026, 12, 12));
        QCOMPARE((QStringList{r.text(7), r.text(8), r.text(9)}), (QStringList{u"P"_s, u"茶叶自立袋"_s, u"个"_s}));
        // The quantity is negated on the receivable while the price keeps its sign, so quantity ×
        // price matches the negative amount.
        QCOMPARE(r.num(10), -quantity);
        QCOMPARE(r.num(11), price);
        QCOMPARE(r.num(12), amount);
        // The receivable is filed as 退货单 under 应收货款 and left open (完成标志 0) with nothing received.
        QCOMPARE((QStringList{r.text(13), r.text(14), r.text(15)}), (QStringList{u"退货单"_s, u"应收货款"_s, u"0"_s}));
        QVERIFY(!r.next());

        // No stock row or journal row changes; the log says what was saved.
        QCOMPARE(rows(db, u"Lib_库存变动表"_s), 1); // the opening stock's
        QCOMPARE(db.scalar(u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'P'"_s).toDouble(), 100.0);
        QCOMPARE(db.scalar(u"SELECT 库存成本 FROM Lib_库存信息表 WHERE 物料编号 = 'P'"_s).toDouble(), 50.0);
        // The log row is matched on its whole text: the prefix followed by the return number.
        QVERIFY(db.exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = ?"_s, {u"新建退货单, 单号: "_s + no.value()}));
        QVERIFY(written(db) != before);
        // The ledger check runs over the whole database after the save and prints any violations
        // it finds.
        const LedgerReport books = checkLedger(db);
        QVERIFY2(books.ok(), qPrintable(books.violations.join(u'\n')));
    }

    // Two lines, two receivables; the next return takes the next number.
    void linesAndNumbers() {
        TestDb t;
        seed(t);
        CustomerReturnService s(t.ctx());
        // 3 × 12.40 + 2 × 10.5 = 37.20 + 21.00 = 58.2 for the first return. The second return,
        // saved the same day, takes the sequence 002.
        const ResultOf<QString> first = s.save(customerReturn({line(u"P"_s, 3, 12.40), line(u"Q"_s, 2, 10.5)}));
        QVERIFY2(first, qPrintable(first.message()));
        const ResultOf<QString> second = s.save(customerReturn({line(u"Q"_s, 1, 1)}));
        QVERIFY2(second, qPrintable(second.message()));
        QCOMPARE(second.value(), u"18EP20261213002"_s);
        Database& db = t.db();
        QCOMPARE(db.scalar(u"SELECT 退货金额 FROM Sel_退货单主表 WHERE 退货单号 = ?"_s, {first.value()}).toDouble(), 58.2);
        QCOMPARE(db.scalar(u"SELECT SUM(单据金额) FROM Cas_应收款信息表 WHERE 对应单号 = ?"_s, {first.value()}).toDouble(),
                 -58.2);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 对应单号 = ?"_s, {first.value()}).toInt(), 2);

        // Read back as the display shows it: lines in their order with the material's name.
        const std::optional<CustomerReturn> back = s.load(first.value());
        QVERIFY(back);
        QCOMPARE(back->clientName, u"东方食品有限公司"_s);
        QCOMPARE(back->lines.size(), 2);
        QCOMPARE(back->lines[1].material, u"Q"_s);
        QCOMPARE(back->lines[1].name, u"陈皮三边封袋"_s);
        // amount() of the second line is 2 × 10.5 = 21.0. total() sums both lines to 58.2,
        // positive as on the header.
        QCOMPARE(back->lines[1].amount(), 21.0);
        QCOMPARE(back->total(), 58.2);
    }

    // Refused with the message and the field to correct; nothing written.
    void badReturnsAreRefused_data() {
        QTest::addColumn<CustomerReturn>("r");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // A valid line, used wherever only the header is wrong.
        const QList<ReturnLine> good{line(u"P"_s, 3, 12.4)};
        // One message covers a zero quantity, a negative quantity and a line with no material. It
        // also covers a quantity under a thousandth, even when another line is valid.
        const QString lineMessage = u"请选择退货物料和输入退货数量, 再进行保存!"_s;
        CustomerReturn noReason = customerReturn(good);
        // A reason made only of blanks counts as no reason.
        noReason.reason = u"  "_s;
        CustomerReturn longReason = customerReturn(good);
        // 201 characters, one over the 200 that tooLongMessage names. The remark row below is 51
        // against 50.
        longReason.reason = QString(201, u'退');
        QTest::newRow("no customer") << customerReturn(good, QString()) << u"请选择对应的退货单位, 然后再进行保存!"_s
                                     << u"客户名称"_s;
        QTest::newRow("no reason") << noReason << u"请填写退货原因, 然后再进行保存!"_s << u"退货原因"_s;
        QTest::newRow("no lines") << customerReturn({}) << u"请选择退货对应的物料, 然后再进行保存!"_s << u"物料编号"_s;
        QTest::newRow("quantity 0") << customerReturn({line(u"P"_s, 0, 12.4)}) << lineMessage << u"退货数量"_s;
        QTest::newRow("quantity below a thousandth")
            << customerReturn({line(u"P"_s, 3, 1), line(u"Q"_s, 0.0004, 1)}) << lineMessage << u"退货数量"_s;
        QTest::newRow("negative quantity") << customerReturn({line(u"P"_s, -3, 12.4)}) << lineMessage << u"退货数量"_s;
        QTest::newRow("a line without material") << customerReturn({line(QString(), 3, 12.4)}) << lineMessage
                                                 << u"退货数量"_s;
        QTest::newRow("negative price") << customerReturn({line(u"P"_s, 3, -12.4)}) << u"退货单价不能为负数, 请修改!"_s
                                        << u"单价"_s;
        QTest::newRow("another organisation's client")
            << customerReturn(good, u"C19"_s) << u"退货单位不是本机构的客户, 请重新选择!"_s << u"客户名称"_s;
        // A code with quotes in it matches no client and gets the same message as another
        // organisation's client.
        QTest::newRow("an unknown client") << customerReturn(good, u"P01' OR '1'='1"_s)
                                           << u"退货单位不是本机构的客户, 请重新选择!"_s << u"客户名称"_s;
        // The unknown code is written into the message.
        QTest::newRow("an unknown material") << customerReturn({line(u"ZZ"_s, 1, 1)}) << u"系统中没有编号为ZZ的物料信息!"_s
                                             << u"物料编号"_s;
        QTest::newRow("a reason over its width") << longReason << tooLongMessage(u"退货原因"_s, 200) << u"退货原因"_s;
        QTest::newRow("a remark over its width") << customerReturn({line(u"P"_s, 1, 1, QString(51, u'x'))})
                                                 << tooLongMessage(u"备注"_s, 50) << u"备注"_s;
    }
    // The seed runs fresh for each row, and the snapshot must be unchanged after the refusal, so a
    // failed save leaves no partial rows.
    void badReturnsAreRefused() {
        QFETCH(CustomerReturn, r);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestDb t;
        seed(t);
        const QString before = written(t.db());
        const ResultOf<QString> saved = CustomerReturnService(t.ctx()).save(r);
        QVERIFY(!saved);
        QCOMPARE(saved.message(), message);
        QCOMPARE(saved.field(), field);
        QCOMPARE(written(t.db()), before);
    }

    // The material picker's line, and a material chosen twice.
    void materialLines() {
        TestDb t;
        seed(t);
        CustomerReturnService s(t.ctx());
        // The second argument lists the materials already on the return. Q is not among them, so
        // its name, size and unit come back.
        const ResultOf<ReturnLine> l = s.materialLine(u"Q"_s, {u"P"_s});
        QVERIFY2(l, qPrintable(l.message()));
        QCOMPARE((QStringList{l.value().name, l.value().size, l.value().unit}),
                 (QStringList{u"陈皮三边封袋"_s, u"180*260"_s, u"个"_s}));
        const ResultOf<ReturnLine> again = s.materialLine(u"P"_s, {u"P"_s});
        // P is already in the list, so it is refused.
        QVERIFY(!again);
        QCOMPARE(again.message(), u"该种物料已经被选择, 不能重复选择!"_s);
    }

    // The query: one row per line in the date range; 物料编号 matches exactly,
    // the other columns text containing the criterion (quotes and % are text).
    void findMatchesTheCriteria_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QStringList>("materials");
        // Most rows use the range from 2026-11-13 to the end date 2026-12-13 given to find below.
        const QDate monthAgo(2026, 11, 13);
        // Three lines in all: P and Q from the return of 12-12, and P from the older return of
        // 12-01.
        QTest::newRow("everything in range") << QString() << QString() << monthAgo << QStringList{u"P"_s, u"Q"_s, u"P"_s};
        QTest::newRow("material number exact") << u"物料编号"_s << u"P"_s << monthAgo << QStringList{u"P"_s, u"P"_s};
        // A partial code matches nothing, because 物料编号 is compared for equality.
        QTest::newRow("material number part") << u"物料编号"_s << u"陈"_s << monthAgo << QStringList{};
        QTest::newRow("material name contains") << u"物料名称"_s << u"陈皮"_s << monthAgo << QStringList{u"Q"_s};
        QTest::newRow("client name contains") << u"客户名称"_s << u"东方"_s << monthAgo << QStringList{u"P"_s, u"Q"_s, u"P"_s};
        // Only the older return's reason contains the quote and the percent sign.
        QTest::newRow("reason with a quote") << u"退货原因"_s << u"O'Neil 5%"_s << monthAgo << QStringList{u"P"_s};
        // If % were a wildcard this row would match every return; it matches only the older one.
        QTest::newRow("the percent sign is text") << u"退货原因"_s << u"%"_s << monthAgo << QStringList{u"P"_s};
        // A range starting at 12-12 leaves out the return of 12-01.
        QTest::newRow("dates exclude the older") << QString() << QString() << QDate(2026, 12, 12)
                                                 << QStringList{u"P"_s, u"Q"_s};
    }
    void findMatchesTheCriteria() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QDate, from);
        QFETCH(QStringList, materials);
        TestDb t;
        seed(t);
        CustomerReturnService s(t.ctx());
        QVERIFY(s.save(customerReturn({line(u"P"_s, 3, 12.4), line(u"Q"_s, 2, 10.5)})));
        CustomerReturn older = customerReturn({line(u"P"_s, 1, 1)});
        older.date = QDate(2026, 12, 1);
        older.reason = u"O'Neil 5% 色差"_s;
        QVERIFY(s.save(older));
        // find takes the column, the text and the date range.
        const DataSet found = s.find({column, text, from, QDate(2026, 12, 13)});
        QCOMPARE(found.columns, (QStringList{u"退货单号"_s, u"日期"_s, u"客户名称"_s, u"物料名称"_s, u"单位"_s,
                                             u"退货数量"_s, u"单价"_s, u"金额合计"_s, u"退货原因"_s}));
        QStringList got, numbers;
        for (const QVariantList& row : found.rows) {
            // Column 3 holds the material name. It is mapped back to its code so the test compares
            // codes, which works because P and Q have different names.
            got << t.db().scalar(u"SELECT 物料编号 FROM Bas_物料信息表 WHERE 物料描述 = ?"_s, {row.value(3)}).toString();
            numbers << row.value(0).toString();
        }
        // Rows must come in the order of the return number, compared as text.
        QVERIFY(std::is_sorted(numbers.begin(), numbers.end())); // by 退货单号
        // Both lists are sorted, so lines sharing a return number may arrive in any order.
        std::sort(got.begin(), got.end());
        std::sort(materials.begin(), materials.end());
        QCOMPARE(got, materials);
    }

    // The printout through the stored format: header, lines, total and the
    // total in capital figures.
    void printing() {
        TestDb t;
        seed(t);
        CustomerReturnService s(t.ctx());
        const ResultOf<QString> no = s.save(customerReturn({line(u"P"_s, 3, 12.40), line(u"Q"_s, 2, 10.5)}));
        QVERIFY2(no, qPrintable(no.message()));
        // print takes the calling function and the return number.
        const ResultOf<RenderedReport> report = s.print(CustomerReturnService::entryFunction(), no.value());
        QVERIFY2(report, qPrintable(report.message()));
        const QString pdf = t.tempDir() + u"/return.pdf"_s;
        QVERIFY(writePdf(report.value(), pdf));
        const QString text = pdfText(pdf);
        // pdfText runs pdftotext; an empty result fails here with this message.
        QVERIFY2(!text.isEmpty(), "pdftotext extracted nothing");
        // The checks look for the number, the client, the reason, both names, 37.20, 21.00, the
        // total 58.20, that total in capital figures, the handler and the clerk.
        for (const QString& p : {no.value(), u"东方食品有限公司"_s, u"封口不牢"_s, u"茶叶自立袋"_s, u"陈皮三边封袋"_s,
                                 u"37.20"_s, u"21.00"_s, u"58.20"_s, u"伍拾捌元贰角整"_s, u"李明"_s, u"王芳"_s})
            QVERIFY2(text.contains(p), qPrintable(p + u" in "_s + text));

        // Without its print format row the printout is refused.
        t.db().exec(u"UPDATE Sys_打印格式表 SET 生效标志 = 0 WHERE 报表名称 = '退货单'"_s);
        // With the 退货单 format row no longer in effect, print refuses with this message.
        const ResultOf<RenderedReport> missing = s.print(CustomerReturnService::entryFunction(), no.value());
        QVERIFY(!missing);
        QCOMPARE(missing.message(), u"报表系统表的数据被人为破坏，请与开发商联系！"_s);
    }
};

// Registers CustomerReturn as a metatype so it can serve as a QTest data column and a QFETCH
// value.
Q_DECLARE_METATYPE(tarvik::CustomerReturn)

TARVIK_TEST_MAIN(TestCustomerReturns)
#include "tst_customer_returns.moc"
