// .xls files are read by tarvik_xlsread in a process of its own: its reply
// comes back exact, and every way that process can go wrong refuses the
// file by name while the caller carries on.

#include "core/sheet/SheetFixtures.h"
#include "core/sheet/SheetReader.h"
#include "core/sheet/XlsProcess.h"
#include "support/TestMain.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// The reply is written into an in-memory buffer. If writeXlsReply fails, the result is empty,
// which readXlsReply then rejects, so an encoding failure shows up as a failed read.
QByteArray encoded(const std::optional<SheetFailure>& failure, const SheetTable& table) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return writeXlsReply(&buffer, failure, table) ? buffer.data() : QByteArray();
}

// Two rows of three typed cells, the second row empty but for its last cell.
SheetTable smallTable() {
    SheetTable t;
    // rows and values are parallel grids of the same shape. The shape checks on damaged replies
    // below count on this 2×3 layout.
    t.rows = {{QStringLiteral("编号"), QStringLiteral("12.5"), QStringLiteral("2024-02-29")},
              {QString(), QString(), QStringLiteral("TRUE")}};
    t.values = {{QStringLiteral("编号"), 12.5, QDate(2024, 2, 29)}, {QVariant(), QVariant(), true}};
    return t;
}

// This is the common start of every corrupt-file message for 客户.xls. Each test appends its reason
// and the closing parenthesis.
const QString kCorrupt = QStringLiteral("文件“客户.xls”已损坏或格式不正确，无法读取（");

} // namespace

class TestXlsReaderProcess : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function and sets the reader program back to an empty value, so a
    // script installed for one data row does not carry into the next.
    void cleanup() { setXlsReaderProgram({}); }

    // Each cell, typed, between two others: text and value come back
    // exactly, null and empty texts kept apart.
    void replyKeepsEveryCell_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        // NULs at both ends and in the middle check that the reply does not treat U+0000 as the
        // end of a text.
        const QString nul = QString(QChar(0)) + QStringLiteral("甲") + QChar(0);
        QTest::newRow("control characters") << QStringLiteral("行一\n行二\r\n\t列\x01\x1f") << QVariant(QStringLiteral("行一\n行二\r\n\t列\x01\x1f"));
        QTest::newRow("NULs") << nul << QVariant(nul);
        // An unpaired high surrogate is not complete UTF-16 on its own. This row checks that it
        // comes back as the same code unit, next to a surrogate pair.
        QTest::newRow("lone surrogate and emoji") << (QString(QChar(0xD800)) + QStringLiteral("📦")) << QVariant(QString(QChar(0xD800)) + QStringLiteral("📦"));
        // This row and the next differ only in nullness. QString equality treats them as equal, so
        // the isNull checks in the test tell them apart.
        QTest::newRow("empty text with a value") << QStringLiteral("") << QVariant(QStringLiteral(""));
        QTest::newRow("null text, null string value") << QString() << QVariant(QString());
        // The text and the value of a cell travel separately, so a value that disagrees with its
        // text must be kept as it is.
        QTest::newRow("value other than the text") << QStringLiteral("2024-02-29") << QVariant(QStringLiteral("#VALUE!"));
        QTest::newRow("long text") << QString(40000, QChar(0x819C)) << QVariant(QString(40000, QChar(0x819C)));
        // 0.1 + 0.2 is not the double nearest 0.3. The text shows 0.3, but the value must keep the
        // exact bits, which memcmp checks.
        QTest::newRow("binary noise") << QStringLiteral("0.3") << QVariant(0.1 + 0.2);
        QTest::newRow("smallest subnormal") << QStringLiteral("0") << QVariant(5e-324);
        // -0.0 == 0.0 is true, so only the bytewise comparison catches a lost sign.
        QTest::newRow("negative zero") << QStringLiteral("0") << QVariant(-0.0);
        QTest::newRow("false") << QStringLiteral("FALSE") << QVariant(false);
        QTest::newRow("date") << QStringLiteral("1900-02-28") << QVariant(QDate(1900, 2, 28));
        // The timeSpec check in the test makes sure the reply keeps how the date-time is tied to a
        // zone, not just its fields.
        QTest::newRow("date-time") << QStringLiteral("2024-03-31 02:30:00")
                                   << QVariant(QDateTime(QDate(2024, 3, 31), QTime(2, 30)));
        // The value keeps the milliseconds that the text leaves out.
        QTest::newRow("time with milliseconds") << QStringLiteral("23:59:59") << QVariant(QTime(23, 59, 59, 999));
        QTest::newRow("empty") << QString() << QVariant();
    }
    void replyKeepsEveryCell() {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        SheetTable t;
        // With fixed cells on both sides, a misread length or offset for the middle cell would
        // spoil a neighbour and fail the comparison.
        t.rows = {{QStringLiteral("左"), text, QStringLiteral("右")}};
        t.values = {{QStringLiteral("左"), value, QStringLiteral("右")}};
        std::optional<SheetFailure> failure;
        SheetTable back;
        QVERIFY(readXlsReply(encoded(std::nullopt, t), SheetLimits(), &failure, &back));
        QVERIFY(!failure);
        QCOMPARE(back.rows, t.rows);
        QCOMPARE(back.rows[0][1].isNull(), text.isNull());
        QCOMPARE(back.values, t.values);
        const QVariant got = back.values[0][1];
        // QVariant equality can treat values of different types as equal, so the type id is
        // compared on its own.
        QCOMPARE(got.typeId(), value.typeId());
        if (value.typeId() == QMetaType::Double) {
            const double a = got.toDouble(), b = value.toDouble();
            QVERIFY(std::memcmp(&a, &b, sizeof a) == 0);
        }
        if (value.typeId() == QMetaType::QString) QCOMPARE(got.toString().isNull(), value.toString().isNull());
        if (value.typeId() == QMetaType::QDateTime) QCOMPARE(got.toDateTime().timeSpec(), value.toDateTime().timeSpec());
    }

    // A reply that is cut off, padded, altered or beyond the limits is no
    // reply; a refusal comes back with its kind and detail.
    void damagedRepliesAreRejected() {
        const QByteArray good = encoded(std::nullopt, smallTable());
        std::optional<SheetFailure> failure;
        SheetTable table;
        QVERIFY(readXlsReply(good, SheetLimits(), &failure, &table));
        QCOMPARE(table.rows, smallTable().rows);
        QCOMPARE(table.values, smallTable().values);

        // Every strict prefix, from empty to one byte short, must be rejected. The failing length
        // is printed if one is accepted.
        for (qsizetype n = 0; n < good.size(); ++n)
            QVERIFY2(!readXlsReply(good.left(n), SheetLimits(), &failure, &table), qPrintable(QString::number(n)));
        // One extra byte after a complete reply is also rejected. Since the table held the good
        // read before, finding it empty shows that a rejected read clears its output.
        QVERIFY(!readXlsReply(good + '\0', SheetLimits(), &failure, &table));
        QVERIFY(table.rows.isEmpty());
        for (qsizetype i = 0; i < good.size(); ++i) {
            QByteArray b = good;
            // Flipping the top bit of each byte in turn may or may not break decoding. Either way,
            // no decoded table may change its row or column counts.
            b[i] = char(b[i] ^ 0x80);
            SheetTable t;
            // Flipped bits inside a text or a number still decode; anything
            // that decodes keeps the table's shape.
            if (readXlsReply(b, SheetLimits(), &failure, &t) && !failure) {
                QCOMPARE(t.rowCount(), 2);
                QCOMPARE(t.rows[1].size(), 3);
                QCOMPARE(t.values[1].size(), 3);
            }
        }

        // The good reply has 3 columns and 6 cells, so a 2-column limit and a 5-cell limit each
        // reject it.
        SheetLimits narrow;
        narrow.maxColumns = 2;
        QVERIFY(!readXlsReply(good, narrow, &failure, &table));
        narrow = SheetLimits();
        narrow.maxCells = 5;
        QVERIFY(!readXlsReply(good, narrow, &failure, &table));

        // A refusal reply carries a failure kind and detail instead of a table. It decodes as a
        // successful read with failure set.
        const QByteArray refused = encoded(SheetFailure{SheetFailure::Encrypted, QStringLiteral("细节")}, SheetTable());
        QVERIFY(readXlsReply(refused, SheetLimits(), &failure, &table));
        QVERIFY(failure);
        QCOMPARE(failure->kind, SheetFailure::Encrypted);
        QCOMPARE(failure->detail, QStringLiteral("细节"));
        QByteArray unknownKind = refused;
        unknownKind[7] = char(kLastSheetFailureKind + 1); // after magic, format and outcome
        QVERIFY(!readXlsReply(unknownKind, SheetLimits(), &failure, &table));
    }

    // The limits are applied by the reading process itself.
    void limitsReachTheReader_data() {
        QTest::addColumn<int>("maxRows");
        QTest::addColumn<int>("maxColumns");
        QTest::addColumn<qint64>("maxCells");
        QTest::addColumn<QString>("message");
        // Each row tightens one limit below what the fixture holds, and the message names the
        // limit that was passed.
        QTest::newRow("rows") << 4 << 16384 << qint64(5'000'000) << QStringLiteral("文件“客户.xls”太大，无法导入：超过 4 行。");
        QTest::newRow("columns") << 100 << 5 << qint64(5'000'000) << QStringLiteral("文件“客户.xls”太大，无法导入：超过 5 列。");
        QTest::newRow("cells") << 100 << 100 << qint64(20) << QStringLiteral("文件“客户.xls”太大，无法导入：单元格超过 20 个。");
    }
    void limitsReachTheReader() {
        QFETCH(int, maxRows);
        QFETCH(int, maxColumns);
        QFETCH(qint64, maxCells);
        QFETCH(QString, message);
        SheetLimits limits;
        limits.maxRows = maxRows;
        limits.maxColumns = maxColumns;
        limits.maxCells = maxCells;
        // readSheetData takes the bytes and the name to quote in messages, so the limits reach the
        // reader without any file on disk.
        const auto read = readSheetData(fixtureBytes(QStringLiteral("clients.xls")), QStringLiteral("客户.xls"), limits);
        QVERIFY(!read.isOk());
        QCOMPARE(read.message(), message);
    }

    // A stand-in reader (a shell script; %1 is the real reader) or the real
    // one under a tight bound. Every ending but a complete reply refuses
    // the file by name.
    void readerFaultsRefuseTheFile_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qint64>("memory");
        QTest::addColumn<QString>("message"); // the start of the refusal; empty when the read succeeds
        // Every row except the memory row keeps the default memory bound.
        const qint64 normal = SheetLimits().xlsMemoryBytes;
        const QString broken = kCorrupt + QStringLiteral("读取过程意外中止");
        const QString incomplete = kCorrupt + QStringLiteral("读取结果不完整）。");
        // exec hands the real reader all the arguments, so the read succeeds and the message is
        // empty.
        QTest::newRow("passed through") << "exec \"%1\" \"$@\"" << 60 << normal << QString();
        // The script kills its own shell with a signal, so the process ends abnormally without an
        // exit code.
        QTest::newRow("segmentation fault") << "kill -SEGV $$" << 60 << normal << broken + QStringLiteral("）。");
        QTest::newRow("abort") << "kill -ABRT $$" << 60 << normal << broken + QStringLiteral("）。");
        QTest::newRow("exit code") << "exit 3" << 60 << normal << broken + QStringLiteral("，代码 3）。");
        // A clean exit with no output counts as an incomplete reply, not as a crash.
        QTest::newRow("silent") << "exit 0" << 60 << normal << incomplete;
        QTest::newRow("garbage") << "printf 'TXLS nonsense'" << 60 << normal << incomplete;
        QTest::newRow("cut off") << "\"%1\" \"$@\" | head -c 40" << 60 << normal << incomplete;
        QTest::newRow("trailing bytes") << "\"%1\" \"$@\"; printf x" << 60 << normal << incomplete;
        // With xlsSeconds at 1, a process that only sleeps is reported against a two-second wait.
        QTest::newRow("hangs") << "exec sleep 30" << 1 << normal << kCorrupt + QStringLiteral("读取超过 2 秒仍未完成）。");
        // CPU time runs out at one second, or the clock at two on a busy machine.
        QTest::newRow("spins") << "while :; do :; done" << 1 << normal << kCorrupt + QStringLiteral("读取超过 ");
        // Too little address space even to load its libraries.
        QTest::newRow("out of memory") << QString() << 60 << qint64(16 * 1024 * 1024) << broken;
    }
    void readerFaultsRefuseTheFile() {
        QFETCH(QString, script);
        QFETCH(int, seconds);
        QFETCH(qint64, memory);
        QFETCH(QString, message);
        QTemporaryDir dir;
        if (!script.isEmpty()) {
            const QString path = dir.filePath(QStringLiteral("reader.sh"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QString reader = QCoreApplication::applicationDirPath() + QStringLiteral("/tarvik_xlsread");
            // %1 in the script becomes the path of the real reader built beside the test program.
            f.write("#!/bin/sh\n" + QString(script).replace(QStringLiteral("%1"), reader).toUtf8() + '\n');
            f.close();
            // The owner needs execute permission for the script to be started as the reader
            // program.
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            setXlsReaderProgram(path);
        }
        SheetLimits limits;
        limits.xlsSeconds = seconds;
        limits.xlsMemoryBytes = memory;
        const QString file = dir.filePath(QStringLiteral("客户.xls"));
        // The fixture is copied under the name 客户.xls, because the messages quote the file name.
        QVERIFY(QFile::copy(fixturePath(QStringLiteral("clients.xls")), file));

        const auto read = readSheet(file, limits);
        if (message.isEmpty()) {
            QVERIFY2(read.isOk(), qPrintable(read.message()));
            QCOMPARE(read.value().text(1, 1), QStringLiteral("上海华彩包装有限公司"));
        } else {
            QVERIFY(!read.isOk());
            // Only the start is compared, because messages such as the one for the spinning
            // process end with details that vary.
            QVERIFY2(read.message().startsWith(message), qPrintable(read.message()));
        }
    }

    void missingReaderIsNamed() {
        // A program path that does not exist: the start failure names both the program and the
        // file it could not read.
        setXlsReaderProgram(QStringLiteral("/nonexistent/tarvik_xlsread"));
        const auto read = readSheetData(fixtureBytes(QStringLiteral("clients.xls")), QStringLiteral("客户.xls"));
        QVERIFY(!read.isOk());
        QCOMPARE(read.message(), QStringLiteral("无法启动表格读取程序“/nonexistent/tarvik_xlsread”，文件“客户.xls”未能读取。"
                                                "请确认该程序与本系统在同一文件夹中。"));
    }
};

TARVIK_TEST_MAIN(TestXlsReaderProcess)
#include "tst_xls_reader_process.moc"
