#include "core/Schema.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Tables of the basic module and their upgrade steps. The organisation table
// belongs to the core module (the first organisation is created with the
// database).
void registerBasicSchema(SchemaCatalog& c) {
    const QString m = u"basic"_s;

    c.table(m, u"Bas_仓库信息表"_s)
        .text(u"仓库编号"_s, 12, true)
        .text(u"仓库名称"_s, 50, true)
        .text(u"仓库用途"_s, 100)
        .flag(u"默认标志"_s)
        .flag(u"盘点标志"_s)
        .text(u"机构编号"_s, 2, true)
        .unique({u"仓库编号"_s})
        .unique({u"机构编号"_s, u"仓库名称"_s});

    c.table(m, u"Bas_部门信息表"_s)
        .text(u"部门编号"_s, 4, true)
        .text(u"部门名称"_s, 50, true)
        .text(u"部门主管"_s, 12)
        .text(u"机构编号"_s, 2, true)
        .unique({u"机构编号"_s, u"部门编号"_s})
        .unique({u"机构编号"_s, u"部门名称"_s});

    c.table(m, u"Bas_帐户信息表"_s)
        .text(u"账户编号"_s, 50, true)
        .text(u"账户名称"_s, 100, true)
        .text(u"开户银行"_s, 100)
        .text(u"账户类型"_s, 20)
        .real(u"账户余额"_s)
        .flag(u"默认标志"_s)
        .text(u"机构编号"_s, 2, true)
        .unique({u"机构编号"_s, u"账户编号"_s})
        .unique({u"机构编号"_s, u"账户名称"_s});

    // The cash and bank journal. Account maintenance writes its first rows;
    // receipts, payments and fund hand-over append the others.
    c.table(m, u"Cas_日记帐表"_s)
        .bigId(u"序号"_s)
        .text(u"机构编号"_s, 2, true)
        .text(u"账号"_s, 50)
        .text(u"单据编号"_s, 20)
        .dateTime(u"日期"_s)
        .text(u"摘要"_s, 200)
        .text(u"对应账号"_s, 50)
        .real(u"借方金额"_s)
        .real(u"贷方金额"_s)
        .real(u"余额"_s)
        .text(u"类别名称"_s, 20)
        .text(u"支付类型"_s, 50)
        .text(u"记帐员"_s, 24)
        .index({u"机构编号"_s, u"账号"_s, u"日期"_s});

    c.table(m, u"Bas_数据字典表"_s)
        .id(u"序号"_s)
        .text(u"项目"_s, 50, true)
        .text(u"名称"_s, 50, true)
        .text(u"机构编号"_s, 2, true)
        .unique({u"机构编号"_s, u"项目"_s, u"名称"_s});

    c.table(m, u"Bas_客户信息表"_s)
        .text(u"客户编号"_s, 20, true)
        .text(u"客户名称"_s, 100, true)
        .text(u"联系人"_s, 24)
        .text(u"联系电话"_s, 24)
        .text(u"手机号码"_s, 24)
        .text(u"联系地址"_s, 100)
        .text(u"传真号码"_s, 24)
        .text(u"电子邮箱"_s, 50)
        .text(u"备注"_s, 200)
        .text(u"帐号"_s, 50)
        .text(u"户名"_s, 100)
        .text(u"开户银行"_s, 100)
        .text(u"税务登记号"_s, 50)
        .text(u"国籍"_s, 30)
        .real(u"折扣率"_s)
        .text(u"机构编号"_s, 2, true)
        .unique({u"机构编号"_s, u"客户编号"_s})
        .unique({u"机构编号"_s, u"客户名称"_s});

    c.table(m, u"Bas_供应商信息表"_s)
        .text(u"供应商编号"_s, 20, true)
        .text(u"供应商名称"_s, 100, true)
        .text(u"联系人"_s, 12)
        .text(u"联系电话"_s, 24)
        .text(u"手机号码"_s, 24)
        .text(u"数期"_s, 20)
        .text(u"帐号"_s, 50)
        .text(u"户名"_s, 100)
        .text(u"开户银行"_s, 100)
        .text(u"联系地址"_s, 100)
        .text(u"传真号码"_s, 24)
        .text(u"电子邮箱"_s, 50)
        .text(u"备注"_s, 200)
        .text(u"机构编号"_s, 2, true)
        .unique({u"机构编号"_s, u"供应商编号"_s})
        .unique({u"机构编号"_s, u"供应商名称"_s});

    c.table(m, u"Bas_物料类别表"_s)
        .text(u"类别编号"_s, 3, true)
        .text(u"类别名称"_s, 50, true)
        .text(u"机构编号"_s, 2, true)
        .unique({u"机构编号"_s, u"类别编号"_s})
        .unique({u"机构编号"_s, u"类别名称"_s});

    // The description is kept unique per organisation by the material
    // window only: process sheets reuse materials by description and
    // size together, so the database does not insist.
    c.table(m, u"Bas_物料信息表"_s)
        .text(u"物料编号"_s, 12, true)
        .text(u"物料描述"_s, 100, true)
        .text(u"规格"_s, 50)
        .text(u"单位"_s, 50)
        .text(u"库存单位"_s, 50)
        .text(u"采购单位"_s, 50)
        .text(u"销售单位"_s, 50)
        .real(u"采购换算"_s)
        .real(u"销售换算"_s)
        .text(u"仓库编号"_s, 12)
        .text(u"类别编号"_s, 3)
        .real(u"最高存量"_s)
        .real(u"最低存量"_s)
        .real(u"参考销价"_s)
        .real(u"最低销价"_s)
        .text(u"条形码"_s, 30)
        .text(u"备注"_s, 200)
        .text(u"存放位置"_s, 30)
        .text(u"客户编号"_s, 20)
        .text(u"物料类型"_s, 20)
        .text(u"机构编号"_s, 2, true)
        .text(u"产品编号"_s, 50)
        .text(u"材质"_s, 50)
        .real(u"成本价"_s)
        .real(u"重量"_s)
        .text(u"订单编号"_s, 20)
        .unique({u"物料编号"_s})
        .index({u"机构编号"_s, u"类别编号"_s})
        .index({u"机构编号"_s, u"物料描述"_s})
        .index({u"仓库编号"_s});

    // Pictures and the attached drawing of a material, at most one row each.
    c.table(m, u"Bas_物料信息子表"_s)
        .text(u"物料编号"_s, 12, true)
        .blob(u"图一"_s)
        .blob(u"图二"_s)
        .blob(u"图三"_s)
        .blob(u"图四"_s)
        .text(u"图四路径"_s, 200)
        .unique({u"物料编号"_s});

    // Production processes of an organisation with their default piece rate.
    c.table(m, u"Bas_工序信息表"_s)
        .text(u"工序编号"_s, 12, true)
        .text(u"工序名称"_s, 50, true)
        .text(u"工序内容"_s, 200)
        .real(u"工序单价"_s)
        .text(u"备注"_s, 100)
        .text(u"机构编号"_s, 2, true)
        .unique({u"机构编号"_s, u"工序编号"_s})
        .unique({u"机构编号"_s, u"工序名称"_s});

    // Product routings: the processes of a product in 序号 order.
    c.table(m, u"Bas_产品工序表"_s)
        .id(u"序号"_s)
        .text(u"机构编号"_s, 2, true)
        .text(u"物料编号"_s, 12, true)
        .text(u"工序编号"_s, 12, true)
        .text(u"加工内容"_s, 200)
        .real(u"加工单价"_s)
        .real(u"系数"_s)
        .text(u"备注"_s, 100)
        .index({u"机构编号"_s, u"物料编号"_s});

    // Bills of materials: one row per parent and component, in 序号 order;
    // one BOM per parent for every organisation.
    c.table(m, u"Bas_物料BOM表"_s)
        .bigId(u"序号"_s)
        .text(u"机构编号"_s, 2, true)
        .text(u"物料编号"_s, 12, true)
        .text(u"子物料号"_s, 12, true)
        .real(u"数量"_s)
        .real(u"损耗率"_s)
        .text(u"备注"_s, 200)
        .text(u"部件名称"_s, 50)
        .index({u"物料编号"_s})
        .index({u"子物料号"_s});

    c.step(m, 1, [](Migrator& mg) { mg.createDeclaredTables(); });
    // Processes, routings and bills of materials.
    c.step(m, 2, [](Migrator& mg) { mg.createDeclaredTables(); });
}

} // namespace tarvik
