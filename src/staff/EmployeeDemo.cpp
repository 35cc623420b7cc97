/*
 * Seeds the demo staff register through EmployeeService::create, so each demo employee passes the
 * same right check, name check and number drawing as one entered by hand. It reads the
 * organisation's departments, takes the lowest-numbered one as the production department, and
 * derives every name, phone number and date from a running counter.
 */
#include "core/DbError.h"
#include "core/DemoPlant.h"
#include "staff/Employees.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The demo staff register: a supervisor and operators in every work team of
// the production department, the department heads' clerks elsewhere, one
// employee who has left; each with a family member and a conduct note.
void seedEmployeeDemo(DemoContext& demo) {
    AppContext& ctx = demo.ctx;
    EmployeeService staff(ctx);
    // Departments come ordered by number, so departments.first() is the one with the lowest
    // number; with no department at all nothing is seeded.
    Query q(ctx.db(), u"SELECT 部门编号, 部门名称 FROM Bas_部门信息表 WHERE 机构编号 = ? ORDER BY 部门编号"_s);
    q.bind(ctx.organCode()).exec();
    QList<QPair<QString, QString>> departments;
    while (q.next()) departments.append({q.text(0), q.text(1)});
    if (departments.isEmpty()) return;
    const QString production = departments.first().first;

    static const QStringList surnames = {u"陈"_s, u"林"_s, u"黄"_s, u"梁"_s, u"罗"_s, u"谢"_s, u"邓"_s, u"冯"_s,
                                         u"曾"_s, u"彭"_s, u"苏"_s, u"卢"_s, u"蒋"_s, u"蔡"_s, u"潘"_s, u"杜"_s};
    static const QStringList given = {u"建华"_s, u"秀英"_s, u"志明"_s, u"丽萍"_s, u"国强"_s, u"海燕"_s,
                                      u"文杰"_s, u"春梅"_s, u"永红"_s, u"晓东"_s, u"玉兰"_s, u"家豪"_s};
    // n counts the employees created so far; every name, phone number and date below is derived
    // from it.
    int n = 0;
    const auto add = [&](const QString& department, const QString& team, const QString& post, bool left) {
        Employee e;
        // With 16 surnames and 12 given names, n = 17 gives surnames[1] plus given[85 % 12 = 1],
        // and, being past the first 16, the suffix 17 / 16 + 1 = 2. The suffix keeps each name
        // distinct, which create's duplicate-name check requires.
        e.name = surnames.at(n % surnames.size()) + given.at((n * 5) % given.size());
        if (n >= surnames.size()) e.name += QString::number(n / surnames.size() + 1); // namesakes told apart
        e.department = department;
        // For n = 2 the phone is 139 followed by 25830000 + 274 = 25830274, padded to eight
        // digits. Birth dates lie 9000 + 211·n days and entry dates 60 + 47·n days before today.
        e.set(u"性别"_s, n % 3 == 1 ? u"女"_s : u"男"_s)
            .set(u"职务"_s, post)
            .set(u"班别名称"_s, team)
            .set(u"民族"_s, u"汉族"_s)
            .set(u"学历"_s, n % 4 == 0 ? u"大专"_s : u"高中"_s)
            .set(u"手机号码"_s, u"139%1"_s.arg(25830000 + n * 137, 8, 10, QLatin1Char('0')))
            .set(u"户口所在地"_s, n % 2 ? u"广东省佛山市"_s : u"湖南省衡阳市"_s)
            .set(u"出生日期"_s, ctx.today().addDays(-9000 - n * 211))
            .set(u"入职日期"_s, ctx.today().addDays(-60 - n * 47))
            .set(u"离职标志"_s, left);
        if (left) e.set(u"离职日期"_s, ctx.today().addDays(-20));
        EmployeeDetails details;
        details[u"HR_员工家庭成员子表"_s] = {{{u"姓名"_s, surnames.at(n % surnames.size()) + u"父"_s},
                                            {u"关系"_s, u"父亲"_s},
                                            {u"联系电话"_s, u"0734-8812%1"_s.arg(100 + n)}}};
        details[u"HR_员工表现子表"_s] = {{{u"日期"_s, ctx.today().addDays(-30)},
                                          {u"表现描述"_s, n % 2 ? u"按时完成计件任务"_s : u"操作规范，无质量事故"_s},
                                          {u"录入员"_s, ctx.operatorName()}}};
        // A refused create stops the whole seeding with a DbError carrying the service's message.
        const ResultOf<QString> r = staff.create(e, details);
        if (!r) throw DbError(u"演示数据“员工”：%1"_s.arg(r.message()));
        ++n;
    };
    // Each team gets five production employees: one supervisor, three piece workers and one time
    // worker.
    for (const QString& team : staff.teams()) {
        add(production, team, u"管理人员"_s, false);
        for (int i = 0; i < 3; ++i) add(production, team, u"计件工"_s, false);
        add(production, team, u"计时工"_s, false);
    }
    // Index 0 is production; every other department gets one clerk with no team.
    for (qsizetype i = 1; i < departments.size(); ++i) add(departments.at(i).first, {}, u"管理人员"_s, false);
    // value(0) gives an empty team name when the dictionary has no teams.
    add(production, staff.teams().value(0), u"计件工"_s, true);
}

} // namespace tarvik
