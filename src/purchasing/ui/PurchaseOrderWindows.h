#pragma once

#include "forms/DocumentForm.h"
#include "purchasing/PurchaseOrders.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tarvik {

class LookupEdit;

// One purchase order on screen: entry (Pur_EnterPurchasNoteForm),
// modification (Pur_EditPurchasNoteForm) or display (Pur_ShowPurchasNoteForm).
class PurchaseOrderWindow : public DocumentWindow {
    Q_OBJECT
public:
    enum class Mode { Entry, Edit, Show };
    PurchaseOrderWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    // Modification and display: shows the stored order (modification opens it for editing).
    bool openOrder(const QString& number);

    // The order as the inputs hold it.
    PurchaseOrder gather() const;

    LookupEdit* providerEdit() const;
    QLineEdit* depositEdit() const;

signals:
    void orderSaved(const QString& number);

protected:
    QString previewNumber() override;
    void clearHeader() override;
    void beginNew() override;
    ResultOf<QString> saveDocument() override;
    void print() override;
    QWidget* firstInput() const override;
    void afterSave() override;

private:
    void fill(const PurchaseOrder& o);
    void checkDepositOnLeave();

    Mode m_mode;
    PurchaseOrderService m_service;
    std::optional<PurchaseOrder> m_loaded;
    DocumentHeader<PurchaseOrder>* m_header;
    LineBinding<PurchaseLine> m_lines;
    QLineEdit* m_approvalRemark = nullptr;
    QCheckBox* m_approved = nullptr;
};

// The lists: open orders to modify, delete or complete
// (Pur_ListPurchasNoteEditForm), the query (Pur_FindPurchasNoteForm) and the
// orders waiting for approval (Pur_ListPurchasNoteCheckForm).
class PurchaseOrderListWindow : public QueryWindow {
    Q_OBJECT
public:
    enum class Mode { Edit, Find, Approval };
    PurchaseOrderListWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);

    QComboBox* criteriaColumn() const { return m_criteria->columnBox(); }
    QLineEdit* criteriaText() const { return m_criteria->textEdit(); }
    QString currentNumber() const;

    void modifySelected();
    void deleteSelected();
    void completeSelected();
    void showSelected();
    void approveSelected();
    // Reads the list again (after a child window saved).
    void refresh();

protected:
    void runQuery() override;

private:
    FunctionWindow* openChild(const QString& kind);

    Mode m_mode;
    PurchaseOrderService m_service;
    CriteriaBar* m_criteria;
};

// Pur_CheckPurchasNoteForm: one order read-only and the decision on it.
class PurchaseApprovalWindow : public DataWindow {
    Q_OBJECT
public:
    explicit PurchaseApprovalWindow(AppContext& ctx, QWidget* parent = nullptr);

    bool openOrder(const QString& number);
    QCheckBox* approveBox() const { return m_approve; }
    QLineEdit* remarkEdit() const { return m_remark; }
    DataGrid* lines() const { return m_grid; }
    void save();

signals:
    void decided(const QString& number);

private:
    PurchaseOrderService m_service;
    QString m_number;
    DocumentHeader<PurchaseOrder>* m_header;
    LineBinding<PurchaseLine> m_lines;
    DataGrid* m_grid;
    QCheckBox* m_approve;
    QLineEdit* m_remark;
};

} // namespace tarvik
