/*
 * Handles customer returns: it builds lines from the material table, validates and saves a return
 * together with negative receivables, reloads a return, searches returns, and prints one. save
 * first checks the typed fields that need no database. It then hands PostingRunner two reads (the
 * customer and the materials' names); the post step checks those reads, and the write step batches
 * the header, the lines and one receivable per line. find builds its SQL from the fixed criteria
 * list and binds the searched text. A return may list the same material twice only by bypassing
 * materialLine, which refuses duplicates; save itself does not.
 */
#include "production/CustomerReturns.h"

#include "core/BatchSql.h"
#include "core/CnDigits.h"
#include "core/Database.h"
#include "core/Dates.h"
#include "core/DocumentKinds.h"
#include "core/FieldCheck.h"
#include "core/NoteNumbers.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "core/report/StoredPrint.h"
#include "warehouse/PartyLedger.h"
#include "warehouse/PostingSave.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// kHeader and kLines name the tables whose column widths checkText measures values against.
const QString kHeader = u"Sel_退货单主表"_s;
const QString kLines = u"Sel_退货单子表"_s;
const QString kDuplicate = u"该种物料已经被选择, 不能重复选择!"_s;
const QString kUnknownMaterial = u"系统中没有编号为%1的物料信息!"_s;

// The query's criteria: the column offered → the expression it searches.
// 物料编号 matches exactly, every other column text containing the criterion.
const QList<QPair<QString, QString>>& criteria() {
    // The static list is built once. Its order is the order criteriaColumns offers the columns,
    // and the expressions are the only SQL that find ever splices in.
    static const QList<QPair<QString, QString>> list = {
        {u"客户名称"_s, u"c.客户名称"_s}, {u"物料名称"_s, u"m.物料描述"_s}, {u"物料编号"_s, u"d.物料编号"_s},
        {u"退货单号"_s, u"h.退货单号"_s}, {u"客户编号"_s, u"h.客户编号"_s}, {u"退货原因"_s, u"h.退货原因"_s},
        {u"经手人"_s, u"h.经手人"_s},     {u"录入员"_s, u"h.录入员"_s},     {u"单位"_s, u"d.单位"_s},
        {u"备注"_s, u"d.备注"_s}};
    return list;
}

// Widths of what the window typed (the checks that need no database).
Result checkWidths(const CustomerReturn& r) {
    const QList<QPair<QString, QString>> header{
        {u"客户编号"_s, r.clientCode}, {u"退货原因"_s, r.reason}, {u"经手人"_s, r.handler}, {u"录入员"_s, r.enteredBy}};
    // The first field that fails wins. An overlong 录入员 is reported as 填单人, with that label as the
    // focus field, because that is how the window labels it.
    for (const auto& [column, value] : header)
        if (Result c = checkText(kHeader, column, value, column); !c)
            return column == u"录入员"_s ? Result::fail(tooLongMessage(u"填单人"_s, fieldWidth(kHeader, column)), u"填单人"_s) : c;
    // Lines are checked in order, so the first line with an overlong 物料编号, 单位 or 备注 decides the
    // message.
    for (const ReturnLine& l : r.lines) {
        if (Result c = checkText(kLines, u"物料编号"_s, l.material, u"物料编号"_s); !c) return c;
        if (Result c = checkText(kLines, u"单位"_s, l.unit, u"单位"_s); !c) return c;
        if (Result c = checkText(kLines, u"备注"_s, l.remark, u"备注"_s); !c) return c;
    }
    return Result::ok();
}

} // namespace

double ReturnLine::amount() const { return roundMoney(roundQty(quantity) * price); }

// Summing the already rounded line amounts makes the total equal the footer sum the user sees,
// e.g. 8.33 + 1.10 = 9.43.
double CustomerReturn::total() const {
    double sum = 0;
    for (const ReturnLine& l : lines) sum += l.amount();
    return roundMoney(sum);
}

QString CustomerReturnService::entryFunction() { return u"退货单录入"_s; }
QString CustomerReturnService::findFunction() { return u"退货单查询"_s; }
QString CustomerReturnService::savedMessage() { return u"退货单录入成功! 并同时产生应收货款负数记录!"_s; }

QStringList CustomerReturnService::criteriaColumns() {
    QStringList out;
    for (const auto& c : criteria()) out << c.first;
    return out;
}

QString CustomerReturnService::previewNumber(const QDate& day) const {
    // Previews the next EP number for the day. If the number cannot be drawn, the window gets an
    // empty string instead of an error.
    const ResultOf<QString> n = nextNoteNo(m_ctx.db(), m_ctx.organCode(), u"EP"_s, day);
    return n ? n.value() : QString();
}

ResultOf<ReturnLine> CustomerReturnService::materialLine(const QString& material, const QStringList& onReturn) const {
    // The duplicate test comes before the query, so a material already on the return never reaches
    // the database. Both failures name 物料编号 as the field to focus.
    if (onReturn.contains(material)) return Result::fail(kDuplicate, u"物料编号"_s);
    Query q(m_ctx.db(), u"SELECT 物料编号, 物料描述, 规格, 单位 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s);
    q.bind(material).exec();
    if (!q.next()) return Result::fail(kUnknownMaterial.arg(material), u"物料编号"_s);
    ReturnLine l;
    l.material = q.text(0);
    l.name = q.text(1);
    l.size = q.text(2);
    l.unit = q.text(3);
    return l;
}

// ------------------------------------------------------------------ save

ResultOf<QString> CustomerReturnService::save(const CustomerReturn& in) {
    // Works on a copy so it can trim and fill defaults. A blank 录入员 becomes the operator's name.
    CustomerReturn r = in;
    r.clientCode = r.clientCode.trimmed();
    if (r.enteredBy.trimmed().isEmpty()) r.enteredBy = m_ctx.operatorName();
    // What needs no database, in the order the window asks for it.
    if (r.clientCode.isEmpty()) return Result::fail(u"请选择对应的退货单位, 然后再进行保存!"_s, u"客户名称"_s);
    if (r.reason.trimmed().isEmpty()) return Result::fail(u"请填写退货原因, 然后再进行保存!"_s, u"退货原因"_s);
    if (r.lines.isEmpty()) return Result::fail(u"请选择退货对应的物料, 然后再进行保存!"_s, u"物料编号"_s);
    QStringList materials;
    for (ReturnLine& l : r.lines) {
        l.material = l.material.trimmed();
        // The quantity is rounded before the sign test, so a typed 0.0004 rounds to 0 and is
        // refused like an empty quantity.
        if (l.material.isEmpty() || roundQty(l.quantity) <= 0)
            return Result::fail(u"请选择退货物料和输入退货数量, 再进行保存!"_s, u"退货数量"_s);
        // A negative price would add to the customer's debt instead of crediting it.
        if (roundPrice(l.price) < 0) return Result::fail(u"退货单价不能为负数, 请修改!"_s, u"单价"_s);
        // materials holds each code once. It feeds both the IN list of the second read and the
        // name check in post.
        if (!materials.contains(l.material)) materials << l.material;
    }
    // Widths are checked after trimming, so surrounding spaces do not count against a column's
    // width.
    if (Result c = checkWidths(r); !c) return c;

    const QString organ = m_ctx.organCode();
    // A return without a valid date is dated today.
    const QDate date = r.date.isValid() ? r.date : m_ctx.today();
    const double total = r.total();

    PostingSave save;
    save.function = entryFunction();
    save.numbers = {documentKind(u"EP"_s)};
    // The customer and the materials' names travel with the first round trip.
    QString marks = u"?"_s;
    // There is one placeholder per distinct material; three materials give "?, ?, ?". The list is
    // never empty, because lines is non-empty and each line's material was checked above.
    for (int i = 1; i < materials.size(); ++i) marks += u", ?"_s;
    QVariantList codes;
    for (const QString& m : materials) codes << m;
    save.reads = {{u"SELECT 客户编号 FROM Bas_客户信息表 WHERE 客户编号 = ? AND 机构编号 = ?"_s, {r.clientCode, organ}},
                  {u"SELECT 物料编号, 物料描述 FROM Bas_物料信息表 WHERE 物料编号 IN ("_s + marks + u")"_s, codes}};
    // post fills names and write reads it. Both lambdas capture locals by reference, which works
    // only because PostingRunner::save runs them before this function returns.
    QHash<QString, QString> names;
    save.post = [&](PostingRun& run) -> Result {
        // read(0) is the customer statement; no row means the code is not a customer of this
        // organisation.
        if (run.read(0).isEmpty())
            return Result::fail(u"退货单位不是本机构的客户, 请重新选择!"_s, u"客户名称"_s);
        for (const QVariantList& row : run.read(1)) names.insert(row.value(0).toString(), row.value(1).toString());
        // Any distinct material that has no row in Bas_物料信息表 stops the save, and the message names
        // its code.
        for (const QString& m : materials)
            if (!names.contains(m)) return Result::fail(kUnknownMaterial.arg(m), u"物料编号"_s);
        return Result::ok();
    };
    save.write = [&](PostingRun& run) {
        const QString& no = run.number();
        WriteBatch& batch = run.batch();
        batch.add(u"INSERT INTO Sel_退货单主表 (机构编号, 退货单号, 日期, 退货金额, 客户编号, 退货原因, 经手人, 录入员) "
                  u"VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                  {organ, no, dayStart(date), total, r.clientCode, r.reason, r.handler, r.enteredBy});
        QList<QVariantList> rows;
        for (const ReturnLine& l : r.lines)
            rows.append({no, l.material, l.unit, roundPrice(l.price), roundQty(l.quantity), roundTo(l.amount(), 4),
                         l.remark});
        batch.addRows(u"INSERT INTO Sel_退货单子表 (退货单号, 物料编号, 单位, 单价, 数量, 金额合计, 备注) VALUES "_s,
                      u"(?, ?, ?, ?, ?, ?, ?)"_s, rows);
        // One negative receivable per line: the customer's balance falls by the returned value.
        for (const ReturnLine& l : r.lines) {
            ReceivableItem item;
            item.clientNo = r.clientCode;
            item.refNo = no;
            // Amount and quantity are negated while the price stays positive. For example, 4 units
            // at 2.50 give a receivable of -10.00 with quantity -4.
            item.amount = -roundTo(l.amount(), 4);
            item.date = date;
            item.materialNo = l.material;
            item.materialName = names.value(l.material);
            item.unit = l.unit;
            item.quantity = -roundQty(l.quantity);
            item.price = roundPrice(l.price);
            item.lineAmount = item.amount;
            item.documentKind = u"退货单"_s;
            run.parties().addReceivable(item, batch);
        }
    };
    save.logLine = [](PostingRun& run) { return u"新建退货单, 单号: "_s + run.number(); };
    const ResultOf<QStringList> numbers = PostingRunner(m_ctx).save(save);
    // A failed posting passes its status through. On success the first number is the EP number,
    // the only kind requested.
    if (!numbers) return numbers.status();
    return numbers.value().first();
}

// ------------------------------------------------------------ query, display

std::optional<CustomerReturn> CustomerReturnService::load(const QString& number) const {
    Database& db = m_ctx.db();
    // The header is filtered by organisation. The LEFT JOIN leaves 客户名称 empty when the customer
    // row is gone.
    Query h(db, u"SELECT h.退货单号, h.日期, h.客户编号, c.客户名称, h.退货原因, h.经手人, h.录入员 FROM Sel_退货单主表 h "
                u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = h.客户编号 AND c.机构编号 = h.机构编号 "
                u"WHERE h.退货单号 = ? AND h.机构编号 = ?"_s);
    h.bind(number).bind(m_ctx.organCode()).exec();
    if (!h.next()) return std::nullopt;
    CustomerReturn r;
    r.number = h.text(0);
    r.date = h.dateTime(u"日期"_s).date();
    r.clientCode = h.text(2);
    r.clientName = h.text(3);
    r.reason = h.text(4);
    r.handler = h.text(5);
    r.enteredBy = h.text(6);
    // Lines are matched only by number and come back in 序号 order. A material that has since been
    // deleted gives empty name and size.
    Query l(db, u"SELECT d.物料编号, m.物料描述, m.规格, d.单位, d.数量, d.单价, d.备注 FROM Sel_退货单子表 d "
                u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 WHERE d.退货单号 = ? ORDER BY d.序号"_s);
    l.bind(number).exec();
    while (l.next()) {
        ReturnLine line;
        line.material = l.text(0);
        line.name = l.text(1);
        line.size = l.text(2);
        line.unit = l.text(3);
        line.quantity = l.num(4);
        line.price = l.num(5);
        line.remark = l.text(6);
        r.lines << line;
    }
    return r;
}

// Always filters by organisation, optionally by day range, and adds a text criterion only when the
// filter's column is one of the fixed criteria; an unknown column adds none.
DataSet CustomerReturnService::find(const ReturnFilter& f) const {
    QString sql = u"SELECT h.退货单号, h.日期, c.客户名称, m.物料描述 AS 物料名称, d.单位, d.数量 AS 退货数量, d.单价, "
                  u"d.金额合计, h.退货原因 FROM Sel_退货单主表 h JOIN Sel_退货单子表 d ON d.退货单号 = h.退货单号 "
                  u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = h.客户编号 AND c.机构编号 = h.机构编号 "
                  u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 WHERE h.机构编号 = ?"_s;
    QVariantList values{m_ctx.organCode()};
    appendDayRange(sql, values, u"h.日期"_s, f.from, f.to);
    const QString text = f.text.trimmed();
    if (!text.isEmpty())
        for (const auto& [column, expr] : criteria())
            // The expression comes from the fixed list; the text is bound.
            if (column == f.column) appendCriterion(sql, values, expr, text, column == u"物料编号"_s);
    // Rows are sorted by return number, then by line order, so each return's lines stay together.
    Query q(m_ctx.db(), sql + u" ORDER BY h.退货单号, d.序号"_s);
    q.bindAll(values).exec();
    return dataSetFromQuery({}, q);
}

ResultOf<RenderedReport> CustomerReturnService::print(const QString& function, const QString& number) const {
    // The amount is read by number alone, without an organisation filter, and is then written out
    // in capital figures into the layout's text Memo29.
    const double total =
        m_ctx.db().scalar(u"SELECT 退货金额 FROM Sel_退货单主表 WHERE 退货单号 = ?"_s, {number}).toDouble();
    StoredPrintRequest req;
    req.function = function;
    req.reportName = u"退货单"_s;
    req.keyColumn = u"Sel_退货单主表.退货单号"_s;
    req.detailKeyColumn = u"Sel_退货单子表.退货单号"_s;
    req.documentNo = number;
    req.layoutName = u"退货单"_s;
    req.storedMaster = true;
    req.storedDetail = true;
    req.texts.insert(u"Memo29"_s, cnCapitalAmount(total));
    return printStoredDocument(m_ctx, req);
}

} // namespace tarvik
