/*
 * Provides the stocktaking windows: a count sheet, the difference note for entry or display, and a
 * query of stored notes. Each window goes through its own StocktakingService for loading, saving,
 * printing and material lookups. In the count sheet, selecting a warehouse reloads the stock grid
 * and records the warehouse name, which print later sends along with the rows shown. The note
 * window binds its header fields and line columns to StocktakingNote members, so gather and
 * showNote each convert between the widgets and a note in one step.
 */
#include "warehouse/ui/StocktakingWindows.h"

#include "forms/DataGrid.h"
#include "forms/print/PrintPreview.h"

#include <QDateEdit>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The picker window and tag used by pickMaterial, and the table the note's header text fields are
// tied to.
const QString kMaterialPicker = u"Pub_ListMaterialInfoForm"_s;
const QString kPickerTag = u"盘点单录入"_s;
const QString kTable = u"Lib_盘点单主表"_s;

} // namespace

// ------------------------------------------------------------ the count sheet

CountSheetWindow::CountSheetWindow(AppContext& ctx, QWidget* parent) : DataWindow(ctx, parent), m_service(ctx) {
    auto* split = new QSplitter(Qt::Vertical, this);
    m_warehouses = new DataGrid(split);
    m_warehouses->setObjectName(u"DataQuery"_s);
    m_warehouses->setPrompts(&ctx.prompts());
    m_warehouses->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_warehouses->setColumns({GridColumn::text(u"仓库编号"_s, {}, 80), GridColumn::text(u"仓库名称"_s, {}, 160),
                              GridColumn::text(u"仓库用途"_s, {}, 200), GridColumn::flag(u"成品仓标志"_s, {}, 80)});
    m_stock = new DataGrid(split);
    m_stock->setObjectName(u"StockQuery"_s);
    m_stock->setPrompts(&ctx.prompts());
    // Only the stock grid sorts locally; print follows that order through rowsInViewOrder.
    m_stock->setSortingEnabled(true);
    m_stock->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stock->setColumns({GridColumn::text(u"仓库编号"_s, {}, 80), GridColumn::text(u"物料编号"_s, {}, 100),
                         GridColumn::text(u"物料描述"_s, {}, 180), GridColumn::text(u"规格"_s, {}, 110),
                         GridColumn::text(u"单位"_s, {}, 50), GridColumn::number(u"实有库存"_s, {}, u"##0.000"_s)});
    split->addWidget(m_warehouses);
    split->addWidget(m_stock);
    // The stock grid gets twice the warehouse grid's share of extra height.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    body()->addWidget(split, 1);
    addButton(u"打印"_s, [this] { print(); });
    addButton(u"关闭"_s, [this] { closeWindow(); });
    setOpeningFocus(m_warehouses->view());

    // Connected before the list is loaded, so selecting row 0 below shows the first warehouse's
    // stock.
    connect(m_warehouses, &DataGrid::currentRowChanged, this, [this](int row) { guarded([this, row] { showStock(row); }); });
    guarded([this] {
        const DataSet list = m_service.warehouses();
        m_warehouses->model()->setRows(list.rows, list.columns);
        // With no warehouses, nothing is selected and the stock grid stays empty.
        if (!list.isEmpty()) m_warehouses->selectRow(0);
    });
}

void CountSheetWindow::showStock(int row) {
    // A negative row leaves the previous stock and warehouse name in place.
    if (row < 0) return;
    m_warehouseName = m_warehouses->model()->value(row, u"仓库名称"_s).toString();
    // Stock is fetched by the warehouse's code, while its name is kept only for the printed sheet.
    const DataSet rows = m_service.stock(m_warehouses->model()->value(row, u"仓库编号"_s).toString());
    m_stock->model()->setRows(rows.rows, rows.columns);
}

// The stock shown, in the order shown.
void CountSheetWindow::print() {
    DataSet shown;
    const RowModel* m = m_stock->model();
    for (const GridColumn& c : m->columns()) shown.columns << c.name;
    // Values are read by column index in the model's column order, and rows in view order, so a
    // local sort carries over to the print.
    for (const int r : m_stock->rowsInViewOrder()) {
        QVariantList row;
        for (int c = 0; c < shown.columns.size(); ++c) row << m->value(r, c);
        shown.rows << row;
    }
    showPrintResult(this, m_service.printCountSheet(functionName(), m_warehouseName, shown), ctx().prompts());
}

// ------------------------------------------------------------------ the note

StocktakingWindow::StocktakingWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : DocumentWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    // Relabels the base window's number and date labels. Only labels whose text matches exactly
    // are changed.
    for (QLabel* l : findChildren<QLabel*>()) {
        if (l->text() == u"单号："_s) l->setText(u"盘点单号："_s);
        else if (l->text() == u"日期："_s) l->setText(u"盘点日期："_s);
    }
    using N = StocktakingNote;
    m_header = new DocumentHeader<N>(this, headerArea(),
                                     {HeaderField::text(u"盘点员："_s, kTable), HeaderField::text(u"仓管员："_s, kTable),
                                      HeaderField::text(u"备 注："_s, kTable, u"备注"_s)});
    m_header->bind(u"盘点员"_s, &N::counter).bind(u"仓管员"_s, &N::storekeeper).bind(u"备注"_s, &N::remark);
    const bool entry = mode == Mode::Entry;
    using L = StocktakingLine;
    // The second argument of two columns depends on the mode: entry leaves 物料名称's empty and gives
    // 入库数量 差异数量, while display uses 物料描述 and 数量. 金额合计 is computed from each line's amount().
    m_lines.add(GridColumn::text(u"仓库编号"_s, {}, 70), &L::warehouse)
        .add(GridColumn::text(u"物料编号"_s, {}, 90), &L::material)
        .add(GridColumn::text(u"物料名称"_s, entry ? QString() : u"物料描述"_s, 180), &L::name)
        .add(GridColumn::text(u"单位"_s, {}, 50), &L::unit)
        .add(GridColumn::number(u"入库数量"_s, entry ? u"差异数量"_s : u"数量"_s, u"##0.000"_s).setEditable(),
             &L::difference)
        .add(GridColumn::number(u"单价"_s, {}, u"##0.######"_s).setEditable(), &L::price)
        .computed(GridColumn::number(u"金额合计"_s, {}, u"##0.00"_s, true), [](const L& l) { return l.amount(); })
        .add(GridColumn::text(u"备注"_s, {}, 160).setEditable(), &L::remark);
    m_lines.bind(this);
    detail()->setFooterLabel(u"合计"_s);
    detail()->setEnterMovesAcrossColumns(true);
    // Adding a line opens the material picker instead of an empty row.
    setLineAdder([this] { pickMaterial(); });

    // Only entry mode gets the save messages and standard buttons; display offers just 打印 and 退出.
    if (entry) {
        texts().saveWithoutNew = u"请新建一张新单盘点差异再保存!"_s;
        texts().saved = StocktakingService::savedMessage();
        addStandardButtons();
    } else {
        addStandardButtons({u"打印"_s, u"退出"_s});
    }
    installEnterNavigation();
    // Runs last, so the header starts empty once the fields above exist.
    clearHeader();
}

QWidget* StocktakingWindow::firstInput() const { return m_header->widget(u"盘点员"_s); }

QString StocktakingWindow::previewNumber() {
    // Only entry mode previews a number, for today's date; display returns an empty string.
    return m_mode == Mode::Entry ? m_service.previewNumber(ctx().today()) : QString();
}

void StocktakingWindow::clearHeader() { m_header->clear(); }

// A new note starts with the operator as 仓管员.
void StocktakingWindow::beginNew() { m_header->setText(u"仓管员"_s, ctx().operatorName()); }

// The picker stays open for more; a material already on the note, or never
// received into its warehouse, is refused.
void StocktakingWindow::pickMaterial() {
    openPicker(
        kMaterialPicker, kPickerTag,
        [this](const RowModel& rows, int row) -> Result {
            // The materials already on the note are collected at each pick, so lines added earlier
            // in the same picker session count too.
            QStringList onNote;
            for (const StocktakingLine& l : m_lines.lines()) onNote << l.material;
            const ResultOf<StocktakingLine> line =
                m_service.materialLine(pickedValue(rows, row, u"物料编号"_s).toString(), onNote);
            // A refused material returns the service's status and leaves the lines unchanged.
            if (!line) return line.status();
            m_lines.append(line.value());
            return Result::ok();
        },
        true);
}

StocktakingNote StocktakingWindow::gather() const {
    StocktakingNote n;
    // The date comes from the date edit, the header through its bindings, and the lines from the
    // line binding.
    n.date = dateEdit()->date();
    m_header->read(n);
    n.lines = m_lines.lines();
    return n;
}

ResultOf<QString> StocktakingWindow::saveDocument() { return m_service.save(gather()); }

void StocktakingWindow::print() {
    // An unsaved note can't be printed; a note without a number returns silently.
    if (isNew()) {
        ctx().prompts().message(u"请先保存本单再按打印！"_s);
        return;
    }
    if (documentNo().isEmpty()) return;
    showPrintResult(this, m_service.print(functionName(), documentNo()), ctx().prompts());
}

bool StocktakingWindow::showNote(const QString& number) {
    const std::optional<StocktakingNote> n = m_service.load(number);
    // When the note is gone, the window's contents are left untouched.
    if (!n) {
        ctx().prompts().message(u"该盘点差异单已不存在, 请重新查询!"_s);
        return false;
    }
    setNumber(n->number);
    dateEdit()->setDate(n->date);
    m_header->write(*n);
    m_lines.setLines(n->lines);
    return true;
}

// ------------------------------------------------------------------ the query

StocktakingFindWindow::StocktakingFindWindow(AppContext& ctx, QWidget* parent)
    : NoteFindWindow(ctx,
                     {StocktakingService::criteriaColumns(),
                      {GridColumn::text(u"盘点单号"_s, {}, 130), GridColumn::date(u"盘点日期"_s),
                       GridColumn::text(u"盘点员"_s), GridColumn::text(u"仓管员"_s),
                       GridColumn::text(u"备注"_s, {}, 200)},
                      u"Lib_ShowCheckLibNoteForm"_s,
                      [](const AppContext& c, const QString& column, const QString& text, const QDate& from,
                         const QDate& to) { return StocktakingService(c).find({column, text, from, to}); }},
                     parent) {}

} // namespace tarvik
