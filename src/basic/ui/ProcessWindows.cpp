/*
 * Provides the windows that maintain production processes and product routings, together with the
 * pickers that let other windows choose a process. ProcessWindow is a MasterDataWindow over the
 * process table, with one input per column. RoutingWindow is a DataWindow with its own New, Modify
 * and Browse state: a product list in one tab, and an editable grid of routing steps in the other.
 * The step grid's row order is the step order passed to RoutingService. Each service is built from
 * the context on every call rather than kept as a member. makeProcessPicker and
 * makeOrderProcessPicker build the same private picker, reading processes either by product or by
 * order.
 */
#include "basic/ui/ProcessWindows.h"

#include "basic/Materials.h"
#include "basic/ui/BasicPickers.h"
#include "basic/ui/BasicUi.h"
#include "basic/ui/GridTools.h"
#include "forms/DataGrid.h"
#include "forms/Export.h"
#include "forms/FieldEdit.h"
#include "forms/LookupEdit.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace tarvik {

using basicui::InputGrid;

namespace {

// Shared by the process list and the process picker, so both show the same four columns.
QList<GridColumn> processColumns() {
    return {GridColumn::text(u"工序编号"_s, u"工序编号"_s, 70), GridColumn::text(u"工序名称"_s, u"工序名称"_s, 110),
            GridColumn::text(u"工序内容"_s, u"工序内容"_s, 200),
            GridColumn::number(u"工序单价"_s, u"工序单价"_s, u"0.######"_s, false, 80)};
}

// Formats with six decimals and then strips trailing zeros and a trailing dot: 12.5 gives
// 12.500000 and then 12.5, and 3 gives 3.000000, then 3. and then 3.
QString rateText(double v) {
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s;
}

} // namespace

// ------------------------------------------------------------- process list

ProcessWindow::ProcessWindow(AppContext& ctx, QWidget* parent) : MasterDataWindow(ctx, parent) {
    setWindowTitle(ProcessService::caption());
    basicui::letServicePrompt(*this);
    // These replace the window's texts for the four mode clashes before any button is used.
    texts().newWhileNew = u"您已经新建了一条记录, 请先完成该记录后再进行新建!"_s;
    texts().newWhileModify = u"您正在修改一条记录, 请先完成该次修改后再进行新建!"_s;
    texts().modifyWhileNew = u"您正在新建一条记录, 请先完成该记录再进行修改!"_s;
    texts().nothingToModify = u"没有可以修改的记录, 请先录入资料然后再进行修改!"_s;
    const QString t = u"Bas_工序信息表"_s;
    m_code = new FieldEdit(this, t, u"工序编号"_s, u"工序编号"_s, inputArea());
    m_name = new FieldEdit(this, t, u"工序名称"_s, u"工序名称"_s, inputArea());
    m_content = new FieldEdit(this, t, u"工序内容"_s, u"工序内容"_s, inputArea());
    m_rate = new QLineEdit(inputArea());
    // Accepts values from 0 to 1e9 with up to six decimals, the same precision that rateText
    // shows.
    m_rate->setValidator(new QDoubleValidator(0, 1e9, 6, m_rate));
    registerField(u"工序单价"_s, m_rate);
    InputGrid g(inputArea(), 2);
    g.add(u"工序编号"_s, m_code);
    g.add(u"工序名称"_s, m_name);
    g.add(u"工序内容"_s, m_content, 3);
    g.newRow();
    g.add(u"工序单价"_s, m_rate);
    m_name->setToolTip(u"输入工序名称, 或双击从数据字典中选择"_s);
    // Routes the name input's events through eventFilter below, which turns a double-click into a
    // dictionary pick.
    m_name->installEventFilter(this);
    m_name->setProperty("hint", m_name->toolTip());
    basicui::onLeave(m_code, [this] {
        // Code clashes are checked only for a new record, since beginModify locks the code.
        if (mode() == Mode::New && !m_code->text().trimmed().isEmpty())
            basicui::refuseOnLeave(*this, m_code, ProcessService(this->ctx()).checkCode(m_code->text()), false);
    });
    basicui::onLeave(m_name, [this] {
        if (mode() == Mode::Browse || m_name->text().trimmed().isEmpty()) return;
        // In Modify mode the record's own code is passed along with the name; for a new record an
        // empty string is passed instead.
        const QString except = mode() == Mode::Modify ? m_code->text() : QString();
        basicui::refuseOnLeave(*this, m_name, ProcessService(this->ctx()).checkName(m_name->text(), except), false);
    });
    list()->setColumns(processColumns());
    addStandardButtons({u"新建"_s, u"修改"_s, u"删除"_s, u"保存"_s});
    // The redo button reuses the cancel handler and takes the cancel hint, and exit is added
    // separately rather than among the standard buttons.
    basicui::setButtonHint(addButton(u"重做"_s, [this] { onCancel(); }), DataWindow::hintFor(u"取消"_s));
    addButton(u"退出"_s, [this] { closeWindow(); });
    guarded([this] { loadList(); });
    resize(640, 480);
}

bool ProcessWindow::eventFilter(QObject* watched, QEvent* event) {
    // Outside Browse mode, a double-click on the name opens the dictionary picker and copies its
    // 名称 value into the name; returning true keeps the double-click from reaching the input.
    if (watched == m_name && event->type() == QEvent::MouseButtonDblClick && mode() != Mode::Browse) {
        openPicker(u"Pub_ListDataDictForm"_s, u"生产流程设置"_s,
                   [this](const RowModel& rows, int r) -> Result {
                       m_name->setText(rows.value(r, u"名称"_s).toString());
                       return Result::ok();
                   },
                   false, u"生产工序设置"_s);
        return true;
    }
    return MasterDataWindow::eventFilter(watched, event);
}

void ProcessWindow::loadList() {
    QList<QVariantList> rows;
    for (const ProcessRecord& p : ProcessService(ctx()).list()) rows.append({p.code, p.name, p.content, p.rate});
    list()->model()->setRows(rows);
}

void ProcessWindow::clearInputs() {
    // The two FieldEdit inputs are cast so that a single list can hold them with the plain
    // QLineEdit rate input.
    for (QLineEdit* e : {static_cast<QLineEdit*>(m_code), static_cast<QLineEdit*>(m_name),
                         static_cast<QLineEdit*>(m_content), m_rate})
        e->clear();
    // Unlocks the code that beginModify locked.
    m_code->setReadOnly(false);
}

void ProcessWindow::showRow(int row) {
    const RowModel* m = list()->model();
    m_code->setText(m->value(row, u"工序编号"_s).toString());
    m_name->setText(m->value(row, u"工序名称"_s).toString());
    m_content->setText(m->value(row, u"工序内容"_s).toString());
    m_rate->setText(rateText(m->value(row, u"工序单价"_s).toDouble()));
}

void ProcessWindow::beginModify(int row) {
    showRow(row);
    // The code is locked while modifying, which is also why firstInput moves focus to the name in
    // that mode.
    m_code->setReadOnly(true);
}

QWidget* ProcessWindow::firstInput() const { return mode() == Mode::Modify ? m_name : m_code; }

ProcessRecord ProcessWindow::record() const {
    return {m_code->text().trimmed(), m_name->text().trimmed(), m_content->text(), m_rate->text().toDouble(), {}};
}

Result ProcessWindow::saveNew() { return ProcessService(ctx()).create(record()); }
Result ProcessWindow::saveModified(int) { return ProcessService(ctx()).modify(record()); }
Result ProcessWindow::deleteRow(int row) {
    // Deletes by the code stored in the list row.
    return ProcessService(ctx()).remove(list()->model()->value(row, u"工序编号"_s).toString());
}

// ------------------------------------------------------------- routings

RoutingWindow::RoutingWindow(AppContext& ctx, QWidget* parent) : DataWindow(ctx, parent) {
    setWindowTitle(RoutingService::caption());
    addButton(u"新建"_s, [this] { startNew(); });
    addButton(u"修改"_s, [this] { startModify(); });
    addButton(u"删除"_s, [this] { remove(); });
    addButton(u"保存"_s, [this] { save(); });
    addButton(u"导出"_s, [this] { exportRouting(); });
    addButton(u"取消"_s, [this] { cancel(); });
    addButton(u"退出"_s, [this] { closeWindow(); });

    // The search starts on the 物料描述 column.
    const SearchBar bar = addSearchBar(*this, u"条件类型"_s, RoutingService::searchColumns(), u"物料描述"_s,
                                       [this] { search(); });
    m_column = bar.column;
    m_text = bar.text;

    auto* group = new QGroupBox(u"产品信息"_s, this);
    m_product = new LookupEdit(group);
    registerField(u"产品描述"_s, m_product);
    m_number = new QLineEdit(group);
    m_size = new QLineEdit(group);
    m_barcode = new QLineEdit(group);
    m_remark = new QLineEdit(group);
    // These four fields only display the chosen product, filled by showProduct, and cannot be
    // typed in.
    for (QLineEdit* e : {m_number, m_size, m_barcode, m_remark}) e->setReadOnly(true);
    InputGrid g(group, 3);
    g.add(u"产品描述"_s, m_product);
    g.add(u"物料编号"_s, m_number);
    g.add(u"物料规格"_s, m_size);
    g.newRow();
    g.add(u"条形码"_s, m_barcode);
    g.add(u"备注"_s, m_remark, 3);
    body()->addWidget(group);
    connect(m_product, &LookupEdit::pickRequested, this, [this] {
        // The product can be picked only while creating or modifying a routing.
        if (m_mode == Mode::Browse) return;
        openPicker(u"Pub_ListMaterialInfoForm"_s, u"产品工序设置"_s, [this](const RowModel& rows, int r) -> Result {
            showProduct(rows.value(r, u"物料编号"_s).toString());
            return Result::ok();
        });
    });

    m_pages = new QTabWidget(this);
    m_products = new DataGrid(m_pages);
    m_products->setPrompts(&ctx.prompts());
    m_products->setColumns({GridColumn::text(u"物料编号"_s, u"物料编号"_s, 100),
                            GridColumn::text(u"物料描述"_s, u"物料描述"_s, 200), GridColumn::text(u"规格"_s, u"规格"_s, 110),
                            GridColumn::text(u"条形码"_s, u"条形码"_s, 110),
                            GridColumn::text(u"客户名称"_s, u"客户名称"_s, 150), GridColumn::text(u"备注"_s, u"备注"_s, 120)});
    m_routing = new DataGrid(m_pages);
    m_routing->setPrompts(&ctx.prompts());
    // Sorting stays off because the grid's row order is read back by steps() as the order of the
    // routing.
    m_routing->setSortingEnabled(false);
    GridColumn rate = GridColumn::number(u"加工单价"_s, u"加工单价"_s, u"0.######"_s, true, 80).setEditable();
    GridColumn factor = GridColumn::number(u"系数"_s, u"系数"_s, u"0.####"_s, false, 60).setEditable();
    // Both editable number columns are flagged numeric, unlike the text columns beside them.
    rate.numeric = factor.numeric = true;
    m_routing->setColumns({GridColumn::text(u"工序编号"_s, u"工序编号"_s, 70),
                           GridColumn::text(u"工序名称"_s, u"工序名称"_s, 110),
                           GridColumn::text(u"加工内容"_s, u"加工内容"_s, 200).setEditable(), rate, factor,
                           GridColumn::text(u"备注"_s, u"备注"_s, 120).setEditable()});
    m_routing->setShowFooter(true);
    editNumbersAsText(m_routing);
    // Registered under the name that save() checks, so a save failure on this field can bring its
    // tab forward.
    registerField(u"工序选择窗口"_s, m_routing->view());
    m_pages->addTab(m_products, u"已设置产品列表"_s);
    m_pages->addTab(m_routing, u"工序选择窗口"_s);
    body()->addWidget(m_pages, 1);
    // Activating a product row opens it for modification, with the same mode checks as the 修改
    // button.
    connect(m_products, &DataGrid::rowActivated, this, [this](int) { guarded([this] { startModify(); }); });
    connect(m_routing, &DataGrid::rowActivated, this, [this](int) { guarded([this] { pickProcess(); }); });
    connect(m_routing, &DataGrid::deletePressed, this, [this] { guarded([this] { deleteStep(); }); });
    setMode(Mode::Browse);
    guarded([this] { search(); });
    resize(900, 600);
}

void RoutingWindow::setMode(Mode mode) {
    m_mode = mode;
    // Steps can be edited in New and Modify mode and are read-only only in Browse mode.
    m_routing->model()->setReadOnly(mode == Mode::Browse);
}

void RoutingWindow::search() {
    const ResultOf<QList<RoutedProduct>> found =
        RoutingService(ctx()).products(m_column->currentText(), m_text->text().trimmed());
    if (!accept(found.status())) return;
    QList<QVariantList> rows;
    for (const RoutedProduct& p : found.value())
        rows.append({p.number, p.description, p.size, p.barcode, p.clientName, p.remark});
    m_products->model()->setRows(rows);
    // Selects the first product whenever the search finds any.
    if (!rows.isEmpty()) m_products->selectRow(0);
}

void RoutingWindow::showProduct(const QString& number) {
    const std::optional<MaterialRecord> m = MaterialService(ctx()).find(number);
    // If the number is empty or unknown, find returns no material and every product field is
    // cleared.
    m_product->setIdStr(m ? m->number : QString());
    m_product->setText(m ? m->description : QString());
    m_number->setText(m ? m->number : QString());
    m_size->setText(m ? m->size : QString());
    m_barcode->setText(m ? m->barcode : QString());
    m_remark->setText(m ? m->remark : QString());
}

void RoutingWindow::setSteps(const QList<RoutingStep>& steps) {
    QList<QVariantList> rows;
    // The values must follow the column order given to setColumns, which steps() reads back by
    // column name.
    for (const RoutingStep& s : steps) rows.append({s.code, s.name, s.content, s.rate, s.factor, s.remark});
    m_routing->model()->setRows(rows);
}

QList<RoutingStep> RoutingWindow::steps() const {
    // Commits an edit still open in a cell first, so the last typed value is included in the
    // steps.
    m_routing->commitEdits();
    QList<RoutingStep> out;
    const RowModel* m = m_routing->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out.append({m->value(r, u"工序编号"_s).toString(), m->value(r, u"工序名称"_s).toString(),
                    m->value(r, u"加工内容"_s).toString(), m->value(r, u"加工单价"_s).toDouble(),
                    m->value(r, u"系数"_s).toDouble(), m->value(r, u"备注"_s).toString()});
    return out;
}

void RoutingWindow::startNew() {
    if (m_mode == Mode::New)
        return ctx().prompts().message(u"您已经新建了一条记录，还没有保存，请先保存该录入再进行新建！"_s);
    if (m_mode == Mode::Modify)
        return ctx().prompts().message(u"您正在修改一条记录，请先保存修改或取消修改后再进行新建！"_s);
    showProduct({});
    // A new routing starts from the steps the service prefills rather than from an empty grid.
    setSteps(RoutingService(ctx()).prefill());
    setMode(Mode::New);
    m_pages->setCurrentWidget(m_routing);
    m_product->setFocus();
}

void RoutingWindow::startModify() {
    if (m_mode == Mode::New)
        return ctx().prompts().message(u"您已经新建了一条记录，还没有保存，请先保存该录入再进行修改！"_s);
    if (m_mode == Mode::Modify)
        return ctx().prompts().message(u"您正在修改一条记录，请先保存修改或取消修改后再进行修改！"_s);
    const int row = m_products->currentRow();
    // Modification needs a selected product row; the routing steps are then loaded by its number.
    if (row < 0) return ctx().prompts().message(u"没有可以修改的记录, 请重新选择!"_s);
    const QString number = m_products->model()->value(row, u"物料编号"_s).toString();
    showProduct(number);
    setSteps(RoutingService(ctx()).routing(number));
    setMode(Mode::Modify);
    m_pages->setCurrentWidget(m_routing);
}

void RoutingWindow::save() {
    if (m_mode == Mode::Browse) return;
    RoutingService s(ctx());
    const Result r = m_mode == Mode::New ? s.create(m_product->idStr(), steps()) : s.modify(m_product->idStr(), steps());
    // A failure naming the step grid switches to its tab before accept reports the failure.
    if (!r && r.field() == u"工序选择窗口"_s) m_pages->setCurrentWidget(m_routing);
    if (!accept(r)) return;
    const QString saved = m_product->idStr();
    setMode(Mode::Browse);
    search();
    // The saved product is reselected after the reload if it is still listed.
    const int row = m_products->model()->findRow(u"物料编号"_s, saved);
    if (row >= 0) m_products->selectRow(row);
}

void RoutingWindow::cancel() {
    // Discards any unsaved product and steps without asking.
    setMode(Mode::Browse);
    showProduct({});
    setSteps({});
    m_pages->setCurrentWidget(m_products);
}

void RoutingWindow::remove() {
    const int row = m_products->currentRow();
    // With no selected row, an empty number is passed and the service decides what to report.
    const QString number = row < 0 ? QString() : m_products->model()->value(row, u"物料编号"_s).toString();
    const Result r = RoutingService(ctx()).remove(number);
    // Successes are always passed to accept, but a failure with an empty message is shown nowhere.
    if (!r.message().isEmpty() || r) accept(r);
    if (r) search();
}

void RoutingWindow::exportRouting() {
    if (m_product->idStr().isEmpty()) return ctx().prompts().message(u"请先双击选择产品，再导出Excel电子表格。"_s);
    QList<SheetHeading> headings = standardHeadings(ctx(), u"产品清单"_s);
    // Five headings with the product details are added after the standard headings.
    headings.append({4, 1, u"产品描述: "_s + m_product->text()});
    headings.append({5, 1, u"物料编号: "_s + m_number->text()});
    headings.append({6, 1, u"物料规格: "_s + m_size->text()});
    headings.append({7, 1, u"条形码: "_s + m_barcode->text()});
    headings.append({8, 1, u"备注: "_s + m_remark->text()});
    // An empty second text is passed, while the same message as above is passed as the last
    // argument.
    exportGrid(*this, *m_routing, headings, {}, u"请先双击选择产品，再导出Excel电子表格。"_s);
}

void RoutingWindow::pickProcess() {
    if (m_mode == Mode::Browse) return;
    openPicker(u"Pub_ListFlowInfoForm"_s, u"产品工序设置"_s, [this](const RowModel& rows, int r) -> Result {
        RowModel* m = m_routing->model();
        int target = m_routing->currentRow();
        // The pick fills the current row only if its code is blank; with no current row, or one
        // that already has a code, a new row is appended. For example, picking while on row 2
        // holding P01 adds row 3 instead of overwriting P01.
        if (target < 0 || !m->value(target, u"工序编号"_s).toString().isEmpty()) target = m->appendRow();
        m->setValue(target, u"工序编号"_s, rows.value(r, u"工序编号"_s));
        m->setValue(target, u"工序名称"_s, rows.value(r, u"工序名称"_s));
        m->setValue(target, u"加工内容"_s, rows.value(r, u"工序内容"_s));
        m->setValue(target, u"加工单价"_s, rows.value(r, u"工序单价"_s));
        // A factor that is empty or zero becomes 1; a factor the user has already set is kept.
        if (m->value(target, u"系数"_s).toDouble() == 0) m->setValue(target, u"系数"_s, 1.0);
        return Result::ok();
    }, false, m_product->idStr());
}

void RoutingWindow::deleteStep() {
    if (m_mode == Mode::Browse) return ctx().prompts().message(u"你没有新建或修改产品生产工序, 本操作无效!"_s);
    const int row = m_routing->currentRow();
    // Refuses on an empty grid or when no row is current.
    if (m_routing->model()->rowCount() == 0 || row < 0)
        return ctx().prompts().message(u"没有可以删除的产品生产工序!"_s);
    m_routing->model()->removeRow(row);
}

// ------------------------------------------------------------- pickers

namespace {

// The caller names a product or an order; the list is what it names.
class ProcessPicker : public BasicPicker {
public:
    ProcessPicker(AppContext& ctx, bool ofOrder, const QStringList& tags)
        : BasicPicker(ctx, u"生产工序选择"_s, processColumns(), tags, {}) {
        // The first fetch argument is ignored; only the condition is used, read by order or by
        // product according to ofOrder.
        m_fetch = [this, ofOrder](const QString&, const QString& condition) {
            ProcessService s(this->ctx());
            QList<QVariantList> rows;
            for (const ProcessRecord& p : ofOrder ? s.pickForOrder(condition) : s.pickForProduct(condition))
                rows.append({p.code, p.name, p.content, p.rate});
            return rows;
        };
        setEmptyChooseMessage(u"没有可以选择的记录, 请先查询出记录再进行选择!"_s);
        // The search row is hidden, so the listed rows depend only on the condition given to the
        // fetch.
        hideSearch();
        resize(520, 380);
    }
};

} // namespace

FunctionWindow* makeProcessPicker(AppContext& ctx) {
    // The product-based picker, tagged with five production windows.
    return new ProcessPicker(ctx, false, {u"生产单录入"_s, u"生产单修改"_s, u"生产进度录入"_s, u"生产进度修改"_s, u"产品工序设置"_s});
}

FunctionWindow* makeOrderProcessPicker(AppContext& ctx) {
    // The order-based picker, tagged only with the two production-progress windows.
    return new ProcessPicker(ctx, true, {u"生产进度录入"_s, u"生产进度修改"_s});
}

} // namespace tarvik
