/*
 * Maintains the organisation's users and their rights. RightsModel shows a RightsTable as a
 * function-name column plus kRightCount check columns, which can be edited only while the supplied
 * predicate holds. UserWindow fills MasterDataWindow's new, modify, save and delete steps through
 * its overrides, and puts the user list and the function choice on two tab pages. Every change to
 * the rights table made from the tree, the pop-up menu, a header click or the Delete key goes
 * through RightsModel::change while the window is editing. A save failure that names 功能选择 brings
 * the rights page forward.
 */
#include "admin/ui/UserWindow.h"

#include "admin/Users.h"
#include "admin/ui/FunctionTreeWidget.h"
#include "forms/DataGrid.h"
#include "forms/FieldEdit.h"
#include "forms/LookupEdit.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

// ---- the rights grid -------------------------------------------------------

void RightsModel::setTable(RightsTable table) {
    // The whole table is replaced, so the model is reset rather than signalling row by row.
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

// An edit may add, remove or reorder any rows, so the view is reset around it instead of being
// told of single rows.
void RightsModel::change(const std::function<void(RightsTable&)>& edit) {
    beginResetModel();
    edit(m_table);
    endResetModel();
}

// The model is flat: a valid parent index has no children. There is one name column plus one
// column per right.
int RightsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_table.size(); }
int RightsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1 + kRightCount; }

QVariant RightsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_table.size()) return {};
    const RightRow& row = m_table.rows().at(index.row());
    // Column 0 only shows the function name and never has a check box.
    if (index.column() == 0) return role == Qt::DisplayRole ? QVariant(row.function) : QVariant();
    // Column c shows right c-1, for example column 1 shows right 0.
    const bool on = row.rights[size_t(index.column() - 1)];
    if (role == Qt::CheckStateRole) return on ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

bool RightsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only check-state changes on right columns are stored, and only while the predicate reports
    // editing. Anything else returns false and leaves the table untouched.
    if (!index.isValid() || index.column() == 0 || role != Qt::CheckStateRole || !m_editable()) return false;
    m_table.setRight(index.row(), index.column() - 1, value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant RightsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // Section s > 0 is titled rightNames()[s-1]; value() gives an empty string past the end of the
    // list.
    return section == 0 ? u"功能名称"_s : rightNames().value(section - 1);
}

Qt::ItemFlags RightsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without ItemIsUserCheckable the view cannot toggle a box, so the grid is read-only in browse
    // mode even though its boxes are shown.
    if (index.column() > 0 && m_editable()) f |= Qt::ItemIsUserCheckable;
    return f;
}

// ---- the window ------------------------------------------------------------

namespace {
// Column order of the user list, matching the columns set in the constructor and the rows built in
// loadList.
enum ListColumn { kUserNo, kName, kEnabled };
}

UserWindow::UserWindow(AppContext& ctx, QWidget* parent) : MasterDataWindow(ctx, parent) {
    setWindowTitle(users::kFunction);
    // Messages used when 新建 is pressed while a new user is already open or a user is being
    // modified.
    texts().newWhileNew = userMessages::kAlreadyNew;
    texts().newWhileModify = userMessages::kAlreadyModifying;
    setServicePrompts(true); // the services ask the delete question and say "saved"

    addButton(u"新建"_s, [this] { onNew(); });
    addButton(u"修改"_s, [this] { modify(); });
    addButton(u"删除"_s, [this] { onDelete(); });
    addButton(u"保存"_s, [this] { onSave(); });
    addButton(u"清除密码"_s, [this] { clearPassword(); });
    addButton(u" 关闭 "_s, [this] { closeWindow(); });

    // the input area
    m_organ = new LookupEdit(inputArea());
    // The organisation is the workstation's own; its id feeds proposeUserNo in beginNew.
    m_organ->setIdStr(ctx.organCode());
    m_organ->setText(organisationName(ctx.db(), ctx.organCode()));
    m_number = new QLabel(inputArea());
    m_number->setObjectName(u"用户编号"_s);
    m_number->setMinimumWidth(80);
    m_number->setFrameShape(QFrame::StyledPanel);
    m_name = new FieldEdit(this, u"Sys_用户信息表"_s, u"用户姓名"_s, u"用户姓名"_s, inputArea());
    m_password = new QLineEdit(inputArea());
    m_password->setMaxLength(users::kPasswordMaxLength);
    m_enabled = new QCheckBox(u"开通标志"_s, inputArea());
    // New users start enabled; clearInputs restores this.
    m_enabled->setChecked(true);
    registerField(u"机构名称"_s, m_organ);
    registerField(u"用户姓名"_s, m_name);
    registerField(u"初始密码"_s, m_password);

    auto* grid = new QGridLayout(inputArea());
    grid->addWidget(new QLabel(u"机构名称"_s), 0, 0);
    grid->addWidget(m_organ, 0, 1);
    grid->addWidget(new QLabel(u"用户编号"_s), 0, 2);
    grid->addWidget(m_number, 0, 3);
    grid->addWidget(new QLabel(u"用户姓名"_s), 1, 0);
    grid->addWidget(m_name, 1, 1);
    grid->addWidget(new QLabel(u"初始密码"_s), 1, 2);
    grid->addWidget(m_password, 1, 3);
    grid->addWidget(m_enabled, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // the two pages: the user list and the function choice
    list()->setColumns({GridColumn::text(u"用户编号"_s, {}, 90), GridColumn::text(u"用户姓名"_s, {}, 140),
                        GridColumn::text(u"生效标志"_s, {}, 70)});
    // Watched so that eventFilter can show the list hint when the mouse enters the list.
    list()->view()->installEventFilter(this);
    // The list is moved from the body into tab 0. Tab 1, the function choice, is added below; the
    // code switches pages by these indices.
    body()->removeWidget(list());
    m_pages = new QTabWidget(this);
    m_pages->addTab(list(), u"用户列表"_s);

    m_tree = new FunctionTreeWidget;
    m_tree->setObjectName(u"功能树"_s);
    m_tree->setFunctions(FunctionTree::load(ctx.db()));
    // The predicate is asked on every call, so the grid's editability follows the window's mode
    // without being updated.
    m_rights = new RightsModel([this] { return editing(); }, this);
    m_rightsView = new QTableView;
    m_rightsView->setObjectName(u"SubTable"_s);
    m_rightsView->setModel(m_rights);
    m_rightsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rightsView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rightsView->verticalHeader()->setDefaultSectionSize(22);
    m_rightsView->horizontalHeader()->setSectionsClickable(true);
    m_rightsView->horizontalHeader()->setHighlightSections(false);
    m_rightsView->setColumnWidth(0, 170);
    for (int c = 1; c <= kRightCount; ++c) m_rightsView->setColumnWidth(c, 46);
    m_rightsView->installEventFilter(this);
    registerField(u"功能选择"_s, m_rightsView);
    // Section 0, the name column, does nothing. Section s inverts right s-1 through invertRight,
    // which itself checks the mode.
    connect(m_rightsView->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section > 0) invertRight(section - 1);
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { guarded([&] { addTreeNode(item->data(0, Qt::UserRole).toString()); }); });

    m_popup = new QMenu(this);
    m_popup->addAction(u"清空"_s, this, [this] { clearRights(); });
    m_popup->addAction(u"添加全部"_s, this, [this] { addAllFunctions(); });
    m_popup->addAction(u"添加该项"_s, this, [this] { addSelectedItem(); });
    // The tree and the grid share one menu. Its actions are enabled to match the mode each time it
    // opens, and every handler checks editing() again.
    for (QWidget* w : {static_cast<QWidget*>(m_tree), static_cast<QWidget*>(m_rightsView)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& at) {
            for (QAction* a : m_popup->actions()) a->setEnabled(editing());
            m_popup->popup(w->mapToGlobal(at));
        });
    }

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(m_tree);
    split->addWidget(m_rightsView);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setSizes({280, 460});
    m_pages->addTab(split, u"功能选择"_s);
    body()->addWidget(m_pages, 1);

    resize(780, 560);
    // The user list is filled as soon as the window is built.
    loadList();
}

void UserWindow::loadList() {
    QList<QVariantList> rows;
    for (const UserRow& u : listUsers(ctx().db(), ctx().organCode()))
        rows.append({u.userNo, u.name, u.enabled ? u"是"_s : u"否"_s});
    list()->model()->setRows(rows);
}

QString UserWindow::userNoAt(int row) const {
    // A negative row, meaning no selection, gives an empty user number.
    return row < 0 ? QString() : list()->model()->value(row, kUserNo).toString();
}

void UserWindow::clearInputs() {
    m_number->clear();
    m_name->clear();
    m_password->clear();
    m_enabled->setChecked(true);
    // An empty table empties the rights grid.
    m_rights->setTable({});
}

void UserWindow::beginNew() {
    // On failure the status is shown and the number stays empty, but the password is still filled
    // and the rights page is still shown.
    const auto no = proposeUserNo(ctx().db(), m_organ->idStr());
    if (no) m_number->setText(no.value());
    else accept(no.status());
    m_password->setEnabled(true);
    // The initial password comes from the settings and can be edited only for a new user;
    // beginModify disables the box.
    m_password->setText(ctx().settings().initialPassword());
    m_pages->setCurrentIndex(1);
}

bool UserWindow::loadRights(const QString& userNo) {
    const auto rights = loadUserRights(ctx(), userNo);
    // On failure the grid keeps whatever rights it already showed.
    if (!rights) {
        accept(rights.status());
        return false;
    }
    m_rights->setTable(rights.value());
    return true;
}

void UserWindow::showRow(int row) {
    // While a user is being modified, a double-click takes over the rights of
    // the user clicked (to give one user the rights of another).
    if (mode() == Mode::Browse) {
        m_number->setText(userNoAt(row));
        m_name->setText(list()->model()->value(row, kName).toString());
        m_enabled->setChecked(list()->model()->value(row, kEnabled).toString() == u"是"_s);
        m_password->clear();
    }
    // The rights page comes forward only when the rights loaded.
    if (loadRights(userNoAt(row))) m_pages->setCurrentIndex(1);
}

void UserWindow::beginModify(int row) {
    m_number->setText(userNoAt(row));
    m_name->setText(list()->model()->value(row, kName).toString());
    m_enabled->setChecked(list()->model()->value(row, kEnabled).toString() == u"是"_s);
    m_password->clear();
    // Cleared and disabled, so saveModified passes an empty password.
    m_password->setEnabled(false); // a saved user's password changes only through "清除密码"
    loadRights(userNoAt(row));
    m_pages->setCurrentIndex(1);
}

QWidget* UserWindow::firstInput() const { return m_name; }

Result UserWindow::saveNew() {
    // All inputs and the whole rights table go to the service in one record.
    return showRightsOnFailure(saveNewUser(
        ctx(), {m_number->text(), m_name->text(), m_password->text(), m_enabled->isChecked(), m_rights->table()}));
}

Result UserWindow::saveModified(int) {
    return showRightsOnFailure(
        saveModifiedUser(ctx(), {m_number->text(), m_name->text(), {}, m_enabled->isChecked(), m_rights->table()}));
}

Result UserWindow::showRightsOnFailure(const Result& result) {
    // Only failures blamed on 功能选择 switch pages; other failures leave the current page.
    if (result.field() == u"功能选择"_s) m_pages->setCurrentIndex(1);
    return result;
}

void UserWindow::afterSave() {
    // Selects the saved user's row when the number is found (findRow >= 0), then returns to the
    // list page.
    if (const int row = list()->model()->findRow(u"用户编号"_s, m_number->text()); row >= 0) list()->selectRow(row);
    m_pages->setCurrentIndex(0);
}

Result UserWindow::deleteRow(int row) { return deleteUser(ctx(), userNoAt(row)); }

void UserWindow::modify() {
    // Leaving a new user unsaved needs confirmation. A user already being modified is cancelled
    // and opened again, so the currently selected row is loaded afresh.
    if (mode() == Mode::New) {
        if (!ctx().prompts().confirm(userMessages::kCancelNewForModify)) return;
        onCancel();
    } else if (mode() == Mode::Modify) {
        onCancel(); // modify the selected user afresh
    }
    onModify();
}

void UserWindow::clearPassword() {
    // Only a saved user being modified can have the password reset; a new user gets its password
    // from the 初始密码 box.
    if (mode() == Mode::Modify) accept(resetPassword(ctx(), m_number->text()));
}

void UserWindow::clearRights() {
    if (editing()) m_rights->change([](RightsTable& t) { t.clear(); });
}

void UserWindow::addAllFunctions() {
    if (editing()) m_rights->change([this](RightsTable& t) { t.addAll(m_tree->functions()); });
}

void UserWindow::addSelectedItem() {
    const QString code = m_tree->currentCode();
    // Nothing happens when no tree item is current, because currentCode is then empty.
    if (editing() && !code.isEmpty()) m_rights->change([&](RightsTable& t) { t.addUnder(m_tree->functions(), code); });
}

void UserWindow::addTreeNode(const QString& code) {
    if (editing() && !code.isEmpty())
        m_rights->change([&](RightsTable& t) { t.addFromTree(m_tree->functions(), code); });
}

void UserWindow::invertRight(int right) {
    // The bounds keep the index within 0..kRightCount-1, for example header section 6 gives right
    // 5.
    if (editing() && right >= 0 && right < kRightCount) m_rights->change([right](RightsTable& t) { t.invertRight(right); });
}

bool UserWindow::eventFilter(QObject* watched, QEvent* event) {
    // The hint is shown each time the mouse enters the user list.
    if (watched == list()->view() && event->type() == QEvent::Enter) {
        showHint(userMessages::kListHint);
    } else if (watched == m_rightsView && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        const int row = m_rightsView->currentIndex().row();
        if (editing() && row >= 0) m_rights->change([row](RightsTable& t) { t.removeAt(row); });
        // Delete in the rights grid is consumed in every mode, so the view never handles it
        // itself; a row is removed only while editing and a row is current.
        return true;
    }
    return MasterDataWindow::eventFilter(watched, event);
}

} // namespace tarvik
