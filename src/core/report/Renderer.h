#pragma once

#include "core/Result.h"
#include "core/report/DataSet.h"
#include "core/report/Layout.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QVariant>

#include <optional>

class QPainter;
class QPagedPaintDevice;

namespace tarvik {

// What a layout is rendered with.
struct RenderInputs {
    QList<DataSet> dataSets;              // by name: "MainDB", "SubDB", …
    QHash<QString, QString> texts;        // named text objects → their text, printed as given
    QHash<QString, QVariant> variables;   // [OrganName], [Date], …

    const DataSet* dataSet(const QString& name) const;
};

// One thing drawn on a page; positions in millimetres from the paper's
// top-left corner, texts fully resolved.
struct RenderedItem {
    enum class Kind { Text, Line, Rect };
    Kind kind = Kind::Text;
    QRectF rect;
    QLineF line;
    QString text;
    double fontSize = 10;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    int frame = FrameNone;
    double lineWidth = 0.2;
};

struct RenderedPage {
    QList<RenderedItem> items;
    // The page's texts in drawing order, one a line.
    QString text() const;
};

// A report paginated once; the same pages go to the preview, the printer
// and a PDF file.
struct RenderedReport {
    QString name;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<RenderedPage> pages;

    int pageCount() const { return int(pages.size()); }
    // The paper without margins: the pages are positioned from the paper's
    // corner, so a device must paint the full page.
    QPageLayout pageLayout() const;
    // Paints one page with the painter's origin at the paper's corner, at the
    // resolution of the painter's device.
    void paintPage(QPainter& painter, int index) const;
    // Sets the device's page layout, then paints every page onto it; the
    // device must not be painted on yet.
    bool paintAll(QPagedPaintDevice& device) const;
};

// Fills a layout with data and paginates it. Fails with a message naming
// the layout and the object when a set text names no object, a data set the
// layout needs is not given, or an expression names a missing column or
// variable; an empty data set is no failure.
ResultOf<RenderedReport> renderReport(const ReportLayout& layout, const RenderInputs& inputs);

// Writes the rendered pages to a PDF file.
Result writePdf(const RenderedReport& report, const QString& path);

// A value as a text object prints it: format "#,##0.00" style (grouping,
// fixed "0" and optional "#" decimals, literal text around), a date format
// ("yyyy-MM-dd", "yyyy年M月d日"), "大写" for capital figures, or empty for
// the plain value (numbers without binary noise, dates as yyyy-MM-dd).
QString formatReportValue(const QVariant& value, const QString& format);

// A date or date-time value in whatever form the backend returned it (QDate,
// QDateTime, "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", ISO text); none for an
// empty or unreadable value.
std::optional<QDateTime> asDateTime(const QVariant& value);

} // namespace tarvik
