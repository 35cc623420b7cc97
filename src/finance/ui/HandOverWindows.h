/*
 * Declares the hand-over entry window, a MasterDataWindow whose overrides supply list loading,
 * clearing, the start of a new record, row display, saving and its key column. It also declares
 * the confirmation window, a QueryWindow whose runQuery lists the pending records; each window
 * owns its own HandOverService.
 */
#pragma once

#include "finance/HandOver.h"
#include "forms/DocumentWindow.h"
#include "forms/MasterDataWindow.h"

class QLineEdit;

namespace tarvik {

class FieldEdit;

// 款项交割录入: the organisation's hand-over records, newest first, and the
// entry of a new one (新建, 保存).
class HandOverEntryWindow : public MasterDataWindow {
    Q_OBJECT
public:
    explicit HandOverEntryWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Read access to the balance, amount and after-balance edits; giver and receiver are handed
    // out as plain QLineEdit.
    QLineEdit* balanceEdit() const { return m_balance; }
    QLineEdit* amountEdit() const { return m_amount; }
    QLineEdit* afterEdit() const { return m_after; }
    QLineEdit* giverEdit() const;
    QLineEdit* receiverEdit() const;

protected:
    void loadList() override;
    void clearInputs() override;
    void beginNew() override;
    void showRow(int row) override;
    Result saveNew() override;
    Result saveModified(int row) override;
    Result deleteRow(int row) override;
    QString keyColumn() const override;
    QWidget* firstInput() const override;
    int savedRow() const override;

private:
    // Recomputes 交后余额 from 当前余额 and the typed amount.
    void amountChanged();

    HandOverService m_service;
    QLineEdit* m_balance;
    QLineEdit* m_amount;
    QLineEdit* m_after;
    FieldEdit* m_giver;
    FieldEdit* m_receiver;
};

// 款项交割确认: the records waiting for confirmation; 确认 confirms the current one.
class HandOverConfirmWindow : public QueryWindow {
    Q_OBJECT
public:
    explicit HandOverConfirmWindow(AppContext& ctx, QWidget* parent = nullptr);
    void confirmCurrent();

protected:
    void runQuery() override;

private:
    HandOverService m_service;
};

void registerHandOverWindows(class WindowRegistry& registry);

} // namespace tarvik
