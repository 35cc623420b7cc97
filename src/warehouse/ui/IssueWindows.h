#pragma once

#include "forms/DocumentForm.h"
#include "warehouse/GoodsIssues.h"
#include "warehouse/ui/NoteFindWindow.h"

namespace tarvik {

// The goods issue: entry (出库单录入) and display of a stored note.
class IssueWindow : public DocumentWindow {
    Q_OBJECT
public:
    enum class Mode { Entry, Show };
    IssueWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);
    ~IssueWindow() override;

    // Display: shows a stored note; false (with the message) when it is gone.
    bool showIssue(const QString& number);
    bool showDocument(const QString& number) override { return showIssue(number); }
    const IssueType& type() const;
    bool amountsVisible() const { return m_showAmounts; }

protected:
    QString previewNumber() override;
    void clearHeader() override;
    void beginNew() override;
    ResultOf<QString> saveDocument() override;
    void afterSave() override;
    void print() override;
    QWidget* firstInput() const override;

private:
    GoodsIssue gather() const;
    void typeChanged();
    void showColumns();
    void partyLeft();
    void lookUpCustomer();
    void pickSource();
    void pickParty(IssueParty party);
    bool linesByHand() const;

    Mode m_mode;
    GoodsIssueService m_service;
    bool m_showAmounts = true;
    bool m_partyTyped = false;
    QString m_order;     // 生产单号 of a requisition issue (not shown)
    QString m_linesType; // the type the lines were filled for
    DocumentHeader<GoodsIssue>* m_header;
    LineBinding<IssueLine> m_lines;
};

// The issue query (出库单查询).
class IssueFindWindow : public NoteFindWindow {
    Q_OBJECT
public:
    explicit IssueFindWindow(AppContext& ctx, QWidget* parent = nullptr);
};

} // namespace tarvik
