#pragma once

#include "forms/DocumentWindow.h"
#include "purchasing/PurchaseOrders.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace tarvik {

class FieldEdit;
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

    // Adds a material line as the material picker delivers it; refuses a
    // material already in the order.
    Result addMaterial(const QString& material, const QString& description, const QString& size, const QString& unit,
                       double price);
    // The order as the inputs hold it.
    PurchaseOrder gather() const;

    LookupEdit* providerEdit() const { return m_provider; }
    QLineEdit* depositEdit() const { return m_deposit; }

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
    void pickMaterial();
    void checkDepositOnLeave();

    Mode m_mode;
    PurchaseOrderService m_service;
    std::optional<PurchaseOrder> m_loaded;
    LookupEdit* m_provider;
    QDateEdit* m_arrival;
    FieldEdit* m_invoice;
    QComboBox* m_settlement;
    QLineEdit* m_deposit;
    FieldEdit* m_remark;
    FieldEdit* m_buyer;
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

    QComboBox* criteriaColumn() const { return m_column; }
    QLineEdit* criteriaText() const { return m_text; }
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
    void showEvent(QShowEvent* event) override;

private:
    FunctionWindow* openChild(const QString& kind);

    Mode m_mode;
    PurchaseOrderService m_service;
    QComboBox* m_column;
    QLineEdit* m_text;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QCheckBox* m_open = nullptr;
    QCheckBox* m_notReceived = nullptr;
    bool m_filled = false;
};

// Pur_CheckPurchasNoteForm: one order read-only and the decision on it.
class PurchaseApprovalWindow : public DataWindow {
    Q_OBJECT
public:
    explicit PurchaseApprovalWindow(AppContext& ctx, QWidget* parent = nullptr);

    bool openOrder(const QString& number);
    QCheckBox* approveBox() const { return m_approve; }
    QLineEdit* remarkEdit() const { return m_remark; }
    DataGrid* lines() const { return m_lines; }
    void save();

signals:
    void decided(const QString& number);

private:
    PurchaseOrderService m_service;
    QString m_number;
    QHash<QString, QLineEdit*> m_header;
    DataGrid* m_lines;
    QCheckBox* m_approve;
    QLineEdit* m_remark;
};

} // namespace tarvik
