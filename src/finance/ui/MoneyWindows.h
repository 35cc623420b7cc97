#pragma once

#include "finance/Journal.h"
#include "finance/MoneyDocuments.h"
#include "forms/DocumentForm.h"
#include "forms/PickerWindow.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace tarvik {

// A receipt (收款单录入) or payment (付款单录入) being entered, or a stored one
// shown (Cas_ShowGetMemoryForm, Cas_ShowPayMemoryForm) under the caption of
// the window that opened it.
class MoneyWindow : public DocumentWindow {
    Q_OBJECT
public:
    enum class Mode { Entry, Show };
    MoneyWindow(AppContext& ctx, MoneySide side, Mode mode, QWidget* parent = nullptr);

    // Display: shows a stored document; false (with the message) when there is none.
    bool showDocument(const QString& number) override;
    MoneyDocument gather() const;
    DocumentHeader<MoneyDocument>* header() const { return m_header; }

protected:
    QString previewNumber() override;
    void clearHeader() override;
    void beginNew() override;
    ResultOf<QString> saveDocument() override;
    void print() override;
    QWidget* firstInput() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString field(const QString& receipt, const QString& payment) const;
    void accountChosen();
    void openLines();
    void pickParty();
    void pickPartyAccount();
    void pickSummary();
    Result take(const RowModel& rows, int row);

    MoneySide m_side;
    Mode m_mode;
    MoneyDocumentService m_service;
    QList<AccountChoice> m_accounts;
    DocumentHeader<MoneyDocument>* m_header;
    LineBinding<MoneyLine> m_lines;
};

// The query of stored receipts or payments (收款单查询, 付款单查询).
class MoneyFindWindow : public QueryWindow {
    Q_OBJECT
public:
    MoneyFindWindow(AppContext& ctx, MoneySide side, QWidget* parent = nullptr);
    void showSelected(); // 查看

protected:
    void runQuery() override;

private:
    MoneyDocumentService m_service;
    CriteriaBar* m_criteria;
};

// The cash journal (现金日记帐) or the bank journal (银行日记帐) of one account.
class JournalWindow : public QueryWindow {
    Q_OBJECT
public:
    JournalWindow(AppContext& ctx, AccountKind kind, QWidget* parent = nullptr);
    QComboBox* accountBox() const { return m_account; }
    QLineEdit* textEdit() const { return m_text; }
    // F5: the receipt or payment of the current row.
    void showSource();

protected:
    void runQuery() override;
    void print() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    JournalFilter filter() const;

    AccountKind m_kind;
    QComboBox* m_account;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QLineEdit* m_text;
};

// The open items of the payer (Pub_ListMustGetListForm) or payee
// (Pub_ListPayOutListForm) that a receipt or payment may settle.
class OpenItemPicker : public PickerWindow {
    Q_OBJECT
public:
    OpenItemPicker(AppContext& ctx, MoneySide side, QWidget* parent = nullptr);
    void list(const QString& party = {}) override;

private:
    MoneyDocumentService m_service;
    QString m_party;
};

void registerMoneyWindows(class WindowRegistry& registry);

} // namespace tarvik
