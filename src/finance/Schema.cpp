#include "core/Schema.h"
#include "core/report/StoredPrint.h"

#include <array>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The print formats of receipts and payments: the header with the account's
// name, and the lines with the document's category; the printing code
// restricts both by the document number.
void seedMoneyPrintFormats(Database& db) {
    const QList<std::array<QString, 3>> formats{
        {u"收款单"_s,
         u"SELECT Cas_收款单主表.收款单号, Cas_收款单主表.日期, Cas_收款单主表.收款金额, Cas_收款单主表.款项摘要, "
         u"Cas_收款单主表.账号, Bas_帐户信息表.账户名称, Cas_收款单主表.单位编号, Cas_收款单主表.付款人, "
         u"Cas_收款单主表.付款人账号, Cas_收款单主表.收款类型, Cas_收款单主表.款项类别, Cas_收款单主表.制单人, "
         u"Cas_收款单主表.复核人, Cas_收款单主表.备注 FROM Cas_收款单主表 LEFT JOIN Bas_帐户信息表 ON "
         u"(Bas_帐户信息表.账户编号 = Cas_收款单主表.账号 AND Bas_帐户信息表.机构编号 = Cas_收款单主表.机构编号)"_s,
         u"SELECT Cas_收款单子表.序号, Cas_收款单子表.对应单号, Cas_收款单子表.订单编号, Cas_收款单子表.应收金额, "
         u"Cas_收款单子表.收款金额, Cas_收款单子表.单据类型, Cas_收款单主表.款项类别, Cas_收款单子表.备注 "
         u"FROM Cas_收款单子表 JOIN Cas_收款单主表 ON (Cas_收款单主表.收款单号 = Cas_收款单子表.收款单号)"_s},
        {u"付款单"_s,
         u"SELECT Cas_付款单主表.付款单号, Cas_付款单主表.日期, Cas_付款单主表.付款金额, Cas_付款单主表.款项摘要, "
         u"Cas_付款单主表.账号, Bas_帐户信息表.账户名称, Cas_付款单主表.单位编号, Cas_付款单主表.收款人, "
         u"Cas_付款单主表.收款人账号, Cas_付款单主表.付款类型, Cas_付款单主表.款项类别, Cas_付款单主表.制单人, "
         u"Cas_付款单主表.复核人 FROM Cas_付款单主表 LEFT JOIN Bas_帐户信息表 ON "
         u"(Bas_帐户信息表.账户编号 = Cas_付款单主表.账号 AND Bas_帐户信息表.机构编号 = Cas_付款单主表.机构编号)"_s,
         u"SELECT 序号, 对应单号, 入库单号, 单据金额, 支付金额, 单据类型, 款项类别, 备注 FROM Cas_付款单子表"_s}};
    for (const auto& [name, master, detail] : formats) seedPrintFormat(db, name, master, detail);
}

} // namespace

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
        .index({u"对应单号"_s})
        .index({u"机构编号"_s, u"完成标志"_s}); // the open items, for closing and reminders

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
        .index({u"入库单号"_s})
        .index({u"机构编号"_s, u"完成标志"_s});

    // Receipts of money from customers and their allocation lines.
    c.table(m, u"Cas_收款单主表"_s)
        .number(u"收款单号"_s, 15)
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
        .number(u"付款单号"_s, 15)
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

    // Cash handed from one person to another: pending (确认标志 0) until the
    // receiver confirms it, which posts it out of the default cash account.
    c.table(m, u"Cas_款项交割记录表"_s)
        .id(u"序号"_s)
        .dateTime(u"日期"_s)
        .real(u"交出金额"_s)
        .real(u"余额"_s)
        .text(u"交出人"_s, 24)
        .text(u"接收人"_s, 24)
        .text(u"录入员"_s, 24)
        .text(u"创建人"_s, 24)
        .dateTime(u"创建日期"_s)
        .flag(u"确认标志"_s)
        .text(u"机构编号"_s, 2, true)
        .index({u"机构编号"_s, u"确认标志"_s});

    c.step(m, 1, [](Migrator& mg) { mg.createDeclaredTables(); });
    // Receipts and payments; a payable's 对应单号 as wide as a goods receipt's.
    c.step(m, 2, [](Migrator& mg) {
        mg.createDeclaredTables();
        if (mg.db().isPostgres()) mg.exec(u"ALTER TABLE Cas_应付款信息表 ALTER COLUMN 对应单号 TYPE VARCHAR(20)"_s);
    });
    c.step(m, 3, [](Migrator& mg) { seedMoneyPrintFormats(mg.db()); });
    // Fund hand-over records.
    c.step(m, 4, [](Migrator& mg) { mg.createDeclaredTables(); });
    // The open items of an organisation found without reading the settled
    // ones, and the covered ones among them (what the closing statement
    // takes) without reading every open one.
    c.step(m, 5, [](Migrator& mg) {
        for (const auto& [table, settled] : {std::pair{u"Cas_应收款信息表"_s, u"已收金额"_s},
                                             std::pair{u"Cas_应付款信息表"_s, u"已付金额"_s}}) {
            mg.exec(u"CREATE INDEX IF NOT EXISTS ix_"_s + table + u"_3 ON "_s + table + u" (机构编号, 完成标志)"_s);
            mg.exec(u"CREATE INDEX IF NOT EXISTS ix_"_s + table + u"_covered ON "_s + table +
                    u" (机构编号, 完成标志, (ABS(单据金额 - "_s + settled + u")))"_s);
        }
    });
    // Receipt and payment numbers in binary order, as every document
    // number: the next number is read from the index's end.
    c.step(m, 6, [](Migrator& mg) {
        if (!mg.db().isPostgres()) return;
        mg.exec(u"ALTER TABLE Cas_收款单主表 ALTER COLUMN 收款单号 TYPE VARCHAR(15) COLLATE \"C\""_s);
        mg.exec(u"ALTER TABLE Cas_付款单主表 ALTER COLUMN 付款单号 TYPE VARCHAR(15) COLLATE \"C\""_s);
    });
}

} // namespace tarvik
