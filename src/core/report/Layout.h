#pragma once

#include "core/Result.h"

#include <QList>
#include <QLineF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

namespace tarvik {

// The document font of every printed page; set explicitly so that Chinese
// renders the same everywhere and extracts from a PDF as the same characters.
inline QString documentFontFamily() { return QStringLiteral("WenQuanYi Micro Hei"); }

// One bracketed expression of a text object: "[SubDB."金额" | #,##0.00]".
struct LayoutExpr {
    enum class Kind { Field, Sum, Count, Page, Pages, Line, Variable };
    Kind kind = Kind::Field;
    QString dataSet; // Field, Sum, Count
    QString column;  // Field, Sum
    QString name;    // Variable
    QString format;  // after "|": a number, date or "大写" format; empty = plain
    QString source;  // the bracketed text as written, for messages
};

// A text object's content: literal text and expressions, in order.
struct TextPiece {
    QString literal;
    bool isExpr = false;
    LayoutExpr expr;
};

enum FrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct LayoutObject {
    enum class Kind { Text, Line, Rect };
    Kind kind = Kind::Text;
    QString name;          // text objects a window sets before printing ("Memo29")
    QRectF rect;           // millimetres, relative to the band's top-left corner
    QLineF line;           // Line: millimetres, relative to the band
    QString text;          // as written in the layout
    QList<TextPiece> pieces;
    double fontSize = 0;   // points; 0 = the report's size
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    int frame = FrameNone;
    double lineWidth = 0.2; // millimetres, for frames, lines and rectangles
    int sourceLine = 0;
};

struct LayoutBand {
    // title: once, at the top of the first page; pageHeader/pageFooter: every
    // page; master: once, reading the first row of the sets it names; header:
    // before a detail band's rows and again on each page the rows continue;
    // detail: once per row of its data set; footer: after the rows (sums);
    // summary: once, after everything.
    enum class Kind { Title, PageHeader, Master, Header, Detail, Footer, Summary, PageFooter };
    Kind kind = Kind::Master;
    QString dataSet; // header, detail, footer
    double height = 0; // millimetres
    QList<LayoutObject> objects;
};

struct ReportLayout {
    QString name;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = QMarginsF(10, 10, 10, 10); // millimetres
    double fontSize = 10; // points
    QList<LayoutBand> bands;

    const LayoutObject* findObject(const QString& name) const;
    QSizeF paperSizeMm() const; // width × height as printed, orientation applied
};

// Where a layout named "入库单" is looked for: Reports/入库单.xml next to the
// executable.
QString layoutFilePath(const QString& name);

// Reads and checks a layout. Failures carry a message naming the file and,
// for a malformed one, the line.
ResultOf<ReportLayout> loadLayout(const QString& name);
ResultOf<ReportLayout> loadLayoutFile(const QString& path, const QString& name);
ResultOf<ReportLayout> parseLayout(const QByteArray& xml, const QString& name);

// Splits a text into literals and bracketed expressions ("[[" and "]]" are
// a literal "[" and "]"); on a malformed expression, fails with the offending text.
ResultOf<QList<TextPiece>> parseTextTemplate(const QString& text);

} // namespace tarvik
