#include "core/Schema.h"

using namespace Qt::StringLiterals;

namespace tarvik {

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

    c.step(m, 1, [](Migrator& mg) { mg.createDeclaredTables(); });
}

} // namespace tarvik
