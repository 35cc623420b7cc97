// The stock query, the stock alarm and the comparison of a bill of
// materials with stock: criteria, orders, edge cases of the alarm, the
// organisation's own rows only, costs only with 全查, and the exported sheets.

#include "basic/ui/BasicUiTest.h"
#include "core/sheet/SheetReader.h"
#include "support/GridInput.h"
#include "support/TestMain.h"
#include "warehouse/StockQueries.h"
#include "warehouse/ui/StockQueryWindows.h"

#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Organisation 18: two warehouses, two categories, four materials with five
// stock rows (M1 in both warehouses); organisation 19 keeps a row of M1 of
// its own, far below its minimum. A product P1 with the components C1, C2
// and C3 (C1 has a row in organisation 19 first, then two in 18).
void seed(Database& db) {
    // Warehouses 1801 and 1802 belong to organisation 18 and 1901 to organisation 19; stock rows
    // in 1901 belong to organisation 19 and must stay out of every result.
    for (const auto& [no, name, organ] : QList<std::tuple<QString, QString, QString>>{
             {u"1801"_s, u"原料仓"_s, u"18"_s}, {u"1802"_s, u"成品仓"_s, u"18"_s}, {u"1901"_s, u"外厂仓"_s, u"19"_s}})
        db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES (?, ?, ?)"_s, {no, name, organ});
    db.exec(u"INSERT INTO Bas_物料类别表 (类别编号, 类别名称, 机构编号) VALUES ('101', '原料', '18'), ('301', '成品', '18')"_s);
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('C01', '东方食品有限公司', '18')"_s);
    // Columns: number, description, size, category, bar code, remark, location, customer. M1's
    // remark contains a single quote and M3's description contains %, so text criteria can be
    // checked with both characters.
    const QList<QVariantList> materials{
        {u"M1"_s, u"BOPP印刷膜"_s, u"0.03*520"_s, u"101"_s, u"6901"_s, u"含'引号"_s, u"A-1"_s, QString()},
        {u"M2"_s, u"PE热封膜"_s, u"0.05*600"_s, u"101"_s, u"6902"_s, QString(), u"B-2"_s, QString()},
        {u"M3"_s, u"食品包装袋 100%"_s, u"20*30"_s, u"301"_s, u"6903"_s, QString(), u"C-3"_s, u"C01"_s},
        {u"M4"_s, u"油墨"_s, u"1KG"_s, u"101"_s, u"6904"_s, QString(), u"D-4"_s, QString()},
        {u"P1"_s, u"复合袋"_s, u"30*40"_s, u"301"_s, u"6905"_s, QString(), QString(), QString()},
        {u"C1"_s, u"镀铝膜"_s, u"0.012"_s, u"101"_s, u"6906"_s, QString(), QString(), QString()},
        {u"C2"_s, u"胶水"_s, u"20KG"_s, u"101"_s, u"6907"_s, QString(), QString(), QString()},
        {u"C3"_s, u"拉链"_s, u"9MM"_s, u"101"_s, u"6908"_s, QString(), QString(), QString()}};
    for (const QVariantList& m : materials)
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 类别编号, 条形码, 备注, 存放位置, 客户编号, "
                u"机构编号) VALUES (?, ?, ?, '公斤', '公斤', ?, ?, ?, ?, ?, '18')"_s,
                m);
    // organ, warehouse, material, 实有, 在途, 平均成本, 库存成本, 最低, 最高
    const QList<QVariantList> rows{
        {u"19"_s, u"1901"_s, u"C1"_s, 9999, 0, 50, 499950, 0, 100000},
        {u"18"_s, u"1801"_s, u"M1"_s, 10, 5, 12.5, 125, 15, 1000},
        {u"18"_s, u"1802"_s, u"M1"_s, 3, 0, 10, 30, 0, 1000},
        {u"18"_s, u"1801"_s, u"M2"_s, 14.99995, 0, 2, 29.9999, 15, 1000},
        {u"18"_s, u"1802"_s, u"M3"_s, 200, 0, 1.5, 300, 10, 150},
        {u"18"_s, u"1801"_s, u"M4"_s, 9.9996, 0, 2, 19.9992, 10, 1000},
        {u"19"_s, u"1901"_s, u"M1"_s, 500, 0, 99, 49500, 1000, 2000},
        {u"18"_s, u"1801"_s, u"C1"_s, 100, 0, 3, 300, 0, 1000},
        {u"18"_s, u"1802"_s, u"C1"_s, 7, 0, 4, 28, 0, 1000},
        {u"18"_s, u"1801"_s, u"C2"_s, 500, 0, 0.5, 250, 0, 1000}};
    // The two stock rows listed first (C1 and M1 in organisation 19) come ahead of M1's own rows
    // in insertion order. This checks that choosing the organisation's first row skips the other
    // organisation's rows.
    for (const QVariantList& r : rows)
        db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 在途库存, 平均成本, 库存成本, 最低库存量, "
                u"最高库存量) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                r);
    // Entered in another order than their numbers: the comparison lists them by number.
    for (const QVariantList& b : QList<QVariantList>{{u"C2"_s, 1.5, 0.04}, {u"C1"_s, 2, 0.05}, {u"C3"_s, 1, 0}})
        db.exec(u"INSERT INTO Bas_物料BOM表 (机构编号, 物料编号, 子物料号, 数量, 损耗率) VALUES ('18', 'P1', ?, ?, ?)"_s, b);
}

// The listed rows as 物料编号@仓库编号 (物料编号 alone when the list has no
// warehouse number), leaving out P1's components.
QStringList keys(const DataSet& rows) {
    QStringList out;
    // columnIndex gives -1 for a missing column, which is how a list without warehouse numbers is
    // detected.
    const int m = rows.columnIndex(u"物料编号"_s), w = rows.columnIndex(u"仓库编号"_s);
    for (int r = 0; r < rows.rows.size(); ++r) {
        const QString material = rows.value(r, m).toString();
        // Every component number starts with C, so this removes P1's components. P1 itself has no
        // stock row and never appears.
        if (material.startsWith(u'C')) continue;
        out << (w >= 0 ? material + u'@' + rows.value(r, w).toString() : material);
    }
    return out;
}

// The user who is given only 导出 on a function, and therefore not 全查, in the cost tests.
const QString kUser = u"180002"_s;

} // namespace

class TestStockQueries : public QObject {
    Q_OBJECT
private slots:
    void stockCriteria_data() {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{u"M1@1801"_s, u"M1@1802"_s, u"M2@1801"_s, u"M3@1802"_s, u"M4@1801"_s};
        // By default rows are ordered by material and then by warehouse, so M1's two rows come
        // first.
        QTest::newRow("all, by material then warehouse") << "" << "" << "物料描述" << "" << all;
        QTest::newRow("warehouse") << "1802" << "" << "物料描述" << "" << QStringList{u"M1@1802"_s, u"M3@1802"_s};
        QTest::newRow("category") << "" << "301" << "物料描述" << "" << QStringList{u"M3@1802"_s};
        // " 0.0 " matches M1 (0.03*520) and M2 (0.05*600) despite its surrounding spaces. Because
        // the warehouse is also 1801, M3 and M4 are excluded.
        QTest::newRow("warehouse and size")
            << "1801" << "" << "规格" << " 0.0 " << QStringList{u"M1@1801"_s, u"M2@1801"_s};
        QTest::newRow("percent is a character") << "" << "" << "物料描述" << "100%" << QStringList{u"M3@1802"_s};
        QTest::newRow("quote is a character")
            << "" << "" << "备注" << "'引号" << QStringList{u"M1@1801"_s, u"M1@1802"_s};
        QTest::newRow("bar code") << "" << "" << "条形码" << "6903" << QStringList{u"M3@1802"_s};
        QTest::newRow("location") << "" << "" << "存放位置" << "B-" << QStringList{u"M2@1801"_s};
        QTest::newRow("material number") << "" << "" << "物料编号" << "M4" << QStringList{u"M4@1801"_s};
        // The column name is not one of the offered columns, so the text is not used as a
        // criterion and every row is listed. The SQL in the name has no effect.
        QTest::newRow("column not offered: no text criterion")
            << "" << "" << "仓库编号 = '1802' OR 1=1 --" << "1801" << all;
    }
    void stockCriteria() {
        QFETCH(QString, warehouse);
        QFETCH(QString, category);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        TestDb t;
        seed(t.db());
        StockCriteria c;
        c.warehouse = warehouse;
        c.category = category;
        c.column = column;
        c.text = text;
        const DataSet rows = StockQueryService(t.ctx()).stock(c);
        QCOMPARE(keys(rows), expected);
        // The footer's sums are the database's over the same rows.
        double quantity = 0;
        for (int r = 0; r < rows.rows.size(); ++r) quantity += rows.value(r, rows.columnIndex(u"实有库存"_s)).toDouble();
        // The sum of 实有库存 over the listed rows must equal the totals query for the same criteria,
        // so the two queries cannot drift apart.
        QCOMPARE(StockQueryService(t.ctx()).stockTotals(c).quantity, quantity);
    }

    void stockOrder_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("expected");
        // Quantities in ascending order: M1@1802 3, M4 9.9996, M1@1801 10, M2 14.99995, M3 200.
        QTest::newRow("实有库存 ascending")
            << "实有库存" << false
            << QStringList{u"M1@1802"_s, u"M4@1801"_s, u"M1@1801"_s, u"M2@1801"_s, u"M3@1802"_s};
        QTest::newRow("实有库存 descending")
            << "实有库存" << true
            << QStringList{u"M3@1802"_s, u"M2@1801"_s, u"M1@1801"_s, u"M4@1801"_s, u"M1@1802"_s};
        // Bar codes descending are 6904, 6903, 6902, then 6901 twice. M1's two rows tie, so they
        // keep the default order, 1801 before 1802.
        QTest::newRow("ties keep the default order")
            << "条形码" << true << QStringList{u"M4@1801"_s, u"M3@1802"_s, u"M2@1801"_s, u"M1@1801"_s, u"M1@1802"_s};
        // Costs 300, 125, 30, 29.9999 and 19.9992.
        QTest::newRow("库存成本 descending")
            << "库存成本" << true
            << QStringList{u"M3@1802"_s, u"M1@1801"_s, u"M1@1802"_s, u"M2@1801"_s, u"M4@1801"_s};
        QTest::newRow("another column: the default order")
            << "仓库名称" << true << QStringList{u"M1@1801"_s, u"M1@1802"_s, u"M2@1801"_s, u"M3@1802"_s, u"M4@1801"_s};
    }
    void stockOrder() {
        QFETCH(QString, column);
        QFETCH(bool, descending);
        QFETCH(QStringList, expected);
        TestDb t;
        seed(t.db());
        StockCriteria c;
        c.sortColumn = column;
        c.descending = descending;
        QCOMPARE(keys(StockQueryService(t.ctx()).stock(c)), expected);
    }

    // Costs are read only for a user with 全查 on the function: the rows,
    // the sums and the order by cost leave them out otherwise.
    void costsNeedFullView() {
        TestDb t;
        seed(t.db());
        t.addUser(kUser, u"李四"_s, {{StockQueryService::stockFunction(), u"导出"_s}});
        t.addUser(u"180003"_s, u"王五"_s, {{StockQueryService::stockFunction(), u"全查"_s}});
        StockCriteria c;
        c.warehouse = u"1802"_s;
        c.sortColumn = u"库存成本"_s;
        c.descending = true;
        const StockQueryService service(t.ctx());

        t.actAs(u"180003"_s);
        DataSet rows = service.stock(c);
        // In warehouse 1802 the costs are M3 300, M1 30 and C1 28, so sorting by cost puts M3
        // first. The totals 358 and 210 include C1's row, which keys() leaves out.
        QCOMPARE(keys(rows), (QStringList{u"M3@1802"_s, u"M1@1802"_s}));
        QCOMPARE(rows.value(0, rows.columnIndex(u"库存成本"_s)).toDouble(), 300.0);
        QCOMPARE(rows.value(0, rows.columnIndex(u"平均成本"_s)).toDouble(), 1.5);
        QCOMPARE(service.stockTotals(c).cost, 358.0); // with C1's row of 7 at 28
        QCOMPARE(service.stockTotals(c).quantity, 210.0);

        t.actAs(kUser);
        rows = service.stock(c);
        // Without 全查 the cost sort is dropped and the default order comes back. The quantity total
        // is unchanged, but the cost total becomes 0.
        QCOMPARE(keys(rows), (QStringList{u"M1@1802"_s, u"M3@1802"_s}));
        for (int r = 0; r < rows.rows.size(); ++r) {
            QVERIFY(rows.value(r, rows.columnIndex(u"库存成本"_s)).isNull());
            QVERIFY(rows.value(r, rows.columnIndex(u"平均成本"_s)).isNull());
        }
        QCOMPARE(service.stockTotals(c).cost, 0.0);
        QCOMPARE(service.stockTotals(c).quantity, 210.0);
    }

    void alarm_data() {
        QTest::addColumn<bool>("opening");
        QTest::addColumn<bool>("belowOnly");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // M2 holds 14.99995 of 15: not short on opening, short by the query.
        QTest::newRow("opening") << true << true << "物料描述" << "" << QStringList{u"M1"_s, u"M4"_s};
        QTest::newRow("opening ignores the text") << true << true << "物料编号" << "M4" << QStringList{u"M1"_s, u"M4"_s};
        // Below minimum: M1@1801 holds 10 of 15, M2 holds 14.99995 of 15, and M4 holds 9.9996 of
        // 10. M3 is only above its maximum (200 of 150), so it appears once belowOnly is off.
        QTest::newRow("below minimum") << false << true << "物料描述" << ""
                                       << QStringList{u"M1"_s, u"M2"_s, u"M4"_s};
        QTest::newRow("below minimum or above maximum")
            << false << false << "物料描述" << "" << QStringList{u"M1"_s, u"M2"_s, u"M3"_s, u"M4"_s};
        // 成品 matches 成品仓 (1802). M1's row there (3, minimum 0, maximum 1000) is within range, so
        // only M3 is listed.
        QTest::newRow("warehouse name") << false << false << "仓库名称" << "成品" << QStringList{u"M3"_s};
        QTest::newRow("material number") << false << true << "物料编号" << "M2" << QStringList{u"M2"_s};
        // M4's size, 1KG, has no *, so M4 is excluded even though its stock is below minimum.
        QTest::newRow("size") << false << false << "规格" << "*" << QStringList{u"M1"_s, u"M2"_s, u"M3"_s};
    }
    void alarm() {
        QFETCH(bool, opening);
        QFETCH(bool, belowOnly);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        TestDb t;
        seed(t.db());
        // Organisation 19's M1 (500 of minimum 1000) is never listed.
        const DataSet rows = StockQueryService(t.ctx()).alarm({opening, belowOnly, column, text});
        QCOMPARE(keys(rows), expected);
    }

    void painted_data() {
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<bool>("red");
        QTest::newRow("below") << 10.0 << 15.0 << true;
        // At 3 decimals 14.99995 equals 15, so the row is not shown in red. 9.9994 becomes 9.999,
        // which is still below 10.
        QTest::newRow("equal at 3 decimals") << 14.99995 << 15.0 << false;
        QTest::newRow("just below at 3 decimals") << 9.9994 << 10.0 << true;
        QTest::newRow("above") << 16.0 << 15.0 << false;
    }
    void painted() {
        QFETCH(double, stock);
        QFETCH(double, minimum);
        QFETCH(bool, red);
        QCOMPARE(StockQueryService::belowMinimum(stock, minimum), red);
    }

    // Each component by number with the organisation's first stock row; the
    // need rounded to 3 decimals; costs only with 全查.
    void comparison() {
        TestDb t;
        seed(t.db());
        const StockQueryService service(t.ctx());
        // The need is quantity × 200 × (1 + loss rate): C1 2 × 200 × 1.05 = 420 and C2 1.5 × 200 ×
        // 1.04 = 312. C3 has no loss and is 200.
        const ResultOf<QList<ComparisonLine>> r = service.compare(u"P1"_s, 200);
        QVERIFY2(r, qPrintable(r.message()));
        const QList<ComparisonLine>& l = r.value();
        QCOMPARE(l.size(), 3);
        QCOMPARE((QStringList{l[0].material, l[1].material, l[2].material}), (QStringList{u"C1"_s, u"C2"_s, u"C3"_s}));
        struct Expected {
            double stock, average, need, difference, cost;
        };
        // C1's stock and average (100 and 3) come from organisation 18's row in 1801, not from
        // organisation 19's 9999 or the 7 in 1802. The difference is stock minus need (100 - 420 =
        // -320), and the cost is need times average (420 × 3 = 1260). C3 has no stock row, so its
        // stock and average are 0.
        const QList<Expected> expected{{100, 3, 420, -320, 1260}, {500, 0.5, 312, 188, 156}, {0, 0, 200, -200, 0}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(l[i].stock, expected[i].stock);
            QCOMPARE(l[i].average, expected[i].average);
            QCOMPARE(l[i].need, expected[i].need);
            QCOMPARE(l[i].difference(), expected[i].difference);
            QCOMPARE(l[i].cost(), expected[i].cost);
        }
        QCOMPARE(l[1].description, u"胶水"_s);

        t.addUser(kUser, u"李四"_s, {{StockQueryService::compareFunction(), u"导出"_s}});
        t.actAs(kUser);
        const QList<ComparisonLine> hidden = service.compare(u"P1"_s, 200).value();
        // Without 全查 the average reads 0, which also makes the cost 0, while the need is
        // unaffected.
        QCOMPARE(hidden[0].average, 0.0);
        QCOMPARE(hidden[0].cost(), 0.0);
        QCOMPARE(hidden[0].need, 420.0);

        // A missing product and a zero production quantity both fail.
        QVERIFY(!service.compare(QString(), 200));
        QVERIFY(!service.compare(u"P1"_s, 0));
    }

    // 导出 writes the title and the date where each window puts them, the
    // visible titles in row 4 and the rows below; hidden cost columns stay out.
    void exports() {
        TestDb t;
        seed(t.db());
        // Removing the components' rows leaves the five M rows for the stock sheet and makes every
        // component's stock 0 in the comparison, so each difference there is minus the need.
        t.db().exec(u"DELETE FROM Lib_库存信息表 WHERE 物料编号 LIKE 'C%'"_s);
        BasicHost host(t.ctx());
        const QString date = t.ctx().today().toString(u"yyyy-MM-dd"_s);
        // The file path is queued as the answer to the save prompt before 導出 is clicked, and the
        // written file is read back.
        const auto exported = [&](DataWindow* w, const QString& name) {
            const QString path = t.tempDir() + u"/"_s + name + u".xlsx"_s;
            t.prompts().fileAnswers.enqueue(path);
            // QVERIFY returns from the function it is written in. Wrapping it in a lambda called
            // on the spot lets a failure be recorded while the outer lambda can still return a
            // SheetTable.
            [&] { QVERIFY(activate(w)); }();
            QTest::mouseClick(w->button(u"导出"_s), Qt::LeftButton);
            const ResultOf<SheetTable> sheet = readSheet(path);
            [&] { QVERIFY2(sheet, qPrintable(sheet.message() + t.prompts().texts().join(u'|'))); }();
            return sheet ? sheet.value() : SheetTable();
        };

        StockQueryWindow stock(t.ctx());
        stock.setWindowTitle(StockQueryService::stockFunction());
        SheetTable s = exported(&stock, u"stock"_s);
        QCOMPARE(s.text(1, 1), u"(物料库存表)"_s);
        QCOMPARE(s.text(2, 1), date);
        // Row 4 (index 3) holds the headers. The stock window puts its title and date in column 1,
        // while the alarm window uses column 2.
        QCOMPARE(s.rows.at(3).mid(0, 9), (QStringList{u"仓库名称"_s, u"物料编号"_s, u"物料描述"_s, u"规格"_s, u"单位"_s,
                                                      u"实有库存"_s, u"条形码"_s, u"存放位置"_s, u"备注"_s}));
        // Four rows of title, date and headers, plus one row for each of the five stock rows.
        QCOMPARE(s.rowCount(), 4 + 5);
        // The first data row is M1 in 原料仓 with 10, the first entry in the default order.
        QCOMPARE((QStringList{s.text(4, 0), s.text(4, 1), s.text(4, 5)}),
                 (QStringList{u"原料仓"_s, u"M1"_s, u"10"_s}));
        QCOMPARE(s.text(8, 1), u"M4"_s);

        StockAlarmWindow alarm(t.ctx());
        alarm.setWindowTitle(StockQueryService::alarmFunction());
        s = exported(&alarm, u"alarm"_s);
        QCOMPARE(s.text(1, 2), u"(库存缺料情况表)"_s);
        QCOMPARE(s.text(2, 2), date);
        QCOMPARE(s.rows.at(3).mid(0, 8), (QStringList{u"物料编号"_s, u"物料描述"_s, u"规格"_s, u"单位"_s, u"实有库存"_s,
                                                      u"最高库存量"_s, u"最低库存量"_s, u"仓库名称"_s}));
        QCOMPARE((QStringList{s.text(4, 0), s.text(5, 0)}), (QStringList{u"M1"_s, u"M4"_s}));

        // The comparison of a user without 全查: no cost columns.
        t.addUser(kUser, u"李四"_s, {{StockQueryService::compareFunction(), u"导出"_s}});
        t.actAs(kUser);
        MaterialCompareWindow compare(t.ctx());
        compare.setWindowTitle(StockQueryService::compareFunction());
        // The product is set both by its number and by its displayed text. The quantity is typed
        // and confirmed with Return before the export.
        compare.productEdit()->setIdStr(u"P1"_s);
        compare.productEdit()->setText(u"复合袋"_s);
        QVERIFY(activate(&compare));
        QTest::mouseClick(compare.quantityEdit(), Qt::LeftButton);
        QTest::keyClicks(compare.quantityEdit(), u"200"_s);
        QTest::keyClick(compare.quantityEdit(), Qt::Key_Return);
        s = exported(&compare, u"compare"_s);
        QCOMPARE(s.text(0, 1), u"(仓库物料缺料表)"_s);
        QCOMPARE((QStringList{s.text(1, 0), s.text(1, 1), s.text(2, 0), s.text(2, 1)}),
                 (QStringList{u"物料描述: "_s, u"复合袋"_s, u"生产数量: "_s, u"200"_s}));
        QCOMPARE(s.rows.at(3).mid(0, 7),
                 (QStringList{u"物料编号"_s, u"物料描述"_s, u"规格"_s, u"单位"_s, u"库存数量"_s, u"需要数量"_s, u"差异数量"_s}));
        // With the component rows deleted, C2's difference is 0 - 312 = -312. Only the first seven
        // columns are checked, because this user sees no cost columns.
        QCOMPARE((QStringList{s.text(4, 0), s.text(4, 5), s.text(5, 5), s.text(5, 6)}),
                 (QStringList{u"C1"_s, u"420"_s, u"312"_s, u"-312"_s}));
    }
};

TARVIK_TEST_MAIN(TestStockQueries)
#include "tst_stock_queries.moc"
