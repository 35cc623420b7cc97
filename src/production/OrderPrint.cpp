#include "production/ProductionOrders.h"

#include "core/Database.h"
#include "core/Rights.h"
#include "core/Workflow.h"
#include "core/report/StoredPrint.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kFormat = u"生产单"_s;              // 报表名称 of the order's print format row
const QString kKey = u"Pro_生产单主表.生产单号"_s; // what its stored statement is restricted by
const QString kOutsourced = u"委外生产单"_s;
const QString kDefaultChoice = u"生产工艺总表"_s;

// The sets every order layout reads beside the stored header (MainDB): the
// materials (SubDB), the processes (FlowDB), the process data (ArtDB) and the
// material summary (GYDB). Materials and processes gone from the master stay,
// with empty names.
QList<DataSet> orderSets(Database& db, const QString& number) {
    return {
        loadDataSet(db, u"SubDB"_s,
                    u"SELECT s.物料编号, m.物料描述, m.规格 AS 规格型号, s.单位, s.单位用量, s.需要数量, s.库存数量, s.差额, "
                    u"s.备注, s.部件名称, s.已领数量, '' AS 工序 FROM Pro_生产单物料子表 s "
                    u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = s.物料编号 WHERE s.生产单号 = ? ORDER BY s.序号"_s,
                    {number}),
        loadDataSet(db, u"FlowDB"_s,
                    u"SELECT p.工序编号, f.工序名称, p.工序内容, p.工序单价 AS 工价, p.生产数量 AS 产量, h.机台 AS 机台号, "
                    u"h.生产班组, '' AS 操作员工, p.备注 FROM Pro_生产工序子表 p "
                    u"JOIN Pro_生产单主表 h ON h.生产单号 = p.生产单号 "
                    u"LEFT JOIN Bas_工序信息表 f ON f.工序编号 = p.工序编号 AND f.机构编号 = h.机构编号 "
                    u"WHERE p.生产单号 = ? ORDER BY p.序号"_s,
                    {number}),
        loadDataSet(db, u"ArtDB"_s, u"SELECT * FROM Pro_生产单工艺子表 WHERE 生产单号 = ?"_s, {number}),
        loadDataSet(db, u"GYDB"_s, u"SELECT * FROM Pro_生产工艺子表 WHERE 生产单号 = ?"_s, {number}),
    };
}

// The order's 委外标志, or nothing when the organisation has no such order.
std::optional<bool> outsourcedFlag(const AppContext& ctx, const QString& number) {
    Query q(ctx.db(), u"SELECT 委外标志 FROM Pro_生产单主表 WHERE 生产单号 = ? AND 机构编号 = ?"_s);
    q.bind(number).bind(ctx.organCode()).exec();
    if (!q.next()) return std::nullopt;
    return q.value(0).toInt() != 0;
}

const QString kGone = u"该生产单已不存在, 请重新查询!"_s;

} // namespace

ResultOf<RenderedReport> ProductionOrderService::print(const QString& function, const QString& number,
                                                       const QString& choice) const {
    const std::optional<bool> outsourced = number.isEmpty() ? std::nullopt : outsourcedFlag(m_ctx, number);
    if (!outsourced) return Result::fail(kGone);
    // The layout: 委外生产单 for an outsourced order, else the chosen one of
    // the fixed list (the file name comes only from that list).
    QString layout = *outsourced ? kOutsourced : choice;
    if (!*outsourced && !printChoices().contains(layout)) layout = kDefaultChoice;
    StoredPrintRequest request;
    request.function = function;
    request.reportName = kFormat;
    request.keyColumn = kKey;
    request.documentNo = number;
    request.layoutName = layout;
    request.ownSets = orderSets(m_ctx.db(), number);
    return printStoredDocument(m_ctx, request);
}

ResultOf<RenderedReport> ProductionOrderService::printDispatch(const QString& function, const QString& number) const {
    if (number.isEmpty() || !outsourcedFlag(m_ctx, number)) return Result::fail(kGone);
    if (Result gate = requireRight(m_ctx, function, u"打印"_s); !gate) return gate;
    if (!m_ctx.db().exists(u"SELECT 1 FROM Pro_生产工序子表 WHERE 生产单号 = ?"_s, {number}))
        return Result::fail(u"没有输入工序内容，不能打印派工单！"_s);
    StoredPrintRequest request;
    request.function = function;
    request.reportName = kFormat;
    request.keyColumn = kKey;
    request.documentNo = number;
    request.layoutName = u"派工单"_s;
    request.ownSets = orderSets(m_ctx.db(), number);
    request.texts = {{u"Memo1"_s, m_ctx.session().organName}};
    return printStoredDocument(m_ctx, request);
}

ResultOf<RenderedReport> ProductionOrderService::printSchedule(const QList<ScheduleRow>& rows) const {
    DataSet grid;
    grid.name = u"MainDB"_s;
    grid.columns = {u"生产单号"_s, u"生产班组"_s, u"生产机台"_s, u"排产编号"_s, u"排产日期"_s, u"交货日期"_s,
                    u"物料编号"_s, u"产品名称"_s, u"规格"_s,     u"单位"_s,     u"数量"_s,     u"工艺要求"_s,
                    u"备注"_s,     u"客户编号"_s, u"公差"_s,     u"扎重"_s,     u"质量标准"_s};
    for (const ScheduleRow& r : rows)
        grid.rows.append({r.number, r.team, r.machine, r.scheduleNo, r.scheduleDate, r.due, r.product, r.productName,
                          r.size, r.unit, r.quantity, r.special, r.remark, r.client, r.tolerance, r.bundleWeight,
                          r.qualityStandard});
    ResultOf<RenderedReport> out = printOwnResult(m_ctx, scheduleFunction(), u"生产排期表"_s, {grid},
                                                  {{u"Memo100"_s, m_ctx.session().organName}});
    if (out) addWorkflow(m_ctx, u"打印生产排期表"_s);
    return out;
}

} // namespace tarvik
