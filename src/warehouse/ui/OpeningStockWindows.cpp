/*
 * Two data windows for setting opening stock. The initialisation window lists a category's
 * materials with any stock they hold. It loads an activated row back from the service into the
 * fields below, keeps the stock value figured from quantity and average cost, and saves one
 * material-and-warehouse entry at a time before relisting and clearing. The sheet import window
 * serves two kinds, opening stock and warehouse data: a spreadsheet is read through the service
 * into an editable grid, corrected there and saved in one call. While imported rows are shown, the
 * import button and both lookups stay disabled until a save or a cancel resets the window.
 */
#include "warehouse/ui/OpeningStockWindows.h"

#include "forms/DataGrid.h"
#include "forms/LookupEdit.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Picker window kinds handed to openPicker; the warehouse picker serves both windows, the category
// picker only the import window.
const QString kWarehousePicker = u"Pub_ListLibBoxForm"_s;
const QString kCategoryPicker = u"Pub_ListMaterSortForm"_s;

// The numeric inputs of the initialisation window and the format each shows.
struct NumberInput {
    // name is both the field's label and its key in m_inputs; decimals is the number of places
    // shown, used for the zero text, for the reformatting on leaving and for loaded values.
    QString name;
    int decimals;
};
// This order is the order of the numeric fields in the layout, after the four read-only text
// fields; 库存成本 is listed so it is formatted like the others, though the constructor makes it
// read-only.
const QList<NumberInput> kNumbers = {
    {u"实有库存"_s, 3}, {u"平均成本"_s, 6}, {u"最低库存"_s, 3}, {u"最高库存"_s, 3}, {u"库存成本"_s, 2}};

// The shown zero for a format, e.g. 3 decimals gives "0.000"; the event filter compares a field's
// text with it to tell whether the field holds only its zero.
QString zeroText(int decimals) {
    return QString::number(0.0, 'f', decimals);
}

} // namespace

// ------------------------------------------------------ stock initialisation

OpeningStockWindow::OpeningStockWindow(AppContext& ctx, QWidget* parent) : DataWindow(ctx, parent) {
    auto* top = new QHBoxLayout;
    m_category = new QComboBox(this);
    m_category->setObjectName(u"物料类别"_s);
    m_category->setMinimumWidth(200);
    registerField(u"物料类别"_s, m_category);
    top->addWidget(new QLabel(u"物料类别"_s, this));
    top->addWidget(m_category);
    top->addStretch(1);
    body()->addLayout(top);

    auto* warning = new QLabel(OpeningStockService::gridHint(), this);
    warning->setStyleSheet(u"color: red"_s);
    body()->addWidget(warning);
    m_list = new DataGrid(this);
    m_list->setObjectName(u"物料列表"_s);
    m_list->setPrompts(&ctx.prompts());
    // The list itself is never edited; activating a row reloads that material into the editable
    // fields below.
    m_list->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The hidden 仓库编号 column carries the warehouse code that loadRow needs; listMaterials fills
    // these eleven columns in exactly this order.
    m_list->setColumns({GridColumn::text(u"物料编号"_s, {}, 90), GridColumn::text(u"物料描述"_s, {}, 180),
                        GridColumn::text(u"规格"_s, {}, 90), GridColumn::text(u"库存单位"_s, {}, 60),
                        GridColumn::text(u"仓库编号"_s).setVisible(false),
                        GridColumn::text(u"仓库名称"_s, {}, 90),
                        GridColumn::number(u"实有库存"_s, {}, u"0.000"_s, false, 80),
                        GridColumn::number(u"平均成本"_s, {}, u"0.000000"_s, false, 90),
                        GridColumn::number(u"库存成本"_s, {}, u"0.00"_s, false, 90),
                        GridColumn::number(u"最低库存量"_s, {}, u"0.000"_s, false, 80),
                        GridColumn::number(u"最高库存量"_s, {}, u"0.000"_s, false, 80)});
    registerField(u"物料列表"_s, m_list->view());
    body()->addWidget(m_list, 1);
    connect(m_list, &DataGrid::rowActivated, this,
            [this](int row) { guarded([this, row] { loadRow(row); }); });

    auto* fields = new QGridLayout;
    m_warehouse = new LookupEdit(this);
    m_warehouse->setObjectName(u"仓库名称"_s);
    registerField(u"仓库名称"_s, m_warehouse);
    // The picked row's 仓库编号 and 仓库名称 go into m_warehouse through into(); save later reads the code
    // back with idStr().
    connect(m_warehouse, &LookupEdit::pickRequested, this, [this] {
        openPicker(kWarehousePicker, OpeningStockService::initialFunction(),
                   into(m_warehouse, u"仓库编号"_s, u"仓库名称"_s));
    });
    fields->addWidget(new QLabel(u"仓库名称"_s, this), 0, 0);
    fields->addWidget(m_warehouse, 0, 1);
    const QStringList texts = {u"物料编号"_s, u"物料描述"_s, u"物料规格"_s, u"库存单位"_s};
    // Cell 0, at row 0, holds the warehouse lookup; field n then goes to row n / 3 and the column
    // pair (n % 3) * 2 and +1, three label-and-edit pairs per row. E.g. cell 4 lands at row 1,
    // columns 2 and 3; the nine fields fill cells 1 to 9, so the grid has four rows.
    int cell = 1;
    const auto place = [&](const QString& name, QLineEdit* edit) {
        edit->setObjectName(name);
        registerField(name, edit);
        // Every other method reaches these edits only through m_inputs, by their label names.
        m_inputs.insert(name, edit);
        fields->addWidget(new QLabel(name, this), cell / 3, (cell % 3) * 2);
        fields->addWidget(edit, cell / 3, (cell % 3) * 2 + 1);
        ++cell;
    };
    for (const QString& name : texts) {
        auto* e = new QLineEdit(this);
        // The four descriptive fields only display what showMaterial loads.
        e->setReadOnly(true);
        place(name, e);
    }
    // One validator serves all numeric fields; it allows an optional minus, digits and one point,
    // so partial texts such as "-" or "." are accepted while typing and, not parsing, are left as
    // they are by the event filter.
    auto* numeric = new QRegularExpressionValidator(QRegularExpression(u"-?[0-9]*\\.?[0-9]*"_s), this);
    for (const NumberInput& n : kNumbers) {
        auto* e = new QLineEdit(zeroText(n.decimals), this);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setValidator(numeric);
        // The window filters these edits' focus events to clear and restore their zero text.
        e->installEventFilter(this);
        place(n.name, e);
    }
    // The stock value is never typed; recalcValue writes it.
    m_inputs.value(u"库存成本"_s)->setReadOnly(true);
    body()->addLayout(fields);

    addButton(u"保存"_s, [this] { save(); });
    addButton(u"关闭"_s, [this] { closeWindow(); });
    installEnterNavigation();

    // Categories are loaded before the change signal is connected, so filling the box lists
    // nothing; listMaterials then runs once for the first category.
    loadCategories();
    connect(m_category, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { listMaterials(); }); });
    listMaterials();
}

QLineEdit* OpeningStockWindow::input(const QString& name) const {
    return m_inputs.value(name);
}

// Only the numeric edits are acted on; every event still goes on to DataWindow's filter.
bool OpeningStockWindow::eventFilter(QObject* watched, QEvent* event) {
    for (const NumberInput& n : kNumbers) {
        QLineEdit* e = m_inputs.value(n.name);
        if (watched != e) continue;
        // Entering a field that shows only its zero clears it; leaving a
        // field shows its format again and refigures the value.
        if (event->type() == QEvent::FocusIn && !e->isReadOnly() && e->text() == zeroText(n.decimals))
            e->clear();
        // On leaving, a parsable text is rewritten in the field's format, e.g. "12.5" in 实有库存
        // becomes "12.500"; an empty field gets its zero; text that does not parse stays.
        if (event->type() == QEvent::FocusOut) {
            bool ok = false;
            const double v = e->text().toDouble(&ok);
            if (ok)
                e->setText(QString::number(v, 'f', n.decimals));
            else if (e->text().isEmpty())
                e->setText(zeroText(n.decimals));
            // Only the two inputs of the stock value trigger a recalculation, after the
            // reformatting, so the value is figured from the rounded figures shown, e.g. "1.23456"
            // read as 1.235.
            if (n.name == u"实有库存"_s || n.name == u"平均成本"_s) recalcValue();
        }
    }
    return DataWindow::eventFilter(watched, event);
}

void OpeningStockWindow::loadCategories() {
    // Signals are blocked while the box is rebuilt so clearing and adding items fire no
    // currentIndexChanged; each item shows the category name and carries its code as data, which
    // listMaterials reads.
    const QSignalBlocker quiet(m_category);
    m_category->clear();
    for (const auto& [code, name] : OpeningStockService(ctx()).categories())
        m_category->addItem(name, code);
    if (m_category->count() > 0) m_category->setCurrentIndex(0);
}

void OpeningStockWindow::listMaterials() {
    QList<QVariantList> rows;
    // The service is asked for the materials of the selected category's code each time the
    // selection changes.
    for (const OpeningMaterial& m :
         OpeningStockService(ctx()).materials(m_category->currentData().toString())) {
        const QVariant none;
        // A material with no stored stock row shows blank numeric cells rather than zeros; hasRow
        // decides this per material.
        rows.append({m.material, m.description, m.size, m.unit, m.warehouse, m.warehouseName,
                     m.hasRow ? QVariant(m.quantity) : none, m.hasRow ? QVariant(m.averageCost) : none,
                     m.hasRow ? QVariant(m.value) : none, m.hasRow ? QVariant(m.minimum) : none,
                     m.hasRow ? QVariant(m.maximum) : none});
    }
    m_list->model()->setRows(rows);
}

void OpeningStockWindow::loadRow(int row) {
    // Activation may report -1 when no row is current; that is ignored.
    if (row < 0) return;
    const RowModel* rows = m_list->model();
    // The material is loaded fresh from the service by its material and warehouse codes rather
    // than copied from the grid; when the service finds nothing, the fields keep what they showed.
    const auto m = OpeningStockService(ctx()).load(rows->value(row, u"物料编号"_s).toString(),
                                                   rows->value(row, u"仓库编号"_s).toString());
    if (m) showMaterial(*m);
}

void OpeningStockWindow::showMaterial(const OpeningMaterial& m) {
    m_warehouse->setIdStr(m.warehouse);
    m_warehouse->setText(m.warehouseName);
    m_inputs.value(u"物料编号"_s)->setText(m.material);
    m_inputs.value(u"物料描述"_s)->setText(m.description);
    m_inputs.value(u"物料规格"_s)->setText(m.size);
    m_inputs.value(u"库存单位"_s)->setText(m.unit);
    const QList<QPair<QString, double>> values = {{u"实有库存"_s, m.quantity},
                                                  {u"平均成本"_s, m.averageCost},
                                                  {u"最低库存"_s, m.minimum},
                                                  {u"最高库存"_s, m.maximum},
                                                  {u"库存成本"_s, m.value}};
    // Each value is formatted with the decimals kNumbers gives for that field name, e.g. an
    // average cost of 1.5 shows as "1.500000".
    for (const auto& [name, value] : values)
        for (const NumberInput& n : kNumbers)
            if (n.name == name) m_inputs.value(name)->setText(QString::number(value, 'f', n.decimals));
    // Focusing 实有库存 runs the event filter, which clears the field when it shows only its zero.
    m_inputs.value(u"实有库存"_s)->setFocus();
}

std::optional<double> OpeningStockWindow::amount(const QString& name) const {
    // Blank or unparsable text yields no value, so callers can tell an empty field from an entered
    // zero.
    const QString t = m_inputs.value(name)->text().trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

void OpeningStockWindow::recalcValue() {
    // A missing quantity or cost counts as 0 here; the result is shown with two places.
    const double value =
        OpeningStockService::stockValue(amount(u"实有库存"_s).value_or(0), amount(u"平均成本"_s).value_or(0));
    m_inputs.value(u"库存成本"_s)->setText(QString::number(value, 'f', 2));
}

void OpeningStockWindow::save() {
    // The value is refigured first so the shown 库存成本 matches the quantity and cost being saved.
    recalcValue();
    OpeningEntry e;
    e.material = m_inputs.value(u"物料编号"_s)->text();
    e.warehouse = m_warehouse->idStr();
    // Quantity and average cost stay optional so the service sees a blank field as absent; minimum
    // and maximum fall back to 0.
    e.quantity = amount(u"实有库存"_s);
    e.averageCost = amount(u"平均成本"_s);
    e.minimum = amount(u"最低库存"_s).value_or(0);
    e.maximum = amount(u"最高库存"_s).value_or(0);
    // A rejected save leaves the fields as they are; only a success relists the category, showing
    // the new stock, and clears the form.
    if (!accept(OpeningStockService(ctx()).save(e))) return;
    listMaterials();
    clearMaterial();
}

void OpeningStockWindow::clearMaterial() {
    // The text fields are emptied and every numeric field is set back to its zero text.
    m_warehouse->empty();
    for (const QString& name : {u"物料编号"_s, u"物料描述"_s, u"物料规格"_s, u"库存单位"_s})
        m_inputs.value(name)->clear();
    for (const NumberInput& n : kNumbers)
        m_inputs.value(n.name)->setText(zeroText(n.decimals));
}

// --------------------------------------------------------- sheet imports

SheetImportWindow::SheetImportWindow(AppContext& ctx, Kind kind, QWidget* parent)
    : DataWindow(ctx, parent), m_kind(kind), m_service(ctx) {
    auto* header = new QHBoxLayout;
    m_category = new LookupEdit(this);
    m_category->setObjectName(u"物料类别"_s);
    m_warehouse = new LookupEdit(this);
    m_warehouse->setObjectName(u"所在仓库"_s);
    // Both lookups get the same width, registration under their object names and a label in the
    // header row.
    for (auto [label, edit] :
         {std::pair{u"物料类别："_s, m_category}, std::pair{u"所在仓库："_s, m_warehouse}}) {
        edit->setMinimumWidth(180);
        registerField(edit->objectName(), edit);
        header->addWidget(new QLabel(label, this));
        header->addWidget(edit);
    }
    header->addStretch(1);
    body()->addLayout(header);
    // The pickers are tagged with tag(), so the function name they receive depends on the window's
    // kind.
    connect(m_category, &LookupEdit::pickRequested, this,
            [this] { openPicker(kCategoryPicker, tag(), into(m_category, u"类别编号"_s, u"类别名称"_s)); });
    connect(m_warehouse, &LookupEdit::pickRequested, this,
            [this] { openPicker(kWarehousePicker, tag(), into(m_warehouse, u"仓库编号"_s, u"仓库名称"_s)); });

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"SubTable"_s);
    m_grid->setPrompts(&ctx.prompts());
    m_grid->setSortingEnabled(false);
    // Every quantity column is an editable number column flagged numeric, so imported figures can
    // be corrected in place.
    const auto amount = [](const QString& name, const QString& title, const QString& format, int width) {
        GridColumn c = GridColumn::number(name, title, format, false, width).setEditable();
        c.numeric = true;
        return c;
    };
    // Both kinds use the same column names in the same order, which lets openingRows read either
    // grid; the opening kind hides the limits and the code, while the articles kind shows them and
    // makes the code editable too.
    if (kind == Kind::Opening) {
        m_grid->setColumns({GridColumn::text(u"物品编号"_s, u"物料编号"_s, 90),
                            GridColumn::text(u"物品名称"_s, u"物料描述"_s, 180).setEditable(),
                            GridColumn::text(u"物品规格"_s, u"规格"_s, 90).setEditable(),
                            GridColumn::text(u"物品单位"_s, u"单位"_s, 50).setEditable(),
                            amount(u"库存数量"_s, u"期初库存数量"_s, u"##0.000"_s, 90),
                            amount(u"平均成本"_s, u"单价"_s, u"##0.000000"_s, 90),
                            amount(u"最高库存限额"_s, u"最高库存限额"_s, u"##0.000"_s, 90).setVisible(false),
                            amount(u"最低库存限额"_s, u"最低库存限额"_s, u"##0.000"_s, 90).setVisible(false),
                            GridColumn::text(u"企业编码"_s, u"条形码或企业编码"_s, 110).setVisible(false)});
    } else {
        setUsageHint(u"请双击选择物料类别和物料所在仓库，然后导入该类别物料的仓库数据！"_s);
        m_grid->setColumns({GridColumn::text(u"物品编号"_s, u"物品编号"_s, 100),
                            GridColumn::text(u"物品名称"_s, u"物料描述（名称及规格）"_s, 180).setEditable(),
                            GridColumn::text(u"物品规格"_s, u"规格"_s, 90).setEditable(),
                            GridColumn::text(u"物品单位"_s, u"单位"_s, 50).setEditable(),
                            amount(u"库存数量"_s, u"库存数量"_s, u"##0.000"_s, 80),
                            amount(u"平均成本"_s, u"单价"_s, u"##0.000000"_s, 90),
                            amount(u"最高库存限额"_s, u"最高库存限额"_s, u"##0.000"_s, 90),
                            amount(u"最低库存限额"_s, u"最低库存限额"_s, u"##0.000"_s, 90),
                            GridColumn::text(u"企业编码"_s, u"条形码或企业编码"_s, 110).setEditable()});
    }
    registerField(u"SubTable"_s, m_grid->view());
    body()->addWidget(m_grid, 1);

    addButton(u"数据导入"_s, [this] { importSheet(); });
    addButton(u"格式导出"_s, [this] { exportFormat(); });
    addButton(saveCaption(), [this] { save(); });
    addButton(u"取消"_s, [this] { reset(); });
    addButton(u"退出"_s, [this] { closeWindow(); });
    installEnterNavigation();
}

QString SheetImportWindow::saveCaption() const {
    return m_kind == Kind::Opening ? u"保存"_s : u"保存资料"_s;
}

QString SheetImportWindow::tag() const {
    return m_kind == Kind::Opening ? OpeningStockService::importFunction()
                                   : OpeningStockService::articleFunction();
}

// While imported rows are shown, a second import and a change of category or warehouse are
// blocked, so the saved rows match the choice they were imported under; reset lifts this.
void SheetImportWindow::setImported(bool imported) {
    button(u"数据导入"_s)->setEnabled(!imported);
    m_category->setEnabled(!imported);
    m_warehouse->setEnabled(!imported);
}

void SheetImportWindow::importSheet() {
    // Nothing happens when rows are already imported.
    if (!button(u"数据导入"_s)->isEnabled()) return;
    // The category and the warehouse come first, before any question.
    if (m_kind == Kind::Articles &&
        !accept(OpeningStockService::checkArticleChoice(m_category->idStr(), m_warehouse->idStr())))
        return;
    // A declined question or a cancelled file dialog, which gives an empty path, ends the import
    // with nothing changed.
    if (!ctx().prompts().confirm(OpeningStockService::importQuestion(), OpeningStockService::importCaption()))
        return;
    const QString path = ctx().prompts().openFile(OpeningStockService::fileDialogTitle(), QDir::homePath(),
                                                  u"EXCEL文件 (*.xlsx *.xls *.XLSX *.XLS)"_s);
    if (path.isEmpty()) return;
    if (m_kind == Kind::Opening) {
        // A failed read is reported through accept and leaves the grid and the enabled state as
        // they were.
        const auto rows = m_service.importOpening(path);
        if (!accept(rows.status())) return;
        showOpening(rows.value());
    } else {
        const auto rows = m_service.importArticles(m_category->idStr(), m_warehouse->idStr(), path);
        if (!accept(rows.status())) return;
        showArticles(rows.value());
    }
    // Only a successful read locks the window and reports the import.
    setImported(true);
    ctx().prompts().message(m_kind == Kind::Opening ? OpeningStockService::openingImportedMessage()
                                                    : OpeningStockService::articlesImportedMessage());
}

void SheetImportWindow::exportFormat() {
    // The proposed file name depends on the kind, e.g. 期初库存导入格式.xlsx for opening stock.
    const QString proposed =
        (m_kind == Kind::Opening ? u"期初库存导入格式"_s : u"仓库数据导入格式"_s) + u".xlsx"_s;
    const QString path =
        ctx().prompts().saveFile(u"格式导出"_s, QDir::homePath(), u"Excel 工作簿 (*.xlsx)"_s, proposed);
    if (path.isEmpty()) return;
    const Result written =
        m_kind == Kind::Opening ? m_service.writeOpeningTemplate(path) : m_service.writeArticleTemplate(path);
    if (!accept(written)) return;
    ctx().prompts().message(u"导入格式已经保存在: "_s + QDir::toNativeSeparators(path) +
                            u" , 请在其中从第2行起填写资料并保存, 然后按数据导入!"_s);
}

void SheetImportWindow::save() {
    // Edits still open in a cell are committed first so the rows read back include them.
    m_grid->commitEdits();
    if (m_kind == Kind::Opening) {
        if (!accept(m_service.saveOpening(openingRows()))) return;
    } else {
        // Articles are saved with the category and warehouse codes chosen before the import; on
        // failure the grid stays for correction.
        if (!accept(
                m_service.saveArticles(m_category->idStr(), m_warehouse->idStr(), articleRows()).status()))
            return;
    }
    // Success clears the grid, unlocks the import and empties both lookups.
    reset();
}

void SheetImportWindow::reset() {
    m_grid->model()->clear();
    setImported(false);
    m_category->empty();
    m_warehouse->empty();
}

void SheetImportWindow::showOpening(const QList<OpeningSheetRow>& rows) {
    QList<QVariantList> values;
    for (const OpeningSheetRow& r : rows)
        values.append({r.material, r.description, r.size, r.unit, r.quantity, r.averageCost, r.maximum,
                       r.minimum, r.barcode});
    m_grid->model()->setRows(values);
}

void SheetImportWindow::showArticles(const QList<ArticleRow>& rows) {
    QList<QVariantList> values;
    for (const ArticleRow& r : rows)
        values.append(
            {r.number, r.name, r.size, r.unit, r.quantity, r.averageCost, r.maximum, r.minimum, r.barcode});
    m_grid->model()->setRows(values);
}

QList<OpeningSheetRow> SheetImportWindow::openingRows() const {
    const RowModel* m = m_grid->model();
    QList<OpeningSheetRow> out;
    for (int i = 0; i < m->rowCount(); ++i) {
        OpeningSheetRow r;
        r.material = m->value(i, u"物品编号"_s).toString();
        r.description = m->value(i, u"物品名称"_s).toString();
        r.size = m->value(i, u"物品规格"_s).toString();
        r.unit = m->value(i, u"物品单位"_s).toString();
        r.quantity = m->value(i, u"库存数量"_s).toDouble();
        r.averageCost = m->value(i, u"平均成本"_s).toDouble();
        r.maximum = m->value(i, u"最高库存限额"_s).toDouble();
        r.minimum = m->value(i, u"最低库存限额"_s).toDouble();
        r.barcode = m->value(i, u"企业编码"_s).toString();
        out << r;
    }
    return out;
}

QList<ArticleRow> SheetImportWindow::articleRows() const {
    QList<ArticleRow> out;
    // The articles rows are the opening rows renamed field by field, since both kinds share the
    // grid's columns.
    for (const OpeningSheetRow& o : openingRows()) {
        ArticleRow r;
        r.number = o.material;
        r.name = o.description;
        r.size = o.size;
        r.unit = o.unit;
        r.quantity = o.quantity;
        r.averageCost = o.averageCost;
        r.maximum = o.maximum;
        r.minimum = o.minimum;
        r.barcode = o.barcode;
        out << r;
    }
    return out;
}

} // namespace tarvik
