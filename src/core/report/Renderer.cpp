/*
 * Turns a report layout plus data into pages of positioned, fully resolved items, and paints those
 * pages on a paged device or into a PDF. renderReport runs a one-shot Renderer: check first
 * confirms that every set text, data set, column and variable the layout refers to is supplied;
 * paginate then places bands by their fixed heights; only after that does place evaluate text
 * objects, so [Pages] already has its final value. Expression values pass through
 * formatReportValue, which chooses plain, capital-amount, date or number formatting from the
 * format string. paintPage converts millimetres to the painter device's pixels, and paintAll and
 * writePdf drive it page by page.
 */
#include "core/report/Renderer.h"

#include "core/CnDigits.h"
#include "core/Rounding.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvik {

// Linear search where the first set with the name wins, so a duplicate name hides later sets; the
// nullptr for an absent name is turned into a failure by check before paginate or evaluate could
// dereference it.
const DataSet* RenderInputs::dataSet(const QString& name) const {
    for (const DataSet& set : dataSets)
        if (set.name == name) return &set;
    return nullptr;
}

// Line and Rect items and empty texts add nothing, so the result holds one line per non-empty text
// item.
QString RenderedPage::text() const {
    QStringList lines;
    for (const RenderedItem& item : items)
        if (item.kind == RenderedItem::Kind::Text && !item.text.isEmpty()) lines.append(item.text);
    return lines.join(u'\n');
}

// ---------------------------------------------------------------- formats

namespace {

// Example: 0.1 + 0.2 rounds to 0.3, prints as "0.300000", and loses its trailing zeros to give
// "0.3"; 5.0 goes "5.000000" → "5." → "5". A zero result, including minus zero, returns "0" early.
QString plainNumber(double v) {
    // Rounding to 6 decimals takes away the binary noise of sums (0.1 + 0.2).
    const double r = roundTo(v, 6);
    if (r == 0) return u"0"_s;
    QString text = QString::number(r, 'f', 6);
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    return text;
}

} // namespace

// Typed dates are taken directly, at midnight for a QDate; text is tried as ISO with milliseconds,
// then "yyyy-MM-dd HH:mm:ss", and last as an ISO date in its first ten characters, so a longer
// string that starts with a date still gives that date at midnight.
std::optional<QDateTime> asDateTime(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::QDate: return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QDateTime: return value.toDateTime();
    default: break;
    }
    const QString s = value.toString().trimmed();
    if (s.isEmpty()) return std::nullopt;
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(s, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    return dt.isValid() ? std::optional<QDateTime>(dt) : std::nullopt;
}

namespace {

// Expects bare digits with no sign. A comma goes before each position whose remaining count is a
// multiple of three: "1234567" (n = 7) gets commas before index 1 and index 4, giving "1,234,567".
QString groupThousands(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += u',';
        out += digits[i];
    }
    return out;
}

// "#,##0.00", "0.###", "¥#,##0.00元": a number format, or nullopt.
std::optional<QString> formatNumber(double value, const QString& format) {
    // Captures are prefix (no #, 0, comma or dot), integer pattern, optional decimal pattern and
    // suffix: "¥#,##0.00元" splits into "¥", "#,##0", "00" and "元". An integer pattern made only of
    // commas is rejected.
    static const QRegularExpression re(uR"re(^([^#0,.]*)([#0,]+)(?:\.([#0]+))?(.*)$)re"_s);
    const auto m = re.match(format);
    if (!m.hasMatch() || (!m.captured(2).contains(u'0') && !m.captured(2).contains(u'#'))) return std::nullopt;
    const QString decimals = m.captured(3);
    const int maxDec = int(decimals.size());
    const int minDec = int(decimals.count(u'0')); // "0" places always show, "#" places only when non-zero
    // Example "0.##" with 2.5: maxDec 2 and minDec 0 give "2.50", trimmed to "2.5"; with 3.0 the
    // text "3.00" becomes "3." and then "3".
    const double r = roundTo(value, maxDec);
    QString text = QString::number(std::abs(r), 'f', maxDec);
    if (maxDec > minDec) {
        const qsizetype dot = text.indexOf(u'.');
        qsizetype keep = text.size();
        while (keep > dot + 1 + minDec && text[keep - 1] == u'0') --keep;
        text.truncate(keep);
        if (text.endsWith(u'.')) text.chop(1);
    }
    const qsizetype dot = text.indexOf(u'.');
    QString whole = dot < 0 ? text : text.left(dot);
    const QString frac = dot < 0 ? QString() : text.mid(dot);
    if (m.captured(2).contains(u',')) whole = groupThousands(whole);
    // The sign goes between prefix and digits: "¥#,##0.00" with -1234.5 gives "¥-1,234.50".
    return m.captured(1) + (r < 0 ? u"-"_s : QString()) + whole + frac + m.captured(4);
}

} // namespace

// Tests run in order: invalid or null gives empty text, an empty format picks by type, then "大写",
// then any date letter, then a number format. A format whose literal text contains y, M, d, H, h,
// m or s is therefore treated as a date format. Any conversion that fails falls back to the
// value's own text.
QString formatReportValue(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull()) return {};
    if (format.isEmpty()) {
        switch (value.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float: return plainNumber(value.toDouble());
        case QMetaType::QDate: return value.toDate().toString(u"yyyy-MM-dd"_s);
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            // A date-time exactly at midnight prints as a date only.
            return dt.time() == QTime(0, 0) ? dt.toString(u"yyyy-MM-dd"_s) : dt.toString(u"yyyy-MM-dd HH:mm:ss"_s);
        }
        default: return value.toString();
        }
    }
    if (format == u"大写"_s) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? cnCapitalAmount(v) : value.toString();
    }
    static const QRegularExpression dateLetters(u"[yMdHhms]"_s);
    if (format.contains(dateLetters)) {
        const std::optional<QDateTime> dt = asDateTime(value);
        return dt ? dt->toString(format) : value.toString();
    }
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok) return value.toString();
    const std::optional<QString> text = formatNumber(v, format);
    return text ? *text : value.toString();
}

// ---------------------------------------------------------------- rendering

namespace {

// Holds references to the layout and the inputs, so it must not outlive them; placements
// accumulate, so each instance is run once.
class Renderer {
public:
    Renderer(const ReportLayout& layout, const RenderInputs& inputs) : m_layout(layout), m_in(inputs) {}

    // check must come first because paginate and evaluate dereference data sets and column lookups
    // without testing them. Placements are appended to their pages in creation order, which
    // becomes the drawing order.
    ResultOf<RenderedReport> run() {
        if (Result r = check(); !r) return r;
        paginate();
        RenderedReport out;
        out.name = m_layout.name;
        out.pageSize = m_layout.pageSize;
        out.orientation = m_layout.orientation;
        out.pages.resize(m_pageCount);
        for (const Placement& p : m_placements) place(p, out.pages[p.page]);
        return out;
    }

private:
    struct Placement {
        const LayoutBand* band;
        int row;  // the row of the band's data set; -1 outside a detail band
        int page; // 0-based
        double y; // millimetres from the paper's top
    };

    QString label() const { return u"报表格式“%1”"_s.arg(m_layout.name); }
    static QString objectLabel(const LayoutObject& o) {
        return o.name.isEmpty() ? u"第 %1 行的文本对象"_s.arg(o.sourceLine) : u"对象“%1”"_s.arg(o.name);
    }

    // Objects whose text is supplied in texts skip the expression checks, since place never
    // evaluates their pieces.
    Result check() const {
        for (auto it = m_in.texts.cbegin(); it != m_in.texts.cend(); ++it)
            if (!m_layout.findObject(it.key())) return Result::fail(u"%1中没有名为“%2”的对象"_s.arg(label(), it.key()));
        for (const LayoutBand& band : m_layout.bands) {
            if (!band.dataSet.isEmpty() && !m_in.dataSet(band.dataSet))
                return Result::fail(u"%1要用的数据集“%2”没有提供"_s.arg(label(), band.dataSet));
            for (const LayoutObject& o : band.objects) {
                if (o.kind != LayoutObject::Kind::Text || m_in.texts.contains(o.name)) continue;
                for (const TextPiece& piece : o.pieces) {
                    if (!piece.isExpr) continue;
                    const LayoutExpr& e = piece.expr;
                    if (e.kind == LayoutExpr::Kind::Variable && !m_in.variables.contains(e.name))
                        return Result::fail(u"%1中%2的“%3”无法识别：没有名为“%4”的变量"_s.arg(label(), objectLabel(o), e.source, e.name));
                    // Page, Pages and Line need no data, so only Field, Sum and Count go on to the
                    // set check.
                    if (e.kind != LayoutExpr::Kind::Field && e.kind != LayoutExpr::Kind::Sum &&
                        e.kind != LayoutExpr::Kind::Count)
                        continue;
                    const DataSet* set = m_in.dataSet(e.dataSet);
                    if (!set)
                        return Result::fail(u"%1中%2要用的数据集“%3”没有提供"_s.arg(label(), objectLabel(o), e.dataSet));
                    // Count needs only the set, not a column.
                    if (e.kind != LayoutExpr::Kind::Count && set->columnIndex(e.column) < 0)
                        return Result::fail(
                            u"%1中%2引用的字段“%3”在数据集“%4”中不存在"_s.arg(label(), objectLabel(o), e.column, e.dataSet));
                }
            }
        }
        return Result::ok();
    }

    // Bands have fixed heights, so the pages are laid out before any text is
    // evaluated; [Pages] is known by the time texts are.
    void paginate() {
        // All y values are measured from the paper's top edge, in millimetres.
        const QSizeF paper = m_layout.paperSizeMm();
        const double top = m_layout.margins.top();
        const double bottom = paper.height() - m_layout.margins.bottom();
        const LayoutBand* pageHeader = nullptr;
        const LayoutBand* pageFooter = nullptr;
        QList<const LayoutBand*> titles;
        for (const LayoutBand& b : m_layout.bands) {
            if (b.kind == LayoutBand::Kind::PageHeader) pageHeader = &b;
            if (b.kind == LayoutBand::Kind::PageFooter) pageFooter = &b;
            if (b.kind == LayoutBand::Kind::Title) titles.append(&b);
        }
        // Example: A4 portrait (297 mm) with 10 mm margins and an 8 mm page footer gives bottom
        // 287 and limit 279.
        const double limit = bottom - (pageFooter ? pageFooter->height : 0);

        int page = -1;
        double y = top;
        bool pageHasBody = false;
        // Titles are placed only on the first page, above the page header; the page footer is
        // placed at once, at its fixed position above the bottom margin.
        auto startPage = [&] {
            ++page;
            y = top;
            pageHasBody = false;
            if (page == 0)
                for (const LayoutBand* t : titles) {
                    m_placements.append({t, -1, page, y});
                    y += t->height;
                }
            if (pageHeader) {
                m_placements.append({pageHeader, -1, page, y});
                y += pageHeader->height;
            }
            if (pageFooter) m_placements.append({pageFooter, -1, page, bottom - pageFooter->height});
        };
        const LayoutBand* repeatHeader = nullptr; // the header of the detail band in progress
        auto put = [&](const LayoutBand* band, int row) {
            // A page break happens only if the page already holds a body band, so a band taller
            // than the space left is still placed on an otherwise empty page and cannot loop
            // forever. The 1e-9 lets a band that ends exactly at the limit fit despite
            // floating-point error.
            if (y + band->height > limit + 1e-9 && pageHasBody) {
                startPage();
                // Only a detail row that spills onto a new page repeats its header; other bands do
                // not.
                if (repeatHeader && band->kind == LayoutBand::Kind::Detail) {
                    m_placements.append({repeatHeader, -1, page, y});
                    y += repeatHeader->height;
                }
            }
            m_placements.append({band, row, page, y});
            y += band->height;
            pageHasBody = true;
        };

        startPage();
        for (const LayoutBand& band : m_layout.bands) {
            switch (band.kind) {
            case LayoutBand::Kind::Title:
            case LayoutBand::Kind::PageHeader:
            case LayoutBand::Kind::PageFooter: break;
            // The header is placed once, then remembered so later detail rows of the same set can
            // repeat it after a break.
            case LayoutBand::Kind::Header:
                put(&band, -1);
                repeatHeader = &band;
                break;
            case LayoutBand::Kind::Detail: {
                // A header for a different data set is not repeated over this detail band.
                if (repeatHeader && repeatHeader->dataSet != band.dataSet) repeatHeader = nullptr;
                const DataSet* set = m_in.dataSet(band.dataSet);
                // check guarantees the set exists. An empty set places no rows, while its header
                // and footer bands are still placed.
                for (int row = 0; row < int(set->rows.size()); ++row) put(&band, row);
                repeatHeader = nullptr;
                break;
            }
            case LayoutBand::Kind::Master:
            case LayoutBand::Kind::Footer:
            case LayoutBand::Kind::Summary:
                // Any other body band ends the run of the remembered header.
                repeatHeader = nullptr;
                put(&band, -1);
                break;
            }
        }
        // page starts at -1 and startPage has run once, so there is always at least one page.
        m_pageCount = page + 1;
    }

    // Called only after paginate, so Pages is final. Line is 1-based and null outside a detail
    // band, which prints as empty text. Sum adds every row of the set, whatever the page, and a
    // value that does not convert adds 0.
    QVariant evaluate(const LayoutExpr& e, const Placement& p) const {
        switch (e.kind) {
        case LayoutExpr::Kind::Page: return p.page + 1;
        case LayoutExpr::Kind::Pages: return m_pageCount;
        case LayoutExpr::Kind::Line: return p.row >= 0 ? QVariant(p.row + 1) : QVariant();
        case LayoutExpr::Kind::Variable: return m_in.variables.value(e.name);
        case LayoutExpr::Kind::Count: return int(m_in.dataSet(e.dataSet)->rows.size());
        case LayoutExpr::Kind::Sum: {
            const DataSet* set = m_in.dataSet(e.dataSet);
            const int column = set->columnIndex(e.column);
            double sum = 0;
            for (int row = 0; row < int(set->rows.size()); ++row) sum += set->value(row, column).toDouble();
            return sum;
        }
        case LayoutExpr::Kind::Field: {
            const DataSet* set = m_in.dataSet(e.dataSet);
            // Inside a detail band its own set reads the current row; any
            // other reference reads the set's first row.
            const bool current = p.row >= 0 && p.band->dataSet == e.dataSet;
            // Example: in a SubDB detail band at row 2, [SubDB."x"] reads row 2, while
            // [MainDB."x"] reads row 0.
            return set->value(current ? p.row : 0, set->columnIndex(e.column));
        }
        }
        return {};
    }

    void place(const Placement& p, RenderedPage& page) const {
        // Object coordinates are band-relative, so the left margin and the placement's y move them
        // onto the paper.
        const QPointF origin(m_layout.margins.left(), p.y);
        for (const LayoutObject& o : p.band->objects) {
            RenderedItem item;
            item.lineWidth = o.lineWidth;
            switch (o.kind) {
            case LayoutObject::Kind::Line:
                item.kind = RenderedItem::Kind::Line;
                item.line = o.line.translated(origin);
                break;
            case LayoutObject::Kind::Rect:
                item.kind = RenderedItem::Kind::Rect;
                item.rect = o.rect.translated(origin);
                break;
            case LayoutObject::Kind::Text:
                item.kind = RenderedItem::Kind::Text;
                item.rect = o.rect.translated(origin);
                item.fontSize = o.fontSize > 0 ? o.fontSize : m_layout.fontSize;
                item.bold = o.bold;
                item.align = o.align;
                item.wrap = o.wrap;
                item.frame = o.frame;
                // The non-empty name test keeps unnamed objects from picking up a text stored
                // under an empty key.
                if (auto it = m_in.texts.constFind(o.name); !o.name.isEmpty() && it != m_in.texts.cend()) {
                    item.text = *it;
                } else {
                    for (const TextPiece& piece : o.pieces)
                        item.text += piece.isExpr ? formatReportValue(evaluate(piece.expr, p), piece.expr.format)
                                                  : piece.literal;
                }
                break;
            }
            page.items.append(item);
        }
    }

    const ReportLayout& m_layout;
    const RenderInputs& m_in;
    QList<Placement> m_placements;
    int m_pageCount = 0;
};

} // namespace

ResultOf<RenderedReport> renderReport(const ReportLayout& layout, const RenderInputs& inputs) {
    return Renderer(layout, inputs).run();
}

// ---------------------------------------------------------------- painting

QPageLayout RenderedReport::pageLayout() const {
    // Zero margins, because item positions already include the layout's margins.
    return QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void RenderedReport::paintPage(QPainter& painter, int index) const {
    // An index out of range paints nothing.
    if (index < 0 || index >= pages.size()) return;
    // Dots per millimetre: at the PDF writer's 600 dpi this is 600 / 25.4 ≈ 23.6.
    const double dpmX = painter.device()->logicalDpiX() / 25.4;
    const double dpmY = painter.device()->logicalDpiY() / 25.4;
    auto pt = [&](QPointF p) { return QPointF(p.x() * dpmX, p.y() * dpmY); };
    // Both corners are converted, so each axis scales by its own resolution.
    auto rect = [&](const QRectF& r) { return QRectF(pt(r.topLeft()), pt(r.bottomRight())); };
    auto pen = [&](double widthMm) {
        QPen pen(Qt::black);
        // All pens use the horizontal scale and are at least one device pixel wide, so thin lines
        // do not disappear at low resolution.
        pen.setWidthF(std::max(widthMm * dpmX, 1.0));
        return pen;
    };

    // save and restore leave the caller's pen, brush, font and hints unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const RenderedItem& item : pages[index].items) {
        switch (item.kind) {
        case RenderedItem::Kind::Line:
            painter.setPen(pen(item.lineWidth));
            painter.drawLine(pt(item.line.p1()), pt(item.line.p2()));
            break;
        case RenderedItem::Kind::Rect:
            painter.setPen(pen(item.lineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect(item.rect));
            break;
        case RenderedItem::Kind::Text: {
            const QRectF r = rect(item.rect);
            // Frame sides are drawn on the item rectangle's edges whether or not there is text.
            if (item.frame != FrameNone) {
                painter.setPen(pen(item.lineWidth));
                if (item.frame & FrameLeft) painter.drawLine(r.topLeft(), r.bottomLeft());
                if (item.frame & FrameTop) painter.drawLine(r.topLeft(), r.topRight());
                if (item.frame & FrameRight) painter.drawLine(r.topRight(), r.bottomRight());
                if (item.frame & FrameBottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
            }
            if (item.text.isEmpty()) break;
            QFont font(documentFontFamily());
            font.setPointSizeF(item.fontSize);
            font.setBold(item.bold);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // 0.6 mm is trimmed from both sides, and the vertical extent stays the same.
            const double pad = 0.6 * dpmX; // keeps the text off the frame
            painter.drawText(r.adjusted(pad, 0, -pad, 0),
                             int(item.align) | (item.wrap ? int(Qt::TextWordWrap) : 0), item.text);
            break;
        }
        }
    }
    painter.restore();
}

// newPage is called between pages, never before the first. The result is painter.end()'s, so a
// failure while painting is also reported.
bool RenderedReport::paintAll(QPagedPaintDevice& device) const {
    device.setPageLayout(pageLayout());
    QPainter painter;
    if (!painter.begin(&device)) return false;
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0) device.newPage();
        paintPage(painter, i);
    }
    return painter.end();
}

Result writePdf(const RenderedReport& report, const QString& path) {
    QPdfWriter writer(path);
    writer.setTitle(report.name);
    writer.setCreator(QStringLiteral("TarvikERP"));
    // 600 dpi sets dpmX and dpmY in paintPage, which turn millimetres into PDF units.
    writer.setResolution(600);
    // Success also requires a non-empty file on disk.
    if (!report.paintAll(writer) || !QFileInfo(path).size())
        return Result::fail(u"无法写入PDF文件：%1"_s.arg(QDir::toNativeSeparators(path)));
    return Result::ok();
}

} // namespace tarvik
