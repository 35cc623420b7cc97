#include "core/Schema.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Tables of the receivables and payables module and their upgrade steps.
void registerFinanceSchema(SchemaCatalog& c) {
    const QString m = u"finance"_s;

    // Open items customers owe, one per creating document line.
    c.table(m, u"Cas_应收款信息表"_s)
        .id(u"序号"_s)
        .text(u"机构编号"_s, 2, true)
        .text(u"客户编号"_s, 20)
        .text(u"订单编号"_s, 30)
        .text(u"对应单号"_s, 15)
        .text(u"送货员"_s, 24)
        .real(u"单据金额"_s)
        .real(u"已收金额"_s)
        .dateTime(u"日期"_s)
        .text(u"物料编号"_s, 12)
        .text(u"物料描述"_s, 100)
        .text(u"单位"_s, 12)
        .real(u"数量"_s)
        .real(u"单价"_s)
        .real(u"金额合计"_s)
        .text(u"单据类别"_s, 20)
        .text(u"款项类别"_s, 20)
        .flag(u"完成标志"_s)
        .index({u"机构编号"_s, u"客户编号"_s, u"完成标志"_s})
        .index({u"对应单号"_s});

    // Open items owed to providers, one per goods receipt.
    c.table(m, u"Cas_应付款信息表"_s)
        .id(u"序号"_s)
        .text(u"机构编号"_s, 2, true)
        .text(u"供应商编号"_s, 20)
        .text(u"入库单号"_s, 15)
        .text(u"对应单号"_s, 20) // a goods receipt's 对应单号
        .dateTime(u"日期"_s)
        .real(u"单据金额"_s)
        .real(u"已付金额"_s)
        .flag(u"完成标志"_s)
        .text(u"备注"_s, 30)
        .index({u"机构编号"_s, u"供应商编号"_s, u"完成标志"_s})
        .index({u"入库单号"_s});

    // Receipts of money from customers and their allocation lines.
    c.table(m, u"Cas_收款单主表"_s)
        .text(u"收款单号"_s, 15, true)
        .dateTime(u"日期"_s)
        .real(u"收款金额"_s)
        .text(u"款项摘要"_s, 200)
        .text(u"账号"_s, 50)
        .text(u"单位编号"_s, 20)
        .text(u"付款人"_s, 100)
        .text(u"付款人账号"_s, 50)
        .text(u"收款类型"_s, 10)
        .text(u"款项类别"_s, 20)
        .text(u"制单人"_s, 24)
        .text(u"复核人"_s, 24)
        .text(u"机构编号"_s, 2, true)
        .text(u"备注"_s, 100)
        .unique({u"收款单号"_s})
        .index({u"机构编号"_s, u"日期"_s});
    c.table(m, u"Cas_收款单子表"_s)
        .id(u"序号"_s)
        .text(u"收款单号"_s, 15, true)
        .text(u"对应单号"_s, 20)
        .text(u"订单编号"_s, 30) // as wide as the receivable's
        .real(u"应收金额"_s)
        .real(u"收款金额"_s)
        .text(u"单据类型"_s, 20)
        .text(u"备注"_s, 50)
        .index({u"收款单号"_s})
        .index({u"对应单号"_s});

    // Payments to providers and their allocation lines.
    c.table(m, u"Cas_付款单主表"_s)
        .text(u"付款单号"_s, 15, true)
        .text(u"机构编号"_s, 2, true)
        .dateTime(u"日期"_s)
        .real(u"付款金额"_s)
        .text(u"款项摘要"_s, 200)
        .text(u"账号"_s, 50)
        .text(u"单位编号"_s, 20)
        .text(u"收款人"_s, 100)
        .text(u"收款人账号"_s, 50)
        .text(u"付款类型"_s, 10)
        .flag(u"费用标志"_s)
        .text(u"制单人"_s, 24)
        .text(u"复核人"_s, 24)
        .text(u"款项类别"_s, 20)
        .unique({u"付款单号"_s})
        .index({u"机构编号"_s, u"日期"_s});
    c.table(m, u"Cas_付款单子表"_s)
        .id(u"序号"_s)
        .text(u"付款单号"_s, 15, true)
        .text(u"对应单号"_s, 20)
        .text(u"入库单号"_s, 15)
        .real(u"支付金额"_s)
        .real(u"单据金额"_s)
        .text(u"单据类型"_s, 20)
        .text(u"款项类别"_s, 20)
        .text(u"备注"_s, 50)
        .index({u"付款单号"_s})
        .index({u"入库单号"_s});

    c.step(m, 1, [](Migrator& mg) { mg.createDeclaredTables(); });
    // Receipts and payments; a payable's 对应单号 as wide as a goods receipt's.
    c.step(m, 2, [](Migrator& mg) {
        mg.createDeclaredTables();
        if (mg.db().isPostgres()) mg.exec(u"ALTER TABLE Cas_应付款信息表 ALTER COLUMN 对应单号 TYPE VARCHAR(20)"_s);
    });
}

} // namespace tarvik
