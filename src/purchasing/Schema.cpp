#include "core/Schema.h"
#include "core/report/StoredPrint.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The print format of a purchase order: the header with its provider, and the
// lines with their material; the printing code adds the WHERE on the number.
void seedPrintFormat(Database& db) {
    const QString master =
        u"SELECT Pur_采购单主表.采购单号, Pur_采购单主表.日期, Pur_采购单主表.到货日期, Pur_采购单主表.供应商编号, "
        u"Bas_供应商信息表.供应商名称, Bas_供应商信息表.联系人, Bas_供应商信息表.联系电话, Bas_供应商信息表.传真号码, "
        u"Bas_供应商信息表.联系地址, Pur_采购单主表.发票类型, Pur_采购单主表.结算方式, Pur_采购单主表.订金金额, "
        u"Pur_采购单主表.创建人, Pur_采购单主表.备注, Pur_采购单主表.审批人 FROM Pur_采购单主表 "
        u"LEFT JOIN Bas_供应商信息表 ON (Bas_供应商信息表.供应商编号 = Pur_采购单主表.供应商编号 "
        u"AND Bas_供应商信息表.机构编号 = Pur_采购单主表.机构编号)"_s;
    const QString detail =
        u"SELECT Pur_采购单子表.序号, Pur_采购单子表.物料编号, Bas_物料信息表.物料描述, Bas_物料信息表.规格, "
        u"Pur_采购单子表.单位, Pur_采购单子表.采购数量, Pur_采购单子表.单价, Pur_采购单子表.金额合计, "
        u"Pur_采购单子表.备注 FROM Pur_采购单子表 "
        u"LEFT JOIN Bas_物料信息表 ON (Bas_物料信息表.物料编号 = Pur_采购单子表.物料编号)"_s;
    seedPrintFormat(db, u"采购订单"_s, master, detail);
}

// The print format of a purchase return: the header with its supplier; the
// printing code restricts it by the return number and adds the lines itself.
void seedPurchaseReturnPrintFormat(Database& db) {
    const QString master =
        u"SELECT Pur_购退单主表.购退单号, Pur_购退单主表.日期, Pur_购退单主表.供应商编号, Bas_供应商信息表.供应商名称, "
        u"Bas_供应商信息表.联系人, Bas_供应商信息表.联系电话, Bas_供应商信息表.联系地址, Pur_购退单主表.采购单号, "
        u"Pur_购退单主表.购退原因, Pur_购退单主表.结算方式, Pur_购退单主表.处理方式, Pur_购退单主表.审批人, "
        u"Pur_购退单主表.创建人, Pur_购退单主表.备注 FROM Pur_购退单主表 "
        u"LEFT JOIN Bas_供应商信息表 ON (Bas_供应商信息表.供应商编号 = Pur_购退单主表.供应商编号 "
        u"AND Bas_供应商信息表.机构编号 = Pur_购退单主表.机构编号)"_s;
    seedPrintFormat(db, u"购退单"_s, master);
}

} // namespace

// Tables of the purchasing module and their upgrade steps.
void registerPurchasingSchema(SchemaCatalog& c) {
    const QString m = u"purchasing"_s;

    c.table(m, u"Pur_采购单主表"_s)
        .number(u"采购单号"_s, 15)
        .text(u"机构编号"_s, 2, true)
        .dateTime(u"日期"_s)
        .dateTime(u"到货日期"_s)
        .text(u"供应商编号"_s, 20)
        .text(u"发票类型"_s, 20)
        .text(u"结算方式"_s, 10)
        .real(u"订金金额"_s)
        .real(u"到货金额"_s)
        .real(u"已开票额"_s)
        .flag(u"入库标志"_s)
        .text(u"入库单号"_s, 15)
        .flag(u"完成标志"_s)
        .flag(u"审批标志"_s)
        .flag(u"通过标志"_s)
        .text(u"审批人"_s, 24)
        .dateTime(u"审批日期"_s)
        .text(u"审批意见"_s, 200)
        .text(u"创建人"_s, 24)
        .dateTime(u"创建日期"_s)
        .text(u"备注"_s, 200)
        .index({u"机构编号"_s, u"采购单号"_s})
        .index({u"机构编号"_s, u"供应商编号"_s});

    c.table(m, u"Pur_采购单子表"_s)
        .id(u"序号"_s)
        .text(u"采购单号"_s, 15, true)
        .text(u"物料编号"_s, 12, true)
        .text(u"单位"_s, 12)
        .real(u"采购数量"_s)
        .real(u"单价"_s)
        .real(u"金额合计"_s)
        .real(u"已到货量"_s)
        .real(u"已退货量"_s)
        .text(u"备注"_s, 50)
        .unique({u"采购单号"_s, u"物料编号"_s})
        .index({u"物料编号"_s});

    // Purchase returns: received goods of one order sent back to the
    // supplier. The return moves no stock; a "购退入库" receipt books the
    // goods out once it is approved.
    c.table(m, u"Pur_购退单主表"_s)
        .number(u"购退单号"_s, 15)
        .text(u"机构编号"_s, 2, true)
        .dateTime(u"日期"_s)
        .text(u"供应商编号"_s, 20)
        .text(u"采购单号"_s, 15)
        .text(u"购退原因"_s, 200)
        .text(u"结算方式"_s, 10)
        .text(u"处理方式"_s, 10)
        .flag(u"审批标志"_s)
        .flag(u"通过标志"_s)
        .text(u"审批人"_s, 24)
        .dateTime(u"审批日期"_s)
        .text(u"审批意见"_s, 200)
        .flag(u"出库标志"_s)
        .text(u"出库单号"_s, 15)
        .flag(u"入库标志"_s)
        .text(u"入库单号"_s, 15)
        .flag(u"完成标志"_s)
        .text(u"创建人"_s, 24)
        .text(u"备注"_s, 200)
        .index({u"机构编号"_s, u"日期"_s})
        .index({u"采购单号"_s});

    c.table(m, u"Pur_购退单子表"_s)
        .id(u"序号"_s)
        .text(u"购退单号"_s, 15, true)
        .text(u"物料编号"_s, 12, true)
        .text(u"单位"_s, 12)
        .real(u"购退数量"_s)
        .real(u"存贮数量"_s)
        .real(u"回送数量"_s)
        .real(u"单价"_s)
        .real(u"金额合计"_s)
        .text(u"备注"_s, 36)
        .index({u"购退单号"_s})
        .index({u"物料编号"_s});

    c.step(m, 1, [](Migrator& mg) {
        mg.createDeclaredTables();
        seedPrintFormat(mg.db());
    });
    c.step(m, 2, [](Migrator& mg) {
        mg.createTable(u"Pur_购退单主表"_s);
        mg.createTable(u"Pur_购退单子表"_s);
        seedPurchaseReturnPrintFormat(mg.db());
    });
}

} // namespace tarvik
