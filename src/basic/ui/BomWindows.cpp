/*
 * Provides the BOM windows. BomWindowBase holds the parent material lookup, an editable grid of
 * component lines and a tree of the exploded structure; loadParent fills both from BomService, and
 * lines() reads the grid back for saving. Components come from the material picker, through double
 * clicks, F5 or activating a row, and replace a blank current line or append one. BomSetupWindow
 * creates a BOM between 新建 and 保存; BomFindWindow lists BOM parents and opens them in a
 * BomEditWindow through the host, querying again when that window emits bomSaved. A
 * finished-quantity prompt and a BOM parent picker complete the set.
 */
#include "basic/ui/BomWindows.h"

#include "basic/ui/BasicPickers.h"
#include "basic/ui/BasicUi.h"
#include "basic/ui/GridTools.h"
#include "forms/DataGrid.h"
#include "forms/Export.h"
#include "forms/LookupEdit.h"
#include "forms/PickerWindow.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Window name of the material picker that openPicker opens.
const QString kMaterialPicker = u"Pub_ListMaterialInfoForm"_s;
const QString kNotEditing = u"你没有新建或修改BOM表, 本操作无效!"_s;

} // namespace

// ------------------------------------------------------------- shared part

BomWindowBase::BomWindowBase(AppContext& ctx, const QString& pickTag, bool insertsBlankLines, QWidget* parent)
    : DataWindow(ctx, parent), m_pickTag(pickTag), m_insertsBlankLines(insertsBlankLines) {
    m_parent = new LookupEdit(this);
    registerField(u"主物料描述"_s, m_parent);
    m_grid = new DataGrid(this);
    m_grid->setPrompts(&ctx.prompts());
    m_grid->setSortingEnabled(false);
    GridColumn quantity = GridColumn::number(u"数量"_s, u"数量"_s, u"0.######"_s, false, 80).setEditable();
    GridColumn loss = GridColumn::number(u"损耗率"_s, u"损耗率"_s, u"0.###"_s, false, 70).setEditable();
    quantity.numeric = loss.numeric = true;
    m_grid->setColumns({GridColumn::text(u"物料编号"_s, u"物料编号"_s, 90),
                        GridColumn::text(u"物料描述"_s, u"子物料描述"_s, 180), GridColumn::text(u"单位"_s, u"单位"_s, 50),
                        quantity, loss, GridColumn::text(u"备注"_s, u"备注"_s, 140).setEditable(),
                        GridColumn::text(u"部件名称"_s).setVisible(false)});
    // editNumbersAsText is applied to the grid after the columns are set.
    editNumbersAsText(m_grid);
    registerField(u"子物料"_s, m_grid->view());
    // Key presses reach the view, while mouse clicks reach its viewport, so both are filtered.
    m_grid->view()->installEventFilter(this);
    m_grid->view()->viewport()->installEventFilter(this);
    // Activating a row opens the component picker; a row that already holds a component makes the
    // choice go to a new row.
    connect(m_grid, &DataGrid::rowActivated, this, [this](int) { guarded([this] { pickComponent(); }); });
    connect(m_grid, &DataGrid::deletePressed, this, [this] { guarded([this] { deleteLine(); }); });
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderLabel(u"物料BOM结构"_s);
    m_tree->setMinimumWidth(260);
}

void BomWindowBase::addGridAndTree() {
    auto* split = new QSplitter(this);
    split->addWidget(m_grid);
    split->addWidget(m_tree);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    body()->addWidget(split, 1);
}

void BomWindowBase::loadParent(const QString& number, const QString& description) {
    m_parent->setIdStr(number);
    m_parent->setText(description);
    // The grid shows the stored components of the parent, and the tree is rebuilt from the same
    // parent.
    setLines(BomService(ctx()).components(number));
    rebuildTree();
}

void BomWindowBase::rebuildTree() {
    m_tree->clear();
    const QString parent = m_parent->idStr();
    // Without a parent the tree stays empty.
    if (parent.isEmpty()) return;
    auto* root = new QTreeWidgetItem(m_tree, {BomService::rootText(parent, m_parent->text())});
    QList<QTreeWidgetItem*> items;
    for (const BomNode& n : BomService(ctx()).explode(parent, 1)) {
        // Each node's parentIndex points at an earlier node of the explosion (or is negative for a
        // direct child of the root), so nodes have to arrive parent before child.
        QTreeWidgetItem* under = n.parentIndex < 0 ? root : items.at(n.parentIndex);
        auto* item = new QTreeWidgetItem(under, {BomService::nodeText(n)});
        // Nodes flagged as loops are shown in red.
        if (n.loop) item->setForeground(0, Qt::red);
        items << item;
    }
    m_tree->expandAll();
}

void BomWindowBase::setLines(const QList<BomLine>& lines) {
    QList<QVariantList> rows;
    for (const BomLine& l : lines)
        rows.append({l.component, l.description, l.unit, l.quantity, l.lossRate, l.remark, l.partName});
    // No column names are given, so each row's values must follow the grid's column order: number,
    // description, unit, quantity, loss rate, remark, part name.
    m_grid->model()->setRows(rows);
}

QList<BomLine> BomWindowBase::lines() const {
    // An open cell editor is committed first so its value is part of the lines read.
    m_grid->commitEdits();
    QList<BomLine> out;
    const RowModel* m = m_grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out.append({m->value(r, u"物料编号"_s).toString(), m->value(r, u"物料描述"_s).toString(),
                    m->value(r, u"单位"_s).toString(), m->value(r, u"数量"_s).toDouble(),
                    m->value(r, u"损耗率"_s).toDouble(), m->value(r, u"备注"_s).toString(),
                    m->value(r, u"部件名称"_s).toString()});
    return out;
}

void BomWindowBase::pickComponent() {
    // A read-only window ignores the request silently; a window that is not editing says so.
    if (m_readOnly) return;
    if (!editing()) return ctx().prompts().message(kNotEditing);
    if (m_parent->idStr().isEmpty()) {
        ctx().prompts().message(u"请选择选择物料BOM的父物料的信息然后再选择组成物料信息!"_s);
        m_parent->setFocus();
        return;
    }
    openPicker(kMaterialPicker, m_pickTag, [this](const RowModel& rows, int row) -> Result {
        const QString number = rows.value(row, u"物料编号"_s).toString();
        RowModel* m = m_grid->model();
        // A material already in the grid fails the choice with a message naming its description.
        if (m->findRow(u"物料编号"_s, number) >= 0)
            return Result::fail(u"物料: %1 已经在子物料表中, 不能重复选择!"_s.arg(rows.value(row, u"物料描述"_s).toString()));
        // A blank line made by Insert takes the choice.
        int target = m_grid->currentRow();
        // If the current row is blank (made by Insert) it takes the material; if it already holds
        // one, or no row is current, a new row is appended.
        if (target < 0 || !m->value(target, u"物料编号"_s).toString().isEmpty()) target = m->appendRow();
        m->setValue(target, u"物料编号"_s, number);
        m->setValue(target, u"物料描述"_s, rows.value(row, u"物料描述"_s));
        m->setValue(target, u"单位"_s, rows.value(row, u"库存单位"_s));
        // A quantity of 0 becomes 1, so a quantity typed into a blank line before choosing is
        // kept.
        if (m->value(target, u"数量"_s).toDouble() == 0) m->setValue(target, u"数量"_s, 1.0);
        m_grid->selectRow(target);
        return Result::ok();
    }, true);
}

void BomWindowBase::deleteLine() {
    if (m_readOnly) return;
    if (!editing()) return ctx().prompts().message(kNotEditing);
    const int row = m_grid->currentRow();
    // An empty grid or no current row gives a message instead of removing anything.
    if (m_grid->model()->rowCount() == 0 || row < 0) return ctx().prompts().message(u"没有可以删除的子物料!"_s);
    m_grid->model()->removeRow(row);
}

bool BomWindowBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // In a read-only window every key but Up and Down is swallowed, so only moving between
        // rows works.
        if (m_readOnly) return k->key() != Qt::Key_Up && k->key() != Qt::Key_Down;
        if (k->key() == Qt::Key_F5) {
            guarded([this] { pickComponent(); });
            return true;
        }
        // Insert is consumed even when not editing, and it is handled only in windows made with
        // insertsBlankLines.
        if (k->key() == Qt::Key_Insert && m_insertsBlankLines) {
            if (editing()) m_grid->selectRow(m_grid->model()->appendRow());
            return true;
        }
    }
    if (watched == m_grid->view()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Only a double click on empty space below or beside the cells opens the picker here; a
        // click on a cell is left to the grid.
        if (!m_grid->view()->indexAt(pos).isValid()) {
            guarded([this] { pickComponent(); });
            return true;
        }
    }
    return DataWindow::eventFilter(watched, event);
}

void BomWindowBase::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    // The flag drives pickComponent, deleteLine and the key filter; the model flag stops cell
    // editing.
    m_grid->model()->setReadOnly(readOnly);
}

void BomWindowBase::exportComponents(const QString& reference) {
    // Export needs a parent and at least one component line.
    if (m_parent->idStr().isEmpty() || m_grid->model()->rowCount() == 0)
        return ctx().prompts().message(u"请先进行BOM表设置，再导出Excel电子表格。"_s);
    QList<SheetHeading> headings = standardHeadings(ctx(), u"物料BOM表构成"_s);
    headings.append({4, 1, u"主物料: "_s + m_parent->text()});
    // The reference heading is added only when a reference material is named.
    if (!reference.isEmpty()) headings.append({5, 1, u"参考物料: "_s + reference});
    exportGrid(*this, *m_grid, headings, {}, u"请先进行BOM表设置，再导出Excel电子表格。"_s);
}

// ------------------------------------------------------------- 物料BOM设置

BomSetupWindow::BomSetupWindow(AppContext& ctx, QWidget* parent)
    : BomWindowBase(ctx, u"物料BOM设置_子物料表"_s, false, parent) {
    setWindowTitle(BomService::setupCaption());
    addButton(u"新建"_s, [this] { startNew(); });
    addButton(u"保存"_s, [this] { save(); });
    addButton(u"重做"_s, [this] { startOver(); });
    addButton(u"导出"_s, [this] { exportComponents(m_reference->text()); });
    addButton(u"关闭"_s, [this] { closeWindow(); });

    m_inputs = new QWidget(this);
    auto* row = new QHBoxLayout(m_inputs);
    row->setContentsMargins(0, 0, 0, 0);
    m_reference = new LookupEdit(m_inputs);
    registerField(u"参考物料"_s, m_reference);
    // The shared parent lookup is moved into the setup window's input row.
    m_parent->setParent(m_inputs);
    row->addWidget(new QLabel(u"主物料描述"_s, m_inputs));
    row->addWidget(m_parent, 2);
    row->addWidget(new QLabel(u"参考物料"_s, m_inputs));
    row->addWidget(m_reference, 2);
    body()->addWidget(m_inputs);
    addGridAndTree();
    // Inputs stay disabled and the grid read-only until 新建 starts a record.
    m_inputs->setEnabled(false);
    m_grid->model()->setReadOnly(true);

    connect(m_parent, &LookupEdit::pickRequested, this, [this] {
        // The lookups respond only while a new BOM is being made.
        if (!m_new) return;
        openPicker(kMaterialPicker, u"物料BOM设置_父物料"_s, [this](const RowModel& rows, int row) -> Result {
            loadParent(rows.value(row, u"物料编号"_s).toString(), rows.value(row, u"物料描述"_s).toString());
            return Result::ok();
        });
    });
    connect(m_reference, &LookupEdit::pickRequested, this, [this] {
        if (!m_new) return;
        openPicker(kMaterialPicker, u"物料BOM设置_参物料"_s, [this](const RowModel& rows, int row) -> Result {
            const QString number = rows.value(row, u"物料编号"_s).toString();
            m_reference->setIdStr(number);
            m_reference->setText(rows.value(row, u"物料描述"_s).toString());
            // The reference material's components are copied into the grid as a start; only the
            // parent and the grid lines are saved, and the tree is not rebuilt.
            setLines(BomService(this->ctx()).components(number));
            return Result::ok();
        });
    });
    setUsageHint(u"双击表中或按F5键可弹出子物料选择窗口, 按下\"Delete\"键将删除一行子物料."_s);
    resize(900, 560);
}

void BomSetupWindow::startNew() {
    // Only one new record may be open at a time.
    if (m_new) return ctx().prompts().message(u"您已经新建了一条记录, 请先完成该记录后再进行新建!"_s);
    m_parent->empty();
    m_reference->empty();
    setLines({});
    m_tree->clear();
    m_new = true;
    m_inputs->setEnabled(true);
    m_grid->model()->setReadOnly(false);
    m_parent->setFocus();
}

void BomSetupWindow::save() {
    if (!m_new) return ctx().prompts().message(u"你没有新建或修改BOM表, 不能保存!"_s);
    // On failure the record stays open for editing; on success the inputs lock and the tree shows
    // the saved structure.
    if (!accept(BomService(ctx()).save(functionName(), m_parent->idStr(), lines()))) return;
    m_new = false;
    m_inputs->setEnabled(false);
    m_grid->model()->setReadOnly(true);
    rebuildTree();
}

void BomSetupWindow::startOver() {
    // Discards the open record without asking, and also works when none is open.
    m_parent->empty();
    m_reference->empty();
    setLines({});
    m_tree->clear();
    m_new = false;
    m_inputs->setEnabled(false);
    m_grid->model()->setReadOnly(true);
}

// ------------------------------------------------------------- find window

BomFindWindow::BomFindWindow(AppContext& ctx, QWidget* parent) : DataWindow(ctx, parent) {
    setWindowTitle(BomService::editCaption());
    addButton(u"查询"_s, [this] { query(); });
    addButton(u"修改"_s, [this] { open(false); });
    addButton(u"查看"_s, [this] { open(true); });
    addButton(u"删除"_s, [this] { remove(); });
    addButton(u"关闭"_s, [this] { closeWindow(); });

    const SearchBar bar =
        addSearchBar(*this, u"条件类别"_s, BomService::searchColumns(), u"物料描述"_s, [this] { query(); });
    m_column = bar.column;
    m_text = bar.text;

    m_list = new DataGrid(this);
    m_list->setPrompts(&ctx.prompts());
    m_list->setSortingEnabled(false);
    m_list->setColumns({GridColumn::text(u"物料编号"_s, u"物料编号"_s, 100),
                        GridColumn::text(u"物料描述"_s, u"物料描述"_s, 220), GridColumn::text(u"规格"_s, u"规格"_s, 120),
                        GridColumn::text(u"单位"_s, u"单位"_s, 60)});
    body()->addWidget(m_list, 1);
    connect(m_list, &DataGrid::rowActivated, this, [this](int) { guarded([this] { open(true); }); });
    connect(m_list->view()->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { guarded([this, c] { sortBy(c); }); });
    resize(640, 480);
}

void BomFindWindow::applyMenuPreset(const QString& caption) {
    // 物料BOM查询 only finds and views.
    const bool modifies = caption != BomService::viewCaption();
    // The view caption hides 修改 and 删除; any other caption shows them. The list is queried as soon
    // as the preset is applied.
    for (const QString& b : {u"修改"_s, u"删除"_s}) showButton(b, modifies);
    guarded([this] { query(); });
}

void BomFindWindow::query() {
    const ResultOf<QList<BomParent>> found =
        BomService(ctx()).parents(m_column->currentText(), m_text->text().trimmed(), m_order, m_descending);
    if (!accept(found.status())) return;
    QList<QVariantList> rows;
    for (const BomParent& p : found.value()) rows.append({p.number, p.description, p.size, p.unit});
    m_list->model()->setRows(rows);
    if (!rows.isEmpty()) m_list->selectRow(0);
}

void BomFindWindow::sortBy(int column) {
    const QString name = m_list->model()->columns().value(column).name;
    // Columns outside BomService::orderColumns() do not sort.
    if (!BomService::orderColumns().contains(name)) return;
    // Clicking the sorted column again flips the direction; a new column starts ascending. Two
    // clicks on 物料描述 give ascending, then descending.
    m_descending = m_order == name ? !m_descending : false;
    m_order = name;
    query();
}

void BomFindWindow::open(bool readOnly) {
    const int row = m_list->currentRow();
    if (m_list->model()->rowCount() == 0 || row < 0)
        return ctx().prompts().message(readOnly ? u"没有可以查看的物料BOM信息!"_s : u"没有可以修改的物料BOM信息!"_s);
    // Without a host no window can be opened, and nothing happens.
    if (!host()) return;
    auto* w = qobject_cast<BomEditWindow*>(host()->openWindow(u"Bas_EditBOMForm"_s, functionName()));
    if (!w) return;
    // UniqueConnection keeps a window the host hands back again from being connected twice, which
    // would query twice per save.
    connect(w, &BomEditWindow::bomSaved, this, [this] { guarded([this] { query(); }); }, Qt::UniqueConnection);
    // The window opens read-only when viewing was asked for or when this find window runs as the
    // view function.
    w->openBom(m_list->model()->value(row, u"物料编号"_s).toString(),
               m_list->model()->value(row, u"物料描述"_s).toString(),
               readOnly || functionName() == BomService::viewCaption());
}

void BomFindWindow::remove() {
    const int row = m_list->currentRow();
    const QString parent = row < 0 ? QString() : m_list->model()->value(row, u"物料编号"_s).toString();
    const Result r = BomService(ctx()).remove(functionName(), parent);
    // A failure with an empty message shows nothing; a success goes through accept and the list is
    // queried again.
    if (!r.message().isEmpty() || r) accept(r);
    if (r) query();
}

// ------------------------------------------------------------- edit window

BomEditWindow::BomEditWindow(AppContext& ctx, QWidget* parent)
    : BomWindowBase(ctx, u"物料BOM修改_子物料表"_s, true, parent) {
    setWindowTitle(BomService::editCaption());
    addButton(u"保存"_s, [this] { save(); });
    addButton(u"关闭"_s, [this] { closeWindow(); });
    addButton(u"导出"_s, [this] { exportComponents({}); });
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u"主物料描述"_s, this));
    top->addWidget(m_parent, 1);
    body()->addLayout(top);
    addGridAndTree();
    // The parent cannot be changed here; only its components are edited.
    m_parent->setReadOnly(true);
    resize(900, 560);
}

void BomEditWindow::openBom(const QString& number, const QString& description, bool ro) {
    // The read-only state is set before the lines are loaded, so the model is already locked when
    // they arrive.
    setReadOnly(ro);
    showButton(u"保存"_s, !ro);
    loadParent(number, description);
    setUsageHint(ro ? QString()
                    : u"双击表中可弹出子物料选择窗口, 按下\"Delete\"键将删除一行子物料, 按\"Insert\"键可插入一空白行."_s);
    showHint(ro ? QString()
                : u"双击表中可弹出子物料选择窗口, 按下\"Delete\"键将删除一行子物料, 按\"Insert\"键可插入一空白行."_s);
}

// Editing needs a window opened for change and a loaded parent.
bool BomEditWindow::editing() const { return !readOnly() && !m_parent->idStr().isEmpty(); }

void BomEditWindow::save() {
    // A window opened for viewing never saves, whatever key is pressed.
    if (readOnly()) return;
    if (!accept(BomService(ctx()).save(BomService::editCaption(), m_parent->idStr(), lines()))) return;
    // Reloading shows the stored lines and a tree rebuilt from the saved structure before the find
    // window is told.
    loadParent(m_parent->idStr(), m_parent->text());
    emit bomSaved();
}

// ------------------------------------------------------------- picker

std::optional<double> askFinishedQuantity(Prompts& prompts) {
    // The user gets two tries. Cancelling returns nothing at once; text that is not a number shows
    // a message and asks again. Input abc, then 12.5 returns 12.5; two bad inputs return nothing
    // after the second message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<QString> text = prompts.input(u"成品数量录入框"_s, u"请输入成品数量:"_s);
        if (!text) return std::nullopt;
        bool ok = false;
        const double q = text->trimmed().toDouble(&ok);
        if (ok) return q;
        prompts.message(u"您输入的成品数量不是数字! 请重新输入!"_s);
    }
    return std::nullopt;
}

namespace {

// BOM parents searched by the column chosen in the drop-down.
class BomPicker : public BasicPicker {
public:
    explicit BomPicker(AppContext& ctx)
        : BasicPicker(ctx, u"物料BOM选择"_s,
                      {GridColumn::text(u"物料编号"_s, u"物料编号"_s, 100),
                       GridColumn::text(u"物料描述"_s, u"物料描述"_s, 200), GridColumn::text(u"规格"_s, u"规格"_s, 110),
                       GridColumn::text(u"单位"_s, u"单位"_s, 50), GridColumn::text(u"物料类型"_s, u"物料类型"_s, 70)},
                      {u"库存物料对比"_s, u"领料单录入"_s}, {}) {
        // The base picker hides the column drop-down; this picker searches by the column chosen
        // there.
        m_column->show();
        m_column->addItems(BomService::pickColumns());
        m_column->setCurrentText(u"物料描述"_s);
        setEmptyChooseMessage(u"没有可以选择的记录, 请先查询出记录再进行选择!"_s);
        // The fetch ignores the caller's condition; a failed search gives an empty list without a
        // message.
        m_fetch = [this](const QString& text, const QString&) {
            QList<QVariantList> rows;
            const ResultOf<QList<BomParent>> found = BomService(this->ctx()).pick(m_column->currentText(), text);
            if (found)
                for (const BomParent& b : found.value()) rows.append({b.number, b.description, b.size, b.unit, b.type});
            return rows;
        };
        resize(620, 420);
    }
};

} // namespace

// A new picker is built on each call.
FunctionWindow* makeBomPicker(AppContext& ctx) { return new BomPicker(ctx); }

} // namespace tarvik
