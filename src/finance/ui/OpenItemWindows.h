#pragma once

#include "finance/OpenItemQueries.h"
#include "forms/DocumentWindow.h"

class QDateEdit;
class QRadioButton;
class QSpinBox;

namespace tarvik {

class LookupEdit;
struct SheetHeading;

// The receivable and payable queries (应收款查询, 应付款查询: date range,
// party, completion) and reminders (应收款提醒, 应付款提醒: open items older
// than an ageing limit, listed as soon as the window opens, exported with
// their title). A double-click opens the row's source document.
class OpenItemWindow : public QueryWindow {
    Q_OBJECT
public:
    enum class Kind { Query, Reminder };
    OpenItemWindow(AppContext& ctx, LedgerSide side, Kind kind, QWidget* parent = nullptr);

    LookupEdit* partyEdit() const { return m_party; }
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QSpinBox* ageingBox() const { return m_ageing; }
    QRadioButton* completionButton(Completion c) const;
    // The heading cells of the reminder's export.
    QList<SheetHeading> exportHeadings() const;
    // Opens the source document of a result row in its display window.
    void showSource(int row);

protected:
    void runQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickParty();
    QString partyCaption() const;

    LedgerSide m_side;
    Kind m_kind;
    LookupEdit* m_party;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QSpinBox* m_ageing = nullptr;
    QList<QRadioButton*> m_completion; // 未完成, 已完成, 全部
};

void registerOpenItemWindows(class WindowRegistry& registry);

} // namespace tarvik
