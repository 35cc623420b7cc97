/*
 * Drives a master-data window through Browse, New and Modify: the standard buttons call onNew,
 * onModify, onDelete, onSave, onCancel and onExport, which check the mode, refuse with the
 * matching text from m_texts, and otherwise call the subclass's hooks (loadList, clearInputs,
 * showRow, saveNew, saveModified, deleteRow). The input area is enabled only outside Browse, and
 * m_modifyRow keeps the row being modified from onModify until save or cancel. After each delete
 * or save the list is reloaded and the affected record is selected again.
 */
#include "forms/MasterDataWindow.h"

#include "forms/DataGrid.h"
#include "forms/Export.h"
#include "forms/LookupEdit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

MasterDataWindow::MasterDataWindow(AppContext& ctx, QWidget* parent) : DataWindow(ctx, parent) {
    m_inputs = new QGroupBox(this);
    m_inputs->setObjectName(u"InputArea"_s);
    // Disabled in Browse; setMode enables it for New and Modify.
    m_inputs->setEnabled(false);
    m_list = new DataGrid(this);
    m_list->setObjectName(u"DataQuery"_s);
    m_list->setPrompts(&ctx.prompts());
    m_list->setEnterMovesAcrossColumns(true);
    m_list->setSortingEnabled(true);
    // The list is for reading and choosing; edits go through the input area.
    m_list->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    body()->addWidget(m_inputs);
    body()->addWidget(m_list, 1);
    connect(m_list, &DataGrid::rowActivated, this, [this](int row) {
        // In New mode a row is not shown, so the entry being typed is not overwritten.
        if (m_mode == Mode::New) {
            this->ctx().prompts().message(m_texts.openWhileNew);
            return;
        }
        guarded([&] { showRow(row); });
    });
    connect(m_list, &DataGrid::deletePressed, this, [this] { press(u"删除"_s); });
}

void MasterDataWindow::addStandardButtons(const QStringList& which) {
    const QStringList all = which.isEmpty() ? QStringList{u"新建"_s, u"修改"_s, u"删除"_s, u"保存"_s, u"取消"_s, u"导出"_s, u"退出"_s}
                                            : which;
    for (const QString& caption : all) {
        // Captions are matched trimmed, so padded captions keep their spacing on the button; 撤消
        // and 关闭 are aliases, and an unknown caption adds no button.
        const QString key = caption.trimmed();
        if (key == u"新建"_s) addButton(caption, [this] { onNew(); });
        else if (key == u"修改"_s) addButton(caption, [this] { onModify(); });
        else if (key == u"删除"_s) addButton(caption, [this] { onDelete(); });
        else if (key == u"保存"_s) addButton(caption, [this] { onSave(); });
        else if (key == u"取消"_s || key == u"撤消"_s) addButton(caption, [this] { onCancel(); });
        else if (key == u"导出"_s) addButton(caption, [this] { onExport(); });
        else if (key == u"退出"_s || key == u"关闭"_s) addButton(caption, [this] { closeWindow(); });
    }
}

int MasterDataWindow::selectedRow() const {
    const int row = m_list->currentRow();
    if (row >= 0) return row;
    // With no current row the first row is used; an empty list gives -1.
    return m_list->model()->rowCount() > 0 ? 0 : -1;
}

QString MasterDataWindow::keyColumn() const {
    const QList<GridColumn>& cols = m_list->model()->columns();
    return cols.isEmpty() ? QString() : cols.first().name;
}

void MasterDataWindow::reloadList() {
    const int row = m_list->currentRow();
    // The key is read before loadList, since row numbers can change on reload. If the current row
    // held key K at row 3 and K is now at row 5, row 5 is selected; if K is gone, nothing is
    // selected.
    const QVariant key = row >= 0 ? m_list->model()->value(row, keyColumn()) : QVariant();
    loadList();
    if (key.isValid()) {
        const int again = m_list->model()->findRow(keyColumn(), key);
        if (again >= 0) m_list->selectRow(again);
    }
}

void MasterDataWindow::setMode(Mode mode) {
    m_mode = mode;
    m_inputs->setEnabled(mode != Mode::Browse);
}

void MasterDataWindow::onNew() {
    if (m_mode == Mode::New) {
        ctx().prompts().message(m_texts.newWhileNew);
        return;
    }
    if (m_mode == Mode::Modify) {
        ctx().prompts().message(m_texts.newWhileModify);
        return;
    }
    clearInputs();
    beginNew();
    setMode(Mode::New);
    if (QWidget* w = firstInput()) w->setFocus();
}

void MasterDataWindow::onModify() {
    if (m_mode == Mode::New) {
        ctx().prompts().message(m_texts.modifyWhileNew);
        return;
    }
    if (m_mode == Mode::Modify) {
        ctx().prompts().message(m_texts.modifyWhileModify);
        return;
    }
    const int row = selectedRow();
    if (row < 0) {
        ctx().prompts().message(m_texts.nothingToModify);
        return;
    }
    m_modifyRow = row;
    beginModify(row);
    setMode(Mode::Modify);
    if (QWidget* w = firstInput()) w->setFocus();
}

void MasterDataWindow::onDelete() {
    const int row = selectedRow();
    if (row < 0) {
        ctx().prompts().message(m_texts.nothingToDelete);
        return;
    }
    // With service prompts on, the service asks the question itself.
    if (!m_servicePrompts && !ctx().prompts().confirm(m_texts.confirmDelete)) return;
    const Result r = deleteRow(row);
    if (!r) {
        // A failure with an empty message (the user answered No in the service) is not shown.
        if (!r.message().isEmpty()) accept(r);
        return;
    }
    reloadList();
}

void MasterDataWindow::onSave() {
    if (m_mode == Mode::Browse) return;
    // Modify saves the row taken in onModify, not whatever row is current now.
    const Result r = m_mode == Mode::New ? saveNew() : saveModified(m_modifyRow);
    if (!accept(r)) return; // the window stays in its mode to be corrected
    // Read before setMode turns the mode into Browse.
    const bool wasNew = m_mode == Mode::New;
    setMode(Mode::Browse);
    m_modifyRow = -1;
    if (!m_servicePrompts) ctx().prompts().notice(wasNew ? m_texts.savedNew : m_texts.savedModified);
    // The list is reloaded first, so savedRow searches the new rows.
    reloadList();
    // The saved record is the one selected, scrolled into view.
    if (const int row = savedRow(); row >= 0) m_list->selectRow(row);
    afterSave();
}

int MasterDataWindow::savedRow() const {
    const RowModel* rows = m_list->model();
    for (const GridColumn& c : rows->columns()) {
        const QWidget* w = field(c.name);
        QString text;
        if (const auto* k = qobject_cast<const LookupEdit*>(w)) text = k->idStr();
        else if (const auto* e = qobject_cast<const QLineEdit*>(w)) text = e->text().trimmed();
        else if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text().trimmed();
        // The first column whose input holds text decides, even if findRow then finds no row (-1).
        if (!text.isEmpty()) return rows->findRow(c.name, text);
    }
    return -1;
}

void MasterDataWindow::onCancel() {
    // Cancel works in any mode, dropping whatever was entered.
    setMode(Mode::Browse);
    m_modifyRow = -1;
    clearInputs();
}

void MasterDataWindow::onExport() {
    // The export's headings use the function name as the title.
    exportGrid(*this, *m_list, standardHeadings(ctx(), functionName()), exportLogText(),
               u"请先进行查询，再导出Excel电子表格。"_s);
}

} // namespace tarvik
