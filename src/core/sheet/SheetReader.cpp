/*
 * Reads the first worksheet of a spreadsheet into a SheetTable, choosing the reader by the
 * content's leading bytes rather than the file name. Zip content goes to XlsxReader, which follows
 * the package relationships to the workbook, reads the date system and the first sheet's id, then
 * the styles and shared strings, and only then the sheet, whose cells index into both. Every
 * inflated part draws on one byte budget, and cells pass through a SheetCellSink that enforces the
 * limits. Compound-document content is checked for encryption and otherwise handed, as a file
 * path, to the separate .xls reading process.
 */
#include "core/sheet/SheetReader.h"

#include "core/Text.h"
#include "core/sheet/SheetCells.h"
#include "core/sheet/SheetValues.h"
#include "core/sheet/XlsProcess.h"
#include "core/sheet/ZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <optional>

namespace tarvik {

// Checks the row's own length, so a short row or a negative index yields an empty string rather
// than an out-of-range access.
QString SheetTable::text(int row, int column) const {
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size()) return {};
    return rows[row][column];
}

namespace {

const QByteArray kZipMagic("PK\x03\x04", 4);
const QByteArray kEmptyZipMagic("PK\x05\x06", 4);
const QByteArray kOleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// ---------------------------------------------------------------- .xlsx

// Decodes the _xHHHH_ escapes with which control characters are stored.
QString unescapeXmlText(const QString& s) {
    if (!s.contains(QLatin1String("_x"))) return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An escape needs seven characters from i, so i + 6 must lie inside the string; when the
        // four characters are not hex, the underscore is copied literally and the scan goes on.
        if (s.at(i) == QLatin1Char('_') && i + 6 < s.size() && s.at(i + 1) == QLatin1Char('x')
            && s.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            // The four hex digits become one UTF-16 code unit; "_x0041_" gives code 0x41, and i
            // then skips past the closing underscore.
            const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += s.at(i);
    }
    return out;
}

// "C5" → row 4, column 2. False for anything else.
bool parseCellRef(QStringView ref, int* row, int* column) {
    // Only ASCII letters count, at most three: the loop stops at a fourth and i > 3 then rejects
    // the reference. "AB12" gives col = 1 × 26 + 2 = 28 and r = 12, so row 11, column 27.
    qsizetype i = 0;
    qint64 col = 0;
    while (i < ref.size() && i < 4 && ref[i].isLetter() && ref[i].unicode() < 128) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    // No letters, no digits after them, a sign, or a row outside 1 to 100,000,000 refuses the
    // reference, so the int conversions below cannot overflow.
    if (i == 0 || i > 3 || i >= ref.size()) return false;
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1 || r > 100'000'000 || ref[i] == QLatin1Char('+') || ref[i] == QLatin1Char('-')) return false;
    *row = int(r - 1);
    *column = int(col - 1);
    return true;
}

// Holds what one .xlsx read builds up in order: the byte budget left, the 1904 date flag, which
// cell styles are dates, and the shared strings. Call read, then take the table from sink().
class XlsxReader {
public:
    XlsxReader(const QByteArray& bytes, const SheetLimits& limits)
        : m_zip(bytes), m_limits(limits), m_budget(limits.maxBytes), m_sink(limits) {}

    std::optional<SheetFailure> read();
    SheetCellSink& sink() { return m_sink; }

private:
    std::optional<SheetFailure> part(const QString& name, QByteArray* out, bool required);
    std::optional<SheetFailure> xmlError(const QXmlStreamReader& xml, const QString& part) const;
    QHash<QString, QString> relationships(const QString& partName, QHash<QString, QString>* byType,
                                          std::optional<SheetFailure>* failure);
    std::optional<SheetFailure> readStyles(const QString& name);
    std::optional<SheetFailure> readSharedStrings(const QString& name);
    std::optional<SheetFailure> readSheet(const QString& name);
    QString readRichText(QXmlStreamReader& xml);

    ZipArchive m_zip;
    const SheetLimits& m_limits;
    // Starts at maxBytes and each part read lowers it, so the sum of all inflated parts is
    // bounded, not each part alone.
    qint64 m_budget;
    SheetCellSink m_sink;
    bool m_date1904 = false;
    // Indexed by a cell's s attribute: one entry per xf inside cellXfs, in file order, true when
    // its number format is a date.
    QList<bool> m_dateStyles;
    QStringList m_sharedStrings;
};

QString directoryOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// Relative targets are joined to the directory of the part naming them and normalised:
// "../styles.xml" from "xl/worksheets/sheet1.xml" becomes "xl/styles.xml"; a leading slash means
// the package root.
QString resolveTarget(const QString& base, const QString& target) {
    if (target.startsWith(QLatin1Char('/'))) return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(directoryOf(base) + target);
}

bool isTrue(QStringView v) { return v == u"1" || v == u"true"; }

std::optional<SheetFailure> XlsxReader::part(const QString& name, QByteArray* out, bool required) {
    switch (m_zip.read(name, m_budget, out)) {
    case ZipArchive::ReadStatus::Ok:
        m_budget -= out->size();
        return std::nullopt;
    // Only a required part, which here is the sheet alone, turns absence into Corrupt; for
    // optional parts callers test the bytes for emptiness.
    case ZipArchive::ReadStatus::Missing:
        if (!required) return std::nullopt;
        return SheetFailure{SheetFailure::Corrupt, QStringLiteral("缺少 %1").arg(name)};
    case ZipArchive::ReadStatus::TooLarge:
        return SheetFailure{SheetFailure::TooLarge, QStringLiteral("解压后超过 %1 MB").arg(m_limits.maxBytes / (1024 * 1024))};
    case ZipArchive::ReadStatus::Corrupt:
    default:
        return SheetFailure{SheetFailure::Corrupt, QStringLiteral("%1 无法解压").arg(name)};
    }
}

std::optional<SheetFailure> XlsxReader::xmlError(const QXmlStreamReader& xml, const QString& part) const {
    if (!xml.hasError()) return std::nullopt;
    return SheetFailure{SheetFailure::Corrupt, QStringLiteral("%1 第 %2 行内容有误").arg(part).arg(xml.lineNumber())};
}

// Parts are UTF-8 or UTF-16 as their declaration says; a part written in
// the local code page without saying so is read as GBK.
void setXmlData(QXmlStreamReader& xml, const QByteArray& bytes) {
    // A UTF-16 byte-order mark or valid UTF-8 leaves decoding to QXmlStreamReader and the part's
    // own declaration; other bytes are converted to a QString first.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || isValidUtf8(bytes))
        xml.addData(bytes);
    else
        xml.addData(decodeLocalText(bytes));
}

QHash<QString, QString> XlsxReader::relationships(const QString& partName, QHash<QString, QString>* byType,
                                                  std::optional<SheetFailure>* failure) {
    QHash<QString, QString> byId;
    // The relationships of "xl/workbook.xml" are read from "xl/_rels/workbook.xml.rels"; the empty
    // name used for the package gives "_rels/.rels".
    const QString relsName = directoryOf(partName) + QStringLiteral("_rels/")
                             + partName.mid(directoryOf(partName).size()) + QStringLiteral(".rels");
    QByteArray bytes;
    *failure = part(relsName, &bytes, false);
    if (*failure || bytes.isEmpty()) return byId;
    QXmlStreamReader xml;
    setXmlData(xml, bytes);
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship") continue;
        const auto a = xml.attributes();
        if (a.value(QLatin1String("TargetMode")) == u"External") continue;
        const QString target = resolveTarget(partName, a.value(QLatin1String("Target")).toString());
        byId.insert(a.value(QLatin1String("Id")).toString(), target);
        const QString type = a.value(QLatin1String("Type")).toString();
        // byType is keyed by the last segment of the Type URI, such as "styles" or
        // "officeDocument"; the first relationship of each type wins.
        if (byType && !byType->contains(type.section(QLatin1Char('/'), -1)))
            byType->insert(type.section(QLatin1Char('/'), -1), target);
    }
    *failure = xmlError(xml, relsName);
    return byId;
}

std::optional<SheetFailure> XlsxReader::read() {
    if (!m_zip.isOpen()) return SheetFailure{SheetFailure::Corrupt, QStringLiteral("压缩包结构无效")};

    std::optional<SheetFailure> failure;
    QHash<QString, QString> rootTypes;
    relationships(QString(), &rootTypes, &failure);
    if (failure) return failure;
    const QString workbookName = rootTypes.value(QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));

    QByteArray bytes;
    if ((failure = part(workbookName, &bytes, false))) return failure;
    // A zip without a workbook part is some other kind of archive, so it is reported as not a
    // spreadsheet rather than as damaged.
    if (bytes.isEmpty()) return SheetFailure{SheetFailure::NotSheet, {}};

    QHash<QString, QString> types;
    const QHash<QString, QString> ids = relationships(workbookName, &types, &failure);
    if (failure) return failure;

    QString firstSheetId;
    bool sawSheets = false;
    {
        QXmlStreamReader xml;
        setXmlData(xml, bytes);
        while (!xml.atEnd() && !xml.hasError()) {
            if (!xml.readNext() || !xml.isStartElement()) continue;
            if (xml.name() == u"workbookPr") {
                m_date1904 = isTrue(xml.attributes().value(QLatin1String("date1904")));
            } else if (xml.name() == u"sheet" && !sawSheets) {
                sawSheets = true;
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == u"id" && !a.namespaceUri().isEmpty()) firstSheetId = a.value().toString();
            }
        }
        if ((failure = xmlError(xml, workbookName))) return failure;
    }
    bytes.clear();
    if (!sawSheets) return SheetFailure{SheetFailure::NoSheet, {}};

    QString sheetName;
    // Without workbook relationships the conventional first-sheet path is assumed; with them, an
    // id that maps to nothing leaves the name empty and fails below.
    if (ids.isEmpty())
        sheetName = directoryOf(workbookName) + QStringLiteral("worksheets/sheet1.xml");
    else
        sheetName = ids.value(firstSheetId);
    if (sheetName.isEmpty()) return SheetFailure{SheetFailure::Corrupt, QStringLiteral("找不到第一张工作表")};

    const QString dir = directoryOf(workbookName);
    // Styles and shared strings must be loaded before readSheet, since cells refer to both by
    // index; either part may be absent.
    if ((failure = readStyles(types.value(QStringLiteral("styles"), dir + QStringLiteral("styles.xml")))))
        return failure;
    if ((failure = readSharedStrings(
             types.value(QStringLiteral("sharedStrings"), dir + QStringLiteral("sharedStrings.xml")))))
        return failure;
    return readSheet(sheetName);
}

std::optional<SheetFailure> XlsxReader::readStyles(const QString& name) {
    QByteArray bytes;
    if (auto f = part(name, &bytes, false)) return f;
    if (bytes.isEmpty()) return std::nullopt;
    QHash<int, QString> customFormats;
    QXmlStreamReader xml;
    setXmlData(xml, bytes);
    // xf elements also appear under cellStyleXfs; only those inside cellXfs are the styles that
    // cells index, so this flag gates them.
    bool inCellXfs = false;
    while (!xml.atEnd() && !xml.hasError()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") inCellXfs = false;
        if (token != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        if (xml.name() == u"numFmt") {
            customFormats.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        } else if (xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && xml.name() == u"xf") {
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            m_dateStyles.append(isDateNumberFormat(id, customFormats.value(id)));
        }
    }
    return xmlError(xml, name);
}

// The text of <si> or <is>: plain <t>, or the <t> of each rich-text run;
// phonetic runs are not part of the text.
QString XlsxReader::readRichText(QXmlStreamReader& xml) {
    // Called with the reader on the opening <si> or <is>; readNextStartElement returns false at
    // that element's end tag, so only its children are read.
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"t") {
            text += xml.readElementText();
        } else if (xml.name() == u"r") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"t") text += xml.readElementText();
                else xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    return unescapeXmlText(text);
}

std::optional<SheetFailure> XlsxReader::readSharedStrings(const QString& name) {
    QByteArray bytes;
    if (auto f = part(name, &bytes, false)) return f;
    if (bytes.isEmpty()) return std::nullopt;
    QXmlStreamReader xml;
    setXmlData(xml, bytes);
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"si") continue;
        // Each entry is held in memory before any cell is read, so the list is bounded by
        // maxCells; the refusal reuses the sink's message.
        if (m_sharedStrings.size() >= m_limits.maxCells) return m_sink.tooManyCells();
        m_sharedStrings.append(readRichText(xml));
    }
    return xmlError(xml, name);
}

std::optional<SheetFailure> XlsxReader::readSheet(const QString& name) {
    QByteArray bytes;
    if (auto f = part(name, &bytes, true)) return f;
    QXmlStreamReader xml;
    setXmlData(xml, bytes);
    int row = -1;
    int column = -1;
    while (!xml.atEnd() && !xml.hasError()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"sheetData") break;
        if (token != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const qint64 r = xml.attributes().value(QLatin1String("r")).toLongLong(&ok);
            // An r within 1..maxRows sets the row; one above maxRows refuses the file at once; an
            // absent, unreadable or non-positive r moves to the row after the previous one.
            if (ok && r >= 1 && r <= qint64(m_limits.maxRows)) row = int(r - 1);
            else if (ok && r > qint64(m_limits.maxRows)) return m_sink.tooManyRows();
            else ++row;
            column = -1;
            continue;
        }
        if (xml.name() != u"c") continue;

        const auto a = xml.attributes();
        int cellRow = 0;
        int cellColumn = 0;
        // A readable reference fixes row and column and moves the running column, so later
        // unreferenced cells continue after it; otherwise the cell takes the current row and the
        // next column.
        if (parseCellRef(a.value(QLatin1String("r")), &cellRow, &cellColumn)) {
            column = cellColumn;
        } else {
            cellRow = std::max(row, 0);
            column = column + 1;
            cellColumn = column;
        }
        if (row < 0) row = cellRow;
        const QString type = a.value(QLatin1String("t")).toString();
        const int style = a.value(QLatin1String("s")).toInt();
        QString raw;
        bool hasValue = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v") {
                raw = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == u"is") {
                raw = readRichText(xml);
                hasValue = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        if (xml.hasError()) break;
        if (!hasValue) continue;

        QString text;
        QVariant value;
        if (type == u"s") {
            bool ok = false;
            const qint64 index = raw.trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= m_sharedStrings.size())
                return SheetFailure{SheetFailure::Corrupt, QStringLiteral("单元格 %1 引用的共享字符串不存在")
                                                     .arg(a.value(QLatin1String("r")).toString())};
            text = m_sharedStrings[index];
            value = text;
        } else if (type == u"inlineStr") {
            text = raw;
            value = text;
        } else if (type == u"str" || type == u"e") {
            // Formula strings and errors come straight from <v>, so their escapes are decoded
            // here; inline strings were already decoded by readRichText.
            text = unescapeXmlText(raw);
            value = text;
        } else if (type == u"b") {
            const bool b = raw.trimmed() == u"1" || raw.trimmed() == u"true";
            text = b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            value = b;
        } else if (type == u"d") {
            // The value is tried first as a date alone; a date-time at midnight is also stored as
            // a QDate, and text that parses as neither is kept as the raw string.
            const QDateTime dt = QDateTime::fromString(raw.trimmed(), Qt::ISODate);
            const QDate d = QDate::fromString(raw.trimmed(), Qt::ISODate);
            if (d.isValid()) value = d;
            else if (dt.isValid()) value = dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
            text = value.isValid() ? sheetDateText(value) : raw;
            if (!value.isValid()) value = raw;
        } else {
            bool ok = false;
            const double number = raw.trimmed().toDouble(&ok);
            if (!ok) {
                text = raw;
                value = raw;
            } else {
                QVariant date;
                // A number becomes a date only when its style index is in range and marked as a
                // date; if sheetSerialToDate gives no valid value, the number is kept.
                if (style >= 0 && style < m_dateStyles.size() && m_dateStyles[style])
                    date = sheetSerialToDate(number, m_date1904);
                if (date.isValid()) {
                    value = date;
                    text = sheetDateText(date);
                } else {
                    value = number;
                    text = sheetNumberText(number);
                }
            }
        }
        if (auto f = m_sink.add(cellRow, cellColumn, std::move(text), std::move(value))) return f;
    }
    return xmlError(xml, name);
}

// ---------------------------------------------------------------- .xls

// An encrypted .xlsx is a compound document holding the encrypted package.
bool isEncryptedPackage(const QByteArray& bytes) {
    // The stream names are matched as raw UTF-16 code units; subtracting 2 from sizeof drops the
    // terminating null. A match anywhere in the bytes counts.
    static const QByteArray info = QByteArray::fromRawData(
        reinterpret_cast<const char*>(u"EncryptionInfo"), int(sizeof(u"EncryptionInfo") - 2));
    static const QByteArray package = QByteArray::fromRawData(
        reinterpret_cast<const char*>(u"EncryptedPackage"), int(sizeof(u"EncryptedPackage") - 2));
    return bytes.contains(info) || bytes.contains(package);
}

// ---------------------------------------------------------------- dispatch

ResultOf<SheetTable> readBytes(const QByteArray& bytes, const QString& name, const QString& path,
                               const SheetLimits& limits) {
    // Both size checks run here too because readSheetData passes bytes that readSheet never
    // measured.
    if (bytes.isEmpty())
        return Result::fail(QStringLiteral("文件“%1”是空的，没有可导入的数据。").arg(name));
    if (bytes.size() > limits.maxBytes)
        return Result::fail(sheetFailureMessage(
            {SheetFailure::TooLarge, QStringLiteral("超过 %1 MB").arg(limits.maxBytes / (1024 * 1024))}, name));

    if (bytes.startsWith(kZipMagic) || bytes.startsWith(kEmptyZipMagic)) {
        XlsxReader reader(bytes, limits);
        // read fills the sink and take then builds the table; take can still fail when sparse
        // cells span too large a rectangle.
        if (auto f = reader.read()) return Result::fail(sheetFailureMessage(*f, name));
        SheetTable table;
        if (auto f = reader.sink().take(&table)) return Result::fail(sheetFailureMessage(*f, name));
        return table;
    }

    if (bytes.startsWith(kOleMagic)) {
        // The encryption test must come first: an encrypted .xlsx also starts with the
        // compound-document signature and would otherwise reach the .xls reader.
        if (isEncryptedPackage(bytes)) return Result::fail(sheetFailureMessage({SheetFailure::Encrypted, {}}, name));
        // The .xls library reads only from a path, and in a process of its
        // own (XlsProcess.h).
        QTemporaryFile temp;
        // A given path is read where it is; bytes from memory go to a temporary file, which
        // QTemporaryFile removes when temp is destroyed, so it stays in scope until
        // readXlsInProcess returns.
        QString xlsPath = path;
        if (xlsPath.isEmpty()) {
            if (!temp.open() || temp.write(bytes) != bytes.size() || !temp.flush())
                return Result::fail(QStringLiteral("无法创建临时文件，读取“%1”失败。").arg(name));
            xlsPath = temp.fileName();
        }
        return readXlsInProcess(xlsPath, name, limits);
    }

    return Result::fail(sheetFailureMessage({SheetFailure::NotSheet, {}}, name));
}

} // namespace

ResultOf<SheetTable> readSheet(const QString& path, const SheetLimits& limits) {
    // Messages name the file by its name alone, except the open failure, which shows the full
    // native path.
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::fail(QStringLiteral("无法打开文件“%1”，请确认文件存在，并且没有被其他程序独占。")
                                .arg(QDir::toNativeSeparators(path)));
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > limits.maxBytes)
        return Result::fail(sheetFailureMessage(
            {SheetFailure::TooLarge, QStringLiteral("超过 %1 MB").arg(limits.maxBytes / (1024 * 1024))}, name));
    const QByteArray bytes = file.readAll();
    return readBytes(bytes, name, path, limits);
}

ResultOf<SheetTable> readSheetData(const QByteArray& bytes, const QString& displayName, const SheetLimits& limits) {
    return readBytes(bytes, displayName, QString(), limits);
}

} // namespace tarvik
