/*
 * Reads the first worksheet of an .xls file in a child process and carries its cells back over a
 * pipe. readXlsInProcess starts the reader program with the limits as arguments and under OS
 * resource bounds. It gathers the child's standard output under a wall-clock deadline and a size
 * cap, and turns a crash, a non-zero exit or an undecodable reply into a refusal. runXlsReader,
 * the child's entry point, reads the file with FreeXL through readXls into a SheetCellSink and
 * writes the reply. writeXlsReply and readXlsReply are the two ends of that reply format, and any
 * change to its field order, tags or stream version has to be made on both.
 */
#include "core/sheet/XlsProcess.h"

#include "core/Text.h"
#include "core/sheet/SheetValues.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTime>

#include <freexl.h>

#include <csignal>
#include <cstdio>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

namespace tarvik {

namespace {

// ---------------------------------------------------------------- the reply

// magic, format, outcome; then the failure (kind, detail) or the table
// (rows, columns, then each cell row by row: text, value tag, value);
// then the end mark. Texts are QDataStream strings: a length, then UTF-16.
constexpr quint32 kReplyMagic = 0x54584C53; // "TXLS"
// readXlsReply accepts only this number, so a layout change that comes with a new number makes
// replies in the old layout refuse rather than misdecode.
constexpr quint16 kReplyFormat = 1;
constexpr quint32 kReplyEnd = 0x454E4421;   // "END!"
// Both ends set this version, so doubles, dates and times are encoded the same way on each side.
constexpr auto kStreamVersion = QDataStream::Qt_6_0;

enum class Outcome : quint8 { Table, Refused };

// How a cell's value follows its text.
enum class ValueTag : quint8 {
    Empty,     // invalid: the cell holds nothing
    SameText,  // a QString equal to the text
    Text,      // a QString of its own
    Number,
    Bool,
    Date,
    DateTime,
    Time,
};
// Every cell takes at least its text's length and the tag.
constexpr qint64 kMinCellBytes = 5;

void writeValue(QDataStream& s, const QString& text, const QVariant& v) {
    switch (v.typeId()) {
    // An invalid QVariant, which is also what writeXlsReply passes for a missing value.
    case QMetaType::UnknownType: s << quint8(ValueTag::Empty); break;
    case QMetaType::Double: s << quint8(ValueTag::Number) << v.toDouble(); break;
    case QMetaType::Bool: s << quint8(ValueTag::Bool) << v.toBool(); break;
    case QMetaType::QDate: s << quint8(ValueTag::Date) << v.toDate(); break;
    case QMetaType::QDateTime: s << quint8(ValueTag::DateTime) << v.toDateTime(); break;
    case QMetaType::QTime: s << quint8(ValueTag::Time) << v.toTime(); break;
    default: {
        const QString t = v.toString();
        // A value equal to the cell's text sends only the tag. Null and empty strings are kept
        // apart, so a null value beside an empty text still travels in full.
        if (t == text && t.isNull() == text.isNull()) s << quint8(ValueTag::SameText);
        else s << quint8(ValueTag::Text) << t;
    }
    }
}

template <class T> QVariant readAs(QDataStream& s) {
    T v{};
    s >> v;
    // Reads into a default T; on a short stream the caller goes by the stream status, not by this
    // value.
    return QVariant::fromValue(v);
}

// False for an unknown tag.
bool readValue(QDataStream& s, const QString& text, QVariant* v) {
    quint8 tag = 0;
    s >> tag;
    switch (ValueTag(tag)) {
    // SameText copies the text read just before it and carries no bytes of its own.
    case ValueTag::Empty: *v = QVariant(); return true;
    case ValueTag::SameText: *v = text; return true;
    case ValueTag::Text: *v = readAs<QString>(s); return true;
    case ValueTag::Number: *v = readAs<double>(s); return true;
    case ValueTag::Bool: *v = readAs<bool>(s); return true;
    case ValueTag::Date: *v = readAs<QDate>(s); return true;
    case ValueTag::DateTime: *v = readAs<QDateTime>(s); return true;
    case ValueTag::Time: *v = readAs<QTime>(s); return true;
    }
    // Any tag past Time, from a damaged or foreign reply, lands here.
    return false;
}

// ---------------------------------------------------------------- the reading process

SheetFailure tooLargeForMemory() { return {SheetFailure::TooLarge, QStringLiteral("内存不足")}; }

std::optional<SheetFailure> readXls(const QByteArray& path, SheetCellSink& sink, const SheetLimits& limits) {
    const void* handle = nullptr;
    const int opened = freexl_open(path.constData(), &handle);
    struct Closer {
        const void* h;
        ~Closer() { if (h) freexl_close(h); }
    } closer{handle};

    unsigned int password = 0;
    if (handle && freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
        && password == FREEXL_BIFF_OBFUSCATED)
        return SheetFailure{SheetFailure::Encrypted, {}};
    switch (opened) {
    case FREEXL_OK: break;
    case FREEXL_INSUFFICIENT_MEMORY: return tooLargeForMemory();
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return SheetFailure{SheetFailure::NotSheet, {}};
    default: return SheetFailure{SheetFailure::Corrupt, QStringLiteral("错误代码 %1").arg(opened)};
    }

    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return SheetFailure{SheetFailure::NoSheet, {}};
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        return SheetFailure{SheetFailure::Corrupt, QStringLiteral("第一张工作表无法打开")};
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return SheetFailure{SheetFailure::Corrupt, QStringLiteral("工作表尺寸无效")};
    // Both bounds are checked against the declared size before any cell is read; the sink builds
    // the failure.
    if (rows > unsigned(limits.maxRows)) return sink.tooManyRows();
    if (columns > limits.maxColumns) return sink.tooManyColumns();

    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK)
                return SheetFailure{SheetFailure::Corrupt,
                                    QStringLiteral("第 %1 行第 %2 列无法读取").arg(r + 1).arg(c + 1)};
            QString text;
            QVariant value;
            switch (cell.type) {
            // Whole numbers keep integer text such as "42" but travel as a double, like every
            // other number.
            case FREEXL_CELL_INT:
                value = double(cell.value.int_value);
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                value = cell.value.double_value;
                text = sheetNumberText(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                text = cell.value.text_value ? decodeLocalText(QByteArray(cell.value.text_value)) : QString();
                value = text;
                break;
            case FREEXL_CELL_DATE:
                // Dates and times arrive as text and are parsed back into typed values.
                text = QString::fromLatin1(cell.value.text_value);
                value = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
                break;
            case FREEXL_CELL_DATETIME:
                text = QString::fromLatin1(cell.value.text_value);
                value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                // A value at 00:00:00 is sent as its QDate, and its text loses the time part.
                if (value.toDateTime().time() == QTime(0, 0)) {
                    value = value.toDateTime().date();
                    text = sheetDateText(value);
                }
                break;
            case FREEXL_CELL_TIME:
                text = QString::fromLatin1(cell.value.text_value);
                value = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
                break;
            // Any other cell type is not passed to the sink at all.
            default:
                continue;
            }
            // Text that does not parse as its date or time is sent as text.
            if (!value.isValid()) value = text;
            // A failure from the sink ends the read at this cell.
            if (auto f = sink.add(int(r), int(c), std::move(text), std::move(value))) return f;
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- the caller's side

QString& programOverride() {
    // Shared by setXlsReaderProgram and readerProgram; empty means the default program.
    static QString program;
    return program;
}

QString readerProgram() {
    if (!programOverride().isEmpty()) return programOverride();
    // Without a QCoreApplication, the executable's folder is found through /proc/self/exe.
    const QString dir = QCoreApplication::instance()
                            ? QCoreApplication::applicationDirPath()
                            : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    return dir + QStringLiteral("/tarvik_xlsread");
}

Result refusedAs(const QString& name, const QString& detail) {
    // Every unexpected ending of the reading process is reported as a corrupt file, with the
    // detail text.
    return Result::fail(sheetFailureMessage({SheetFailure::Corrupt, detail}, name));
}

} // namespace

bool writeXlsReply(QIODevice* out, const std::optional<SheetFailure>& failure, const SheetTable& table) {
    QDataStream s(out);
    s.setVersion(kStreamVersion);
    s << kReplyMagic << kReplyFormat;
    if (failure) {
        s << quint8(Outcome::Refused) << quint8(failure->kind) << failure->detail;
    } else {
        const int rows = table.rowCount();
        const int columns = table.columnCount();
        s << quint8(Outcome::Table) << qint32(rows) << qint32(columns);
        // Stops writing cells once the device fails; the end mark is still attempted and the false
        // status is returned.
        for (int r = 0; r < rows && s.status() == QDataStream::Ok; ++r) {
            for (int c = 0; c < columns; ++c) {
                const QString text = table.rows[r].value(c);
                s << text;
                // Rows may have fewer texts or values than the column count; the gaps go out as
                // null texts and Empty values.
                writeValue(s, text, r < table.values.size() ? table.values[r].value(c) : QVariant());
            }
        }
    }
    s << kReplyEnd;
    return s.status() == QDataStream::Ok;
}

bool readXlsReply(const QByteArray& bytes, const SheetLimits& limits, std::optional<SheetFailure>* failure,
                  SheetTable* table) {
    *failure = std::nullopt;
    *table = SheetTable();
    QDataStream s(bytes);
    s.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint16 format = 0;
    quint8 outcome = 0;
    s >> magic >> format >> outcome;
    // A short header, or a wrong magic or format number, is rejected with both outputs left empty.
    if (s.status() != QDataStream::Ok || magic != kReplyMagic || format != kReplyFormat) return false;

    if (Outcome(outcome) == Outcome::Refused) {
        quint8 kind = 0;
        QString detail;
        s >> kind >> detail;
        // Kinds beyond the last known one are rejected rather than cast.
        if (kind > kLastSheetFailureKind) return false;
        *failure = SheetFailure{SheetFailure::Kind(kind), detail};
    } else if (Outcome(outcome) == Outcome::Table) {
        qint32 rows = -1;
        qint32 columns = -1;
        s >> rows >> columns;
        // Counts are checked before any memory is reserved. They must be both zero or both
        // positive and within the limits, and each cell's five minimal bytes must fit in what is
        // left, so 1000 by 1000 needs at least 5,000,000 bytes remaining.
        if (rows < 0 || columns < 0 || (rows == 0) != (columns == 0) || rows > limits.maxRows
            || columns > limits.maxColumns || qint64(rows) * columns > limits.maxCells
            || qint64(rows) * columns * kMinCellBytes > bytes.size() - s.device()->pos())
            return false;
        SheetTable t;
        t.rows.reserve(rows);
        t.values.reserve(rows);
        for (qint32 r = 0; r < rows; ++r) {
            QStringList texts;
            QVariantList values;
            texts.reserve(columns);
            values.reserve(columns);
            for (qint32 c = 0; c < columns; ++c) {
                QString text;
                QVariant value;
                s >> text;
                if (!readValue(s, text, &value) || s.status() != QDataStream::Ok) return false;
                texts.append(std::move(text));
                values.append(std::move(value));
            }
            t.rows.append(std::move(texts));
            t.values.append(std::move(values));
        }
        *table = std::move(t);
    } else {
        return false;
    }
    quint32 end = 0;
    s >> end;
    // Trailing bytes after the end mark also reject the reply. Both outputs are then cleared, so a
    // caller never gets half a result.
    if (s.status() != QDataStream::Ok || end != kReplyEnd || !s.atEnd()) {
        *failure = std::nullopt;
        *table = SheetTable();
        return false;
    }
    return true;
}

void setXlsReaderProgram(const QString& program) { programOverride() = program; }

ResultOf<SheetTable> readXlsInProcess(const QString& path, const QString& name, const SheetLimits& limits) {
    const rlim_t cpuSeconds = rlim_t(std::max(limits.xlsSeconds, 1));
    const rlim_t memory = rlim_t(std::max<qint64>(limits.xlsMemoryBytes, 0));
    // The wall clock allows twice the CPU budget: xlsSeconds 10 gives a soft CPU limit of 10 s, a
    // hard one of 11 s, and a 20 s deadline.
    const int clockSeconds = std::max(limits.xlsSeconds, 1) * 2;

    QProcess child;
    child.setProgram(readerProgram());
    child.setArguments({path, QString::number(limits.maxRows), QString::number(limits.maxColumns),
                        QString::number(limits.maxCells), QString::number(limits.maxBytes)});
    child.setStandardInputFile(QProcess::nullDevice());
    // Whatever it has to say goes to our own standard error.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the new process before it starts the program: only calls
    // that are safe between fork and exec.
    child.setChildProcessModifier([cpuSeconds, memory] {
        const rlimit cpu{cpuSeconds, cpuSeconds + 1}; // SIGXCPU, then SIGKILL a second later
        const rlimit space{memory, memory};
        const rlimit noCore{0, 0};                    // a damaged file leaves no core dump behind
        setrlimit(RLIMIT_CPU, &cpu);
        setrlimit(RLIMIT_AS, &space);
        setrlimit(RLIMIT_CORE, &noCore);
    });
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(-1))
        return Result::fail(QStringLiteral("无法启动表格读取程序“%1”，文件“%2”未能读取。请确认该程序与本系统在同一文件夹中。")
                                .arg(QDir::toNativeSeparators(child.program()), name));

    // The reply is gathered as it comes, up to as much as the process may
    // hold in memory.
    const QDeadlineTimer deadline(qint64(clockSeconds) * 1000);
    // Never below 1024 bytes, so a tiny memory limit still leaves room for a short refusal.
    const qint64 maxReply = std::max<qint64>(limits.xlsMemoryBytes, 1024);
    QByteArray reply;
    bool timedOut = false;
    for (;;) {
        // Reading before the state check takes in output that arrived while the process was
        // ending.
        reply += child.readAllStandardOutput();
        // An oversized reply kills the reader at once, and waiting for it afterwards reaps the
        // process.
        if (reply.size() > maxReply) {
            child.kill();
            child.waitForFinished(-1);
            return Result::fail(sheetFailureMessage(
                {SheetFailure::TooLarge, QStringLiteral("读取结果超过 %1 MB").arg(maxReply / (1024 * 1024))}, name));
        }
        if (child.state() == QProcess::NotRunning) break;
        if (deadline.hasExpired()) {
            timedOut = true;
            child.kill();
            child.waitForFinished(-1);
            break;
        }
        // Waits at most a second at a time, so the deadline is checked at least once a second.
        child.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
    }

    const auto timeout = [](int seconds) { return QStringLiteral("读取超过 %1 秒仍未完成").arg(seconds); };
    if (timedOut) return refusedAs(name, timeout(clockSeconds));
    // For a crash, exitCode holds the signal number. SIGXCPU from the soft CPU limit is therefore
    // reported as a timeout in CPU seconds, while the hard limit's SIGKILL falls to the general
    // message.
    if (child.exitStatus() == QProcess::CrashExit)
        return refusedAs(name, child.exitCode() == SIGXCPU ? timeout(int(cpuSeconds)) : QStringLiteral("读取过程意外中止"));
    if (child.exitCode() != 0)
        return refusedAs(name, QStringLiteral("读取过程意外中止，代码 %1").arg(child.exitCode()));

    std::optional<SheetFailure> failure;
    SheetTable table;
    // A reply that does not decode is reported as corrupt.
    if (!readXlsReply(reply, limits, &failure, &table)) return refusedAs(name, QStringLiteral("读取结果不完整"));
    // A refusal the reader sent keeps its own kind and detail.
    if (failure) return Result::fail(sheetFailureMessage(*failure, name));
    return table;
}

int runXlsReader(int argc, char** argv) {
    SheetLimits limits;
    bool ok[4] = {false, false, false, false};
    // Any other argument count, or a number that does not parse, prints the usage line and exits
    // 2.
    if (argc == 6) {
        limits.maxRows = QByteArray(argv[2]).toInt(&ok[0]);
        limits.maxColumns = QByteArray(argv[3]).toInt(&ok[1]);
        limits.maxCells = QByteArray(argv[4]).toLongLong(&ok[2]);
        limits.maxBytes = QByteArray(argv[5]).toLongLong(&ok[3]);
    }
    if (!(ok[0] && ok[1] && ok[2] && ok[3])) {
        std::fputs("usage: tarvik_xlsread FILE MAX_ROWS MAX_COLUMNS MAX_CELLS MAX_BYTES\n", stderr);
        return 2;
    }
    // The path goes to the library as given: no round trip through text.
    const QByteArray path(argv[1]);

    std::optional<SheetFailure> failure;
    SheetTable table;
    try {
        // A missing file has size 0 and passes this check, leaving FreeXL to report it.
        if (QFileInfo(QFile::decodeName(path)).size() > limits.maxBytes) {
            failure = SheetFailure{SheetFailure::TooLarge,
                                   QStringLiteral("超过 %1 MB").arg(limits.maxBytes / (1024 * 1024))};
        } else {
            SheetCellSink sink(limits);
            failure = readXls(path, sink, limits);
            if (!failure) failure = sink.take(&table);
        }
    } catch (const std::bad_alloc&) {
        table = SheetTable();
        failure = tooLargeForMemory();
    }

    QFile out;
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly)) return 1;
    // Refusals still exit 0; only a failed write or flush of the reply gives 1.
    return writeXlsReply(&out, failure, table) && out.flush() ? 0 : 1;
}

} // namespace tarvik
