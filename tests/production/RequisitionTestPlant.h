#pragma once

// A small plant for requisition-plan tests: an approved order drawing one
// material, that material's stock row behind another organisation's, and a
// bill of materials for the order's product.

#include "core/Database.h"
#include "core/Session.h"
#include "production/RequisitionPlans.h"

#include <QDate>
#include <QString>
#include <tuple>

namespace tarvik::test {

inline const QString kOrder = QStringLiteral("18PN20261201001");

// An approved order for 2000 bags of P drawing M1 (need `need`, 100 drawn);
// M1 has 180 in stock at 12.345678 in this organisation, behind an earlier
// row of another organisation; M2 and M3 are in P's bill of materials, M3
// was never received.
inline void seedRequisitionPlant(Database& db, double need = 250) {
    using namespace Qt::StringLiterals;
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('D1', '制袋车间', '18')"_s);
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('C01', '东方食品有限公司', '18')"_s);
    for (const auto& [no, name, unit] :
         QList<std::tuple<QString, QString, QString>>{{u"P"_s, u"茶叶自立袋"_s, u"个"_s},
                                                      {u"M1"_s, u"BOPP印刷膜"_s, u"公斤"_s},
                                                      {u"M2"_s, u"PE热封膜"_s, u"公斤"_s},
                                                      {u"M3"_s, u"拉链"_s, u"米"_s}})
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 仓库编号, 机构编号) "
                u"VALUES (?, ?, '0.03*520', ?, '1801', '18')"_s,
                {no, name, unit});
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
            u"VALUES ('19', '1901', 'M1', 999, 999, 1)"_s);
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
            u"VALUES ('18', '1801', 'M1', 180, 2222.22204, 12.345678)"_s);
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
            u"VALUES ('18', '1801', 'M2', 5000, 10000, 2)"_s);
    db.exec(u"INSERT INTO Pro_生产单主表 (生产单号, 机构编号, 单据日期, 订单编号, 客户编号, 物料编号, 订单数量, 审批标志, "
            u"通过标志, 完成标志, 委外标志, 领料标志, 领料状态, 制单员) "
            u"VALUES (?, '18', ?, 'DF-118', 'C01', 'P', 2000, 1, 1, 0, 0, 0, '没有', '王芳')"_s,
            {kOrder, QDateTime(QDate(2026, 12, 8), QTime(0, 0))});
    db.exec(u"INSERT INTO Pro_生产单物料子表 (生产单号, 物料编号, 单位, 需要数量, 已领数量, 备注) "
            u"VALUES (?, 'M1', '公斤', ?, 100, '批号A')"_s,
            {kOrder, need});
    db.exec(u"INSERT INTO Bas_物料BOM表 (机构编号, 物料编号, 子物料号, 数量, 损耗率) VALUES ('18', 'P', 'M2', 0.12, 0.05)"_s);
    db.exec(u"INSERT INTO Bas_物料BOM表 (机构编号, 物料编号, 子物料号, 数量, 损耗率) VALUES ('18', 'P', 'M3', 0.4, 0)"_s);
}

// The order's plan as opened, with a department and a person who draws.
inline RequisitionPlan planOf(const AppContext& ctx, const QDate& day) {
    const ResultOf<RequisitionPlan> p = RequisitionPlanService(ctx).open(kOrder);
    if (!p) qFatal("%s", qPrintable(p.message()));
    RequisitionPlan plan = p.value();
    plan.department = QStringLiteral("D1");
    plan.drawer = QStringLiteral("O'Neil 李");
    plan.date = day;
    return plan;
}

} // namespace tarvik::test
