/*
 * Builds the operation-log query for the logged-in organisation from a WorkflowFilter. A LIKE
 * condition is added only for each non-empty text, and the lines come back newest first.
 */
#include "admin/WorkflowQuery.h"

#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace tarvik {

WorkflowFilter defaultWorkflowFilter(const AppContext& ctx) {
    WorkflowFilter f;
    f.from = ctx.today().addDays(-5);
    f.to = ctx.today();
    return f;
}

QList<WorkflowLine> findWorkflow(const AppContext& ctx, const WorkflowFilter& filter) {
    const QDate from = filter.from.isValid() ? filter.from : ctx.today().addDays(-5);
    const QDate to = filter.to.isValid() ? filter.to : ctx.today();
    QString sql = u"SELECT 序号, 发生时间, 操作内容, 操作员 FROM Sys_操作流水表 "
                  u"WHERE 机构编号 = ? AND 发生时间 >= ? AND 发生时间 < ?"_s;
    // The upper bound is midnight after the last day. So a filter ending on the 10th includes
    // 23:59 on the 10th and excludes 00:00 on the 11th.
    QVariantList values{ctx.organCode(), QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))};
    if (!filter.operatorName.isEmpty()) {
        sql += u" AND 操作员 LIKE ?"_s + likeEscapeClause();
        values << containsPattern(filter.operatorName);
    }
    if (!filter.content.isEmpty()) {
        sql += u" AND 操作内容 LIKE ?"_s + likeEscapeClause();
        values << containsPattern(filter.content);
    }
    sql += u" ORDER BY 序号 DESC"_s;

    QList<WorkflowLine> out;
    Query q(ctx.db(), sql);
    q.bindAll(values).exec();
    while (q.next())
        out.append({q.integer(u"序号"_s), q.dateTime(u"发生时间"_s), q.text(u"操作内容"_s), q.text(u"操作员"_s)});
    return out;
}

} // namespace tarvik
