/*
 * Checks how readSheet and readSheetData turn workbooks into a table of text rows plus typed
 * values, and how they refuse bad input. Most cases build an .xlsx with buildWorkbook, changing
 * only the first sheet, the shared strings or the date system. They then compare rows and, where
 * it matters, values (QDate, double, or an invalid QVariant for a missing cell). Legacy .xls input
 * comes from the clients.xls and encrypted.xls fixtures. isDateNumberFormat is tested on its own,
 * and refusals are matched by the start of their message under default or lowered SheetLimits.
 */
#include "core/sheet/SheetReader.h"
#include "core/sheet/SheetValues.h"
#include "core/sheet/SheetFixtures.h"
#include "support/TestMain.h"

#include <QDate>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Returns its argument unchanged, so a nested brace list can be passed where a QList<QStringList>
// is expected, for example inside QCOMPARE.
QList<QStringList> table(const QList<QStringList>& rows) { return rows; }

} // namespace

class TestSheetReader : public QObject {
    Q_OBJECT
private slots:
    // Shared strings (plain, rich-text runs, phonetic runs left out),
    // missing rows and cells, cells without a reference, trailing empty
    // cells: all placed where the references say.
    void handmadeWorkbookIsReadCellForCell() {
        WorkbookParts p;
        // Items 0 to 3: plain text, two runs that join to "物料名称 " with the preserved trailing
        // space, text followed by a phonetic run that must be dropped, and an empty string.
        p.sharedStrings = QStringLiteral(
            "<si><t>物料编号</t></si>"
            "<si><r><t>物料</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">名称 </t></r></si>"
            "<si><t>PE复合膜</t><rPh sb=\"0\" eb=\"2\"><t>ふりがな</t></rPh></si>"
            "<si><t/></si>");
        // Row 2 is absent. C3 has no reference, so it follows B3, and the inline cell after it
        // lands in D3. E4 is an empty shared string, F4 is styled but has no value, and row 6
        // holds only an empty string.
        p.firstSheet = sheetXml(QStringLiteral(
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
            "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>2</v></c><c><v>12.5</v></c><c t=\"inlineStr\"><is><t>卷</t></is></c></row>"
            "<row r=\"4\"><c r=\"A4\" s=\"1\"><v>45000</v></c><c r=\"E4\" t=\"s\"><v>3</v></c><c r=\"F4\" s=\"2\"/></row>"
            "<row r=\"6\"><c r=\"B6\" t=\"s\"><v>3</v></c></row>"));
        const auto read = readSheetData(buildWorkbook(p), QStringLiteral("物料.xlsx"));
        QVERIFY2(read.isOk(), qPrintable(read.message()));
        // The table stops at column D and row 4: the empty E4, F4 and row 6 add nothing, while the
        // absent row 2 becomes a row of empty strings.
        const QList<QStringList> expected = table({
            {"物料编号", "", "物料名称 ", ""},
            {"", "", "", ""},
            {"", "PE复合膜", "12.5", "卷"},
            {"2023-03-15", "", "", ""},
        });
        QCOMPARE(read.value().rows, expected);
        // Serial 45000 under style 1 (format 14) is stored as a QDate and shown as ISO text.
        QCOMPARE(read.value().values[3][0], QVariant(QDate(2023, 3, 15)));
        QCOMPARE(read.value().values[2][2], QVariant(12.5));
        // A cell in an absent row has no value at all, not an empty string.
        QVERIFY(!read.value().values[1][1].isValid());
    }

    // One cell at A1; how its stored form becomes text.
    void cellBecomesText_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("expected");
        // date1904 defaults to false; only the two 1904 rows pass true.
        auto row = [](const char* name, const char* cell, const QString& expected, bool date1904 = false) {
            QTest::newRow(name) << QString::fromUtf8(cell) << date1904 << expected;
        };
        row("integer", "<c r=\"A1\"><v>1001</v></c>", "1001");
        // Numbers print in their shortest form: "1001.0" becomes "1001", and the binary tail of
        // 0.30000000000000004 is dropped.
        row("integer stored with decimals", "<c r=\"A1\" t=\"n\"><v>1001.0</v></c>", "1001");
        row("binary noise dropped", "<c r=\"A1\"><v>0.30000000000000004</v></c>", "0.3");
        row("no exponent", "<c r=\"A1\"><v>1E-5</v></c>", "0.00001");
        row("negative", "<c r=\"A1\"><v>-3.75</v></c>", "-3.75");
        row("large", "<c r=\"A1\"><v>123456789012</v></c>", "123456789012");
        row("not a number", "<c r=\"A1\"><v>abc</v></c>", "abc");
        row("built-in date", "<c r=\"A1\" s=\"1\"><v>45000</v></c>", "2023-03-15");
        // Serial 1 is 1900-01-01. Serial 60 stands for the 1900-02-29 that the 1900 system counts,
        // and it shows as 02-28, so 59 and 60 give the same date and 61 gives 03-01.
        row("first day", "<c r=\"A1\" s=\"1\"><v>1</v></c>", "1900-01-01");
        row("day before the false leap day", "<c r=\"A1\" s=\"1\"><v>59</v></c>", "1900-02-28");
        row("false leap day", "<c r=\"A1\" s=\"1\"><v>60</v></c>", "1900-02-28");
        row("day after the false leap day", "<c r=\"A1\" s=\"1\"><v>61</v></c>", "1900-03-01");
        // In the 1904 system, serial 0 is 1904-01-01, and 45000 lands on 2027-03-16, 1462 days
        // after the same serial in the 1900 system (2023-03-15).
        row("1904 system start", "<c r=\"A1\" s=\"1\"><v>0</v></c>", "1904-01-01", true);
        row("1904 system", "<c r=\"A1\" s=\"1\"><v>45000</v></c>", "2027-03-16", true);
        row("Chinese custom date format", "<c r=\"A1\" s=\"2\"><v>45351</v></c>", "2024-02-29");
        // Style 3 uses format 165, whose m is quoted text, so the value is no date. It prints as
        // "45000", not "45000.00": only date detection reads the format.
        row("quoted m is no date", "<c r=\"A1\" s=\"3\"><v>45000</v></c>", "45000");
        row("date and time", "<c r=\"A1\" s=\"4\"><v>45000.5</v></c>", "2023-03-15 12:00:00");
        row("time of day", "<c r=\"A1\" s=\"5\"><v>0.75</v></c>", "18:00:00");
        // A serial this large under a date style is kept as a number instead of failing.
        row("date out of range stays a number", "<c r=\"A1\" s=\"1\"><v>3000000</v></c>", "3000000");
        // A style index past the six cellXfs entries is treated like General.
        row("style beyond the list", "<c r=\"A1\" s=\"99\"><v>45000</v></c>", "45000");
        row("boolean", "<c r=\"A1\" t=\"b\"><v>1</v></c>", "TRUE");
        row("error", "<c r=\"A1\" t=\"e\"><v>#N/A</v></c>", "#N/A");
        // The cached <v> is shown; the <f> formula is not evaluated.
        row("formula text", "<c r=\"A1\" t=\"str\"><f>B1&amp;C1</f><v>合计</v></c>", "合计");
        // A t="d" ISO value at midnight shows as a date without a time.
        row("ISO date cell", "<c r=\"A1\" t=\"d\"><v>2024-02-29T00:00:00</v></c>", "2024-02-29");
        row("inline rich text", "<c r=\"A1\" t=\"inlineStr\"><is><r><t>薄膜</t></r><r><t>卷材</t></r></is></c>", "薄膜卷材");
        // The _x000D_ escape inside text is decoded to a carriage return.
        row("escaped control character", "<c r=\"A1\" t=\"inlineStr\"><is><t>甲_x000D_乙</t></is></c>", "甲\r乙");
    }
    void cellBecomesText() {
        QFETCH(QString, cell);
        QFETCH(bool, date1904);
        QFETCH(QString, expected);
        WorkbookParts p;
        p.date1904 = date1904;
        p.firstSheet = sheetXml(QStringLiteral("<row r=\"1\">%1</row>").arg(cell));
        const auto read = readSheetData(buildWorkbook(p), QStringLiteral("a.xlsx"));
        QVERIFY2(read.isOk(), qPrintable(read.message()));
        // Each case yields a 1×1 table.
        QCOMPARE(read.value().rows, table({{expected}}));
    }

    void dateFormats_data() {
        // Built-in ids are passed with an empty code and judged by id alone; custom ids are judged
        // by their code.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("isDate");
        QTest::newRow("general") << 0 << "General" << false;
        QTest::newRow("built-in 14") << 14 << "" << true;
        QTest::newRow("built-in 47 mm:ss.0") << 47 << "" << true;
        QTest::newRow("Chinese built-in 31") << 31 << "" << true;
        QTest::newRow("text @") << 49 << "@" << false;
        // A locale prefix in brackets and an elapsed-hours [h] still count as dates, while a
        // colour-only bracket does not.
        QTest::newRow("custom date") << 170 << "[$-804]yyyy/m/d" << true;
        QTest::newRow("elapsed hours") << 171 << "[h]:mm" << true;
        QTest::newRow("colour only") << 172 << "[Red]0.00;-0.00" << false;
        // Letters inside quotes, after a backslash, after _ (padding) or after * (fill), and the E
        // of scientific notation, never make a format a date.
        QTest::newRow("quoted units") << 173 << "0\" 吨 m d\"" << false;
        QTest::newRow("escaped and padded letters") << 174 << "0\\d_m*s" << false;
        QTest::newRow("scientific") << 175 << "0.00E+00" << false;
    }
    void dateFormats() {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(bool, isDate);
        QCOMPARE(isDateNumberFormat(id, code), isDate);
    }

    // Made with python3-xlwt (see the fixture folder): a second sheet that
    // must not be read, integers and decimals as NUMBER records, a date, an
    // empty cell and an empty row.
    void legacyWorkbookIsRead() {
        // Six columns. The fully empty fourth data row is kept because a later row follows it, and
        // the last row's missing date is an empty string.
        const QList<QStringList> expected = table({
            {"客户编号", "客户名称", "信用额度", "单价", "建档日期", "备注"},
            {"1001", "上海华彩包装有限公司", "50000", "12.5", "2023-03-15", "常用客户"},
            {"1002", "杭州“星河”印务", "0", "0.125", "2024-02-29", ""},
            {"", "", "", "", "", ""},
            {"C-003", "广州联合薄膜厂", "1234567.89", "-3.75", "", "备注：含税"},
        });
        const auto fromFile = readSheet(fixturePath(QStringLiteral("clients.xls")));
        QVERIFY2(fromFile.isOk(), qPrintable(fromFile.message()));
        QCOMPARE(fromFile.value().rows, expected);
        QCOMPARE(fromFile.value().values[1][4], QVariant(QDate(2023, 3, 15)));

        // The content decides, not the extension.
        QTemporaryDir dir;
        // The legacy file is copied under an .xlsx name; the same rows must come back.
        const QString misnamed = dir.filePath(QStringLiteral("客户.xlsx"));
        QVERIFY(QFile::copy(fixturePath(QStringLiteral("clients.xls")), misnamed));
        const auto fromMisnamed = readSheet(misnamed);
        QVERIFY2(fromMisnamed.isOk(), qPrintable(fromMisnamed.message()));
        QCOMPARE(fromMisnamed.value().rows, expected);

        // The display name "x" only affects messages.
        const auto fromMemory = readSheetData(fixtureBytes(QStringLiteral("clients.xls")), QStringLiteral("x"));
        QVERIFY2(fromMemory.isOk(), qPrintable(fromMemory.message()));
        QCOMPARE(fromMemory.value().rows, expected);
    }

    void refusesBadFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("message");
        // The default byte cap; only the "inflates" row lowers it.
        const qint64 normal = SheetLimits().maxBytes;
        WorkbookParts good;
        good.firstSheet = sheetXml(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
        const QByteArray valid = buildWorkbook(good);
        auto withSheet = [](const QString& data, const QString& shared = {}) {
            WorkbookParts p;
            p.firstSheet = sheetXml(data);
            p.sharedStrings = shared;
            return buildWorkbook(p);
        };
        // These texts are message prefixes: corrupt is followed by a detail in parentheses, which
        // some rows append.
        const QString corrupt = QStringLiteral("文件“坏.xlsx”已损坏或格式不正确，无法读取（");
        const QString notSheet = QStringLiteral("文件“坏.xlsx”不是 Excel 电子表格（.xlsx 或 .xls），无法导入。");
        const QString encrypted = QStringLiteral("文件“坏.xlsx”设有密码保护，无法读取。请在 Excel 中取消密码并另存后再导入。");

        QTest::newRow("empty") << QByteArray() << normal << QStringLiteral("文件“坏.xlsx”是空的，没有可导入的数据。");
        QTest::newRow("text file") << QByteArray("客户编号,客户名称\n1001,甲\n") << normal << notSheet;
        QTest::newRow("zip without a workbook")
            << ZipArchive::build({qMakePair(QStringLiteral("说明.txt"), QByteArray("x"))}) << normal << notSheet;
        // Half of a valid zip is refused as an invalid archive.
        QTest::newRow("truncated") << valid.left(valid.size() / 2) << normal << corrupt + QStringLiteral("压缩包结构无效）。");
        QTest::newRow("broken sheet XML") << withSheet(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</c>")) << normal
                                          << corrupt + QStringLiteral("xl/worksheets/sheet2.xml 第 2 行内容有误）。");
        // Index 5 points into a single-item list; the message still names B2 although its row has
        // no r.
        QTest::newRow("shared string out of range")
            << withSheet(QStringLiteral("<row><c r=\"B2\" t=\"s\"><v>5</v></c></row>"), QStringLiteral("<si><t>甲</t></si>"))
            << normal << corrupt + QStringLiteral("单元格 B2 引用的共享字符串不存在）。");
        // Row 1048577 is one past the 1048576-row limit.
        QTest::newRow("row beyond the sheet")
            << withSheet(QStringLiteral("<row r=\"1048577\"><c><v>1</v></c></row>")) << normal
            << QStringLiteral("文件“坏.xlsx”太大，无法导入：超过 1048576 行。");
        // XFE is column 16385, one past XFD.
        QTest::newRow("column beyond the sheet") << withSheet(QStringLiteral("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"))
                                                 << normal << QStringLiteral("文件“坏.xlsx”太大，无法导入：超过 16384 列。");
        // Only two cells are stored, but A1 to XFD1000000 spans 16384 × 1000000 cells, far over
        // 5000000.
        QTest::newRow("rectangle too large")
            << withSheet(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1000000\"><c r=\"XFD1000000\"><v>1</v></c></row>"))
            << normal << QStringLiteral("文件“坏.xlsx”太大，无法导入：单元格超过 5000000 个。");
        // The sheet carries 2 MiB of spaces, which compress to little but inflate past the cap,
        // here lowered to 1 MB.
        QTest::newRow("inflates beyond the cap")
            << withSheet(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>") + QString(2 * 1024 * 1024, QLatin1Char(' ')))
            << qint64(1024 * 1024) << QStringLiteral("文件“坏.xlsx”太大，无法导入：解压后超过 1 MB。");
        // The compound-document signature, then zeros up to byte 512.
        QByteArray oleEncrypted("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        oleEncrypted += QByteArray(504, '\0');
        // The 14 UTF-16 code units of the name, 28 bytes, copied raw without a terminator; finding
        // that name is what makes the reader report password protection.
        oleEncrypted += QByteArray(reinterpret_cast<const char*>(u"EncryptionInfo"), 28);
        QTest::newRow("password-protected xlsx") << oleEncrypted << normal << encrypted;
        QTest::newRow("password-protected xls") << fixtureBytes(QStringLiteral("encrypted.xls")) << normal << encrypted;
        // A signature followed by zeros has no usable structure, so only the corrupt prefix is
        // required.
        QByteArray oleOther("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        oleOther += QByteArray(4096, '\0');
        QTest::newRow("broken compound document") << oleOther << normal << corrupt;
    }
    void refusesBadFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, maxBytes);
        QFETCH(QString, message);
        SheetLimits limits;
        limits.maxBytes = maxBytes;
        const auto read = readSheetData(bytes, QStringLiteral("坏.xlsx"), limits);
        QVERIFY(!read.isOk());
        // Only the start is matched, so any detail the reader appends does not break the test.
        QVERIFY2(read.message().startsWith(message), qPrintable(read.message()));
    }

    void missingFileIsNamed() {
        const auto read = readSheet(QStringLiteral("/nonexistent/客户.xlsx"));
        QVERIFY(!read.isOk());
        // The refusal quotes the full path that was given, not just the file name.
        QCOMPARE(read.message(), QStringLiteral("无法打开文件“/nonexistent/客户.xlsx”，请确认文件存在，并且没有被其他程序独占。"));
    }
};

TARVIK_TEST_MAIN(TestSheetReader)
#include "tst_sheet_reader.moc"
