#pragma once

#include "forms/DocumentForm.h"
#include "warehouse/OtherIssueRequests.h"

class QCheckBox;
class QLineEdit;

namespace tarvik {

class LookupEdit;

// One other-issue request on screen: entry (Lib_OtherOutRequestForm) or
// display of a stored request with its decision (Lib_ShowOtherRequestForm).
class OtherRequestWindow : public DocumentWindow {
    Q_OBJECT
public:
    enum class Mode { Entry, Show };
    OtherRequestWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);

    // Display: shows a stored request; false (with the message) when it is gone.
    bool showRequest(const QString& number);
    bool showDocument(const QString& number) override { return showRequest(number); }

    LookupEdit* departmentEdit() const;
    QCheckBox* approvedBox() const { return m_approved; }
    QLineEdit* approvalRemarkEdit() const { return m_approvalRemark; }

protected:
    QString previewNumber() override;
    void clearHeader() override;
    void beginNew() override;
    ResultOf<QString> saveDocument() override;
    void print() override;
    QWidget* firstInput() const override;

private:
    OtherRequest gather() const;
    void pickDepartment();

    Mode m_mode;
    OtherRequestService m_service;
    DocumentHeader<OtherRequest>* m_header;
    LineBinding<OtherRequestLine> m_lines;
    QLineEdit* m_approvalRemark = nullptr;
    QCheckBox* m_approved = nullptr;
};

// The requests awaiting or refused approval (Lib_ListOtherRequestCheckForm),
// and the query (Lib_FindOtherRequestForm). 查看 opens the approval window
// or the display of the chosen request.
class OtherRequestListWindow : public QueryWindow {
    Q_OBJECT
public:
    enum class Mode { Approval, Find };
    OtherRequestListWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);

    QString currentNumber() const;
    // Reads the list again (after a decision).
    void refresh();

protected:
    void runQuery() override;

private:
    void viewSelected();

    Mode m_mode;
    OtherRequestService m_service;
    CriteriaBar* m_criteria;
};

// Lib_CheckOtherRequestForm: one request read-only, its lines with the
// approved quantities the approver may change or delete, and the decision.
class OtherRequestApprovalWindow : public DataWindow {
    Q_OBJECT
public:
    explicit OtherRequestApprovalWindow(AppContext& ctx, QWidget* parent = nullptr);

    bool openRequest(const QString& number);
    bool showDocument(const QString& number) override { return openRequest(number); }
    QCheckBox* approveBox() const { return m_approve; }
    QLineEdit* remarkEdit() const { return m_remark; }
    DataGrid* lines() const { return m_grid; }

signals:
    void decided(const QString& number);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save();
    void removeLine();

    OtherRequestService m_service;
    QString m_number;
    DocumentHeader<OtherRequest>* m_header;
    LineBinding<OtherRequestLine> m_lines;
    DataGrid* m_grid;
    QCheckBox* m_approve;
    QLineEdit* m_remark;
};

} // namespace tarvik
