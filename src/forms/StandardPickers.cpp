/*
 * Registers the warehouse and department pickers under their window kinds. Each factory fills a
 * TablePickerSetup and returns a new TablePicker built from it, so a picker is created only when
 * its kind is opened.
 */
#include "forms/PickerWindow.h"
#include "forms/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The warehouse and department pickers every document uses.
void registerFormsWindows(WindowRegistry& registry) {
    registry.add(u"Pub_ListLibBoxForm"_s, [](AppContext& ctx) -> FunctionWindow* {
        TablePickerSetup s;
        s.caption = u"仓库信息列表"_s;
        s.table = u"Bas_仓库信息表"_s;
        s.columns = {GridColumn::text(u"仓库编号"_s, u"仓库编号"_s, 90), GridColumn::text(u"仓库名称"_s, u"仓库名称"_s, 160),
                     GridColumn::text(u"仓库用途"_s, u"仓库用途"_s, 200)};
        s.searchColumns = {{u"仓库名称"_s, u"仓库名称"_s}};
        // Constant SQL text restricts the warehouse list to rows whose 盘点标志 is 0.
        s.fixedCondition = u"盘点标志 = 0"_s;
        s.orderBy = u"仓库编号"_s;
        // A caller's condition picks one warehouse name exactly.
        s.conditionIsExactName = true;
        // Only callers with these return tags receive a choice.
        s.knownTags = {u"物料信息设置"_s, u"仓库数据导入"_s, u"半成品入库录入"_s, u"半成品出库录入"_s,
                       u"库存初始化"_s, u"期初库存导入"_s};
        return new TablePicker(ctx, s);
    });
    registry.add(u"Pub_ListDeptForm"_s, [](AppContext& ctx) -> FunctionWindow* {
        TablePickerSetup s;
        s.caption = u"部门信息列表"_s;
        s.table = u"Bas_部门信息表"_s;
        s.columns = {GridColumn::text(u"部门编号"_s, u"部门编号"_s, 90), GridColumn::text(u"部门名称"_s, u"部门名称"_s, 160),
                     GridColumn::text(u"部门主管"_s, u"部门主管"_s, 100)};
        // The first pair, 部门名称, is the default search column.
        s.searchColumns = {{u"部门名称"_s, u"部门名称"_s}, {u"部门编号"_s, u"部门编号"_s}, {u"部门主管"_s, u"部门主管"_s}};
        s.orderBy = u"部门编号"_s;
        s.knownTags = {u"员工信息设置"_s, u"领料单录入"_s,   u"送库单录入"_s, u"入库单录入"_s,   u"半成品入库录入"_s,
                       u"半成品出库录入"_s, u"出库单录入"_s, u"送库统计"_s,   u"领料统计"_s,     u"领料对照"_s,
                       u"其他出库申请"_s, u"入库单分类统计"_s, u"出库单分类统计"_s};
        s.emptyChooseMessage = u"没有可以选择的记录, 请先查询出记录再进行选择!"_s;
        return new TablePicker(ctx, s);
    });
}

} // namespace tarvik
