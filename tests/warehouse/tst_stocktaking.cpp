// Stocktaking notes: the differences posted to the counted rows, the
// refusals that leave everything as it was, the lines a picked material
// gives, and the stored note found, loaded and printed.

#include "core/report/Renderer.h"
#include "support/PdfText.h"
#include "support/TestMain.h"
#include "warehouse/Stocktaking.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Warehouses 1801 (原料仓) and 1802 (成品仓). M1 (20 worth 160) and M2 (0
// worth 2) in 1801; M1 also has a row in 1802, and organisation 19 a row of
// M1 in 1801: neither may move. M3 was never received; M5 only by
// organisation 19.
void seed(Database& db) {
    // Organisation 18 owns 1801 and 1802, and warehouse 1901 belongs to organisation 19, so the
    // warehouse list built for organisation 18 expects two rows.
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 仓库用途, 默认标志, 机构编号) VALUES "
            u"('1801', '原料仓', '原材料', 0, '18'), ('1802', '成品仓', '成品', 1, '18'), ('1901', '外厂仓', '', 0, '19')"_s);
    // All four materials are registered to warehouse 1801 for organisation 18. Only M1 and M2 get
    // stock rows of that organisation, which makes M3 and M5 the cases a picked material is
    // refused for.
    const QList<QPair<QString, QString>> materials{
        {u"M1"_s, u"BOPP印刷膜"_s}, {u"M2"_s, u"PE热封膜"_s}, {u"M3"_s, u"油墨"_s}, {u"M5"_s, u"胶水"_s}};
    for (const auto& [no, name] : materials)
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 仓库编号, 机构编号) "
                u"VALUES (?, ?, '0.03*520', '公斤', '1801', '18')"_s,
                {no, name});
    // The arguments are quantity, value and average cost, in that order. M2's row pairs a zero
    // quantity with a value of 2, so a surplus on it must add to the value that is left.
    const auto row = [&db](const QString& organ, const QString& warehouse, const QString& material, double qty,
                           double value, double avg) {
        db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
                u"VALUES (?, ?, ?, ?, ?, ?)"_s,
                {organ, warehouse, material, qty, value, avg});
    };
    row(u"18"_s, u"1801"_s, u"M1"_s, 20, 160, 8);
    row(u"18"_s, u"1801"_s, u"M2"_s, 0, 2, 0);
    row(u"18"_s, u"1802"_s, u"M1"_s, 5, 50, 10);
    row(u"19"_s, u"1801"_s, u"M1"_s, 20, 160, 8);
    row(u"19"_s, u"1801"_s, u"M5"_s, 1, 1, 1);
}

// The defaulted == compares the three doubles exactly, so the expected figures must come out with
// no rounding residue.
struct Row {
    double qty = 0, value = 0, avg = 0;
    bool operator==(const Row&) const = default;
};
// A missing row yields -1 in every field, which tells a vanished row apart from one counted down
// to zero.
Row stockRow(Database& db, const QString& organ, const QString& warehouse, const QString& material) {
    Query q(db, u"SELECT 实有库存, 库存成本, 平均成本 FROM Lib_库存信息表 WHERE 机构编号 = ? AND 仓库编号 = ? AND 物料编号 = ?"_s);
    q.bind(organ).bind(warehouse).bind(material).exec();
    return q.next() ? Row{q.num(0), q.num(1), q.num(2)} : Row{-1, -1, -1};
}

// Every line is put in warehouse 1801 with unit 公斤, matching the seeded material records.
StocktakingLine line(const QString& material, double difference, double price, const QString& remark = {}) {
    StocktakingLine l;
    l.warehouse = u"1801"_s;
    l.material = material;
    l.unit = u"公斤"_s;
    l.difference = difference;
    l.price = price;
    l.remark = remark;
    return l;
}

// The note is dated 2026-12-12, one day before the context's today. The find checks rely on that
// gap, and the saved number carries 20261213, not the note's date.
StocktakingNote note(const QList<StocktakingLine>& lines) {
    StocktakingNote n;
    n.date = QDate(2026, 12, 12);
    n.counter = u"王强"_s;
    n.storekeeper = u"李梅"_s;
    n.remark = u"年终盘点"_s;
    n.lines = lines;
    return n;
}

// Whatever a save writes.
int written(Database& db) {
    // The row counts of the four tables are summed. A refusal must leave this sum exactly where it
    // was before the save.
    int n = 0;
    for (const QString& t : {u"Lib_盘点单主表"_s, u"Lib_盘点单子表"_s, u"Lib_库存变动表"_s, u"Sys_操作流水表"_s})
        n += db.scalar(u"SELECT COUNT(*) FROM "_s + t).toInt();
    return n;
}

} // namespace

class TestStocktaking : public QObject {
    Q_OBJECT
private slots:
    // One non-zero line on the counted row of (organisation, material,
    // warehouse), with a zero line beside it that is left out.
    void differencesPostToTheCountedRow_data() {
        QTest::addColumn<QString>("material");
        QTest::addColumn<double>("difference");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("avg");
        // 20 − 3 = 17 units, 160 − 3 × 8 = 136 worth, and 136 / 17 keeps the average at 8.
        QTest::newRow("loss of 3 at 8") << u"M1"_s << -3.0 << 8.0 << 17.0 << 136.0 << 8.0;
        // The value 2 already on the row is kept: 2 + 4 × 9.5 = 40, and 40 / 4 gives an average of
        // 10, not the line price.
        QTest::newRow("surplus of 4 at 9.5 on an empty row") << u"M2"_s << 4.0 << 9.5 << 4.0 << 40.0 << 10.0;
        // Quantity and value both reach 0, and the average stays 8 instead of being recomputed
        // from a zero quantity.
        QTest::newRow("loss of everything keeps the average") << u"M1"_s << -20.0 << 8.0 << 0.0 << 0.0 << 8.0;
        // The difference 1.5004999 is kept as 1.5 at three decimals. So 20 + 1.5 = 21.5 and 160 +
        // 1.5 × 8 = 172, with no trace of the dropped digits.
        QTest::newRow("difference at 3 decimals") << u"M1"_s << 0.0004999 + 1.5 << 8.0 << 21.5 << 172.0 << 8.0;
    }
    void differencesPostToTheCountedRow() {
        QFETCH(QString, material);
        QFETCH(double, difference);
        QFETCH(double, price);
        QFETCH(double, qty);
        QFETCH(double, value);
        QFETCH(double, avg);
        TestDb t;
        Database& db = t.db();
        seed(db);
        // The other material gets a zero-difference line, which must neither post a movement nor
        // touch its row.
        const QString other = material == u"M1"_s ? u"M2"_s : u"M1"_s;
        const Row otherBefore = stockRow(db, u"18"_s, u"1801"_s, other);
        const ResultOf<QString> no =
            StocktakingService(t.ctx()).save(note({line(material, difference, price, u"破损"_s), line(other, 0, 5)}));
        QVERIFY2(no, qPrintable(no.message()));
        // The expected number is organisation 18, CL, the context's day and a three-digit sequence
        // that starts at 001.
        QCOMPARE(no.value(), u"18CL20261213001"_s);

        QCOMPARE(stockRow(db, u"18"_s, u"1801"_s, material), (Row{qty, value, avg}));
        QCOMPARE(stockRow(db, u"18"_s, u"1801"_s, other), otherBefore);
        // The same material in another warehouse, and in the same warehouse under organisation 19,
        // must stay as seeded. Posting keys on organisation, warehouse and material together.
        QCOMPARE(stockRow(db, u"18"_s, u"1802"_s, u"M1"_s), (Row{5, 50, 10}));
        QCOMPARE(stockRow(db, u"19"_s, u"1801"_s, u"M1"_s), (Row{20, 160, 8}));

        // The posted difference is taken from the expected quantity, not from the input. For the
        // 1.5004999 case it is 21.5 − 20 = 1.5, and for M2 it is 4 − 0 = 4.
        const double d = qty - (material == u"M1"_s ? 20 : 0);
        Query j(db, u"SELECT 物料编号, 仓库编号, 入库数量, 入库单价, 出库数量, 出库单价, 类型编号, 对应单号, 单据类型, "
                    u"当时库存, 库存金额, 单据日期, 机构编号 FROM Lib_库存变动表"_s);
        j.exec();
        QVERIFY(j.next());
        QCOMPARE(j.text(0), material);
        QCOMPARE(j.text(1), u"1801"_s);
        // A loss is stored as a negative 入库数量 rather than in the outgoing columns, which the zero
        // sum on the next lines checks.
        QCOMPARE(j.num(2), d);
        QCOMPARE(j.num(3), price);
        QCOMPARE(j.num(4) + j.num(5), 0.0);
        QCOMPARE(j.text(6), u"301"_s);
        QCOMPARE(j.text(7), no.value());
        QCOMPARE(j.text(8), u"盘点单"_s);
        // The movement records the row as it stands after posting: quantity and value, not the
        // difference.
        QCOMPARE(j.num(9), qty);
        QCOMPARE(j.num(10), value);
        QCOMPARE(j.dateTime(u"单据日期"_s).date(), QDate(2026, 12, 12));
        QCOMPARE(j.text(12), u"18"_s);
        QVERIFY(!j.next()); // the zero line posts nothing

        Query h(db, u"SELECT 盘点单号, 日期, 盘点日期, 机构编号, 盘点员, 仓管员, 备注 FROM Lib_盘点单主表"_s);
        h.exec();
        QVERIFY(h.next());
        QCOMPARE(h.text(0), no.value());
        QCOMPARE(h.dateTime(u"日期"_s).date(), QDate(2026, 12, 12));
        QCOMPARE(h.dateTime(u"盘点日期"_s).date(), QDate(2026, 12, 12));
        QCOMPARE((QStringList{h.text(3), h.text(4), h.text(5), h.text(6)}),
                 (QStringList{u"18"_s, u"王强"_s, u"李梅"_s, u"年终盘点"_s}));
        Query l(db, u"SELECT 盘点单号, 物料编号, 仓库编号, 单位, 数量, 单价, 金额合计, 备注 FROM Lib_盘点单子表"_s);
        l.exec();
        QVERIFY(l.next());
        QCOMPARE((QStringList{l.text(0), l.text(1), l.text(2), l.text(3), l.text(7)}),
                 (QStringList{no.value(), material, u"1801"_s, u"公斤"_s, u"破损"_s}));
        QCOMPARE(l.num(4), d);
        QCOMPARE(l.num(5), price);
        // The line amount is the posted difference times the price, for example −3 × 8 = −24.
        QCOMPARE(l.num(6), d * price);
        QVERIFY(!l.next());
        QCOMPARE(db.scalar(u"SELECT 操作内容 FROM Sys_操作流水表"_s).toString(), u"录入盘点差异单, 单号: "_s + no.value());
    }

    // Refused before anything is written: the stock, the tables and the
    // log stay as they were.
    void refusalsWriteNothing_data() {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("message");
        QTest::newRow("no non-zero line") << u"zero"_s << u"盘点差异单中没有差异数量不为零的物料, 请输入差异数量再保存!"_s;
        QTest::newRow("the row went after the line was picked")
            << u"vanished"_s << u"物料M2在仓库1801中已没有库存记录, 不能做盘盈盘损!"_s;
        QTest::newRow("a material twice") << u"twice"_s << StocktakingService::duplicateMessage();
        QTest::newRow("remark over its width") << u"long"_s << QString();
        QTest::newRow("no right to enter") << u"right"_s << QString();
    }
    void refusalsWriteNothing() {
        QFETCH(QString, case_);
        QFETCH(QString, message);
        TestDb t;
        Database& db = t.db();
        seed(db);
        QList<StocktakingLine> lines{line(u"M1"_s, -3, 8), line(u"M2"_s, 4, 9.5)};
        // The expected refusal shows that 0.0004 rounds to zero and that a line with no material
        // does not count, even with a difference of 5.
        if (case_ == u"zero"_s) lines = {line(u"M1"_s, 0.0004, 8), line(u"M2"_s, 0, 9.5), line(QString(), 5, 1)};
        // M2's row is deleted after the line list is built, so the M2 line names a row that no
        // longer exists.
        if (case_ == u"vanished"_s) db.exec(u"DELETE FROM Lib_库存信息表 WHERE 机构编号 = '18' AND 物料编号 = 'M2'"_s);
        if (case_ == u"twice"_s) lines << line(u"M1"_s, 1, 8);
        // The 37-character remark must be refused with a non-empty message; the exact wording is
        // not checked.
        if (case_ == u"long"_s) lines[1].remark = QString(37, u'盘');
        // The user holds only the find function's right, not the right to enter a note.
        if (case_ == u"right"_s) {
            t.addUser(u"180002"_s, u"李四"_s, {{StocktakingService::findFunction(), u"*"_s}});
            t.actAs(u"180002"_s);
        }
        const int before = written(db);
        const ResultOf<QString> no = StocktakingService(t.ctx()).save(note(lines));
        QVERIFY(!no);
        if (!message.isEmpty()) QCOMPARE(no.message(), message);
        QVERIFY(!no.message().isEmpty());
        QCOMPARE(written(db), before);
        // M1 is the first line, yet its row stays as seeded, so the refusal comes before any line
        // is posted.
        QCOMPARE(stockRow(db, u"18"_s, u"1801"_s, u"M1"_s), (Row{20, 160, 8}));
    }

    // The line a material picked in the window gives, or why it is refused.
    void pickedMaterials_data() {
        QTest::addColumn<QString>("material");
        QTest::addColumn<QStringList>("onNote");
        QTest::addColumn<QString>("message"); // empty: a line at the row's average cost
        QTest::addColumn<double>("price");
        // The price 8 is M1's average cost on organisation 18's row in 1801.
        QTest::newRow("counted row in its warehouse") << u"M1"_s << QStringList{u"M2"_s} << QString() << 8.0;
        QTest::newRow("already on the note") << u"M1"_s << QStringList{u"M1"_s} << StocktakingService::duplicateMessage()
                                             << 0.0;
        QTest::newRow("never received") << u"M3"_s << QStringList{} << StocktakingService::neverStockedMessage() << 0.0;
        // M5 has stock only under organisation 19, so for organisation 18 it counts as never
        // stocked.
        QTest::newRow("received by another organisation only")
            << u"M5"_s << QStringList{} << StocktakingService::neverStockedMessage() << 0.0;
    }
    void pickedMaterials() {
        QFETCH(QString, material);
        QFETCH(QStringList, onNote);
        QFETCH(QString, message);
        QFETCH(double, price);
        TestDb t;
        seed(t.db());
        const ResultOf<StocktakingLine> l = StocktakingService(t.ctx()).materialLine(material, onNote);
        if (!message.isEmpty()) {
            QVERIFY(!l);
            QCOMPARE(l.message(), message);
            return;
        }
        QVERIFY2(l, qPrintable(l.message()));
        QCOMPARE((QStringList{l.value().material, l.value().name, l.value().unit, l.value().warehouse}),
                 (QStringList{material, u"BOPP印刷膜"_s, u"公斤"_s, u"1801"_s}));
        QCOMPARE(l.value().price, price);
    }

    // The warehouses and the stock of one, as the count sheet lists them.
    void countSheetLists() {
        TestDb t;
        seed(t.db());
        StocktakingService s(t.ctx());
        const DataSet houses = s.warehouses();
        QCOMPARE(houses.columns, (QStringList{u"仓库编号"_s, u"仓库名称"_s, u"仓库用途"_s, u"成品仓标志"_s}));
        // The expected order puts 1802 in the second row.
        QCOMPARE(houses.rows.size(), 2);
        QCOMPARE(houses.value(1, 0).toString(), u"1802"_s);
        const DataSet stock = s.stock(u"1801"_s);
        QCOMPARE(stock.columns,
                 (QStringList{u"仓库编号"_s, u"物料编号"_s, u"物料描述"_s, u"规格"_s, u"单位"_s, u"实有库存"_s}));
        QStringList materials;
        for (int r = 0; r < stock.rows.size(); ++r) materials << stock.value(r, 1).toString();
        // M2 is listed even at zero quantity. M3, M5 and organisation 19's rows are not listed.
        QCOMPARE(materials, (QStringList{u"M1"_s, u"M2"_s}));
        QCOMPARE(stock.value(0, 5).toDouble(), 20.0);

        const ResultOf<RenderedReport> sheet = s.printCountSheet(StocktakingService::countFunction(), u"原料仓"_s, stock);
        QVERIFY2(sheet, qPrintable(sheet.message()));
        const QString pdf = t.tempDir() + u"/count.pdf"_s;
        QVERIFY(writePdf(sheet.value(), pdf));
        const QString text = pdfText(pdf);
        // The quantity 20 is printed with three decimals.
        for (const QString& s : {u"盘点表"_s, u"仓库：原料仓"_s, u"BOPP印刷膜"_s, u"PE热封膜"_s, u"20.000"_s})
            QVERIFY2(text.contains(s), qPrintable(s + u" in "_s + text));
    }

    // A stored note: found by a header column within the dates, loaded with
    // its lines, printed with the format "盘点单".
    void storedNoteFoundLoadedPrinted() {
        TestDb t;
        seed(t.db());
        StocktakingService s(t.ctx());
        // The line amounts are −3 × 8 = −24 and 4 × 9.5 = 38, which make a total of 14.
        const ResultOf<QString> no = s.save(note({line(u"M1"_s, -3, 8, u"破损"_s), line(u"M2"_s, 4, 9.5)}));
        QVERIFY2(no, qPrintable(no.message()));

        const auto found = [&](const QString& column, const QString& text, const QDate& from) {
            // The criterion is a header column, the text to look for and a date range that ends
            // today.
            return s.find({column, text, from, t.ctx().today()}).rows.size();
        };
        QCOMPARE(found(u"盘点员"_s, u"王"_s, t.ctx().today().addDays(-10)), 1);
        QCOMPARE(found(u"备注"_s, u"年中"_s, t.ctx().today().addDays(-10)), 0);
        QCOMPARE(found(u"盘点员"_s, u"王"_s, t.ctx().today()), 0); // dated the day before
        // The column name is unknown, so no text criterion applies and the dates alone find the
        // note.
        QCOMPARE(found(u"no column'; --"_s, u"王"_s, t.ctx().today().addDays(-10)), 1); // unknown column: no criterion

        const std::optional<StocktakingNote> n = s.load(no.value());
        QVERIFY(n);
        QCOMPARE(n->date, QDate(2026, 12, 12));
        QCOMPARE(n->lines.size(), 2);
        QCOMPARE(n->lines[1].name, u"PE热封膜"_s);
        // The total is the sum of the line amounts: −24 + 38 = 14.
        QCOMPARE(n->total(), 14.0);

        const ResultOf<RenderedReport> report = s.print(StocktakingService::findFunction(), no.value());
        QVERIFY2(report, qPrintable(report.message()));
        const QString pdf = t.tempDir() + u"/note.pdf"_s;
        QVERIFY(writePdf(report.value(), pdf));
        const QString text = pdfText(pdf);
        for (const QString& s : {no.value(), u"盘点差异单"_s, u"王强"_s, u"BOPP印刷膜"_s, u"-3.000"_s, u"-24.00"_s,
                                 u"38.00"_s, u"14.00"_s, u"破损"_s})
            QVERIFY2(text.contains(s), qPrintable(s + u" in "_s + text));

        // without the print format row the note does not print
        t.db().exec(u"DELETE FROM Sys_打印格式表 WHERE 报表名称 = '盘点单'"_s);
        // The print format row named 盘点单 has been deleted, so printing is refused with the
        // system-table message.
        const ResultOf<RenderedReport> missing = s.print(StocktakingService::findFunction(), no.value());
        QVERIFY(!missing);
        QCOMPARE(missing.message(), u"报表系统表的数据被人为破坏，请与开发商联系！"_s);
    }
};

TARVIK_TEST_MAIN(TestStocktaking)
#include "tst_stocktaking.moc"
