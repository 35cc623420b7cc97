#pragma once

#include "forms/DocumentForm.h"
#include "production/RequisitionPlans.h"
#include "production/ui/OrderListWindows.h"

#include <functional>

class QCheckBox;

namespace tarvik {

class LookupEdit;

// Pro_ListProductNotePlanForm ("生产领料录入"): the approved orders in
// production; 选择 opens the plan window filled from the chosen order, and
// the list runs again after that plan was saved.
class RequisitionOrderListWindow : public OrderListBase {
    Q_OBJECT
public:
    explicit RequisitionOrderListWindow(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void runQuery() override;

private:
    void choose();
};

// A requisition plan: entry for one order (Pro_EnterMaterialPlanForm) or
// the display of a stored plan (Pro_ShowMaterialPlanForm). A line drawing
// more than the stock holds is painted red.
class RequisitionPlanWindow : public DocumentWindow {
    Q_OBJECT
public:
    enum class Mode { Entry, Show };
    RequisitionPlanWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);

    // Entry: a new plan for the order; `saved` is called with the plan's
    // number once it is stored. False (with the message) when the order
    // cannot be drawn for.
    bool openOrder(const QString& order, std::function<void(const QString&)> saved = {});
    // Display: a stored plan; false (with the message) when it is gone.
    bool showPlan(const QString& number);
    bool showDocument(const QString& number) override { return showPlan(number); }

    LookupEdit* departmentEdit() const;
    QCheckBox* issueBox() const { return m_issue; }
    RequisitionPlan gather() const;

protected:
    QString previewNumber() override;
    void clearHeader() override;
    ResultOf<QString> saveDocument() override;
    void print() override;
    QWidget* firstInput() const override;
    void afterSave() override;

private:
    void show(const RequisitionPlan& plan);
    void fillForUnits();

    Mode m_mode;
    RequisitionPlanService m_service;
    RequisitionPlan m_plan; // the order's fields the header shows
    DocumentHeader<RequisitionPlan>* m_header;
    LineBinding<RequisitionLine> m_lines;
    QCheckBox* m_issue;
    std::function<void(const QString&)> m_saved;
};

// Pro_FindMaterialPlanForm ("生产领料查询"): one row per plan line; 查看
// opens the plan's display, 导出 the list.
class RequisitionFindWindow : public QueryWindow {
    Q_OBJECT
public:
    explicit RequisitionFindWindow(AppContext& ctx, QWidget* parent = nullptr);
    CriteriaBar* criteria() const { return m_criteria; }

protected:
    void runQuery() override;

private:
    void showSelected();
    void exportList();

    RequisitionPlanService m_service;
    CriteriaBar* m_criteria;
};

} // namespace tarvik
