#pragma once

#include "forms/DocumentForm.h"
#include "forms/PickerWindow.h"
#include "production/ProductionOrders.h"

class QCheckBox;
class QRadioButton;

namespace tarvik {

// The lists of production orders with criteria above a grid. Each knows the
// current order of its grid and opens the order windows through
// production/ui/OrderOpeners.h.
class OrderListBase : public QueryWindow {
    Q_OBJECT
public:
    QString currentNumber() const;
    CriteriaBar* criteria() const { return m_criteria; }
    // Runs the query again and moves to the order (after a window opened from
    // here stored a change).
    void refreshAt(const QString& number);

protected:
    OrderListBase(AppContext& ctx, const CriteriaSetup& setup, QWidget* parent);
    // The tool bar: 查询, the window's own buttons, then `closeCaption`.
    using Tool = QPair<QString, std::function<void()>>;
    void addTools(const QList<Tool>& own, const QString& closeCaption = QStringLiteral("关闭"));
    OrderFilter filter() const;
    void setRows(const DataSet& rows);
    // The current order, or the message when the list is empty.
    QString selectedOr(const QString& emptyMessage);

    ProductionOrderService m_service;
    CriteriaBar* m_criteria;
};

// Pro_ListProductNoteCheckForm ("生产单审批": orders awaiting review, 审批
// opens the review) and Pro_ListProductNoteCheck2Form ("生产单反审": passed
// orders, 反审 sends one back, a double-click shows it), chosen by caption.
class OrderReviewListWindow : public OrderListBase {
    Q_OBJECT
public:
    enum class Mode { Approval, Reversal };
    OrderReviewListWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);
    void applyMenuPreset(const QString& caption) override;
    Mode mode() const { return m_mode; }

protected:
    void runQuery() override;

private:
    void setMode(Mode mode);
    void review();
    void reverse();
    void showSelected();

    Mode m_mode;
    bool m_started = false; // the first query is the opening list
};

// Pro_ListProductNoteEditFrom ("生产订单修改"): orders not passed, to modify or delete.
class OrderEditListWindow : public OrderListBase {
    Q_OBJECT
public:
    explicit OrderEditListWindow(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void runQuery() override;

private:
    void modify();
    void remove();
};

// Pro_FindrProductNoteForm ("生产单查询", "派工单打印": approved orders, the
// display without the price) and Pro_FindProductNote2Form ("生产订单查询":
// every order, the price shown, 强制完成).
class OrderFindWindow : public OrderListBase {
    Q_OBJECT
public:
    enum class Mode { Find, Query };
    OrderFindWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);
    QCheckBox* openBox() const { return m_open; }
    QCheckBox* finishedBox() const { return m_finished; }

protected:
    void runQuery() override;

private:
    void showSelected();
    void exportList();
    void forceComplete();

    Mode m_mode;
    QCheckBox* m_open;
    QCheckBox* m_finished;
};

// Pro_AnpaiProductNoteForm ("生产单排产"): approved orders made in the plant
// get a schedule number, date, team and machine.
class ScheduleWindow : public OrderListBase {
    Q_OBJECT
public:
    explicit ScheduleWindow(AppContext& ctx, QWidget* parent = nullptr);
    QRadioButton* showChoice(ScheduleFilter::Show show) const;
    QList<ScheduleRow> rows() const;

protected:
    void runQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setScheduleRows(const QList<ScheduleRow>& rows);
    void cellDoubleClicked(int row, const QString& column);
    void save();
    void printGrid();
    void exportList();

    QRadioButton* m_all;
    QRadioButton* m_unscheduled;
    QRadioButton* m_scheduled;
    bool m_started = false;
};

// Pro_ListProductNoteForm: the order picker. The caller's tag says whose
// orders it offers (ProductionOrderService::PickFor); the condition a caller
// passes is the client of "生产单录入" and "生产送货录入". "全部生产订单"
// drops the caller's condition (hidden for receipts and issues of outsourced orders).
class OrderPicker : public PickerWindow {
    Q_OBJECT
public:
    explicit OrderPicker(AppContext& ctx, QWidget* parent = nullptr);
    void list(const QString& condition = {}) override;
    QCheckBox* allBox() const { return m_all; }
    static ProductionOrderService::PickFor kindOf(const QString& tag);

private:
    QCheckBox* m_all;
    QString m_tag;    // the tag the rows were listed for
    QString m_client; // the caller's client
};

} // namespace tarvik
