/*
 * Declares the production module's tables in the schema catalog and the numbered upgrade steps
 * that create them and seed three print formats. Each table is built by chained column calls, with
 * the column width as the second argument; a `true` third argument is given to key columns such as
 * order and organisation numbers. Three helpers in the anonymous namespace add the repeated column
 * groups: the process data columns from the shared field list, print-only columns, and runs of
 * numbered column names. Step 1 creates the declared tables; steps 3, 5 and 7 each create named
 * tables; steps 2, 4 and 5 store the print queries of orders, customer returns and requisition
 * plans.
 */
#include "core/Schema.h"
#include "core/report/StoredPrint.h"

// Plain data, included by path: the process data columns are declared once,
// with the record that reads and writes them.
#include "ProcessFieldList.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Wraps a null-terminated UTF-16 literal from the field list in a QString, since the field list's
// column names are plain `char16_t` pointers rather than QStrings.
QString str(const char16_t* s) { return QString::fromUtf16(s); }

// The process data columns of the sheet or of the order's copy: flags as
// flags, every other field as the text typed, at most its editor's width.
void addProcessColumns(TableDef& t, bool orderCopy) {
    // Each field carries two column names: `column` for the order's copy and `sheetColumn` for the
    // product's sheet. A null name means the field has no column on that table and is skipped, so
    // the two tables can hold different sets. Flags take the field's own default; every other
    // field becomes text of the field's width.
    for (const process::FieldDef& f : process::kFields) {
        const char16_t* column = orderCopy ? f.column : f.sheetColumn;
        if (!column) continue;
        if (process::isFlag(f))
            t.flag(str(column), f.defaultOn);
        else
            t.text(str(column), f.width);
    }
}

// Columns only print layouts read: texts, and flags where `flags` names them.
void addPrintColumns(TableDef& t, const QStringList& columns, const QStringList& flags = {}) {
    // Each name becomes a text column 100 wide unless it is listed in `flags`, in which case it
    // becomes a flag with the default setting. For example, on the sheet summary 生产流程_印刷 is in the
    // flag list and becomes a flag, while 版号 becomes text(100).
    for (const QString& c : columns) {
        if (flags.contains(c))
            t.flag(c);
        else
            t.text(c, 100);
    }
}

// Both ends are inclusive: numbered("烘箱温度", 1, 9) gives 烘箱温度1 through 烘箱温度9, nine names. When
// `from` is above `to` the list is empty.
QStringList numbered(const QString& stem, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << stem + QString::number(i);
    return out;
}

// The print format of a production order: the header with its client and
// product; the printing code adds the WHERE on the number and hands the
// materials, processes and process data to the layout itself.
void seedOrderPrintFormat(Database& db) {
    // LEFT JOINs keep an order printable when its client or product row is absent; those columns
    // then come back null. The client is matched on both 客户编号 and 机构编号, the product on 物料编号 alone.
    // The product's 物料描述 and 库存单位 are renamed 产品名称 and 单位 for the layout.
    const QString master =
        u"SELECT Pro_生产单主表.*, Bas_客户信息表.客户名称, Bas_客户信息表.联系人, Bas_客户信息表.联系电话, "
        u"Bas_物料信息表.物料描述 AS 产品名称, Bas_物料信息表.库存单位 AS 单位 FROM Pro_生产单主表 "
        u"LEFT JOIN Bas_客户信息表 ON (Bas_客户信息表.客户编号 = Pro_生产单主表.客户编号 "
        u"AND Bas_客户信息表.机构编号 = Pro_生产单主表.机构编号) "
        u"LEFT JOIN Bas_物料信息表 ON (Bas_物料信息表.物料编号 = Pro_生产单主表.物料编号)"_s;
    // Only a master query is passed: an order's materials, processes and process data reach the
    // layout from the printing code, not from a stored detail query.
    seedPrintFormat(db, u"生产单"_s, master);
}

// The print format of a customer return: the header with its customer, and
// the lines with their material; the printing code adds the WHERE on the number.
void seedReturnPrintFormat(Database& db) {
    // The header columns are listed one by one, not with `*`. The client is joined on its number
    // and the return's organisation, so it matches the order format's client join.
    const QString master =
        u"SELECT Sel_退货单主表.退货单号, Sel_退货单主表.日期, Sel_退货单主表.退货金额, Sel_退货单主表.客户编号, "
        u"Bas_客户信息表.客户名称, Bas_客户信息表.联系人, Bas_客户信息表.联系电话, Sel_退货单主表.退货原因, "
        u"Sel_退货单主表.经手人, Sel_退货单主表.录入员 FROM Sel_退货单主表 "
        u"LEFT JOIN Bas_客户信息表 ON (Bas_客户信息表.客户编号 = Sel_退货单主表.客户编号 "
        u"AND Bas_客户信息表.机构编号 = Sel_退货单主表.机构编号)"_s;
    // Each return line is joined to its material for 物料描述 and 规格; the line's own 单位, 单价 and 金额合计
    // are printed as stored.
    const QString detail =
        u"SELECT Sel_退货单子表.序号, Sel_退货单子表.物料编号, Bas_物料信息表.物料描述, Bas_物料信息表.规格, "
        u"Sel_退货单子表.单位, Sel_退货单子表.数量, Sel_退货单子表.单价, Sel_退货单子表.金额合计, "
        u"Sel_退货单子表.备注 FROM Sel_退货单子表 "
        u"LEFT JOIN Bas_物料信息表 ON (Bas_物料信息表.物料编号 = Sel_退货单子表.物料编号)"_s;
    seedPrintFormat(db, u"退货单"_s, master, detail);
}

// The print format of a requisition plan: the header with its order, client,
// product and department, and the lines with their material; the printing
// code adds the WHERE on the number.
void seedPlanPrintFormat(Database& db) {
    // Client and product are reached through the order's columns, not the plan's. A plan whose
    // order row is missing therefore prints client, product and order details as null. Both the
    // order and the department are matched within the plan's 机构编号.
    const QString master =
        u"SELECT Pro_领料计划主表.*, Pro_生产单主表.交货日期, Pro_生产单主表.订单编号, Pro_生产单主表.成品规格, "
        u"Pro_生产单主表.订单数量, Bas_客户信息表.客户名称, Bas_物料信息表.物料描述 AS 产品名称, Bas_部门信息表.部门名称 "
        u"FROM Pro_领料计划主表 LEFT JOIN Pro_生产单主表 ON (Pro_生产单主表.生产单号 = Pro_领料计划主表.生产单号 "
        u"AND Pro_生产单主表.机构编号 = Pro_领料计划主表.机构编号) "
        u"LEFT JOIN Bas_客户信息表 ON (Bas_客户信息表.客户编号 = Pro_生产单主表.客户编号 "
        u"AND Bas_客户信息表.机构编号 = Pro_生产单主表.机构编号) "
        u"LEFT JOIN Bas_物料信息表 ON (Bas_物料信息表.物料编号 = Pro_生产单主表.物料编号) "
        u"LEFT JOIN Bas_部门信息表 ON (Bas_部门信息表.部门编号 = Pro_领料计划主表.部门编号 "
        u"AND Bas_部门信息表.机构编号 = Pro_领料计划主表.机构编号)"_s;
    // The line columns line up with RequisitionLine: 需要数量, 领料数量, 单价 and 金额合计. 审批领量, the order's
    // earlier drawn count, is not selected.
    const QString detail =
        u"SELECT Pro_领料计划子表.序号, Pro_领料计划子表.物料编号, Bas_物料信息表.物料描述, Bas_物料信息表.规格, "
        u"Pro_领料计划子表.单位, Pro_领料计划子表.需要数量, Pro_领料计划子表.领料数量, Pro_领料计划子表.单价, "
        u"Pro_领料计划子表.金额合计, Pro_领料计划子表.备注 FROM Pro_领料计划子表 "
        u"LEFT JOIN Bas_物料信息表 ON (Bas_物料信息表.物料编号 = Pro_领料计划子表.物料编号)"_s;
    seedPrintFormat(db, u"领料计划"_s, master, detail);
}

} // namespace

// Tables of the production module and their upgrade steps.
void registerProductionSchema(SchemaCatalog& c) {
    // Module key under which every table and upgrade step below is registered.
    const QString m = u"production"_s;

    // Production orders: the header holds the order and its state columns.
    c.table(m, u"Pro_生产单主表"_s)
        .number(u"生产单号"_s, 20)
        .text(u"机构编号"_s, 2, true)
        .dateTime(u"单据日期"_s)
        .dateTime(u"交货日期"_s)
        .text(u"订单编号"_s, 30)
        .text(u"客户编号"_s, 12)
        .text(u"物料编号"_s, 20)
        .text(u"产品条码"_s, 30)
        .text(u"成品规格"_s, 50)
        .real(u"订单数量"_s)
        .real(u"单价"_s)
        .real(u"生产数量"_s)
        .real(u"工价"_s)
        .flag(u"委外标志"_s)
        .text(u"部门编号"_s, 12)
        .text(u"部门名称"_s, 100)
        .text(u"材料"_s, 100)
        .text(u"机台"_s, 50)
        .text(u"特别要求"_s, 1000)
        .text(u"备注"_s, 200)
        .text(u"制单员"_s, 24)
        .text(u"制版状态"_s, 12)
        .flag(u"审批标志"_s)
        .flag(u"通过标志"_s)
        .text(u"审批人"_s, 24)
        .dateTime(u"审批日期"_s)
        .text(u"审批意见"_s, 200)
        .flag(u"领料标志"_s)
        .text(u"领料状态"_s, 12)
        .flag(u"入库标志"_s)
        .text(u"入库状态"_s, 12)
        .real(u"入库数量"_s)
        .flag(u"送货标志"_s)
        .text(u"送货状态"_s, 12)
        .real(u"已送数量"_s)
        .flag(u"完成标志"_s)
        .text(u"排产编号"_s, 24)
        .dateTime(u"排产日期"_s)
        .flag(u"排产标志"_s)
        .text(u"生产班组"_s, 50)
        // Read by print layouts, scheduling and delivery; no window writes them.
        .text(u"客户订单号"_s, 30)
        .dateTime(u"付制日期"_s)
        .text(u"公差"_s, 50)
        .real(u"扎重"_s)
        .text(u"质量标准"_s, 100)
        .text(u"生产车间"_s, 50)
        .text(u"生产电脑码"_s, 50)
        .text(u"版类"_s, 50)
        .text(u"色相确认"_s, 50)
        .text(u"成品形状"_s, 50)
        .integer(u"产品层数"_s)
        .text(u"采购部确认"_s, 200)
        .real(u"成本单价"_s)
        .real(u"领用材料总成本"_s)
        .dateTime(u"生产日期"_s)
        .flag(u"处理标志"_s)
        .text(u"注意事项"_s, 200)
        .text(u"制袋类型"_s, 50)
        .text(u"业务员"_s, 24)
        .index({u"机构编号"_s, u"完成标志"_s, u"通过标志"_s})
        .index({u"机构编号"_s, u"客户编号"_s})
        .index({u"物料编号"_s});

    // The order's materials. 需要数量 is the order's need, and 已领数量 follows each requisition plan
    // saved against the order.
    c.table(m, u"Pro_生产单物料子表"_s)
        .id(u"序号"_s)
        .text(u"生产单号"_s, 20, true)
        .text(u"部件名称"_s, 50)
        .text(u"物料编号"_s, 20, true)
        .text(u"单位"_s, 12)
        .real(u"单位用量"_s)
        .real(u"需要数量"_s)
        .real(u"库存数量"_s)
        .real(u"差额"_s)
        .text(u"备注"_s, 100)
        .real(u"已领数量"_s)
        .index({u"生产单号"_s})
        .index({u"物料编号"_s});

    // The order's processes, one row per process, with their rate, planned count, finished count
    // and scrap.
    c.table(m, u"Pro_生产工序子表"_s)
        .id(u"序号"_s)
        .text(u"生产单号"_s, 20, true)
        .text(u"工序编号"_s, 12, true)
        .text(u"工序内容"_s, 200)
        .real(u"工序单价"_s)
        .real(u"生产数量"_s)
        .text(u"备注"_s, 100)
        .real(u"完成数量"_s)
        .real(u"废品总数"_s)
        .index({u"生产单号"_s});

    // The order's copy of its product's process data: one row per order.
    TableDef& orderProcess = c.table(m, u"Pro_生产单工艺子表"_s).id(u"序号"_s).text(u"生产单号"_s, 20, true);
    // `true` selects each field's order-copy column name. The print-only columns follow, and four
    // of them (吹膜 and the three 制袋 kinds) are flags.
    addProcessColumns(orderProcess, true);
    addPrintColumns(orderProcess,
                    {u"印刷材料"_s, u"产品类型"_s, u"产品编号"_s, u"单重"_s, u"材料规格"_s, u"模具类型"_s,
                     u"模具编号"_s, u"吹膜"_s, u"底封制袋"_s, u"欧式制袋"_s, u"联合制袋"_s, u"吹膜总长"_s,
                     u"吹膜类型"_s, u"温控_一段"_s, u"温控_二段"_s, u"温控_三段"_s, u"温控_四段"_s, u"放料张力"_s,
                     u"放料牵引"_s, u"收料张力"_s, u"收料牵引"_s, u"印刷机速"_s, u"印放张力"_s, u"复放张力"_s,
                     u"复收料张力"_s, u"烘道张力"_s, u"胶水型号"_s, u"湿上胶量"_s, u"上胶宽度"_s, u"分切_卷径"_s,
                     u"纸芯直径"_s, u"接头数"_s, u"分切_电眼距"_s, u"分切_计米"_s, u"分切_定米"_s,
                     u"分切_每卷长度"_s, u"袋长"_s, u"袋宽"_s, u"侧宽"_s, u"底宽"_s, u"左封"_s, u"右封"_s, u"刀型"_s,
                     u"专用箱"_s, u"原料袋"_s, u"标准箱"_s, u"瓦楞纸卷"_s, u"打包带"_s, u"切袋_补片颜色"_s,
                     u"品质要求"_s, u"其它要求"_s, u"工艺路线"_s, u"工艺技术文件"_s, u"生产率"_s},
                    {u"吹膜"_s, u"底封制袋"_s, u"欧式制袋"_s, u"联合制袋"_s});
    // A unique key on the order number keeps this copy at one row per order.
    orderProcess.unique({u"生产单号"_s});

    // The material summary of the shop-floor sheet: one row per order.
    TableDef& summary = c.table(m, u"Pro_生产工艺子表"_s)
                            .id(u"序号"_s)
                            .text(u"生产单号"_s, 20, true)
                            .text(u"印刷基材"_s, 200)
                            .text(u"印刷1数量"_s, 50)
                            .text(u"印刷基材二"_s, 200)
                            .text(u"印刷2数量"_s, 50)
                            .text(u"复合基材一"_s, 200)
                            .text(u"复合1数量"_s, 50)
                            .text(u"复合基材二"_s, 200)
                            .text(u"复合2数量"_s, 50)
                            .text(u"复合基材三"_s, 200)
                            .text(u"复合3数量"_s, 50)
                            .text(u"复合基材四"_s, 200)
                            .text(u"复合4数量"_s, 50);
    // The six production-step names serve twice: as column names inside the list and as the flag
    // list, so these six become flags and the rest become text(100).
    const QStringList stepFlags = {u"生产流程_印刷"_s, u"生产流程_复合"_s, u"生产流程_分切"_s, u"生产流程_制袋"_s,
                                   u"生产流程_里印"_s, u"生产流程_表印"_s};
    // Concatenation order sets the column order: the plate columns, the six step flags, then
    // 烘箱温度1–9 after 材料备注 and 烘道温度1–4 after 固化.
    addPrintColumns(summary,
                    QStringList{u"版号"_s, u"版长"_s, u"版周"_s, u"颜色数"_s} + stepFlags +
                        QStringList{u"通道数"_s, u"材料备注"_s} + numbered(u"烘箱温度"_s, 1, 9) +
                        QStringList{u"印刷速度"_s, u"印刷备注"_s, u"胶粘剂型号配比"_s, u"上胶干量"_s, u"涂布辊型号"_s,
                                    u"压辊长"_s, u"固化"_s} +
                        numbered(u"烘道温度"_s, 1, 4) +
                        QStringList{u"上胶辊压力"_s, u"复合辊压力"_s, u"复合速度"_s, u"干复备注"_s, u"切宽"_s,
                                    u"切卷数"_s, u"卷径"_s, u"长度"_s, u"切刀位置"_s, u"接头数"_s, u"接头要求"_s,
                                    u"收卷方向"_s, u"袋长"_s, u"袋宽"_s, u"侧宽"_s, u"底宽"_s, u"接链"_s, u"冲口"_s,
                                    u"封口_上"_s, u"封口_下"_s, u"封口_边"_s, u"封口_背"_s, u"封口_左"_s,
                                    u"封口_右"_s, u"封口_其它"_s, u"包装"_s, u"质量要求"_s, u"特别提示"_s,
                                    u"物料编号"_s},
                    stepFlags);
    // One summary row per order, held by a unique key on the order number.
    summary.unique({u"生产单号"_s});

    // Declares no 序号 id column; the unique order number is the only key, so each order has at most
    // one row of three pictures.
    c.table(m, u"Pro_生产单图片子表"_s)
        .text(u"生产单号"_s, 20, true)
        .blob(u"图一"_s)
        .blob(u"图二"_s)
        .blob(u"图三"_s)
        .unique({u"生产单号"_s});

    // Per-order tables that only an order's deletion touches.
    c.table(m, u"Pro_生产工艺子表2"_s).id(u"序号"_s).text(u"生产单号"_s, 20, true).text(u"备注"_s, 200).index(
        {u"生产单号"_s});
    // Colour matching per order, several rows per order, indexed by order number.
    c.table(m, u"Pro_生产配色子表"_s)
        .id(u"序号"_s)
        .text(u"生产单号"_s, 20, true)
        .text(u"颜色"_s, 50)
        .text(u"配比"_s, 100)
        .text(u"备注"_s, 200)
        .index({u"生产单号"_s});

    // Progress entries per order, process and worker.
    c.table(m, u"Pro_生产进度表"_s)
        .bigId(u"序号"_s)
        .text(u"生产单号"_s, 20, true)
        .text(u"物料编号"_s, 12)
        .text(u"部件名称"_s, 100)
        .dateTime(u"日期"_s)
        .text(u"机台号"_s, 50)
        .text(u"工序编号"_s, 12)
        .text(u"工序名称"_s, 100)
        .text(u"工序内容"_s, 200)
        .real(u"工序单价"_s)
        .text(u"班组名称"_s, 50)
        .text(u"员工编号"_s, 24)
        .text(u"员工姓名"_s, 24)
        .real(u"接收数量"_s)
        .real(u"完成数量"_s)
        .real(u"合格数量"_s)
        .real(u"废品数量"_s)
        .real(u"耗用工时"_s)
        .real(u"加班工时"_s)
        .real(u"工资倍率"_s)
        .real(u"金额合计"_s)
        .text(u"材料批号"_s, 50)
        .text(u"材料规格"_s, 50)
        .real(u"发料数量"_s)
        .real(u"本批应做"_s)
        .text(u"检验结论"_s, 100)
        .real(u"次品数量"_s)
        .real(u"成品合格率"_s)
        .text(u"录入员"_s, 24)
        .text(u"质检员"_s, 24)
        .text(u"备注"_s, 200)
        .text(u"机构编号"_s, 2, true)
        .index({u"生产单号"_s})
        .index({u"机构编号"_s, u"日期"_s});

    // A product's process sheet: one row per product.
    TableDef& sheet = c.table(m, u"Bas_产品工艺子表"_s)
                          .text(u"物料编号"_s, 12, true)
                          .text(u"产品编号"_s, 50)
                          .real(u"单重"_s);
    // `false` selects each field's sheet column name; fields without one get no column on the
    // sheet.
    addProcessColumns(sheet, false);
    // The sheet's own columns follow the process data. The unique key on 物料编号 allows one sheet per
    // product.
    sheet.text(u"工艺技术文件"_s, 200)
        .text(u"工艺员"_s, 24)
        .text(u"审批人"_s, 24)
        .text(u"制单员"_s, 24)
        .text(u"机构编号"_s, 2, true)
        .dateTime(u"日期"_s)
        .unique({u"物料编号"_s})
        .index({u"机构编号"_s});

    // Colour matching per product; sheets only delete its rows.
    c.table(m, u"Bas_产品配色子表"_s)
        .id(u"序号"_s)
        .text(u"物料编号"_s, 12, true)
        .text(u"颜色"_s, 50)
        .text(u"配比"_s, 100)
        .text(u"备注"_s, 200)
        .index({u"物料编号"_s});

    // Delivery notes: the goods a customer receives against its orders.
    c.table(m, u"Pro_生产送货单主表"_s)
        .number(u"送货单号"_s, 15)
        .dateTime(u"日期"_s)
        .text(u"客户编号"_s, 20)
        .text(u"送货人"_s, 24)
        .text(u"备注"_s, 200)
        .text(u"摘要"_s, 200)
        .text(u"支付方式"_s, 10)
        .real(u"已收金额"_s)
        .real(u"金额合计"_s)
        .text(u"机构编号"_s, 2, true)
        .flag(u"完成标志"_s)
        .flag(u"出库标志"_s)
        .text(u"出库单号"_s, 15)
        .flag(u"占用标志"_s)
        .flag(u"回单标志"_s)
        .text(u"发票情况"_s, 50)
        .text(u"发货方式"_s, 50)
        .flag(u"审批标志"_s)
        .flag(u"通过标志"_s)
        .text(u"审批人"_s, 24)
        .text(u"审批意见"_s, 200)
        .dateTime(u"审批日期"_s)
        .text(u"创建人"_s, 24)
        .dateTime(u"创建日期"_s)
        .index({u"机构编号"_s, u"日期"_s})
        .index({u"机构编号"_s, u"出库标志"_s});

    // Delivery lines name their production order. The index on 生产单号 serves lookups of an order's
    // deliveries.
    c.table(m, u"Pro_生产送货单子表"_s)
        .id(u"序号"_s)
        .text(u"送货单号"_s, 15, true)
        .text(u"生产单号"_s, 20)
        .text(u"物料编号"_s, 12, true)
        .real(u"送货数量"_s)
        .real(u"已送数量"_s)
        .text(u"单位"_s, 12)
        .real(u"应收单价"_s)
        .real(u"应收金额"_s)
        .real(u"开单单价"_s)
        .real(u"开单金额"_s)
        .text(u"备注"_s, 100)
        .text(u"客户订单号"_s, 30)
        .text(u"客户图号"_s, 50)
        .real(u"总重量"_s)
        .text(u"订单编号"_s, 30)
        .real(u"重量"_s)
        .text(u"箱数"_s, 50)
        .real(u"合计重量"_s)
        .text(u"装箱单"_s, 50)
        .index({u"送货单号"_s})
        .index({u"生产单号"_s});

    // Customer returns: never changed or deleted.
    c.table(m, u"Sel_退货单主表"_s)
        .number(u"退货单号"_s, 15)
        .text(u"机构编号"_s, 2, true)
        .dateTime(u"日期"_s)
        .real(u"退货金额"_s)
        .text(u"客户编号"_s, 20)
        .text(u"退货原因"_s, 200)
        .text(u"经手人"_s, 24)
        .text(u"录入员"_s, 24)
        .index({u"机构编号"_s, u"日期"_s});

    // Return lines: 数量 at 单价 gives 金额合计, as stored by the entry.
    c.table(m, u"Sel_退货单子表"_s)
        .id(u"序号"_s)
        .text(u"退货单号"_s, 15, true)
        .text(u"物料编号"_s, 12, true)
        .text(u"单位"_s, 12)
        .real(u"单价"_s)
        .real(u"数量"_s)
        .real(u"金额合计"_s)
        .text(u"备注"_s, 50)
        .index({u"退货单号"_s});

    // Requisition plans: what the shop floor draws for one production order.
    c.table(m, u"Pro_领料计划主表"_s)
        .number(u"计划编号"_s, 20)
        .text(u"生产单号"_s, 20, true)
        .dateTime(u"日期"_s)
        .text(u"机构编号"_s, 12, true)
        .text(u"部门编号"_s, 12)
        .text(u"领料人"_s, 24)
        .text(u"备注"_s, 200)
        .flag(u"完成标志"_s)
        .text(u"出库单号"_s, 20)
        .text(u"创建人"_s, 24)
        .dateTime(u"创建日期"_s)
        .index({u"机构编号"_s, u"完成标志"_s})
        .index({u"生产单号"_s});

    // Plan lines. 审批领量 holds the order line's 已领数量 as it stood before this plan, and 金额合计 is 领料数量
    // × 单价 at two decimals, as computed by RequisitionLine::amount().
    c.table(m, u"Pro_领料计划子表"_s)
        .id(u"序号"_s)
        .text(u"计划编号"_s, 20, true)
        .text(u"物料编号"_s, 12, true)
        .real(u"需要数量"_s)
        .real(u"领料数量"_s)
        .real(u"审批领量"_s)
        .text(u"单位"_s, 12)
        .real(u"单价"_s)
        .real(u"金额合计"_s)
        .text(u"备注"_s, 100)
        .index({u"计划编号"_s});

    // Send-to-warehouse notes: never changed or deleted.
    c.table(m, u"Pro_生产送库单主表"_s)
        .number(u"送库编号"_s, 15)
        .text(u"生产单号"_s, 20, true)
        .dateTime(u"日期"_s)
        .text(u"部门编号"_s, 12)
        .text(u"送库人"_s, 24)
        .text(u"机构编号"_s, 2, true)
        .text(u"备注"_s, 200)
        .flag(u"完成标志"_s)
        .flag(u"入库标志"_s)
        .text(u"创建人"_s, 24)
        .dateTime(u"创建日期"_s)
        .index({u"机构编号"_s, u"日期"_s})
        .index({u"机构编号"_s, u"入库标志"_s});

    // Send-to-warehouse lines, each a material, quantity, unit price and total weight, indexed by
    // note number.
    c.table(m, u"Pro_生产送库单子表"_s)
        .id(u"序号"_s)
        .text(u"送库编号"_s, 15, true)
        .text(u"物料编号"_s, 12, true)
        .real(u"送库数量"_s)
        .text(u"单位"_s, 12)
        .real(u"单价"_s)
        .text(u"备注"_s, 36)
        .real(u"总重量"_s)
        .index({u"送库编号"_s});

    // Step 1 creates the tables declared in this catalog through the migrator.
    c.step(m, 1, [](Migrator& mg) { mg.createDeclaredTables(); });
    // Seeds the order print format in its own step, after step 1 has created the tables its query
    // reads.
    c.step(m, 2, [](Migrator& mg) { seedOrderPrintFormat(mg.db()); });
    // Creates the delivery note and customer return tables by name.
    c.step(m, 3, [](Migrator& mg) {
        for (const QString& t : {u"Pro_生产送货单主表"_s, u"Pro_生产送货单子表"_s, u"Sel_退货单主表"_s, u"Sel_退货单子表"_s})
            mg.createTable(t);
    });
    // Seeds the return print format after step 3 has created the return tables it reads.
    c.step(m, 4, [](Migrator& mg) { seedReturnPrintFormat(mg.db()); });
    // The plan tables are created before the plan print format is seeded, because that format's
    // queries read them.
    c.step(m, 5, [](Migrator& mg) {
        mg.createTable(u"Pro_领料计划主表"_s);
        mg.createTable(u"Pro_领料计划子表"_s);
        seedPlanPrintFormat(mg.db());
    });
    // Creates the send-to-warehouse note tables by name.
    c.step(m, 7, [](Migrator& mg) {
        mg.createTable(u"Pro_生产送库单主表"_s);
        mg.createTable(u"Pro_生产送库单子表"_s);
    });
}

} // namespace tarvik
