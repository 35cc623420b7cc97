/*
 * Seeds the admin part of the demo plant. Each demo user gets a freshly proposed user number, the
 * configured initial password and a rights table built from its function list. Then two open memos
 * are inserted, dated at the clock's current time and credited to the current operator. Seeding
 * stops at the first user whose number cannot be proposed or whose save fails, and in that case no
 * memos are written.
 */
#include "admin/Users.h"
#include "core/DemoPlant.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

struct DemoUser {
    QString name;
    QList<QPair<QString, QString>> rights; // function, granted buttons
};

// Each pair adds one function row. A right is set on that row when its name occurs anywhere in the
// space-separated button text, so an empty text leaves the function listed with no rights granted.
RightsTable rightsOf(const DemoUser& u) {
    RightsTable t;
    for (const auto& [function, buttons] : u.rights) {
        t.append(function);
        for (int i = 0; i < kRightCount; ++i)
            if (buttons.contains(rightNames().at(i))) t.setRight(t.size() - 1, i, true);
    }
    return t;
}

} // namespace

// The admin part of the demo plant: a warehouse keeper and a buyer of the
// demo organisation, and two open memos.
void seedAdminDemo(DemoContext& demo) {
    AppContext& ctx = demo.ctx;
    const QList<DemoUser> people = {
        {u"王仓管"_s,
         {{u"入库单录入"_s, u"新建 打印"_s},
          {u"入库单查询"_s, u"打印 导出"_s},
          {u"出库单录入"_s, u"新建 打印"_s},
          {u"出库单查询"_s, u"打印 导出"_s},
          {u"库存物料查询"_s, u"导出"_s},
          {u"仓库盘点"_s, u"新建 修改"_s},
          {u"库存量报警"_s, u""_s}}},
        {u"李采购"_s,
         {{u"采购单录入"_s, u"新建 打印"_s},
          {u"采购单修改"_s, u"修改 删除"_s},
          {u"采购单查询"_s, u"打印 导出 全查"_s},
          {u"供应商管理"_s, u"新建 修改"_s},
          {u"入库单查询"_s, u"打印"_s},
          {u"库存物料查询"_s, u""_s}}},
    };
    for (const DemoUser& p : people) {
        const auto no = proposeUserNo(ctx.db(), ctx.organCode());
        if (!no) return;
        UserDraft d;
        d.userNo = no.value();
        d.name = p.name;
        d.initialPassword = ctx.settings().initialPassword();
        d.rights = rightsOf(p);
        if (!saveNewUser(ctx, d)) return;
    }

    const QDateTime now = ctx.clock().now();
    const QList<QPair<QString, QString>> memos = {
        {u"月底盘点"_s, u"本月最后一个周六全厂盘点，各仓库提前整理库位。"_s},
        {u"供应商对账"_s, u"下周一前与主要树脂供应商核对本月应付款。"_s},
    };
    for (const auto& [subject, text] : memos)
        ctx.db().exec(u"INSERT INTO Sys_备忘录表 (主题, 内容, 日期, 完成标志, 机构编号, 创建人) VALUES (?, ?, ?, 0, ?, ?)"_s,
                      {subject, text, now, ctx.organCode(), ctx.operatorName()});
}

} // namespace tarvik
