/*
 * Writes an export's headings, header titles and record rows into a single-worksheet .xlsx through
 * libxlsxwriter. Numbers, booleans and in-range dates keep their type; everything else becomes
 * text. writeSheet checks the sizes first, then streams cells through the Workbook wrapper into a
 * hidden partial file in the target's folder. Rows go in ascending order because the workbook runs
 * in constant-memory mode, and the progress callback is called along the way. Only after the
 * workbook closes without error does the partial file replace the target; the failing paths after
 * it is created remove it.
 */
#include "core/sheet/SheetWriter.h"

#include <QDate>
#include <QDateTime>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr int kMaxTextLength = 32767;
// Progress is reported at rows 0, 256, 512 and so on, and once more at the end.
constexpr int kProgressEvery = 256;

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QByteArray cellText(const QString& text) {
    // Counted in UTF-16 units; a text this short cannot exceed the limit in code points either.
    if (text.size() <= kMaxTextLength) return text.toUtf8();
    const QList<uint> ucs = text.toUcs4();
    if (ucs.size() <= kMaxTextLength) return text.toUtf8();
    // Cuts after 32,767 code points, so a surrogate pair is never split.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs.constData()), kMaxTextLength).toUtf8();
}

lxw_datetime toLxw(const QDate& d, const QTime& t = QTime(0, 0)) {
    lxw_datetime dt;
    dt.year = d.year();
    dt.month = d.month();
    dt.day = d.day();
    dt.hour = t.hour();
    dt.min = t.minute();
    // Milliseconds go into the fractional seconds: 12:00:00.250 gives sec 12.25.
    dt.sec = t.second() + t.msec() / 1000.0;
    return dt;
}

// Dates outside these bounds are not written as dates; write() falls back to their text.
bool inSheetRange(const QDate& d) { return d.isValid() && d >= QDate(1900, 1, 1) && d.year() <= 9999; }

class Workbook {
public:
    Workbook(const QByteArray& file) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // rows stream to a temporary file
        wb = workbook_new_opt(file.constData(), &options);
        // On failure ws stays null, so isValid() is false and the destructor has nothing to free.
        if (!wb) return;
        ws = workbook_add_worksheet(wb, nullptr);
        dateFormat = workbook_add_format(wb);
        format_set_num_format(dateFormat, "yyyy-mm-dd");
        dateTimeFormat = workbook_add_format(wb);
        format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    }
    ~Workbook() {
        if (wb) lxw_workbook_free(wb);
    }
    bool isValid() const { return wb && ws; }
    lxw_error close() {
        lxw_error e = workbook_close(wb);
        // Closing frees the workbook, so the pointer is dropped to keep the destructor from
        // freeing it again.
        wb = nullptr;
        return e;
    }

    void write(int row, int col, const QVariant& v) {
        const auto r = lxw_row_t(row);
        const auto c = lxw_col_t(col);
        if (v.isNull() || !v.isValid()) return;
        if (isNumber(v)) {
            const double d = v.toDouble();
            // Infinity and NaN leave the cell empty.
            if (std::isfinite(d)) worksheet_write_number(ws, r, c, d, nullptr);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
            worksheet_write_boolean(ws, r, c, v.toBool(), nullptr);
            return;
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            if (inSheetRange(d)) {
                lxw_datetime dt = toLxw(d);
                worksheet_write_datetime(ws, r, c, &dt, dateFormat);
                return;
            }
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime d = v.toDateTime();
            if (inSheetRange(d.date())) {
                lxw_datetime dt = toLxw(d.date(), d.time());
                worksheet_write_datetime(ws, r, c, &dt, dateTimeFormat);
                return;
            }
            break;
        }
        default:
            break;
        }
        // Reached by every other type and by out-of-range dates; an empty text writes no cell.
        const QString text = v.toString();
        if (!text.isEmpty()) worksheet_write_string(ws, r, c, cellText(text).constData(), nullptr);
    }

private:
    lxw_workbook* wb = nullptr;
    lxw_worksheet* ws = nullptr;
    lxw_format* dateFormat = nullptr;
    lxw_format* dateTimeFormat = nullptr;
};

QString failureFor(lxw_error e, const QString& path) {
    const QString name = QDir::toNativeSeparators(path);
    switch (e) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("无法写入文件“%1”：文件可能正被其他程序打开，或所在文件夹不允许写入。").arg(name);
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("无法使用临时文件，导出失败。请检查临时文件夹的剩余空间和写入权限。");
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("内存不足，无法导出到文件“%1”。").arg(name);
    default:
        return QStringLiteral("写入文件“%1”时出错（错误代码 %2），导出失败。").arg(name).arg(int(e));
    }
}

} // namespace

Result writeSheet(const QString& path, const SheetExport& data, const SheetProgress& progress) {
    const QString name = QDir::toNativeSeparators(path);
    const QFileInfo target(path);
    if (path.isEmpty() || target.isDir())
        return Result::fail(QStringLiteral("请指定要保存的文件名。"));
    if (!target.absoluteDir().exists())
        return Result::fail(QStringLiteral("文件夹“%1”不存在，无法导出。")
                                .arg(QDir::toNativeSeparators(target.absolutePath())));

    int widest = int(data.headers.size());
    // The widest row, not only the header, sets the column count checked against the limit.
    for (const QVariantList& row : data.rows) widest = std::max(widest, int(row.size()));
    QList<SheetHeading> headings = data.headings;
    for (const SheetHeading& h : headings) {
        if (h.row < 1 || h.row > kMaxRows || h.column < 1 || h.column > kMaxColumns)
            return Result::fail(QStringLiteral("标题单元格（第 %1 行第 %2 列）超出了电子表格的范围。")
                                    .arg(h.row).arg(h.column));
    }
    // The header takes one row and each record one more. With header row 1, 1,048,575 records end
    // exactly on the last sheet row.
    if (data.headerRow < 1 || qint64(data.headerRow) + data.rows.size() > kMaxRows)
        return Result::fail(QStringLiteral("要导出 %1 行数据，超过了电子表格最多 1,048,576 行的限制，请缩小查询范围后再导出。")
                                .arg(data.rows.size()));
    if (widest > kMaxColumns)
        return Result::fail(QStringLiteral("要导出 %1 列，超过了电子表格最多 16,384 列的限制。").arg(widest));

    // The workbook is written beside the target and moved over it only when
    // complete, so a failed or cancelled export leaves an existing file as it was.
    const QString partial = target.absoluteDir().filePath(
        QStringLiteral(".%1.%2.part").arg(target.fileName()).arg(QCoreApplication::applicationPid()));
    // Any file already at the partial name is cleared first.
    QFile::remove(partial);
    auto cancelled = [&] {
        QFile::remove(partial);
        return Result::fail(QStringLiteral("导出已取消。"));
    };

    Workbook book(QFile::encodeName(partial));
    // A workbook that cannot be created is reported as a temporary-file failure.
    if (!book.isValid()) return Result::fail(failureFor(LXW_ERROR_CREATING_TMPFILE, path));

    // The sort is stable, so headings on the same row keep their given order.
    std::stable_sort(headings.begin(), headings.end(),
                     [](const SheetHeading& a, const SheetHeading& b) { return a.row < b.row; });
    // Rows must be written top to bottom; a heading sharing a row with the
    // table is written first so that the table's cell wins.
    qsizetype nextHeading = 0;
    auto headingsUpTo = [&](int row0) {
        // Writes every heading whose 0-based row is at or above row0. With header row 1 and a
        // heading at row 3, the heading is written just before the second record.
        for (; nextHeading < headings.size() && headings[nextHeading].row - 1 <= row0; ++nextHeading) {
            const SheetHeading& h = headings[nextHeading];
            book.write(h.row - 1, h.column - 1, h.text);
        }
    };

    const int headerRow0 = data.headerRow - 1;
    headingsUpTo(headerRow0);
    for (int c = 0; c < data.headers.size(); ++c) book.write(headerRow0, c, data.headers[c]);

    const int total = int(data.rows.size());
    for (int i = 0; i < total; ++i) {
        // A false answer stops before this row is written and removes the partial file.
        if (progress && i % kProgressEvery == 0 && !progress(i, total)) return cancelled();
        const int row0 = headerRow0 + 1 + i;
        headingsUpTo(row0);
        const QVariantList& row = data.rows[i];
        for (int c = 0; c < row.size(); ++c) book.write(row0, c, row[c]);
    }
    // Headings below the last record are written here.
    headingsUpTo(kMaxRows);
    if (progress && !progress(total, total)) return cancelled();

    const lxw_error e = book.close();
    if (e != LXW_NO_ERROR) {
        QFile::remove(partial);
        return Result::fail(failureFor(e, path));
    }
    // QFile::rename does not replace an existing file, so the old target is removed first.
    if (target.exists() && !QFile::remove(path)) {
        QFile::remove(partial);
        return Result::fail(QStringLiteral("无法改写文件“%1”：文件可能正被其他程序打开，或是只读文件。").arg(name));
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return Result::fail(failureFor(LXW_ERROR_CREATING_XLSX_FILE, path));
    }
    return Result::ok();
}

} // namespace tarvik
