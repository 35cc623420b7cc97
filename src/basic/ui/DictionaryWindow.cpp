/*
 * Implements the data-dictionary window on top of MasterDataWindow. The base class runs the new,
 * modify, delete, save and cancel cycle and calls back into loadList, clearInputs, showRow and the
 * save and delete hooks defined here. Every service call passes m_category, which applyMenuPreset
 * sets from the menu caption, so one window serves each category in turn. m_modifyId carries the
 * id of the row shown from showRow to saveModified.
 */
#include "basic/ui/DictionaryWindow.h"

#include "basic/Dictionary.h"
#include "basic/ui/BasicUi.h"
#include "forms/DataGrid.h"
#include "forms/FieldEdit.h"

#include <QGroupBox>

using namespace Qt::StringLiterals;

namespace tarvik {

DictionaryWindow::DictionaryWindow(AppContext& ctx, QWidget* parent) : MasterDataWindow(ctx, parent) {
    basicui::letServicePrompt(*this);
    texts().newWhileNew = u"您已经新建了一条记录, 请先完成该记录后再进行新建!"_s;
    texts().newWhileModify = u"您正在修改一条记录, 请先完成该次修改后再进行新建!"_s;
    texts().modifyWhileNew = u"您正在新建一条记录, 请先完成该记录再进行修改!"_s;
    texts().nothingToModify = u"没有可以修改的记录, 请先录入资料然后再进行修改!"_s;
    m_name = new FieldEdit(this, u"Bas_数据字典表"_s, u"名称"_s, u"项目名称"_s, inputArea());
    basicui::InputGrid g(inputArea(), 1);
    g.add(u"项目名称"_s, m_name);
    basicui::onLeave(m_name, [this] {
        // The name is checked only in new mode and only when its trimmed text is not empty; the
        // check runs against the current category.
        if (mode() == Mode::New && !m_name->text().trimmed().isEmpty())
            basicui::refuseOnLeave(*this, m_name, DictionaryService(this->ctx()).checkName(m_category, m_name->text().trimmed()),
                                   false);
    });
    list()->setColumns({GridColumn::text(u"序号"_s).setVisible(false), GridColumn::text(u"名称"_s, u"名称"_s, 260)});
    addStandardButtons({u"新建"_s, u"修改"_s, u"删除"_s, u"保存"_s, u"撤消"_s, u" 关闭 "_s});
    resize(420, 480);
}

void DictionaryWindow::applyMenuPreset(const QString& caption) {
    // The same caption again keeps the pending entry and the list. A different caption first
    // cancels any new or modify entry, so nothing is saved under the wrong category.
    if (caption == m_category) return;
    if (mode() != Mode::Browse) onCancel();
    m_category = caption;
    guarded([this] { loadList(); });
}

void DictionaryWindow::loadList() {
    QList<QVariantList> rows;
    // With no category set yet, the list is emptied instead of queried.
    if (!m_category.isEmpty())
        for (const DictionaryEntry& e : DictionaryService(ctx()).list(m_category)) rows.append({e.id, e.name});
    list()->model()->setRows(rows);
}

void DictionaryWindow::clearInputs() {
    m_name->clear();
    // A zero id marks that no row is loaded for modification.
    m_modifyId = 0;
}

void DictionaryWindow::showRow(int row) {
    m_name->setText(list()->model()->value(row, u"名称"_s).toString());
    // The hidden 序号 column holds the id that saveModified and deleteRow pass to the service.
    m_modifyId = list()->model()->value(row, u"序号"_s).toLongLong();
}

QWidget* DictionaryWindow::firstInput() const { return m_name; }

Result DictionaryWindow::saveNew() { return DictionaryService(ctx()).create(m_category, m_name->text().trimmed()).status(); }

Result DictionaryWindow::saveModified(int) {
    return DictionaryService(ctx()).modify(m_category, m_modifyId, m_name->text().trimmed());
}

Result DictionaryWindow::deleteRow(int row) {
    return DictionaryService(ctx()).remove(m_category, list()->model()->value(row, u"序号"_s).toLongLong());
}

} // namespace tarvik
