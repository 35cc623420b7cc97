/*
 * Round-trips workbooks through writeSheet and readSheet. Each test fills a SheetExport with
 * heading cells placed by row and column, a header row number, header captions and rows of
 * QVariant cells, writes it into a temporary folder, then reads it back and compares both the
 * texts and the typed values. The progress callback is checked for order and bounds. A callback
 * that returns false must cancel the write without touching an existing file or leaving other
 * files in the folder. A data-driven test covers the refusals, each with its exact message and no
 * file left behind.
 */
#include "core/sheet/SheetReader.h"
#include "core/sheet/SheetWriter.h"
#include "support/TestMain.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>

using namespace tarvik;

class TestSheetWriter : public QObject {
    Q_OBJECT
private slots:
    // Heading cells, header row and typed rows come back cell for cell.
    void writtenWorkbookReadsBack() {
        QTemporaryDir dir;
        // The non-ASCII file name checks that the path survives both the writer and the reader.
        const QString path = dir.filePath(QStringLiteral("应收款提醒.xlsx"));
        SheetExport data;
        // Each heading is {row, column, text}, counted from 1, as the expected grid shows: {1, 3}
        // lands in the third cell of the first row. Row 3 gets nothing, so it reads back as a
        // blank row.
        data.headings = {{1, 3, QStringLiteral("(未完成应收款明细表)")},
                         {2, 2, QStringLiteral("2024-01-01")},
                         {2, 3, QStringLiteral("--至--")},
                         {2, 4, QStringLiteral("2024-01-31")}};
        // With the header on row 4, data starts on row 5, which is index 4 of the grid read back.
        data.headerRow = 4;
        data.headers = {QStringLiteral("客户名称"), QStringLiteral("编号"), QStringLiteral("金额"),
                        QStringLiteral("日期"), QStringLiteral("时间"), QStringLiteral("已审核")};
        // The rows mix QString, double, QDate, QDateTime, bool, qlonglong, an invalid QVariant and
        // a null QDate variant. The last row has only four cells; the read-back grid is six wide,
        // so it comes back padded with empty texts.
        data.rows = {
            {QStringLiteral("上海华彩包装有限公司"), QStringLiteral("001"), 12345.67, QDate(2024, 1, 15),
             QDateTime(QDate(2024, 1, 15), QTime(8, 30, 5)), true},
            {QStringLiteral("含\"引号\"与<尖括号>&"), QVariant(), 1001, QVariant(QMetaType(QMetaType::QDate)), QVariant(),
             false},
            {QString(), QStringLiteral("  前后空格 "), qlonglong(-20), QDate(1900, 3, 1)},
        };
        const Result written = writeSheet(path, data);
        QVERIFY2(written.isOk(), qPrintable(written.message()));

        const auto read = readSheet(path);
        QVERIFY2(read.isOk(), qPrintable(read.message()));
        // This shows the text form of each type: the double keeps its decimals, dates read as
        // yyyy-MM-dd, a date-time adds HH:mm:ss, and booleans read as TRUE and FALSE.
        const QList<QStringList> expected = {
            {"", "", "(未完成应收款明细表)", "", "", ""},
            {"", "2024-01-01", "--至--", "2024-01-31", "", ""},
            {"", "", "", "", "", ""},
            {"客户名称", "编号", "金额", "日期", "时间", "已审核"},
            {"上海华彩包装有限公司", "001", "12345.67", "2024-01-15", "2024-01-15 08:30:05", "TRUE"},
            {"含\"引号\"与<尖括号>&", "", "1001", "", "", "FALSE"},
            {"", "  前后空格 ", "-20", "1900-03-01", "", ""},
        };
        QCOMPARE(read.value().rows, expected);
        // Numbers and dates stay typed; a code with leading zeros stays text.
        QCOMPARE(read.value().values[4][1], QVariant(QStringLiteral("001")));
        // values[4] is the first data row; the double and the date must come back as their own
        // types, not as text.
        QCOMPARE(read.value().values[4][2], QVariant(12345.67));
        QCOMPARE(read.value().values[4][3], QVariant(QDate(2024, 1, 15)));
    }

    // With no data rows, the file still holds the heading and the header row, and nothing below
    // them.
    void emptyResultWritesHeadingAndHeaderOnly() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("空.xlsx"));
        SheetExport data;
        data.headings = {{1, 2, QStringLiteral("(工资汇总表)")}};
        data.headerRow = 2;
        data.headers = {QStringLiteral("员工姓名"), QStringLiteral("工资")};
        QVERIFY(writeSheet(path, data).isOk());
        const auto read = readSheet(path);
        QVERIFY2(read.isOk(), qPrintable(read.message()));
        // The heading sits in column 2, so the first cell of the first row is empty, and the grid
        // is only as wide as the two headers.
        QCOMPARE(read.value().rows, (QList<QStringList>{{"", "(工资汇总表)"}, {"员工姓名", "工资"}}));
    }

    void progressIsReportedAndCancelKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("导出.xlsx"));
        SheetExport data;
        data.headers = {QStringLiteral("序号")};
        for (int i = 0; i < 1000; ++i) data.rows.append(QVariantList{i});

        QList<int> seen;
        // The callback gets (done, total). Returning false would cancel, so a wrong total would
        // make the write fail the isOk check.
        QVERIFY(writeSheet(path, data, [&](int done, int total) {
                    if (total != 1000) return false;
                    seen.append(done);
                    return true;
                }).isOk());
        // More than two calls means progress was reported partway through, not only at the start
        // and the end.
        QVERIFY(seen.size() > 2);
        QCOMPARE(seen.first(), 0);
        QCOMPARE(seen.last(), 1000);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        // This snapshot of the completed export is compared after the cancelled one.
        const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        // The extra row makes the second export differ, so an overwrite by the cancelled write
        // could not go unseen.
        data.rows.append(QVariantList{QStringLiteral("新行")});
        // This callback returns false as soon as done reaches 500, which cancels the write midway.
        const Result cancelled = writeSheet(path, data, [](int done, int) { return done < 500; });
        QVERIFY(!cancelled.isOk());
        QCOMPARE(cancelled.message(), QStringLiteral("导出已取消。"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // Listing hidden files too proves that the cancelled write left no work file beside the
        // original.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("导出.xlsx")});
    }

    // An empty path means a file in a fresh temporary folder. Heading row 0 lies above the first
    // row, which is 1. A header on row 1,048,576, the sheet's last row, leaves no room for the one
    // data row.
    void refusals_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("headingRow");
        QTest::addColumn<int>("headerRow");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing folder") << "/nonexistent/导出.xlsx" << 1 << 2
                                        << QStringLiteral("文件夹“/nonexistent”不存在，无法导出。");
        // /proc exists on Linux but does not accept new files, so the folder check passes and the
        // write itself fails.
        QTest::newRow("folder not writable") << "/proc/导出.xlsx" << 1 << 2
                                             << QStringLiteral("无法写入文件“/proc/导出.xlsx”：文件可能正被其他程序打开，或所在文件夹不允许写入。");
        QTest::newRow("heading outside the sheet") << "" << 0 << 2
                                                   << QStringLiteral("标题单元格（第 0 行第 1 列）超出了电子表格的范围。");
        QTest::newRow("more rows than a sheet holds")
            << "" << 1 << 1048576 << QStringLiteral("要导出 1 行数据，超过了电子表格最多 1,048,576 行的限制，请缩小查询范围后再导出。");
    }
    void refusals() {
        QFETCH(QString, path);
        QFETCH(int, headingRow);
        QFETCH(int, headerRow);
        QFETCH(QString, message);
        QTemporaryDir dir;
        if (path.isEmpty()) path = dir.filePath(QStringLiteral("x.xlsx"));
        SheetExport data;
        data.headings = {{headingRow, 1, QStringLiteral("标题")}};
        data.headerRow = headerRow;
        data.headers = {QStringLiteral("列")};
        data.rows = {{1}};
        const Result r = writeSheet(path, data);
        QVERIFY(!r.isOk());
        QCOMPARE(r.message(), message);
        // No refusal may leave a file at the target path, including the two refused before writing
        // starts.
        QVERIFY(!QFile::exists(path));
    }
};

TARVIK_TEST_MAIN(TestSheetWriter)
#include "tst_sheet_writer.moc"
