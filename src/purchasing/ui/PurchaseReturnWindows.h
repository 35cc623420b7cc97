#pragma once

#include "forms/DocumentForm.h"
#include "forms/PickerWindow.h"
#include "purchasing/PurchaseReturns.h"

class QCheckBox;
class QLineEdit;

namespace tarvik {

class LookupEdit;

// One purchase return on screen: entry from a received purchase order
// (Pur_EnterPurchasExitNoteForm) or display of a stored return with its
// printout (Pur_ShowPurchasExitNoteForm).
class PurchaseReturnWindow : public DocumentWindow {
    Q_OBJECT
public:
    enum class Mode { Entry, Show };
    PurchaseReturnWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);

    // Display: shows a stored return; false (with the message) when it is gone.
    bool showReturn(const QString& number);
    bool showDocument(const QString& number) override { return showReturn(number); }

    LookupEdit* providerEdit() const;
    LookupEdit* orderEdit() const;
    // The return as the inputs hold it.
    PurchaseReturn gather() const;

protected:
    QString previewNumber() override;
    void clearHeader() override;
    ResultOf<QString> saveDocument() override;
    void print() override;
    QWidget* firstInput() const override;

private:
    void pickProvider();
    void pickOrder();
    Result takeOrder(const QString& order);
    void fill(const PurchaseReturn& r);
    void checkQuantity(RowModel& rows, int row);

    Mode m_mode;
    PurchaseReturnService m_service;
    DocumentHeader<PurchaseReturn>* m_header;
    LineBinding<PurchaseReturnLine> m_lines;
};

// The received orders a return may be taken from, of the supplier the
// entry window has chosen (all suppliers when none), narrowed by a material
// description.
class ReturnableOrderPicker : public PickerWindow {
    Q_OBJECT
public:
    explicit ReturnableOrderPicker(AppContext& ctx, QWidget* parent = nullptr);
    void setProvider(const QString& provider) { m_provider = provider; }
    void list(const QString& condition = {}) override;

private:
    QString m_provider;
};

// The lists: the undecided returns with 审批 and 删除
// (Pur_ListPurchasExitNoteForm) and the query with 查看 (Pur_FindPurchasExitNoteForm).
class PurchaseReturnListWindow : public QueryWindow {
    Q_OBJECT
public:
    enum class Mode { Approval, Find };
    PurchaseReturnListWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);

    // Reads the list again (after a child window decided a return).
    void refresh();

protected:
    void runQuery() override;

private:
    // The number of the row chosen (the first when none is); with none listed, says `whenEmpty`.
    QString chosenNumber(const QString& whenEmpty) const;
    void approveSelected();
    void deleteSelected();
    void showSelected();

    Mode m_mode;
    PurchaseReturnService m_service;
    CriteriaBar* m_criteria;
};

// Pur_CheckPurchasExitNoteForm: one return read-only and its approval.
class PurchaseReturnApprovalWindow : public DataWindow {
    Q_OBJECT
public:
    explicit PurchaseReturnApprovalWindow(AppContext& ctx, QWidget* parent = nullptr);

    bool openReturn(const QString& number);
    QCheckBox* approveBox() const { return m_approve; }
    QLineEdit* remarkEdit() const { return m_remark; }
    DataGrid* lines() const { return m_grid; }

signals:
    void decided(const QString& number);

private:
    void save();

    PurchaseReturnService m_service;
    QString m_number;
    DocumentHeader<PurchaseReturn>* m_header;
    LineBinding<PurchaseReturnLine> m_lines;
    DataGrid* m_grid;
    QCheckBox* m_approve;
    QLineEdit* m_remark;
};

} // namespace tarvik
