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
        .text(u"对应单号"_s, 15)
        .dateTime(u"日期"_s)
        .real(u"单据金额"_s)
        .real(u"已付金额"_s)
        .flag(u"完成标志"_s)
        .text(u"备注"_s, 30)
        .index({u"机构编号"_s, u"供应商编号"_s, u"完成标志"_s})
        .index({u"入库单号"_s});

    c.step(m, 1, [](Migrator& mg) { mg.createDeclaredTables(); });
}

} // namespace tarvik
