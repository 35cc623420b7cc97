#pragma once

#include "admin/Rights.h"
#include "forms/MasterDataWindow.h"

#include <QAbstractTableModel>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTableView;

namespace tarvik {

class FunctionTreeWidget;
class LookupEdit;

// The rights being edited, as a grid: 功能名称 and six check columns.
class RightsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RightsModel(std::function<bool()> editable, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_editable(std::move(editable)) {}

    const RightsTable& table() const { return m_table; }
    void setTable(RightsTable table);
    // Runs a change of the table and shows its result.
    void change(const std::function<void(RightsTable&)>& edit);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    RightsTable m_table;
    std::function<bool()> m_editable;
};

// "用户管理": the users of the organisation, the functions each may open
// and the six button rights per function.
class UserWindow : public MasterDataWindow {
    Q_OBJECT
public:
    explicit UserWindow(AppContext& ctx, QWidget* parent = nullptr);

    QTabWidget* pages() const { return m_pages; }
    FunctionTreeWidget* functionTree() const { return m_tree; }
    QTableView* rightsGrid() const { return m_rightsView; }
    RightsModel* rightsModel() const { return m_rights; }
    QMenu* popupMenu() const { return m_popup; }
    LookupEdit* organisationEdit() const { return m_organ; }
    QLabel* numberLabel() const { return m_number; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* passwordEdit() const { return m_password; }
    QCheckBox* enabledBox() const { return m_enabled; }

    // The pop-up menu of the tree and the rights grid.
    void clearRights();
    void addAllFunctions();
    void addSelectedItem();
    // A double-click on a node of the function tree.
    void addTreeNode(const QString& code);
    // A click on the title of a right column (0 = 新建 … 5 = 全查).
    void invertRight(int right);

protected:
    void loadList() override;
    void clearInputs() override;
    void beginNew() override;
    void showRow(int row) override;
    void beginModify(int row) override;
    Result saveNew() override;
    Result saveModified(int row) override;
    Result deleteRow(int row) override;
    QWidget* firstInput() const override;
    void afterSave() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editing() const { return mode() != Mode::Browse; }
    QString userNoAt(int row) const;
    bool loadRights(const QString& userNo);
    void modify();
    void clearPassword();
    Result showRightsOnFailure(const Result& result);

    LookupEdit* m_organ;
    QLabel* m_number;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QCheckBox* m_enabled;
    QTabWidget* m_pages;
    FunctionTreeWidget* m_tree;
    QTableView* m_rightsView;
    RightsModel* m_rights;
    QMenu* m_popup;
};

} // namespace tarvik
