#include "core/Schema.h"
#include "core/report/StoredPrint.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The print format of a goods receipt: the header with its type name; the
// printing code restricts it by the receipt number and adds the lines itself.
void seedReceiptPrintFormat(Database& db) {
    const QString master =
        u"SELECT Lib_入库单主表.入库单号, Lib_入库单主表.日期, Lib_入库单主表.交库单位, Lib_入库单主表.单位编号, "
        u"Lib_入库单主表.类型编号, Bas_移动类型表.类型名称, Lib_入库单主表.对应单号, Lib_入库单主表.支付方式, "
        u"Lib_入库单主表.合计金额, Lib_入库单主表.仓管员, Lib_入库单主表.制单员, Lib_入库单主表.质检员, "
        u"Lib_入库单主表.备注 FROM Lib_入库单主表 "
        u"LEFT JOIN Bas_移动类型表 ON (Bas_移动类型表.类型编号 = Lib_入库单主表.类型编号)"_s;
    seedPrintFormat(db, u"入库单"_s, master);
}

// The print format of a goods issue: the header with its type name; the
// printing code restricts it by the issue number and adds the lines itself.
void seedIssuePrintFormat(Database& db) {
    const QString master =
        u"SELECT Lib_出库单主表.出库单号, Lib_出库单主表.日期, Lib_出库单主表.对应单号, Lib_出库单主表.单位编号, "
        u"Lib_出库单主表.签收单位, Lib_出库单主表.类型编号, Bas_移动类型表.类型名称, Lib_出库单主表.仓管员, "
        u"Lib_出库单主表.签收人, Lib_出库单主表.生产单号, Lib_出库单主表.备注 FROM Lib_出库单主表 "
        u"LEFT JOIN Bas_移动类型表 ON (Bas_移动类型表.类型编号 = Lib_出库单主表.类型编号)"_s;
    seedPrintFormat(db, u"出库单"_s, master);
}

// The print format of a stocktaking note: the header; the printing code
// restricts it by the note number and adds the lines itself.
void seedStocktakingPrintFormat(Database& db) {
    const QString master =
        u"SELECT Lib_盘点单主表.盘点单号, Lib_盘点单主表.日期, Lib_盘点单主表.盘点日期, Lib_盘点单主表.盘点员, "
        u"Lib_盘点单主表.仓管员, Lib_盘点单主表.备注 FROM Lib_盘点单主表"_s;
    seedPrintFormat(db, u"盘点单"_s, master);
}

// The print format of an other-issue request: header and lines, each
// restricted by the request number when printed.
void seedOtherRequestPrintFormat(Database& db) {
    const QString master =
        u"SELECT 申请编号, 申请部门, 申请原因, 申请日期, 需求日期, 申请人, 填单人, 备注, 审批标志, 通过标志, 审批人, "
        u"审批日期, 审批意见, 出库标志, 出库单号 FROM Lib_其他出库申请单主表"_s;
    const QString detail =
        u"SELECT Lib_其他出库申请单子表.序号, Lib_其他出库申请单子表.物料编号, Bas_物料信息表.物料描述, "
        u"Bas_物料信息表.规格, Lib_其他出库申请单子表.单位, Lib_其他出库申请单子表.申请数量, "
        u"Lib_其他出库申请单子表.审批数量, Lib_其他出库申请单子表.备注 FROM Lib_其他出库申请单子表 "
        u"LEFT JOIN Bas_物料信息表 ON (Bas_物料信息表.物料编号 = Lib_其他出库申请单子表.物料编号)"_s;
    seedPrintFormat(db, u"其他出库申请单"_s, master, detail);
}

} // namespace

// Tables of the warehouse module and their upgrade steps.
void registerWarehouseSchema(SchemaCatalog& c) {
    const QString m = u"warehouse"_s;

    // Running counters of one material in its warehouse.
    c.table(m, u"Lib_库存信息表"_s)
        .id(u"序号"_s)
        .text(u"机构编号"_s, 2, true)
        .text(u"仓库编号"_s, 12)
        .text(u"物料编号"_s, 12, true)
        .real(u"实有库存"_s)
        .real(u"在途库存"_s)
        .real(u"在产库存"_s)
        .real(u"委外库存"_s)
        .real(u"平均成本"_s)
        .real(u"库存成本"_s)
        .real(u"最新单价"_s)
        .real(u"最低库存量"_s)
        .real(u"最高库存量"_s)
        .text(u"仓位编号"_s, 20)
        .text(u"备注"_s, 200)
        .index({u"机构编号"_s, u"物料编号"_s})
        .index({u"仓库编号"_s, u"物料编号"_s});

    // The stock movement journal: one row per posted line, appended only.
    c.table(m, u"Lib_库存变动表"_s)
        .bigId(u"序号"_s)
        .text(u"机构编号"_s, 2, true)
        .dateTime(u"单据日期"_s)
        .dateTime(u"创建日期"_s)
        .text(u"物料编号"_s, 12, true)
        .text(u"仓库编号"_s, 12)
        .real(u"入库数量"_s)
        .real(u"入库单价"_s)
        .real(u"出库数量"_s)
        .real(u"出库单价"_s)
        .text(u"类型编号"_s, 10)
        .text(u"对应单号"_s, 20)
        .text(u"单据类型"_s, 30)
        .real(u"当时库存"_s)
        .real(u"库存金额"_s)
        .text(u"创建人"_s, 24)
        .index({u"机构编号"_s, u"物料编号"_s})
        .index({u"机构编号"_s, u"仓库编号"_s})
        .index({u"对应单号"_s});

    // Goods receipt notes: stored once, never changed or deleted.
    c.table(m, u"Lib_入库单主表"_s)
        .number(u"入库单号"_s, 15)
        .dateTime(u"日期"_s)
        .text(u"交库单位"_s, 100)
        .text(u"单位编号"_s, 20)
        .text(u"类型编号"_s, 10)
        .text(u"对应单号"_s, 20)
        .text(u"机构编号"_s, 2, true)
        .text(u"支付方式"_s, 10)
        .real(u"合计金额"_s)
        .text(u"仓管员"_s, 24)
        .text(u"制单员"_s, 24)
        .text(u"质检员"_s, 24)
        .text(u"备注"_s, 200)
        .text(u"仓库编号"_s, 12)
        .index({u"机构编号"_s, u"日期"_s})
        .index({u"对应单号"_s});

    c.table(m, u"Lib_入库单子表"_s)
        .id(u"序号"_s)
        .text(u"入库单号"_s, 15, true)
        .text(u"物料编号"_s, 12, true)
        .real(u"单据数量"_s)
        .text(u"单据单位"_s, 12)
        .real(u"换算率"_s)
        .real(u"库存数量"_s)
        .real(u"单价"_s)
        .real(u"金额合计"_s)
        .real(u"费用单价"_s)
        .real(u"费用金额"_s)
        .text(u"备注"_s, 36)
        .text(u"仓库编号"_s, 12)
        .index({u"入库单号"_s})
        .index({u"物料编号"_s});

    // Goods issue notes: stored once, never changed or deleted. Written by
    // the issue window and by the saves that issue goods themselves
    // (deliveries, requisitions), always through the issue service.
    c.table(m, u"Lib_出库单主表"_s)
        .number(u"出库单号"_s, 15)
        .dateTime(u"日期"_s)
        .text(u"对应单号"_s, 20)
        .text(u"单位编号"_s, 20)
        .text(u"签收单位"_s, 100)
        .text(u"类型编号"_s, 10)
        .text(u"仓管员"_s, 24)
        .text(u"签收人"_s, 24)
        .text(u"生产单号"_s, 20)
        .text(u"机构编号"_s, 2, true)
        .text(u"备注"_s, 200)
        .index({u"机构编号"_s, u"日期"_s})
        .index({u"对应单号"_s});

    c.table(m, u"Lib_出库单子表"_s)
        .id(u"序号"_s)
        .text(u"出库单号"_s, 15, true)
        .text(u"物料编号"_s, 12, true)
        .text(u"单位"_s, 12)
        .real(u"数量"_s)
        .real(u"单价"_s)
        .real(u"金额合计"_s)
        .text(u"备注"_s, 100)
        .text(u"仓库编号"_s, 12)
        .index({u"出库单号"_s})
        .index({u"物料编号"_s});

    // Counter-sales notes: read by the "销售出库" issue, which closes them;
    // no window enters them.
    c.table(m, u"Sel_销售单主表"_s)
        .number(u"销售单号"_s, 15)
        .text(u"机构编号"_s, 2, true)
        .dateTime(u"日期"_s)
        .text(u"客户名称"_s, 100)
        .text(u"支付方式"_s, 10)
        .text(u"销售员"_s, 24)
        .real(u"销售总价"_s)
        .flag(u"完成标志"_s)
        .index({u"机构编号"_s, u"完成标志"_s});

    c.table(m, u"Sel_销售单子表"_s)
        .id(u"序号"_s)
        .text(u"销售单号"_s, 15, true)
        .text(u"物料编号"_s, 12, true)
        .real(u"销售数量"_s)
        .text(u"销售单位"_s, 12)
        .real(u"销售单价"_s)
        .real(u"成本单价"_s)
        .real(u"销售金额"_s)
        .real(u"成本金额"_s)
        .text(u"仓库编号"_s, 12)
        .index({u"销售单号"_s});

    // Stocktaking notes: the counted differences, posted at once; stored
    // once, never changed or deleted.
    c.table(m, u"Lib_盘点单主表"_s)
        .number(u"盘点单号"_s, 15)
        .dateTime(u"日期"_s)
        .dateTime(u"盘点日期"_s)
        .text(u"机构编号"_s, 2, true)
        .text(u"仓库编号"_s, 12)
        .text(u"盘点员"_s, 24)
        .text(u"仓管员"_s, 24)
        .text(u"会计员"_s, 24)
        .text(u"备注"_s, 200)
        .index({u"机构编号"_s, u"日期"_s});

    c.table(m, u"Lib_盘点单子表"_s)
        .id(u"序号"_s)
        .text(u"盘点单号"_s, 15, true)
        .text(u"物料编号"_s, 12, true)
        .text(u"仓库编号"_s, 12)
        .text(u"单位"_s, 12)
        .real(u"数量"_s)
        .real(u"单价"_s)
        .real(u"金额合计"_s)
        .text(u"备注"_s, 36)
        .index({u"盘点单号"_s})
        .index({u"物料编号"_s});

    // Other-issue requests: goods asked for outside production, approved
    // (automatically or by an approver) and then issued by a "其他出库" issue.
    c.table(m, u"Lib_其他出库申请单主表"_s)
        .number(u"申请编号"_s, 15)
        .text(u"机构编号"_s, 2, true)
        .text(u"申请部门"_s, 50)
        .text(u"申请原因"_s, 200)
        .dateTime(u"申请日期"_s)
        .dateTime(u"需求日期"_s)
        .text(u"申请人"_s, 24)
        .text(u"填单人"_s, 24)
        .text(u"备注"_s, 200)
        .flag(u"审批标志"_s)
        .flag(u"通过标志"_s)
        .text(u"审批人"_s, 24)
        .dateTime(u"审批日期"_s)
        .text(u"审批意见"_s, 200)
        .flag(u"出库标志"_s)
        .text(u"出库单号"_s, 15)
        .index({u"机构编号"_s, u"申请日期"_s});

    c.table(m, u"Lib_其他出库申请单子表"_s)
        .id(u"序号"_s)
        .text(u"申请编号"_s, 15, true)
        .text(u"物料编号"_s, 12, true)
        .text(u"单位"_s, 12)
        .real(u"申请数量"_s)
        .real(u"审批数量"_s) // 0 until an approver sets it
        .text(u"备注"_s, 50)
        .index({u"申请编号"_s});

    c.step(m, 1, [](Migrator& mg) { mg.createDeclaredTables(); });
    c.step(m, 2, [](Migrator& mg) { seedReceiptPrintFormat(mg.db()); });
    c.step(m, 3, [](Migrator& mg) {
        for (const QString& t : {u"Lib_出库单主表"_s, u"Lib_出库单子表"_s, u"Sel_销售单主表"_s, u"Sel_销售单子表"_s})
            mg.createTable(t);
    });
    c.step(m, 4, [](Migrator& mg) { seedIssuePrintFormat(mg.db()); });
    c.step(m, 5, [](Migrator& mg) {
        for (const QString& t : {u"Lib_盘点单主表"_s, u"Lib_盘点单子表"_s, u"Lib_其他出库申请单主表"_s,
                                 u"Lib_其他出库申请单子表"_s})
            mg.createTable(t);
        seedStocktakingPrintFormat(mg.db());
        seedOtherRequestPrintFormat(mg.db());
    });
}

} // namespace tarvik
