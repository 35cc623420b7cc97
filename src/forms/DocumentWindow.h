#pragma once

#include "forms/DataWindow.h"

class QDateEdit;
class QGroupBox;
class QLabel;

namespace tarvik {

class DataGrid;

// A document entry window: a header, the in-memory detail table of lines
// with calculated columns and footer sums, and the number label. Nothing is
// written before 保存, which calls the window's service in one transaction.
class DocumentWindow : public DataWindow {
    Q_OBJECT
public:
    struct Texts {
        QString newWhileNew = QStringLiteral("您已经新建了一份单,还没有保存, 请先进行保存再进行新建!");
        QString saveWithoutNew = QStringLiteral("请新建一张新单再保存!");
        QString saved = QStringLiteral("新建的信息保存成功!");
    };

    explicit DocumentWindow(AppContext& ctx, QWidget* parent = nullptr);

    bool isNew() const { return m_new; }
    bool hasPendingEntry() const override { return m_new; }
    DataGrid* detail() const { return m_detail; }
    QGroupBox* headerArea() const { return m_header; }
    QLabel* numberLabel() const { return m_number; }
    QDateEdit* dateEdit() const { return m_date; }
    Texts& texts() { return m_texts; }
    QString documentNo() const;

    // 新建 删除 保存 打印 取消 退出, or the subset named.
    void addStandardButtons(const QStringList& which = {});

    // The window's line picker. While a document is open it opens on a
    // double-click anywhere in the line grid (its empty area too), on the
    // Insert key and on the grid's context-menu entry "添加".
    void setLineAdder(std::function<void()> open) { m_addLine = std::move(open); }
    void addLine();

    void onNew();
    void onDeleteLine();
    void onSave();
    void onCancel();

protected:
    virtual QString previewNumber() { return {}; }  // the number a save would get now
    virtual void clearHeader() = 0;
    virtual void beginNew() {}
    // The save: commits the grid's open edit first; returns the stored number.
    virtual ResultOf<QString> saveDocument() = 0;
    virtual void print() {}
    virtual QWidget* firstInput() const { return nullptr; }
    virtual void afterSave() {}
    bool eventFilter(QObject* watched, QEvent* event) override;

    void setNumber(const QString& number);

private:
    void setEditing(bool on);

    QGroupBox* m_header;
    QLabel* m_number;
    QDateEdit* m_date;
    DataGrid* m_detail = nullptr;
    bool m_new = false;
    Texts m_texts;
    std::function<void()> m_addLine;
};

// A query window: criteria above a result grid; 查询, 打印, 导出, 退出.
// It opens with the rows of its default criteria, and a query keeps the row
// the user was on (by its first column) when it is still listed.
class QueryWindow : public DataWindow {
    Q_OBJECT
public:
    explicit QueryWindow(AppContext& ctx, QWidget* parent = nullptr);

    QGroupBox* criteriaArea() const { return m_criteria; }
    DataGrid* result() const { return m_result; }
    void addStandardButtons(const QStringList& which = {});
    void onQuery();
    void onExport();
    // 查看: opens the display `kind` on the document of the current row (its
    // number in `keyColumn`), or says there is nothing to show.
    void showSelected(const QString& kind, const QString& keyColumn);

protected:
    void showEvent(QShowEvent* event) override;
    virtual void runQuery() = 0; // fills result()->model()
    virtual void print() {}
    virtual QString exportLogText() const { return {}; }
    virtual QString notQueriedMessage() const { return QStringLiteral("请先进行查询，再导出Excel电子表格。"); }

private:
    QGroupBox* m_criteria;
    DataGrid* m_result;
    bool m_queried = false;
};

} // namespace tarvik
