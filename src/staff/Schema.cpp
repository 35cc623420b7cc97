/*
 * Registers the staff module's tables with the schema catalog, along with the numbered upgrade
 * steps that create them. Step 1 creates the employee register and its four detail tables, and
 * step 2 creates the quality register. Each table is described by chained column builders and
 * later created by name inside a step's Migrator callback.
 */
#include "core/Schema.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Tables of the staff module and their upgrade steps.
void registerStaffSchema(SchemaCatalog& catalog) {
    // The module name under which both the table descriptions and the steps are filed.
    const QString m = u"staff"_s;

    // The staff register: one row per employee, numbered by department
    // (the department number followed by a 6-digit sequence).
    catalog.table(m, u"HR_员工信息表"_s)
        .text(u"员工编号"_s, 10, true)
        .text(u"员工姓名"_s, 24, true)
        .text(u"性别"_s, 2)
        .text(u"婚姻状况"_s, 50)
        .text(u"民族"_s, 50)
        .text(u"学历"_s, 50)
        .text(u"所学专业"_s, 50)
        .text(u"语言能力"_s, 50)
        .text(u"部门编号"_s, 4, true)
        .text(u"职务"_s, 50)
        .text(u"班别名称"_s, 50)
        .text(u"上级主管"_s, 24)
        .text(u"直接主管"_s, 24)
        .text(u"联系电话"_s, 24)
        .text(u"手机号码"_s, 24)
        .text(u"户口所在地"_s, 100)
        .text(u"现在住址"_s, 100)
        .text(u"身份证号"_s, 24)
        .text(u"资格证书"_s, 100)
        .text(u"机构编号"_s, 2, true)
        .dateTime(u"出生日期"_s)
        .dateTime(u"入职日期"_s)
        .dateTime(u"离职日期"_s)
        .flag(u"离职标志"_s)
        .blob(u"员工照片"_s)
        .unique({u"机构编号"_s, u"员工编号"_s})
        .index({u"机构编号"_s, u"班别名称"_s});

    // The four lists of details of an employee.
    catalog.table(m, u"HR_员工受教育子表"_s)
        .id(u"序号"_s)
        .text(u"员工编号"_s, 10, true)
        .dateTime(u"开始日期"_s)
        .dateTime(u"结束日期"_s)
        .text(u"学校名称"_s, 100)
        .text(u"所修专业"_s, 50)
        .flag(u"毕业标志"_s)
        .text(u"机构编号"_s, 2, true)
        .index({u"员工编号"_s});
    // Each detail table has its own 序号 key and links to an employee only through the 10-character
    // 员工编号. That column is indexed for loading one employee's list.
    catalog.table(m, u"HR_员工工作经历子表"_s)
        .id(u"序号"_s)
        .text(u"员工编号"_s, 10, true)
        .text(u"工作单位"_s, 100)
        .dateTime(u"开始日期"_s)
        .dateTime(u"结束日期"_s)
        .text(u"所在部门"_s, 50)
        .text(u"职位"_s, 50)
        .text(u"离职原因"_s, 200)
        .text(u"机构编号"_s, 2, true)
        .index({u"员工编号"_s});
    // Family members follow the same shape: an own key, the employee link and the organisation
    // code.
    catalog.table(m, u"HR_员工家庭成员子表"_s)
        .id(u"序号"_s)
        .text(u"员工编号"_s, 10, true)
        .text(u"姓名"_s, 24)
        .text(u"关系"_s, 24)
        .text(u"工作单位"_s, 100)
        .text(u"联系电话"_s, 24)
        .text(u"机构编号"_s, 2, true)
        .index({u"员工编号"_s});
    // Performance notes are dated and record who entered them in 录入员.
    catalog.table(m, u"HR_员工表现子表"_s)
        .id(u"序号"_s)
        .text(u"员工编号"_s, 10, true)
        .dateTime(u"日期"_s)
        .text(u"表现描述"_s, 200)
        .text(u"录入员"_s, 24)
        .text(u"机构编号"_s, 2, true)
        .index({u"员工编号"_s});

    // All five staff tables are created together in step 1, so the detail tables are never created
    // without the register.
    catalog.step(m, 1, [](Migrator& mg) {
        for (const QString& t : {u"HR_员工信息表"_s, u"HR_员工受教育子表"_s, u"HR_员工工作经历子表"_s,
                                 u"HR_员工家庭成员子表"_s, u"HR_员工表现子表"_s})
            mg.createTable(t);
    });

    // The quality register: one row per event, shared by every organisation.
    catalog.table(m, u"CRM_质量跟踪表"_s)
        .id(u"序号"_s)
        .dateTime(u"日期"_s)
        .text(u"客户名称"_s, 100)
        .text(u"供应商名称"_s, 100)
        .text(u"产品图号"_s, 100)
        .text(u"文件编号"_s, 100)
        .text(u"数据来源"_s, 100)
        .text(u"客户来图"_s, 100)
        .text(u"客户来样"_s, 100)
        .text(u"备注"_s, 200)
        .text(u"订单编号"_s, 30)
        .text(u"订单数量"_s, 20)
        .text(u"描述分析"_s)
        .text(u"改善措施"_s)
        .text(u"结果"_s)
        .flag(u"质量投诉"_s)
        .flag(u"工艺调整"_s)
        .flag(u"生产问题"_s)
        .flag(u"来料质量"_s)
        .flag(u"完成标志"_s)
        .blob(u"相关文件"_s)
        .index({u"日期"_s});
    // The quality register is created in its own step 2, apart from the step-1 staff tables.
    catalog.step(m, 2, [](Migrator& mg) { mg.createTable(u"CRM_质量跟踪表"_s); });
}

} // namespace tarvik
