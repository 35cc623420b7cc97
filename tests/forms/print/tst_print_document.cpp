/*
 * Checks that a stored document prints through printStoredDocument. Seeded header and detail
 * tables and a print format row feed a request, and the rendered report is written to PDF and read
 * back with pdftotext. Painting the same report through a QPrinter must give identical text.
 * Data-driven cases check the refusals for a missing format row, an unknown layout object, a
 * missing layout file and a user without the print right. An unknown document number must still
 * render an empty form.
 */
#include "core/CnDigits.h"
#include "core/Rights.h"
#include "core/report/StoredPrint.h"
#include "forms/print/PrintPreview.h"
#include "support/TestMain.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

const QString kFunction = u"入库单查询"_s;
const QString kDocument = u"18SL20261213001"_s;

struct Line {
    QString name;
    QString size; // 规格
    double qty, price, amount;
};
const QList<Line> kLines = {{u"BOPP印刷膜"_s, u"0.03*520"_s, 12.5, 14.2, 177.5},
                            {u"PE热封膜"_s, u"0.05*600"_s, 1000, 1.234, 1234.0},
                            {u"复合油墨"_s, u"白色"_s, 3, 85, 255}};
// Sum of the line amounts: 177.5 + 1234.0 + 255 = 1666.5, where each amount is qty × price (12.5 ×
// 14.2, 1000 × 1.234, 3 × 85).
const double kTotal = 1666.5;

// A document of the test's own in two tables, and its print format row (an
// inactive row with a broken statement comes first and must be passed over).
void seedDocument(TestDb& db) {
    db.db().exec(u"CREATE TABLE Tst_示例单据表 (单据号 VARCHAR(20), 日期 DATE, 往来单位 VARCHAR(50), 经手人 VARCHAR(20))"_s);
    db.db().exec(u"CREATE TABLE Tst_示例单据明细表 (单据号 VARCHAR(20), 序号 INTEGER, 物料名称 VARCHAR(50), "
                 u"规格 VARCHAR(50), 数量 DOUBLE PRECISION, 单价 DOUBLE PRECISION, 金额 DOUBLE PRECISION)"_s);
    // A second document with a detail line of its own. Neither format statement filters by number,
    // so the later check that 别的单据的物料 is absent shows that the print keeps only rows whose key
    // column equals documentNo.
    const QString other = u"18SL20261213002"_s;
    for (const QString& no : {kDocument, other})
        db.db().exec(u"INSERT INTO Tst_示例单据表 VALUES (?, ?, ?, ?)"_s,
                     {no, QDate(2026, 12, 13), u"华东塑胶原料公司"_s, u"王五"_s});
    // Sequence numbers 1 to 3 follow the order of kLines.
    int seq = 0;
    for (const Line& l : kLines)
        db.db().exec(u"INSERT INTO Tst_示例单据明细表 VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                     {kDocument, ++seq, l.name, l.size, l.qty, l.price, l.amount});
    db.db().exec(u"INSERT INTO Tst_示例单据明细表 VALUES (?, 1, '别的单据的物料', '', 1, 1, 1)"_s, {other});
    db.db().exec(u"INSERT INTO Sys_打印格式表 (报表名称, 生效标志, 主SQL语句, 子SQL语句) VALUES (?, 0, 'SELECT broken', '')"_s,
                 {u"示例单据"_s});
    // The active row (生效标志 1). The print succeeds even though the detail statement ends with a
    // semicolon.
    db.db().exec(u"INSERT INTO Sys_打印格式表 (报表名称, 生效标志, 主SQL语句, 子SQL语句) VALUES (?, 1, ?, ?)"_s,
                 {u"示例单据"_s, u"SELECT 单据号, 日期, 往来单位, 经手人 FROM Tst_示例单据表"_s,
                  u"SELECT 单据号, 物料名称, 规格, 数量, 单价, 金额 FROM Tst_示例单据明细表;"_s});
    // The expected texts include this name, which appears nowhere else in the seed.
    db.session().organName = u"塔维克软包装有限公司"_s;
}

StoredPrintRequest request() {
    StoredPrintRequest r;
    r.function = kFunction;
    r.reportName = u"示例单据"_s;
    r.keyColumn = u"单据号"_s;
    r.documentNo = kDocument;
    r.layoutName = u"示例单据"_s;
    r.storedDetail = true;
    // Memo29 and Memo2 are layout objects that receive these texts. The PDF is expected to show
    // the capital amount of 1666.5 as 壹仟陆佰陆拾陆元伍角整.
    r.texts = {{u"Memo29"_s, cnCapitalAmount(kTotal)}, {u"Memo2"_s, u"仓库：原料仓"_s}};
    return r;
}

// The PDF's text as pdftotext extracts it, without white space (table cells
// come out separated by spaces and line breaks).
QString pdfText(const QString& path) {
    QProcess p;
    p.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    // Returns empty after a 60-second timeout, a nonzero exit or a pdftotext that could not start;
    // the caller's isEmpty check turns that into a failure.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    // Removing every whitespace character lets 第1页共1页 or a labelled value match however pdftotext
    // spaced or wrapped it.
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(u"\\s"_s));
}

QStringList expectedTexts() {
    // The fragments are matched against whitespace-free text, so each value appears joined to its
    // label, e.g. 单据号：18SL20261213001. Quantities and money appear in their layout formats, such
    // as 1,000 and 14.20.
    QStringList texts = {u"塔维克软包装有限公司"_s, u"单据号：18SL20261213001"_s, u"日期：2026年12月13日"_s,
                         u"往来单位：华东塑胶原料公司"_s, u"仓库：原料仓"_s, u"经手人：王五"_s,
                         u"1,666.50"_s, u"壹仟陆佰陆拾陆元伍角整"_s, u"第1页共1页"_s};
    texts += {u"BOPP印刷膜"_s, u"0.03*520"_s, u"12.5"_s, u"14.20"_s, u"177.50"_s};
    texts += {u"PE热封膜"_s, u"0.05*600"_s, u"1,000"_s, u"1.234"_s, u"1,234.00"_s};
    texts += {u"复合油墨"_s, u"白色"_s, u"85.00"_s, u"255.00"_s};
    return texts;
}

} // namespace

class TestPrintDocument : public QObject {
    Q_OBJECT
private slots:
    void storedDocumentPrintsToPdf() {
        TestDb db;
        seedDocument(db);
        const ResultOf<RenderedReport> out = printStoredDocument(db.ctx(), request());
        QVERIFY2(out, qPrintable(out.message()));

        const QString path = db.tempDir() + u"/示例单据.pdf"_s;
        const Result written = writePdf(out.value(), path);
        QVERIFY2(written, qPrintable(written.message()));
        const QString text = pdfText(path);
        QVERIFY2(!text.isEmpty(), "pdftotext extracted nothing");
        // Each missing fragment is reported by its own text.
        for (const QString& expected : expectedTexts()) QVERIFY2(text.contains(expected), qPrintable(expected));
        QVERIFY(!text.contains(u"别的单据的物料"_s)); // the other document's line is not printed

        // The printer path paints the same pages.
        QPrinter printer(QPrinter::HighResolution);
        // Printing to a PDF file lets the printer path be read back by the same pdftotext
        // extraction.
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString printed = db.tempDir() + u"/printer.pdf"_s;
        printer.setOutputFileName(printed);
        QVERIFY(printReport(printer, out.value()));
        // The whole extracted text must equal the writePdf output, not merely contain the expected
        // fragments.
        QCOMPARE(pdfText(printed), text);
    }

    // Each row gives the acting user (empty keeps the default one), the report and layout names,
    // an extra layout object to fill (empty adds none) and the start of the expected message.
    void refusals_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("reportName");
        QTest::addColumn<QString>("layoutName");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("message");
        QTest::newRow("no print format row") << QString() << u"不存在的单据"_s << u"示例单据"_s << QString()
                                             << u"报表系统表的数据被人为破坏，请与开发商联系！"_s;
        QTest::newRow("object the layout lacks") << QString() << u"示例单据"_s << u"示例单据"_s << u"Memo99"_s
                                                 << u"报表格式“示例单据”中没有名为“Memo99”的对象"_s;
        QTest::newRow("missing layout file") << QString() << u"示例单据"_s << u"不存在的格式"_s << QString()
                                             << u"报表格式文件“不存在的格式.xml”不存在："_s;
        // The rights gate comes first, even before the format row is looked up.
        QTest::newRow("no right to print") << u"180002"_s << u"不存在的单据"_s << u"示例单据"_s << QString()
                                           << noRightMessage();
    }
    void refusals() {
        QFETCH(QString, user);
        QFETCH(QString, reportName);
        QFETCH(QString, layoutName);
        QFETCH(QString, object);
        QFETCH(QString, message);
        TestDb db;
        seedDocument(db);
        if (!user.isEmpty()) {
            // The rights granted on this function leave out printing.
            db.addUser(user, u"李四"_s, {{kFunction, u"新建,修改,导出"_s}});
            db.actAs(user);
        }
        StoredPrintRequest r = request();
        r.reportName = reportName;
        r.layoutName = layoutName;
        // Adds a text for an object the layout lacks, on top of Memo29 and Memo2.
        if (!object.isEmpty()) r.texts.insert(object, u"x"_s);
        const ResultOf<RenderedReport> out = printStoredDocument(db.ctx(), r);
        QVERIFY(!out);
        // Only the start is compared, since messages such as the missing-file one continue after
        // their colon.
        QVERIFY2(out.message().startsWith(message), qPrintable(out.message()));
    }

    void unknownNumberPrintsAnEmptyForm() {
        TestDb db;
        seedDocument(db);
        StoredPrintRequest r = request();
        // A number with no header or detail rows.
        r.documentNo = u"18SL20991231999"_s;
        // With the texts cleared, the checks look at what the form shows on its own: an empty
        // document number and 零元整.
        r.texts.clear();
        const ResultOf<RenderedReport> out = printStoredDocument(db.ctx(), r);
        QVERIFY2(out, qPrintable(out.message()));
        // pages.value(0) gives a default page rather than reading out of range if nothing was
        // rendered.
        const QString text = out.value().pages.value(0).text();
        // The label is followed directly by a line break, so the number printed empty.
        QVERIFY(text.contains(u"单据号：\n"_s));
        QVERIFY(text.contains(u"零元整"_s));
    }
};

TARVIK_TEST_MAIN(TestPrintDocument)
#include "tst_print_document.moc"
