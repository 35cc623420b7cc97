/*
 * Builds small .xlsx workbooks in memory for the sheet tests and finds the on-disk fixture files.
 * A test fills a WorkbookParts with the first sheet's XML, any shared-string items, the date
 * system and the styles. buildWorkbook then wraps each part with xmlPart and packs everything with
 * ZipArchive::build. It adds a decoy sheet and relationship ids, so the first sheet can only be
 * reached through its r:id. sheetXml and defaultStyles supply ready-made bodies, and fixturePath
 * and fixtureBytes locate files under TARVIK_SOURCE_DIR.
 */
#pragma once

#include "core/sheet/ZipArchive.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Hand-made workbooks: the test states every part it contains.
namespace tarvik::test {

inline QByteArray xmlPart(const QString& body) {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + body.toUtf8();
}

// Rows are pasted in raw through a single %1, so the caller writes complete <row> and <c> markup.
inline QString sheetXml(const QString& sheetData) {
    return QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          "<sheetData>%1</sheetData></worksheet>")
        .arg(sheetData);
}

// Styles: 0 general, 1 built-in date (14), 2 custom Chinese date,
// 3 a number with a quoted "m", 4 built-in date-time (22), 5 built-in time (20).
inline QString defaultStyles() {
    // A cell's s attribute indexes cellXfs, which has six entries, so s="99" in the reader tests
    // falls beyond the list.
    return QStringLiteral(
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot;m&quot;\"/></numFmts>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs count=\"6\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
        "<xf numFmtId=\"165\"/><xf numFmtId=\"22\"/><xf numFmtId=\"20\"/></cellXfs></styleSheet>");
}

// Describes one workbook; every field not set keeps the default shown, and styles starts from
// defaultStyles for each new instance.
struct WorkbookParts {
    QString firstSheet;                  // sheet XML of the first sheet in the workbook
    QString sharedStrings;               // <sst> body, empty for none
    // Written into workbookPr as date1904="1" or "0".
    bool date1904 = false;
    QString styles = defaultStyles();
};

// The first sheet is deliberately stored as worksheets/sheet2.xml and listed
// second in the relationships, so only resolving it through them finds it.
inline QByteArray buildWorkbook(const WorkbookParts& p) {
    // Used both as the xmlns:r namespace and as the prefix of every relationship Type through %1.
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    QList<QPair<QString, QByteArray>> parts;
    // The content-types part exists but declares nothing.
    parts << qMakePair(QStringLiteral("[Content_Types].xml"),
                       xmlPart(QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>")));
    parts << qMakePair(QStringLiteral("_rels/.rels"),
                       xmlPart(QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                              "<Relationship Id=\"rId1\" Type=\"%1/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                              "</Relationships>").arg(ns)));
    // Sheet order and relationship ids are crossed: the first listed sheet uses rId7 and the
    // second uses rId1.
    parts << qMakePair(QStringLiteral("xl/workbook.xml"),
                       xmlPart(QStringLiteral("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                              "xmlns:r=\"%1\"><workbookPr date1904=\"%2\"/><sheets>"
                                              "<sheet name=\"客户\" sheetId=\"1\" r:id=\"rId7\"/>"
                                              "<sheet name=\"其他\" sheetId=\"2\" r:id=\"rId1\"/></sheets></workbook>")
                                   .arg(ns, p.date1904 ? QStringLiteral("1") : QStringLiteral("0"))));
    // rId7 has an absolute target ("/xl/..."), while the others are relative to xl/, so the reader
    // must resolve both forms. The sharedStrings relationship is always listed, even when that
    // part is left out below.
    parts << qMakePair(QStringLiteral("xl/_rels/workbook.xml.rels"),
                       xmlPart(QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                              "<Relationship Id=\"rId1\" Type=\"%1/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                              "<Relationship Id=\"rId7\" Type=\"%1/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
                                              "<Relationship Id=\"rId8\" Type=\"%1/styles\" Target=\"styles.xml\"/>"
                                              "<Relationship Id=\"rId9\" Type=\"%1/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                                              "</Relationships>").arg(ns)));
    // The decoy sheet holds one inline-string cell; it only appears in a result if the reader
    // takes the wrong sheet.
    parts << qMakePair(QStringLiteral("xl/worksheets/sheet1.xml"),
                       xmlPart(sheetXml(QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>不读这一页</t></is></c></row>"))));
    parts << qMakePair(QStringLiteral("xl/worksheets/sheet2.xml"), xmlPart(p.firstSheet));
    parts << qMakePair(QStringLiteral("xl/styles.xml"), xmlPart(p.styles));
    // An empty sharedStrings omits the part, but its relationship stays in place.
    if (!p.sharedStrings.isEmpty())
        parts << qMakePair(QStringLiteral("xl/sharedStrings.xml"),
                           xmlPart(QStringLiteral("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">%1</sst>")
                                       .arg(p.sharedStrings)));
    return ZipArchive::build(parts);
}

// When TARVIK_SOURCE_DIR is unset, qEnvironmentVariable gives an empty string, and the path
// becomes "/tests/fixtures/sheet/<name>".
inline QString fixturePath(const QString& name) {
    return qEnvironmentVariable("TARVIK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/sheet/") + name;
}

inline QByteArray fixtureBytes(const QString& name) {
    QFile f(fixturePath(name));
    // A file that cannot be opened yields an empty array rather than an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tarvik::test
