#pragma once

#include "forms/DataWindow.h"

class QGroupBox;

namespace tarvik {

class DataGrid;

// A master-data window: a list beside an input area, in three modes. The
// window's own file supplies the list, the inputs and the service calls; the
// modes, refusals, delete and save sequences are here.
class MasterDataWindow : public DataWindow {
    Q_OBJECT
public:
    enum class Mode { Browse, New, Modify };

    // The refusal texts of the modes; windows with other wording replace them.
    struct Texts {
        QString newWhileNew = QStringLiteral("您已经新建了一条记录，还没有保存，请先保存该录入再进行新建！");
        QString newWhileModify = QStringLiteral("您正在修改一条记录，请先保存修改或取消修改后再进行新建！");
        QString modifyWhileNew = QStringLiteral("您已经新建了一条记录，还没有保存，请先保存该录入再进行修改！");
        QString modifyWhileModify = QStringLiteral("您正在修改一条记录，请先保存修改或取消修改后再进行修改！");
        QString openWhileNew = QStringLiteral("您已经新建了一条记录，还没有保存，请先保存！");
        QString nothingToDelete = QStringLiteral("没有可以删除的记录, 请重新选择!");
        QString nothingToModify = QStringLiteral("没有可以修改的记录, 请重新选择!");
        QString confirmDelete = QStringLiteral("真的要删除选中的记录吗？");
        QString savedNew = QStringLiteral("新建信息保存成功!");
        QString savedModified = QStringLiteral("修改的信息保存成功!");
    };

    explicit MasterDataWindow(AppContext& ctx, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    bool hasPendingEntry() const override { return m_mode != Mode::Browse; }
    DataGrid* list() const { return m_list; }
    QGroupBox* inputArea() const { return m_inputs; }
    Texts& texts() { return m_texts; }
    // The list row the window works on (the current one), or -1.
    int selectedRow() const;

    // The standard buttons, in the usual order; `which` picks a subset.
    // Empty: 新建 修改 删除 保存 取消 导出 退出.
    void addStandardButtons(const QStringList& which = {});
    // Re-reads the list; keeps the current row on the same key when it can.
    void reloadList();
    // For windows whose service asks the delete question and shows the
    // success notice itself: the window then does neither, so nothing is
    // asked or said twice. A delete failure without a message (the user
    // answered No) is never shown.
    void setServicePrompts(bool on) { m_servicePrompts = on; }

    void onNew();
    void onModify();
    void onDelete();
    void onSave();
    void onCancel();
    void onExport();

protected:
    // What a window supplies.
    virtual void loadList() = 0;                  // fills list()->model()
    virtual void clearInputs() = 0;
    virtual void beginNew() {}                    // after clearInputs: propose a number, defaults
    virtual void showRow(int row) = 0;            // a list row into the inputs
    virtual void beginModify(int row) { showRow(row); }
    virtual Result saveNew() = 0;                 // the service call
    virtual Result saveModified(int row) = 0;
    virtual Result deleteRow(int row) = 0;        // the service call, confirmation already given
    virtual QString keyColumn() const;            // the list column that identifies a row (first column)
    virtual QWidget* firstInput() const { return nullptr; }
    virtual QString exportLogText() const { return {}; }
    virtual void afterSave() {}
    // The list row of the record just saved: by default the first list
    // column whose input (registered under the column's name) holds a text.
    virtual int savedRow() const;

    void setMode(Mode mode);

private:
    DataGrid* m_list;
    QGroupBox* m_inputs;
    Mode m_mode = Mode::Browse;
    int m_modifyRow = -1;
    Texts m_texts;
    bool m_servicePrompts = false;
};

} // namespace tarvik
