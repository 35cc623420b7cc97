/*
 * Edits the logged-in user's favourite functions and two workstation settings. The tree and the
 * list are both filled from one FunctionTree loaded at construction. The buttons, the tree
 * double-click and the Delete key change m_list, and showList redraws the grid from it after each
 * change. save hands the list and any changed setting to saveFavourites, then asks the host to
 * refresh its favourites.
 */
#include "admin/ui/FavouritesWindow.h"

#include "admin/ui/FunctionTreeWidget.h"
#include "forms/DataGrid.h"

#include <QComboBox>
#include <algorithm>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {
void fill(QComboBox* box, const SettingChoices& choices) {
    box->addItems(choices.entries);
    // The box opens on the entry at choices.current.
    box->setCurrentIndex(choices.current);
}
} // namespace

FavouritesWindow::FavouritesWindow(AppContext& ctx, QWidget* parent) : DataWindow(ctx, parent) {
    setWindowTitle(u"喜欢功能设置"_s);
    addButton(u"保存"_s, [this] { save(); });
    addButton(u" 关闭 "_s, [this] { closeWindow(); });

    const FunctionTree functions = FunctionTree::load(ctx.db());
    m_tree = new FunctionTreeWidget(this);
    m_tree->setObjectName(u"功能树"_s);
    m_tree->setFunctions(functions);
    registerField(u"功能树"_s, m_tree);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { guarded([this] { addCurrent(); }); });

    auto* buttons = new QVBoxLayout;
    const auto button = [&](const QString& caption, void (FavouritesWindow::*action)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(caption);
        connect(b, &QPushButton::clicked, this, [this, action] { guarded([this, action] { (this->*action)(); }); });
        buttons->addWidget(b);
    };
    buttons->addStretch(1);
    button(u"加入"_s, &FavouritesWindow::addCurrent);
    button(u"删除"_s, &FavouritesWindow::removeCurrent);
    button(u"清空"_s, &FavouritesWindow::clearList);
    buttons->addStretch(1);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"MemTable"_s);
    m_grid->setColumns({GridColumn::text(u"功能名称"_s, {}, 200)});
    m_grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_grid, &DataGrid::deletePressed, this, [this] { removeCurrent(); });

    auto* lists = new QHBoxLayout;
    lists->addWidget(m_tree, 3);
    lists->addLayout(buttons);
    lists->addWidget(m_grid, 2);
    body()->addLayout(lists, 1);

    m_ime = new QComboBox(this);
    m_picture = new QComboBox(this);
    fill(m_ime, inputMethodChoices(ctx.settings()));
    fill(m_picture, pictureFolderChoices(ctx.settings()));
    // These texts at opening are the baseline that save compares against to tell which setting
    // changed.
    m_imeAtOpen = m_ime->currentText();
    m_pictureAtOpen = m_picture->currentText();
    auto* settings = new QFormLayout;
    settings->addRow(u"默认输入法："_s, m_ime);
    settings->addRow(u"背景图案："_s, m_picture);
    body()->addLayout(settings);

    m_list = FavouritesList::load(ctx.db(), ctx.session().userNo, functions);
    showList();
    resize(640, 480);
}

void FavouritesWindow::showList() {
    QList<QVariantList> rows;
    for (const QString& name : m_list.names()) rows.append({name});
    const int current = m_grid->currentRow();
    m_grid->model()->setRows(rows);
    // The previous row is kept, clamped into the new size. With five rows and row 4 current, a
    // removal leaves four rows and selects row 3; a negative current row selects row 0.
    if (!rows.isEmpty()) m_grid->selectRow(std::clamp(current, 0, int(rows.size()) - 1));
}

void FavouritesWindow::addCurrent() {
    // A refused addition returns before the redraw, so the grid stays as it was.
    if (!accept(m_list.add(m_tree->functions(), m_tree->currentCode()))) return;
    showList();
    // showList restored the old row; the last row is selected instead.
    m_grid->selectRow(m_list.size() - 1);
}

void FavouritesWindow::removeCurrent() {
    m_list.removeAt(m_grid->currentRow());
    showList();
}

void FavouritesWindow::clearList() {
    m_list.clear();
    showList();
}

void FavouritesWindow::save() {
    WorkstationChoice choice;
    // Only what the user changed goes to the settings file.
    if (m_ime->currentText() != m_imeAtOpen) choice.inputMethod = m_ime->currentText();
    if (m_picture->currentText() != m_pictureAtOpen) choice.pictureFolder = m_picture->currentText();
    const Result r = saveFavourites(ctx(), m_list, choice);
    if (!r && r.message().isEmpty()) return; // the user kept the favourites
    if (accept(r)) {
        // The baselines move only when the save succeeded, so a later save writes a setting again
        // only if it has changed again.
        m_imeAtOpen = m_ime->currentText();
        m_pictureAtOpen = m_picture->currentText();
    }
    // The favourites may be stored even when the settings file could not be written.
    if (host()) host()->refreshFavourites();
}

} // namespace tarvik
