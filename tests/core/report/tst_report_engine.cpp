/*
 * Tests the report layout parser, renderer and value formatter against small XML layouts built in
 * memory. report wraps a band list in a <report> root after an A4 page element unless another page
 * is given, so error lines are counted from that wrapper. lines builds the SubDB data set with
 * amounts in steps of 0.1, whose sums exercise decimal rounding. parseLayout returns a ResultOf
 * that is false with a message naming the file and line. renderReport turns a layout plus
 * RenderInputs, meaning data sets and replacement texts for named objects, into pages of text
 * items.
 */
#include "core/report/Layout.h"
#include "core/report/Renderer.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace Qt::StringLiterals;

namespace {

QByteArray report(const QString& body, const QString& page = u"<page size=\"A4\"/>"_s) {
    return (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report>\n"_s + page + u"\n"_s + body + u"\n</report>\n"_s)
        .toUtf8();
}

// Rows 行1..行count with 金额 0.1 × i: count 3 gives 0.1, 0.2 and 0.3, summing to 0.6, and count 11
// sums to 6.6; count 0 gives an empty set that still has both columns.
DataSet lines(int count) {
    DataSet set{u"SubDB"_s, {u"名称"_s, u"金额"_s}, {}};
    for (int i = 1; i <= count; ++i) set.rows.append({u"行%1"_s.arg(i), 0.1 * i});
    return set;
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    // Each malformed layout must fail with a message that starts with the expected text; only the
    // prefix is compared, so text after the line number is not checked.
    void malformedLayoutsNameFileAndLine_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        const QString file = u"报表格式文件“测试.xml”"_s;
        QTest::newRow("not XML") << QByteArray("<report><band type=\"title\" height=\"5\"></report>")
                                 << file + u"格式有误（第 1 行"_s;
        // An empty file has no line to name, so only the file part is checked.
        QTest::newRow("empty file") << QByteArray() << file + u"格式有误"_s;
        QTest::newRow("wrong root") << QByteArray("<layout/>") << file + u"第 1 行：根元素应为 <report>，而不是 <layout>"_s;
        QTest::newRow("unknown band") << report(u"<band type=\"body\" height=\"5\"/>"_s)
                                      << file + u"第 4 行：未知的区域类型“body”"_s;
        QTest::newRow("band without height") << report(u"<band type=\"master\"/>"_s)
                                             << file + u"第 4 行：<band> 缺少属性 height"_s;
        QTest::newRow("detail without data set") << report(u"<band type=\"detail\" height=\"5\"/>"_s)
                                                 << file + u"第 4 行：区域 detail 缺少属性 dataset"_s;
        // A footer is refused unless a detail band uses the same data set.
        QTest::newRow("footer without its detail")
            << report(u"<band type=\"footer\" dataset=\"SubDB\" height=\"5\"/>"_s)
            << file + u"第 4 行：区域 footer 的数据集“SubDB”没有对应的 detail 区域"_s;
        QTest::newRow("bad number") << report(u"<band type=\"master\" height=\"5\">\n<text x=\"a\" y=\"0\" w=\"1\" h=\"1\"/></band>"_s)
                                    << file + u"第 5 行：属性 x=\"a\" 不是有效的数值"_s;
        QTest::newRow("bad expression")
            << report(u"<band type=\"master\" height=\"5\">\n<text x=\"0\" y=\"0\" w=\"1\" h=\"1\">[SUM(SubDB.)]</text></band>"_s)
            << file + u"第 5 行：表达式“[SUM(SubDB.)]”无法识别"_s;
        QTest::newRow("unclosed bracket")
            << report(u"<band type=\"master\" height=\"5\">\n<text x=\"0\" y=\"0\" w=\"1\" h=\"1\">单号：[MainDB.单号</text></band>"_s)
            << file + u"第 5 行：表达式“[MainDB.单号”缺少“]”"_s;
        QTest::newRow("duplicate object name")
            << report(u"<band type=\"master\" height=\"5\">\n<text name=\"Memo2\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/>\n"
                      u"<text name=\"Memo2\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/></band>"_s)
            << file + u"第 6 行：对象名“Memo2”重复"_s;
        QTest::newRow("unknown page size") << report({}, u"<page size=\"A9\"/>"_s)
                                           << file + u"第 3 行：未知的纸张大小“A9”"_s;
        QTest::newRow("unknown object") << report(u"<band type=\"master\" height=\"5\">\n<image/></band>"_s)
                                        << file + u"第 5 行：未知的对象 <image>"_s;
    }
    void malformedLayoutsNameFileAndLine() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        // The second argument is the layout's name, which the message shows as 测试.xml.
        const ResultOf<ReportLayout> layout = parseLayout(xml, u"测试"_s);
        QVERIFY(!layout);
        QVERIFY2(layout.message().startsWith(message), qPrintable(layout.message()));
    }

    void missingLayoutFileIsNamed() {
        const QString path = u"/nonexistent/Reports/入库单.xml"_s;
        const ResultOf<ReportLayout> layout = loadLayoutFile(path, u"入库单"_s);
        QVERIFY(!layout);
        QCOMPARE(layout.message(), u"报表格式文件“入库单.xml”不存在：/nonexistent/Reports/入库单.xml"_s);
        // Layout files are looked up in Reports beside the executable.
        QCOMPARE(layoutFilePath(u"入库单"_s), QCoreApplication::applicationDirPath() + u"/Reports/入库单.xml"_s);
    }

    // Each row breaks the layout at render time in one way: a replacement text for an object the
    // layout lacks, SubDB not given at all, or a field the data set lacks, since lines has no 单价.
    void renderingRefusesWhatTheLayoutCannotShow_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("giveLines");
        QTest::addColumn<QString>("message");
        QTest::newRow("set text of a missing object")
            << u"Memo29"_s << u"壹元整"_s << true << u"报表格式“测试”中没有名为“Memo29”的对象"_s;
        QTest::newRow("data set not given") << QString() << QString() << false
                                            << u"报表格式“测试”要用的数据集“SubDB”没有提供"_s;
        QTest::newRow("missing column") << u"Memo5"_s << QString() << true
                                        << u"报表格式“测试”中对象“Memo5”引用的字段“单价”在数据集“SubDB”中不存在"_s;
    }
    void renderingRefusesWhatTheLayoutCannotShow() {
        QFETCH(QString, object);
        QFETCH(QString, text);
        QFETCH(bool, giveLines);
        QFETCH(QString, message);
        const auto layout = parseLayout(report(u"<band type=\"detail\" dataset=\"SubDB\" height=\"5\">"
                                               u"<text name=\"Memo5\" x=\"0\" y=\"0\" w=\"9\" h=\"5\">[SubDB.单价]</text>"
                                               u"</band>"_s),
                                        u"测试"_s);
        QVERIFY2(layout, qPrintable(layout.message()));
        RenderInputs in;
        // giveLines false leaves SubDB out; an empty text means no replacement is given.
        if (giveLines) in.dataSets.append(lines(1));
        if (!text.isEmpty()) in.texts.insert(object, text);
        const ResultOf<RenderedReport> out = renderReport(layout.value(), in);
        QVERIFY(!out);
        QCOMPARE(out.message(), message);
    }

    // A bracketed name without a data set prefix is read as a variable; an unknown name parses but
    // fails at render time, and the message names the band's line.
    void unknownVariableIsRefused() {
        const auto layout = parseLayout(
            report(u"<band type=\"title\" height=\"5\"><text x=\"0\" y=\"0\" w=\"9\" h=\"5\">[OrganNmae]</text></band>"_s),
            u"测试"_s);
        QVERIFY(layout);
        const ResultOf<RenderedReport> out = renderReport(layout.value(), {});
        QCOMPARE(out.message(), u"报表格式“测试”中第 4 行的文本对象的“[OrganNmae]”无法识别：没有名为“OrganNmae”的变量"_s);
    }

    // A 100 × 100 mm page with 10 mm margins and a 10 mm page footer leaves
    // 70 mm for the body: after the title, page header, master and column
    // header 3 rows of 10 mm fit on page 1, 5 on the next pages.
    void detailRowsRunOverPagesWithHeadersRepeated() {
        const auto layout = parseLayout(report(uR"(
  <band type="title" height="10"><text x="0" y="0" w="80" h="10">标题行</text></band>
  <band type="pageHeader" height="10"><text x="0" y="0" w="80" h="10">页眉[MainDB."单号"]</text></band>
  <band type="master" height="10"><text x="0" y="0" w="80" h="10">单号：[MainDB."单号"]</text></band>
  <band type="header" dataset="SubDB" height="10"><text x="0" y="0" w="80" h="10">名称栏</text></band>
  <band type="detail" dataset="SubDB" height="10"><text x="0" y="0" w="80" h="10">[Line]:[SubDB."名称"]</text></band>
  <band type="footer" dataset="SubDB" height="10"><text x="0" y="0" w="80" h="10">合计[SUM(SubDB."金额") | 0.00]</text></band>
  <band type="pageFooter" height="10"><text x="0" y="0" w="80" h="10">第 [Page] 页 共 [Pages] 页</text></band>)"_s,
                                               u"<page width=\"100\" height=\"100\" margins=\"10\"/>"_s),
                                        u"测试"_s);
        QVERIFY2(layout, qPrintable(layout.message()));
        RenderInputs in;
        // One MainDB row, A001, feeds the master and the page header, and 11 lines fill page 1
        // with 3 rows and page 2 with 5, leaving 3 rows plus the footer for page 3.
        in.dataSets = {DataSet{u"MainDB"_s, {u"单号"_s}, {{u"A001"_s}}}, lines(11)};
        const ResultOf<RenderedReport> out = renderReport(layout.value(), in);
        QVERIFY2(out, qPrintable(out.message()));
        const RenderedReport& r = out.value();
        QCOMPARE(r.pageCount(), 3);
        // On each page the title and page header come first, then the page footer, then the body
        // bands; [Pages] already reads 3 on page 1, and the footer 合计6.60 follows rows 9–11 on
        // page 3.
        const QStringList expected[3] = {
            {u"标题行"_s, u"页眉A001"_s, u"第 1 页 共 3 页"_s, u"单号：A001"_s, u"名称栏"_s, u"1:行1"_s, u"2:行2"_s,
             u"3:行3"_s},
            {u"页眉A001"_s, u"第 2 页 共 3 页"_s, u"名称栏"_s, u"4:行4"_s, u"5:行5"_s, u"6:行6"_s, u"7:行7"_s,
             u"8:行8"_s},
            {u"页眉A001"_s, u"第 3 页 共 3 页"_s, u"名称栏"_s, u"9:行9"_s, u"10:行10"_s, u"11:行11"_s, u"合计6.60"_s}};
        for (int page = 0; page < 3; ++page) QCOMPARE(r.pages[page].text().split(u'\n'), expected[page]);
        // Everything stays between the margins.
        for (const RenderedPage& page : r.pages)
            for (const RenderedItem& item : page.items) QVERIFY(item.rect.bottom() <= 90.0 + 1e-9);
    }

    void setTextsArePrintedAsGiven() {
        const auto layout = parseLayout(report(uR"(
  <band type="master" height="10">
    <text name="Memo2" x="0" y="0" w="80" h="5">[SUM(SubDB."金额") | 大写]</text>
    <text name="Memo3" x="0" y="5" w="80" h="5">[COUNT(SubDB)] 行 [[原样]]</text>
  </band>
  <band type="detail" dataset="SubDB" height="5"/>)"_s),
                                        u"测试"_s);
        QVERIFY2(layout, qPrintable(layout.message()));
        RenderInputs in;
        in.dataSets = {lines(3)};
        ResultOf<RenderedReport> out = renderReport(layout.value(), in);
        QVERIFY(out);
        QCOMPARE(out.value().pages[0].text(), u"陆角整\n3 行 [原样]"_s); // 0.1 + 0.2 + 0.3 without binary noise
        // A window's text replaces the object's own and is not read as expressions.
        in.texts.insert(u"Memo2"_s, u"统计日期：[SubDB.名称]"_s);
        out = renderReport(layout.value(), in);
        QVERIFY(out);
        QCOMPARE(out.value().pages[0].text(), u"统计日期：[SubDB.名称]\n3 行 [原样]"_s);
    }

    // With no data rows the master prints its label with an empty value, the detail band prints
    // nothing, and the footer sum over no rows prints 0.00, all on one page.
    void emptyDataSetsRenderAFormWithoutData() {
        const auto layout = parseLayout(report(uR"(
  <band type="master" height="10"><text x="0" y="0" w="80" h="5">单号：[MainDB."单号"]</text></band>
  <band type="detail" dataset="SubDB" height="5"><text x="0" y="0" w="80" h="5">[SubDB.名称]</text></band>
  <band type="footer" dataset="SubDB" height="5"><text x="0" y="0" w="80" h="5">合计[SUM(SubDB.金额) | #,##0.00]</text></band>)"_s),
                                        u"测试"_s);
        QVERIFY(layout);
        RenderInputs in;
        in.dataSets = {DataSet{u"MainDB"_s, {u"单号"_s}, {}}, lines(0)};
        const ResultOf<RenderedReport> out = renderReport(layout.value(), in);
        QVERIFY(out);
        QCOMPARE(out.value().pageCount(), 1);
        QCOMPARE(out.value().pages[0].text(), u"单号：\n合计0.00"_s);
    }

    // In numeric formats, # and 0 are digit places, a comma groups thousands, trailing # decimals
    // are dropped when zero and other characters are copied as they stand; dates take the patterns
    // shown, and 大写 gives capital figures.
    void valuesAreFormatted_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouping, fixed decimals") << QVariant(1234567.891) << u"#,##0.00"_s << u"1,234,567.89"_s;
        // As a double, 2.675 lies just below 2.675, so the expected 2.68 shows the rounding works
        // on the decimal value and not the binary one.
        QTest::newRow("half to even on the decimal value") << QVariant(2.675) << u"0.00"_s << u"2.68"_s;
        QTest::newRow("negative") << QVariant(-1234.5) << u"#,##0.00"_s << u"-1,234.50"_s;
        // A negative value that rounds to zero prints without a minus sign.
        QTest::newRow("negative rounding to zero") << QVariant(-0.004) << u"#,##0.00"_s << u"0.00"_s;
        QTest::newRow("optional decimals") << QVariant(1.5) << u"#,##0.###"_s << u"1.5"_s;
        QTest::newRow("optional decimals all zero") << QVariant(2000.0) << u"#,##0.###"_s << u"2,000"_s;
        QTest::newRow("fixed and optional") << QVariant(3.1) << u"0.00##"_s << u"3.10"_s;
        QTest::newRow("literal text around") << QVariant(1234.5) << u"¥#,##0.00元"_s << u"¥1,234.50元"_s;
        // Text that parses as a number is formatted like a number, while other text is returned
        // unchanged.
        QTest::newRow("number stored as text") << QVariant(u"12.5"_s) << u"0.00"_s << u"12.50"_s;
        QTest::newRow("text stays text") << QVariant(u"件"_s) << u"0.00"_s << u"件"_s;
        // 0.1 + 0.2 is 0.30000000000000004 as a double; with no format the shortest form 0.3 is
        // printed, and 12.0 prints as 12.
        QTest::newRow("plain double without noise") << QVariant(0.1 + 0.2) << QString() << u"0.3"_s;
        QTest::newRow("plain whole double") << QVariant(12.0) << QString() << u"12"_s;
        QTest::newRow("null is blank") << QVariant() << u"#,##0.00"_s << QString();
        QTest::newRow("date") << QVariant(QDate(2026, 12, 3)) << u"yyyy年M月d日"_s << u"2026年12月3日"_s;
        QTest::newRow("plain date") << QVariant(QDate(2026, 12, 3)) << QString() << u"2026-12-03"_s;
        QTest::newRow("date stored as text") << QVariant(u"2026-12-03"_s) << u"yyyy.MM.dd"_s << u"2026.12.03"_s;
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 12, 3), QTime(8, 5))) << u"yyyy-MM-dd HH:mm"_s
                                   << u"2026-12-03 08:05"_s;
        QTest::newRow("capital figures") << QVariant(100000.01) << u"大写"_s << u"壹拾万元零壹分"_s;
    }
    void valuesAreFormatted() {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(formatReportValue(value, format), expected);
    }

    // TARVIK_SOURCE_DIR must point at the source tree; the example layout there must load and
    // contain the object Memo29.
    void exampleLayoutLoads() {
        const QString path = qEnvironmentVariable("TARVIK_SOURCE_DIR") + u"/layouts/示例单据.xml"_s;
        const ResultOf<ReportLayout> layout = loadLayoutFile(path, u"示例单据"_s);
        QVERIFY2(layout, qPrintable(layout.message()));
        QVERIFY(layout.value().findObject(u"Memo29"_s));
    }
};

TARVIK_TEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
