/*
 * Turns report layout XML files into ReportLayout values. loadLayout finds the file in the Reports
 * folder beside the executable, loadLayoutFile reads it, and parseLayout hands the bytes to a
 * one-use Parser. That Parser walks <report>, its <page> and <band> children, and each band's
 * text, line and rect objects. Text content is split by parseTextTemplate into literal pieces and
 * bracketed expressions recognised by parseExpr. Every failure comes back as a Result naming the
 * file and a line, and checkBands checks how the bands relate once all are read.
 */
#include "core/report/Layout.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace tarvik {

// Objects without a name never match; a parsed layout holds each name once.
const LayoutObject* ReportLayout::findObject(const QString& objectName) const {
    for (const LayoutBand& band : bands)
        for (const LayoutObject& object : band.objects)
            if (!object.name.isEmpty() && object.name == objectName) return &object;
    return nullptr;
}

QSizeF ReportLayout::paperSizeMm() const {
    // Example: A4 is 210 × 297 mm; in landscape this returns 297 × 210.
    const QSizeF s = pageSize.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

QString layoutFilePath(const QString& name) {
    // Example: name Invoice gives <application directory>/Reports/Invoice.xml.
    return QCoreApplication::applicationDirPath() + u"/Reports/"_s + name + u".xml"_s;
}

namespace {

QString fileLabel(const QString& name) { return u"报表格式文件“%1.xml”"_s.arg(name); }

// Unicode properties let \w match letters of any script, so data set and column names need not be
// ASCII; case-insensitivity lets sum(...) and count(...) match.
const QRegularExpression::PatternOptions kExprOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

// Splits "body | format" at the first bar outside double quotes.
void splitFormat(const QString& inner, QString& body, QString& format) {
    bool quoted = false;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        // A bar inside quotes stays in the body: Main."a|b" | 0.00 splits into Main."a|b" and
        // 0.00.
        if (inner[i] == u'"') quoted = !quoted;
        if (inner[i] == u'|' && !quoted) {
            body = inner.left(i).trimmed();
            format = inner.mid(i + 1).trimmed();
            return;
        }
    }
    body = inner.trimmed();
    format.clear();
}

std::optional<LayoutExpr> parseExpr(const QString& source) {
    // The column is either a bare word or any text in double quotes.
    static const QRegularExpression sumRe(uR"re(^SUM\s*\(\s*(\w+)\s*\.\s*(?:"([^"]+)"|(\w+))\s*\)$)re"_s, kExprOptions);
    static const QRegularExpression countRe(uR"re(^COUNT\s*\(\s*(\w+)\s*\)$)re"_s, kExprOptions);
    static const QRegularExpression fieldRe(uR"re(^(\w+)\s*\.\s*(?:"([^"]+)"|(\w+))$)re"_s, kExprOptions);
    static const QRegularExpression nameRe(uR"re(^\w+$)re"_s, kExprOptions);

    LayoutExpr e;
    // source keeps the bracketed text as written, format included, such as [MainDB.total | 0.00].
    e.source = u"["_s + source + u"]"_s;
    QString body;
    splitFormat(source, body, e.format);
    // An empty body, as in [] or [ | 0.00], is unrecognised.
    if (body.isEmpty()) return std::nullopt;
    if (const auto m = sumRe.match(body); m.hasMatch()) {
        e.kind = LayoutExpr::Kind::Sum;
        e.dataSet = m.captured(1);
        // A quoted column wins when present: SUM(SubDB."unit price") gives the column unit price,
        // while SUM(SubDB.qty) gives qty.
        e.column = m.hasCaptured(2) && !m.captured(2).isEmpty() ? m.captured(2) : m.captured(3);
    } else if (const auto m = countRe.match(body); m.hasMatch()) {
        e.kind = LayoutExpr::Kind::Count;
        e.dataSet = m.captured(1);
    } else if (const auto m = fieldRe.match(body); m.hasMatch()) {
        e.kind = LayoutExpr::Kind::Field;
        e.dataSet = m.captured(1);
        e.column = !m.captured(2).isEmpty() ? m.captured(2) : m.captured(3);
    } else if (nameRe.match(body).hasMatch()) {
        // The three reserved words match without regard to case; any other single word, such as
        // Today, becomes a Variable under that name.
        if (body.compare(u"Page"_s, Qt::CaseInsensitive) == 0)
            e.kind = LayoutExpr::Kind::Page;
        else if (body.compare(u"Pages"_s, Qt::CaseInsensitive) == 0)
            e.kind = LayoutExpr::Kind::Pages;
        else if (body.compare(u"Line"_s, Qt::CaseInsensitive) == 0)
            e.kind = LayoutExpr::Kind::Line;
        else {
            e.kind = LayoutExpr::Kind::Variable;
            e.name = body;
        }
    } else {
        // Anything else, such as arithmetic or a function other than SUM and COUNT, is refused.
        return std::nullopt;
    }
    return e;
}

} // namespace

ResultOf<QList<TextPiece>> parseTextTemplate(const QString& text) {
    QList<TextPiece> pieces;
    QString literal;
    // Consecutive literal characters collect into one piece, which is flushed only before an
    // expression and at the end.
    auto flushLiteral = [&] {
        if (literal.isEmpty()) return;
        TextPiece p;
        p.literal = literal;
        pieces.append(p);
        literal.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Doubled brackets escape: ]] and [[ each add one bracket to the literal, and a single ]
        // outside an expression is kept as text.
        if (c == u']' && i + 1 < text.size() && text[i + 1] == u']') {
            literal += c;
            ++i;
            continue;
        }
        if (c != u'[') {
            literal += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == u'[') {
            literal += c;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        bool quoted = false;
        // A ] inside double quotes does not close the expression, so a quoted column name may
        // contain one.
        for (; end < text.size(); ++end) {
            if (text[end] == u'"') quoted = !quoted;
            if (text[end] == u']' && !quoted) break;
        }
        // The message quotes everything from the unmatched [ to the end.
        if (end >= text.size()) return Result::fail(u"表达式“%1”缺少“]”"_s.arg(text.mid(i)));
        const QString inner = text.mid(i + 1, end - i - 1);
        const std::optional<LayoutExpr> expr = parseExpr(inner);
        if (!expr) return Result::fail(u"表达式“[%1]”无法识别"_s.arg(inner));
        flushLiteral();
        TextPiece p;
        p.isExpr = true;
        p.expr = *expr;
        pieces.append(p);
        // Example: Total [SUM(SubDB.qty)|0] kg yields the literal "Total ", a Sum with format 0,
        // and the literal " kg".
        i = end;
    }
    flushLiteral();
    return pieces;
}

namespace {

// Reads one layout in a single pass: m_layout fills as elements are read and m_failure keeps the
// last message built by fail(), so a Parser serves once.
class Parser {
public:
    Parser(const QByteArray& xml, const QString& name) : m_xml(xml), m_name(name) {}

    ResultOf<ReportLayout> run() {
        m_layout.name = m_name;
        // False here means an empty document or an XML error before the first element.
        if (!m_xml.readNextStartElement()) return xmlError();
        if (m_xml.name() != u"report"_s)
            return fail(u"根元素应为 <report>，而不是 <%1>"_s.arg(m_xml.name().toString()));
        if (!readReportAttributes()) return failure();
        // readNextStartElement returns false both at </report> and on an XML error; the check
        // after the loop tells them apart.
        while (m_xml.readNextStartElement()) {
            const auto tag = m_xml.name();
            if (tag == u"page"_s) {
                if (!readPage()) return failure();
            } else if (tag == u"band"_s) {
                if (!readBand()) return failure();
            } else {
                return fail(u"未知的元素 <%1>"_s.arg(tag.toString()));
            }
        }
        if (m_xml.hasError()) return xmlError();
        // Runs only after every band is read, because a header or footer may come before its
        // detail band.
        if (!checkBands()) return m_failure;
        return m_layout;
    }

private:
    // A read step that returned false without calling fail() stopped on an XML error, so the
    // reader's own message and position are reported.
    Result failure() { return m_failure.isOk() ? xmlError() : m_failure; }
    Result xmlError() {
        return Result::fail(u"%1格式有误（第 %2 行第 %3 列）：%4"_s.arg(fileLabel(m_name))
                                .arg(m_xml.lineNumber())
                                .arg(m_xml.columnNumber())
                                .arg(m_xml.errorString()));
    }
    Result fail(const QString& what, qint64 line = -1) {
        m_failure = Result::fail(
            u"%1第 %2 行：%3"_s.arg(fileLabel(m_name)).arg(line < 0 ? m_xml.lineNumber() : line).arg(what));
        return m_failure;
    }
    bool failed(const QString& what, qint64 line = -1) {
        fail(what, line);
        return false;
    }

    // A missing attribute reads as an empty string.
    QString attr(const char* key) const { return m_xml.attributes().value(QLatin1String(key)).toString().trimmed(); }
    bool hasAttr(const char* key) const { return m_xml.attributes().hasAttribute(QLatin1String(key)); }

    // A number attribute in millimetres or points; `required` when it has no default.
    bool number(const char* key, double& out, bool required, bool allowNegative = false) {
        // A missing optional attribute leaves out untouched, so the caller's initial value acts as
        // the default.
        if (!hasAttr(key)) {
            if (required) return failed(u"<%1> 缺少属性 %2"_s.arg(m_xml.name().toString(), QLatin1String(key)));
            return true;
        }
        bool ok = false;
        const double v = attr(key).toDouble(&ok);
        // Refuses text that is not a number, such as 12mm, and negatives unless allowed, such as
        // -3.
        if (!ok || (!allowNegative && v < 0))
            return failed(u"属性 %1=\"%2\" 不是有效的数值"_s.arg(QLatin1String(key), attr(key)));
        out = v;
        return true;
    }
    bool boolean(const char* key, bool& out) {
        if (!hasAttr(key)) return true;
        // True, YES and 1 all mean true; a missing attribute keeps out unchanged.
        const QString v = attr(key).toLower();
        if (v == u"true"_s || v == u"1"_s || v == u"yes"_s) out = true;
        else if (v == u"false"_s || v == u"0"_s || v == u"no"_s) out = false;
        else return failed(u"属性 %1=\"%2\" 应为 true 或 false"_s.arg(QLatin1String(key), attr(key)));
        return true;
    }

    bool readReportAttributes() {
        // Only font-size is read from <report>, and it is optional.
        return number("font-size", m_layout.fontSize, false);
    }

    bool readPage() {
        const QString size = attr("size");
        // Width and height take precedence over size and then are both required; the custom size
        // is named after the layout. With neither, the page size stays at its default.
        if (hasAttr("width") || hasAttr("height")) {
            double w = 0, h = 0;
            if (!number("width", w, true) || !number("height", h, true)) return false;
            if (w <= 0 || h <= 0) return failed(u"纸张宽度和高度必须大于零"_s);
            m_layout.pageSize = QPageSize(QSizeF(w, h), QPageSize::Millimeter, m_name, QPageSize::ExactMatch);
        } else if (!size.isEmpty()) {
            static const QList<QPair<QString, QPageSize::PageSizeId>> sizes = {
                {u"A3"_s, QPageSize::A3}, {u"A4"_s, QPageSize::A4}, {u"A5"_s, QPageSize::A5},
                {u"B5"_s, QPageSize::B5}, {u"Letter"_s, QPageSize::Letter}};
            bool found = false;
            for (const auto& [label, id] : sizes)
                if (label.compare(size, Qt::CaseInsensitive) == 0) {
                    m_layout.pageSize = QPageSize(id);
                    found = true;
                }
            if (!found) return failed(u"未知的纸张大小“%1”（可用 A3、A4、A5、B5、Letter，或给出 width 和 height）"_s.arg(size));
        }
        // An absent orientation means portrait.
        const QString orientation = attr("orientation").toLower();
        if (orientation == u"landscape"_s) m_layout.orientation = QPageLayout::Landscape;
        else if (orientation.isEmpty() || orientation == u"portrait"_s) m_layout.orientation = QPageLayout::Portrait;
        else return failed(u"未知的纸张方向“%1”（可用 portrait、landscape）"_s.arg(orientation));
        if (hasAttr("margins")) {
            // Values split at whitespace or commas: 10 sets all four margins to 10 mm, 5,10,5,10
            // sets left, top, right and bottom, and two or three values are refused.
            const QStringList parts = attr("margins").split(QRegularExpression(u"[\\s,]+"_s), Qt::SkipEmptyParts);
            QList<double> v;
            bool valid = parts.size() == 1 || parts.size() == 4;
            for (const QString& p : parts) {
                bool ok = false;
                v.append(p.toDouble(&ok));
                valid = valid && ok && v.last() >= 0;
            }
            if (valid && v.size() == 1) v = {v[0], v[0], v[0], v[0]};
            if (!valid) return failed(u"margins=\"%1\" 应为一个或四个非负数（左 上 右 下，毫米）"_s.arg(attr("margins")));
            m_layout.margins = QMarginsF(v[0], v[1], v[2], v[3]);
        }
        // Any content inside <page> is ignored.
        m_xml.skipCurrentElement();
        return true;
    }

    bool readBand() {
        // Band types match exactly, case included: pageheader is refused.
        static const QList<QPair<QString, LayoutBand::Kind>> kinds = {
            {u"title"_s, LayoutBand::Kind::Title},   {u"pageHeader"_s, LayoutBand::Kind::PageHeader},
            {u"master"_s, LayoutBand::Kind::Master}, {u"header"_s, LayoutBand::Kind::Header},
            {u"detail"_s, LayoutBand::Kind::Detail}, {u"footer"_s, LayoutBand::Kind::Footer},
            {u"summary"_s, LayoutBand::Kind::Summary}, {u"pageFooter"_s, LayoutBand::Kind::PageFooter}};
        LayoutBand band;
        const QString type = attr("type");
        bool known = false;
        for (const auto& [label, kind] : kinds)
            if (label == type) {
                band.kind = kind;
                known = true;
            }
        if (!known)
            return failed(u"未知的区域类型“%1”（可用 title、pageHeader、master、header、detail、footer、summary、pageFooter）"_s.arg(type));
        if (!number("height", band.height, true)) return false;
        band.dataSet = attr("dataset");
        // Header, detail and footer bands must name a data set; the others may leave it empty.
        const bool needsSet = band.kind == LayoutBand::Kind::Header || band.kind == LayoutBand::Kind::Detail ||
                              band.kind == LayoutBand::Kind::Footer;
        if (needsSet && band.dataSet.isEmpty()) return failed(u"区域 %1 缺少属性 dataset"_s.arg(type));
        while (m_xml.readNextStartElement()) {
            LayoutObject object;
            if (!readObject(object)) return false;
            if (!object.name.isEmpty()) {
                // Names are unique across the whole layout, not just the band, since m_names spans
                // all bands; unnamed objects are not checked.
                if (m_names.contains(object.name)) return failed(u"对象名“%1”重复"_s.arg(object.name), object.sourceLine);
                m_names.insert(object.name);
            }
            band.objects.append(object);
        }
        // An XML error inside the band ends it without a message of its own; failure() reports the
        // reader's.
        if (m_xml.hasError()) return false;
        // The band's closing line is stored at the same index as the band, for the messages of
        // checkBands.
        m_bandLines.append(m_xml.lineNumber());
        m_layout.bands.append(band);
        return true;
    }

    bool readObject(LayoutObject& o) {
        // The start tag's line, kept for messages issued after the element has been read.
        o.sourceLine = int(m_xml.lineNumber());
        const auto tag = m_xml.name();
        // line-width is read for every kind of object.
        if (!number("line-width", o.lineWidth, false)) return false;
        if (tag == u"line"_s) {
            o.kind = LayoutObject::Kind::Line;
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (!number("x1", x1, true) || !number("y1", y1, true) || !number("x2", x2, true) || !number("y2", y2, true))
                return false;
            // The end points may come in any order; number() refuses negative coordinates.
            o.line = QLineF(x1, y1, x2, y2);
            m_xml.skipCurrentElement();
            return true;
        }
        if (tag != u"text"_s && tag != u"rect"_s) return failed(u"未知的对象 <%1>（可用 text、line、rect）"_s.arg(tag.toString()));
        double x = 0, y = 0, w = 0, h = 0;
        if (!number("x", x, true) || !number("y", y, true) || !number("w", w, true) || !number("h", h, true)) return false;
        o.rect = QRectF(x, y, w, h);
        if (tag == u"rect"_s) {
            o.kind = LayoutObject::Kind::Rect;
            m_xml.skipCurrentElement();
            return true;
        }
        o.kind = LayoutObject::Kind::Text;
        o.name = attr("name");
        if (!number("size", o.fontSize, false) || !boolean("bold", o.bold) || !boolean("wrap", o.wrap)) return false;
        // The defaults are left and vertically centred.
        Qt::Alignment h_align = Qt::AlignLeft, v_align = Qt::AlignVCenter;
        const QString align = attr("align").toLower();
        if (align == u"center"_s) h_align = Qt::AlignHCenter;
        else if (align == u"right"_s) h_align = Qt::AlignRight;
        else if (!align.isEmpty() && align != u"left"_s) return failed(u"未知的对齐方式 align=\"%1\"（可用 left、center、right）"_s.arg(align));
        const QString valign = attr("valign").toLower();
        if (valign == u"top"_s) v_align = Qt::AlignTop;
        else if (valign == u"bottom"_s) v_align = Qt::AlignBottom;
        else if (!valign.isEmpty() && valign != u"middle"_s) return failed(u"未知的对齐方式 valign=\"%1\"（可用 top、middle、bottom）"_s.arg(valign));
        o.align = h_align | v_align;
        if (!readFrame(o.frame)) return false;
        // format is read before the text because readElementText moves the reader to the end tag,
        // where the start tag's attributes are gone.
        const QString format = attr("format");
        // A nested element makes the reader fail instead of being skipped.
        o.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError()) return failed(u"文本对象中只能写文字，不能再套元素"_s, o.sourceLine);
        ResultOf<QList<TextPiece>> pieces = parseTextTemplate(o.text);
        if (!pieces) return failed(pieces.message(), o.sourceLine);
        o.pieces = pieces.value();
        // The object's format fills in only for expressions without their own: with format="0.00",
        // [SubDB.qty] gets 0.00 but [SubDB.qty|0] keeps 0.
        if (!format.isEmpty())
            for (TextPiece& p : o.pieces)
                if (p.isExpr && p.expr.format.isEmpty()) p.expr.format = format;
        return true;
    }

    bool readFrame(int& frame) {
        const QString value = attr("frame").toLower();
        frame = FrameNone;
        if (value.isEmpty() || value == u"none"_s) return true;
        if (value == u"all"_s) {
            frame = FrameAll;
            return true;
        }
        // Example: frame="left, bottom" gives FrameLeft | FrameBottom; any unknown side fails the
        // whole attribute.
        for (const QString& side : value.split(QRegularExpression(u"[\\s,]+"_s), Qt::SkipEmptyParts)) {
            if (side == u"left"_s) frame |= FrameLeft;
            else if (side == u"top"_s) frame |= FrameTop;
            else if (side == u"right"_s) frame |= FrameRight;
            else if (side == u"bottom"_s) frame |= FrameBottom;
            else return failed(u"未知的边框 frame=\"%1\"（可用 all、none 或 left,top,right,bottom）"_s.arg(value));
        }
        return true;
    }

    // Header and footer bands belong to a detail band of the same data set.
    bool checkBands() {
        // Allows at most one page header and one page footer; the second one found is reported at
        // its own line.
        int pageHeaders = 0, pageFooters = 0;
        for (qsizetype i = 0; i < m_layout.bands.size(); ++i) {
            const LayoutBand& band = m_layout.bands[i];
            if (band.kind == LayoutBand::Kind::PageHeader && ++pageHeaders > 1)
                return failed(u"只能有一个 pageHeader 区域"_s, m_bandLines[i]);
            if (band.kind == LayoutBand::Kind::PageFooter && ++pageFooters > 1)
                return failed(u"只能有一个 pageFooter 区域"_s, m_bandLines[i]);
            if (band.kind != LayoutBand::Kind::Header && band.kind != LayoutBand::Kind::Footer) continue;
            bool hasDetail = false;
            // The matching detail band may stand anywhere in the layout, before or after.
            for (const LayoutBand& other : m_layout.bands)
                if (other.kind == LayoutBand::Kind::Detail && other.dataSet == band.dataSet) hasDetail = true;
            if (!hasDetail)
                return failed(u"区域 %1 的数据集“%2”没有对应的 detail 区域"_s.arg(
                                  band.kind == LayoutBand::Kind::Header ? u"header"_s : u"footer"_s, band.dataSet),
                              m_bandLines[i]);
        }
        return true;
    }

    QXmlStreamReader m_xml;
    QString m_name;
    ReportLayout m_layout;
    Result m_failure;
    QSet<QString> m_names;
    QList<qint64> m_bandLines;
};

} // namespace

// Each call builds a fresh Parser, since its state is never reset.
ResultOf<ReportLayout> parseLayout(const QByteArray& xml, const QString& name) { return Parser(xml, name).run(); }

ResultOf<ReportLayout> loadLayoutFile(const QString& path, const QString& name) {
    QFile file(path);
    // A missing file and a file that cannot be opened give distinct messages.
    if (!QFileInfo::exists(path)) return Result::fail(u"%1不存在：%2"_s.arg(fileLabel(name), path));
    if (!file.open(QIODevice::ReadOnly))
        return Result::fail(u"%1无法打开：%2（%3）"_s.arg(fileLabel(name), path, file.errorString()));
    return parseLayout(file.readAll(), name);
}

// The name both locates the file and labels it in messages.
ResultOf<ReportLayout> loadLayout(const QString& name) { return loadLayoutFile(layoutFilePath(name), name); }

} // namespace tarvik
