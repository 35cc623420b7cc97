/*
 * Handles customer returns: a return document window in Entry or Show mode, and a query over
 * return lines. The header picks a client, shows the total of the lines, and takes the reason,
 * handler and entry person as text. Lines enter only through the material picker, which passes the
 * materials already listed so the service can refuse a second one. gather builds a CustomerReturn
 * from the date, header and lines for the service's save. showReturn loads a stored return for
 * display. The query lists the lines of a date range and opens the display window for the selected
 * return number.
 */
#include "production/ui/ReturnWindows.h"

#include "forms/Export.h"
#include "forms/LookupEdit.h"
#include "forms/print/PrintPreview.h"

#include <QDateEdit>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kMaterialPicker = u"Pub_ListMaterialInfoForm"_s;
const QString kClientPicker = u"Pub_ListClientForm"_s;
const QString kShowWindow = u"Sel_ShowExitProductForm"_s;
const QString kTable = u"Sel_退货单主表"_s;

} // namespace

// ---------------------------------------------------------------- the return

ReturnWindow::ReturnWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : DocumentWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    using R = CustomerReturn;
    // 退货金额 is not bound to a field; the line total fills it.
    m_header = new DocumentHeader<R>(this, headerArea(),
                                     {HeaderField::lookup(u"客户名称："_s).spans(2),
                                      HeaderField::readOnly(u"退货金额："_s),
                                      HeaderField::text(u"退货原因："_s, kTable).spans(2),
                                      HeaderField::text(u"经手人："_s, kTable),
                                      HeaderField::text(u"填单人："_s, kTable, u"录入员"_s)});
    // The client's name goes to clientName, and the code behind the lookup goes to clientCode.
    m_header->bind(u"客户名称"_s, &R::clientName).bindCode(u"客户名称"_s, &R::clientCode)
        .bind(u"退货原因"_s, &R::reason)
        .bind(u"经手人"_s, &R::handler)
        .bind(u"填单人"_s, &R::enteredBy);
    using L = ReturnLine;
    // Quantity and price are editable, and each line's 金额合计 is computed from that line.
    m_lines.add(GridColumn::text(u"物料编号"_s, {}, 90), &L::material)
        .add(GridColumn::text(u"物料描述"_s, {}, 160), &L::name)
        .add(GridColumn::text(u"规格"_s, {}, 100), &L::size)
        .add(GridColumn::text(u"单位"_s, {}, 50), &L::unit)
        .add(GridColumn::number(u"退货数量"_s, {}, u"##0.000"_s).setEditable(), &L::quantity)
        .add(GridColumn::number(u"单价"_s, {}, u"##0.000##"_s).setEditable(), &L::price)
        .computed(GridColumn::number(u"金额合计"_s, {}, u"0.00"_s, true), [](const L& l) { return l.amount(); })
        .add(GridColumn::text(u"备注"_s, {}, 160).setEditable(), &L::remark);
    m_lines.bind(this);
    detail()->setFooterLabel(u"合 计"_s);
    // The header total is taken from gather(), that is, from all current lines.
    m_header->showTotal(u"退货金额"_s, detail()->model(), [this] { return gather().total(); });
    // A material comes once; the picker closes with the line taken.
    setLineAdder([this] { pickMaterial(); });
    m_header->onPick(u"客户名称"_s, [this] { pickClient(); });

    // Entry mode gets the full button set and its own messages; display mode only prints and
    // closes.
    if (mode == Mode::Entry) {
        texts().newWhileNew = u"您已经新建了一条记录, 请先完成该记录后再进行新建!"_s;
        texts().saveWithoutNew = u"您没有新建退货单, 无需进行保存!"_s;
        texts().saved = CustomerReturnService::savedMessage();
        addStandardButtons({u"新建"_s, u"删除"_s, u"保存"_s, u"打印"_s, u"撤消"_s, u"关闭"_s});
    } else {
        addStandardButtons({u"打印"_s, u"关闭"_s});
    }
    installEnterNavigation();
    clearHeader();
}

QWidget* ReturnWindow::firstInput() const { return m_header->widget(u"客户名称"_s); }

QString ReturnWindow::previewNumber() {
    return m_mode == Mode::Entry ? m_service.previewNumber(ctx().today()) : QString();
}

void ReturnWindow::clearHeader() { m_header->clear(); }

// A new return starts with the operator's name in 填单人; it stays an editable text field.
void ReturnWindow::beginNew() { m_header->setText(u"填单人"_s, ctx().operatorName()); }

void ReturnWindow::pickClient() {
    // The client picker acts only while a new return is being entered.
    if (!isNew()) return;
    openPicker(kClientPicker, CustomerReturnService::entryFunction(),
               into(m_header->lookup(u"客户名称"_s), u"客户编号"_s, u"客户名称"_s));
}

void ReturnWindow::pickMaterial() {
    openPicker(kMaterialPicker, CustomerReturnService::entryFunction(), [this](const RowModel& rows, int row) -> Result {
        // The materials already listed go to the service with the picked one, so a material
        // appears only once.
        QStringList chosen;
        for (const ReturnLine& l : m_lines.lines()) chosen << l.material;
        const ResultOf<ReturnLine> line =
            m_service.materialLine(pickedValue(rows, row, u"物料编号"_s).toString(), chosen);
        // A refused material returns its status to the picker and adds no line.
        if (!line) return line.status();
        m_lines.append(line.value());
        return Result::ok();
    });
}

CustomerReturn ReturnWindow::gather() const {
    // The return starts empty. Its number is not set here; the save draws it.
    CustomerReturn r;
    r.date = dateEdit()->date();
    m_header->read(r);
    r.lines = m_lines.lines();
    return r;
}

ResultOf<QString> ReturnWindow::saveDocument() { return m_service.save(gather()); }

void ReturnWindow::print() {
    // An unsaved return gets a message. One without a number is skipped silently.
    if (isNew()) {
        ctx().prompts().message(u"请先保存本单再按打印！"_s);
        return;
    }
    if (documentNo().isEmpty()) return;
    showPrintResult(this, m_service.print(functionName(), documentNo()), ctx().prompts());
}

bool ReturnWindow::showReturn(const QString& number) {
    const std::optional<CustomerReturn> r = m_service.load(number);
    if (!r) {
        ctx().prompts().message(u"该退货单已不存在, 请重新查询!"_s);
        return false;
    }
    // Unlike the plan window, this does not cancel a pending new return before showing a stored
    // one.
    setNumber(r->number);
    dateEdit()->setDate(r->date);
    m_header->write(*r);
    m_lines.setLines(r->lines);
    return true;
}

// ------------------------------------------------------------------ the query

ReturnFindWindow::ReturnFindWindow(AppContext& ctx, QWidget* parent) : QueryWindow(ctx, parent), m_service(ctx) {
    m_criteria =
        new CriteriaBar(this, {CustomerReturnService::criteriaColumns(), 0, ctx.today().addDays(-30), ctx.today()});
    result()->setColumns({GridColumn::text(u"退货单号"_s, {}, 130), GridColumn::date(u"日期"_s),
                          GridColumn::text(u"客户名称"_s, {}, 160), GridColumn::text(u"物料名称"_s, {}, 160),
                          GridColumn::text(u"单位"_s, {}, 50), GridColumn::number(u"退货数量"_s, {}, u"0.###"_s, true),
                          GridColumn::number(u"单价"_s, {}, u"0.00####"_s),
                          GridColumn::number(u"金额合计"_s, {}, u"0.00"_s, true),
                          GridColumn::text(u"退货原因"_s, {}, 200)});
    result()->setFooterLabel(u"合  计"_s);
    // Activating a row runs showSelected inside guarded, while the 查看 button calls it directly.
    connect(result(), &DataGrid::rowActivated, this, [this] { guarded([this] { showSelected(); }); });
    addStandardButtons({u"查询"_s});
    addButton(u"查看"_s, [this] { showSelected(); });
    addButton(u"导出"_s, [this] { exportList(); });
    addStandardButtons({u"退出"_s});
    installEnterNavigation();
}

void ReturnFindWindow::runQuery() {
    const DataSet rows =
        m_service.find({m_criteria->column(), m_criteria->text(), m_criteria->from(), m_criteria->to()});
    result()->model()->setRows(rows.rows, rows.columns);
}

// The base class opens the display window with the 退货单号 of the selected row.
void ReturnFindWindow::showSelected() { QueryWindow::showSelected(kShowWindow, u"退货单号"_s); }

// The list with the title, the criteria and the dates above it; the titles in
// row 5, the rows from row 6.
void ReturnFindWindow::exportList() {
    exportGrid(*this, *result(),
               criteriaHeadings(u"(退货统计明细表)"_s, m_criteria->column(), m_criteria->text(), m_criteria->from(),
                                m_criteria->to()),
               u"导出退货统计明细表!"_s, u"请先进行统计，再导出Excel电子表格。"_s);
}

} // namespace tarvik
