#pragma once

#include "basic/Bom.h"
#include "forms/DataWindow.h"

class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace tarvik {

class DataGrid;
class LookupEdit;

// What the BOM windows share: the parent edit "主物料描述", the component
// grid (F5 or a double-click picks a component, Delete removes a line, Insert
// adds a blank one where allowed) and the BOM tree of the parent.
class BomWindowBase : public DataWindow {
    Q_OBJECT
public:
    LookupEdit* parentEdit() const { return m_parent; }
    DataGrid* components() const { return m_grid; }
    QTreeWidget* tree() const { return m_tree; }
    // The tree and the component lines of a parent.
    void loadParent(const QString& number, const QString& description);
    QList<BomLine> lines() const;

protected:
    BomWindowBase(AppContext& ctx, const QString& pickTag, bool insertsBlankLines, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // New or modify mode: the grid keys work only then.
    virtual bool editing() const = 0;
    // The component grid beside the tree, below what the window put above.
    void addGridAndTree();
    void setLines(const QList<BomLine>& lines);
    void rebuildTree();
    void pickComponent();
    void deleteLine();
    void exportComponents(const QString& reference);
    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_readOnly; }

    LookupEdit* m_parent;
    DataGrid* m_grid;
    QTreeWidget* m_tree;

private:
    QString m_pickTag;
    bool m_insertsBlankLines;
    bool m_readOnly = false;
};

// 物料BOM设置 (Bas_InitBomInfoForm): a new BOM, started empty or from a
// reference material's BOM.
class BomSetupWindow : public BomWindowBase {
    Q_OBJECT
public:
    explicit BomSetupWindow(AppContext& ctx, QWidget* parent = nullptr);
    LookupEdit* referenceEdit() const { return m_reference; }
    bool hasPendingEntry() const override { return m_new; }

protected:
    bool editing() const override { return m_new; }

private:
    void startNew();
    void save();
    void startOver();
    LookupEdit* m_reference;
    QWidget* m_inputs;
    bool m_new = false;
};

// Bas_FindBomInfoForm: the BOM parents, found and opened for modification
// ("物料BOM修改") or for viewing ("物料BOM查询"), and deleted.
class BomFindWindow : public DataWindow {
    Q_OBJECT
public:
    explicit BomFindWindow(AppContext& ctx, QWidget* parent = nullptr);
    void applyMenuPreset(const QString& caption) override;
    DataGrid* list() const { return m_list; }
    QComboBox* searchColumn() const { return m_column; }
    QLineEdit* searchText() const { return m_text; }
    void query();

private:
    void open(bool readOnly);
    void remove();
    void sortBy(int column);
    DataGrid* m_list;
    QComboBox* m_column;
    QLineEdit* m_text;
    QString m_order;
    bool m_descending = false;
};

// Bas_EditBOMForm: one BOM opened from the find window, under its caption;
// read-only under "物料BOM查询", where it never saves.
class BomEditWindow : public BomWindowBase {
    Q_OBJECT
public:
    explicit BomEditWindow(AppContext& ctx, QWidget* parent = nullptr);
    void openBom(const QString& number, const QString& description, bool readOnly);

signals:
    void bomSaved(); // the find window lists again

protected:
    bool editing() const override;

private:
    void save();
};

// Pub_ListBomForm: BOM parents for the warehouse comparison and the
// requisition entry, which also asks for the finished quantity.
FunctionWindow* makeBomPicker(AppContext& ctx);
// Asks for the finished quantity ("成品数量录入框") until it is a number; nullopt when cancelled.
std::optional<double> askFinishedQuantity(Prompts& prompts);

} // namespace tarvik
