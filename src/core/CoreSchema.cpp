/*
 * Declares the core module's tables in the schema catalog, giving each one its columns, text
 * widths, flags, id columns, unique keys and indexes. It then registers migration step 1, which
 * creates the declared tables and seeds two lookup tables. Both seeds first check whether a row
 * with the same key exists, so running them again adds only the rows that are missing. The
 * approval-switch table's column names match the names ApprovalSwitches.cpp writes into its SQL.
 */
#include "core/CoreSchema.h"

#include "core/FunctionCatalog.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Each catalog entry is inserted only if its function code is absent; an existing row keeps its
// stored name and parent, even when the catalog's values differ.
void seedFunctions(Database& db) {
    for (const FunctionItem& f : functionCatalog()) {
        if (db.exists(u"SELECT 1 FROM Sys_系统功能表 WHERE 功能编号 = ?"_s, {f.code})) continue;
        db.exec(u"INSERT INTO Sys_系统功能表 (功能编号, 功能名称, 父功能号) VALUES (?, ?, ?)"_s,
                {f.code, f.caption, f.parentCode});
    }
}

// Fixed movement types: codes starting with 1 name 入库 kinds, codes starting with 2 name 出库 kinds,
// plus 301 and 999.
void seedMovementTypes(Database& db) {
    static const QList<QPair<QString, QString>> types = {
        {u"101"_s, u"采购入库"_s},   {u"102"_s, u"生产入库"_s},   {u"103"_s, u"委外入库"_s},
        {u"104"_s, u"购退入库"_s},   {u"105"_s, u"其他入库"_s},   {u"106"_s, u"半成品入库"_s},
        {u"107"_s, u"外协入库"_s},   {u"201"_s, u"领用出库"_s},   {u"202"_s, u"发货出库"_s},
        {u"203"_s, u"销售出库"_s},   {u"204"_s, u"其他出库"_s},   {u"205"_s, u"委外出库"_s},
        {u"206"_s, u"半成品出库"_s}, {u"207"_s, u"外协出库"_s},   {u"301"_s, u"盘点差异"_s},
        {u"999"_s, u"期初设置"_s},
    };
    for (const auto& [code, name] : types) {
        // Skipping on an existing code keeps the step repeatable and leaves any renamed types as
        // they are.
        if (db.exists(u"SELECT 1 FROM Bas_移动类型表 WHERE 类型编号 = ?"_s, {code})) continue;
        db.exec(u"INSERT INTO Bas_移动类型表 (类型编号, 类型名称) VALUES (?, ?)"_s, {code, name});
    }
}

} // namespace

void registerCoreSchema(SchemaCatalog& s) {
    const QString m = u"core"_s;

    // The organisation number is two characters wide here and in the user, flow-control and log
    // tables; both the number and the name must be unique.
    s.table(m, u"Bas_机构信息表"_s)
        .text(u"机构编号"_s, 2, true)
        .text(u"机构名称"_s, 100, true)
        .text(u"联系电话"_s, 24)
        .text(u"传真号码"_s, 24)
        .text(u"联系人"_s, 24)
        .text(u"联系地址"_s, 100)
        .unique({u"机构编号"_s})
        .unique({u"机构名称"_s});

    // The password column holds an Argon2id hash (about 100 characters);
    // rows carried over from the old scrambled form are replaced at login.
    s.table(m, u"Sys_用户信息表"_s)
        .text(u"用户编号"_s, 6, true)
        .text(u"机构编号"_s, 2, true)
        .text(u"用户姓名"_s, 12, true)
        .text(u"用户密码"_s, 128)
        .flag(u"生效标志"_s, true)
        .unique({u"用户编号"_s});

    // At most one permission row per user and function name, each carrying one flag per action.
    s.table(m, u"Sys_用户权限表"_s)
        .id(u"序号"_s)
        .text(u"用户编号"_s, 6, true)
        .text(u"功能名称"_s, 50, true)
        .flag(u"新建"_s)
        .flag(u"修改"_s)
        .flag(u"删除"_s)
        .flag(u"打印"_s)
        .flag(u"导出"_s)
        .flag(u"全查"_s)
        .unique({u"用户编号"_s, u"功能名称"_s});

    s.table(m, u"Sys_系统功能表"_s)
        .text(u"功能编号"_s, 20, true)
        .text(u"功能名称"_s, 50, true)
        .text(u"父功能号"_s, 20)
        .unique({u"功能编号"_s});

    // Favourites are looked up per user through the index on 用户编号.
    s.table(m, u"Sys_喜爱功能表"_s)
        .id(u"序号"_s)
        .text(u"用户编号"_s, 6, true)
        .text(u"功能名称"_s, 50, true)
        .index({u"用户编号"_s});

    s.table(m, u"Sys_备忘录表"_s)
        .bigId(u"序号"_s)
        .text(u"主题"_s, 50)
        .text(u"内容"_s, 2000)
        .dateTime(u"日期"_s)
        .flag(u"完成标志"_s)
        .text(u"机构编号"_s, 12)
        .text(u"创建人"_s, 12)
        .index({u"机构编号"_s, u"完成标志"_s});

    // The log is indexed by organisation, then time, to suit reading one organisation's entries in
    // time order.
    s.table(m, u"Sys_操作流水表"_s)
        .bigId(u"序号"_s)
        .dateTime(u"发生时间"_s)
        .text(u"操作内容"_s, 0)
        .text(u"机构编号"_s, 2)
        .text(u"操作员"_s, 24)
        .index({u"机构编号"_s, u"发生时间"_s});

    // One row per organisation, with one flag per document kind that waits for approval.
    s.table(m, u"Sys_业务流程控制表"_s)
        .text(u"机构编号"_s, 2, true)
        .flag(u"生产单审批"_s)
        .flag(u"采购订单审批"_s)
        .flag(u"购退单审批"_s)
        .flag(u"其他出库审批"_s)
        .unique({u"机构编号"_s});

    s.table(m, u"Bas_移动类型表"_s)
        .text(u"类型编号"_s, 10, true)
        .text(u"类型名称"_s, 30, true)
        .unique({u"类型编号"_s});

    s.table(m, u"Sys_打印格式表"_s)
        .id(u"序号"_s)
        .text(u"报表名称"_s, 50, true)
        .flag(u"生效标志"_s, true)
        .text(u"主SQL语句"_s, 0)
        .text(u"子SQL语句"_s, 0)
        .index({u"报表名称"_s});

    // The tables are created before seeding, because both seeds query and insert into them.
    s.step(m, 1, [](Migrator& mg) {
        mg.createDeclaredTables();
        seedFunctions(mg.db());
        seedMovementTypes(mg.db());
    });
}

} // namespace tarvik
