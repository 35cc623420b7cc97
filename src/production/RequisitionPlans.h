#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "core/report/DataSet.h"
#include "core/report/Renderer.h"
#include "production/ProductionOrders.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvik {

// One line of a requisition plan as the plan window holds it.
struct RequisitionLine {
    QString material;  // 物料编号
    QString name;      // 物料名称 (shown)
    QString size;      // 规格 (shown)
    QString unit;      // 单位
    double need = 0;   // 需要数量: the order's need (0 outside the order)
    double quantity = 0; // 领料数量: drawn by this plan
    double drawn = 0;  // 已领数量 of the order line before this plan (stored as 审批领量)
    double stock = 0;  // 库存数量 of the organisation's stock row (shown)
    double price = 0;  // 单价: that row's average cost (the save takes the locked row's)
    QString warehouse; // 仓库编号 of that row; empty without one
    QString remark;    // 备注 (the material batch)

    double amount() const; // 金额: 领料数量 × 单价, 2 decimals
    // Drawn red: 库存数量 below 领料数量, both at 3 decimals.
    bool short_() const;
};

// A requisition plan (Pro_领料计划主表 with its lines).
struct RequisitionPlan {
    QString number;          // 计划编号 (drawn at save, "PD")
    QString order;           // 生产单号
    QDate date;              // 日期
    QString department;      // 部门编号
    QString departmentName;  // shown; the issue's 签收单位
    QString drawer;          // 领料人
    QString remark;          // 备注
    bool issueAtOnce = true; // 同时出库
    bool complete = false;   // 完成标志: an issue note was made for it
    QString issueNo;         // 出库单号
    QString createdBy;       // 创建人
    // Shown with the order: its 订单编号, client and product.
    QString orderNo, clientCode, clientName, product, productName;
    QList<RequisitionLine> lines;

    double total() const; // sum of the lines' 金额
};

// The plan query's criteria: a text searched in one fixed column and a date
// range (both ends inclusive).
struct PlanFilter {
    QString column; // one of RequisitionPlanService::criteriaColumns()
    QString text;
    QDate from, to;
};

// Requisition plans: the materials the shop floor draws for one approved
// production order. A save runs through the posting runner: the order is
// locked, each material's stock row of the organisation (lowest 序号) is
// locked and checked again and gives the unit cost; the order's 已领数量 and
// 领料状态 follow at once. With 同时出库 the same save writes the "201"
// issue note and posts it, and the plan is complete.
class RequisitionPlanService {
public:
    explicit RequisitionPlanService(const AppContext& ctx) : m_ctx(ctx) {}

    static QString entryFunction(); // 生产领料录入
    static QString findFunction();  // 生产领料查询
    static QString savedMessage();  // 新建的领料单保存成功!
    static QString notNumberMessage(); // 您输入的成品数量不是数字! 请重新输入!

    // The order list: approved, open orders made in the plant, newest number first.
    DataSet orders(const OrderFilter& filter) const;
    // The number shown when a plan is started ("PP"; the save draws a "PD").
    QString previewNumber(const QDate& day) const;
    // A new plan for an order: its materials still to draw, each with the
    // organisation's stock row.
    ResultOf<RequisitionPlan> open(const QString& order) const;
    // A line for a material chosen in the material picker; a material
    // already on the plan is refused.
    ResultOf<RequisitionLine> materialLine(const RequisitionPlan& plan, const QString& material) const;
    // "批量": the lines replaced by the product's bill of materials for
    // `units` finished units (the text typed). A text that is not a number,
    // or a count not above 0, is refused and leaves the plan as it was.
    Result fillForUnits(RequisitionPlan& plan, const QString& units) const;

    // Stores a new plan under a number drawn inside the save; returns it
    // (with 同时出库 the issue number is in the stored plan's issueNo).
    ResultOf<QString> save(const RequisitionPlan& plan);

    std::optional<RequisitionPlan> load(const QString& number) const;
    static QStringList criteriaColumns();
    // One row per plan line of the organisation's plans, by 计划编号.
    DataSet find(const PlanFilter& filter) const;
    // The picker of "领用出库": open plans, newest first; with a text (生产单号 LIKE) oldest first.
    DataSet openPlans(const QString& text) const;
    ResultOf<RenderedReport> print(const QString& function, const QString& number) const;

private:
    const AppContext& m_ctx;
};

// Registers the open plans as the source documents of "领用出库" issues.
void registerRequisitionPlanSource();

} // namespace tarvik
