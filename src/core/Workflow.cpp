/*
 * Writes one operation-log row, either at once through the database or queued on a write batch;
 * both bind the clock's time, the text, the organisation code and the operator to one statement.
 */
#include "core/Workflow.h"

#include "core/BatchSql.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {
const QString kInsert = u"INSERT INTO Sys_操作流水表 (发生时间, 操作内容, 机构编号, 操作员) VALUES (?, ?, ?, ?)"_s;
}

void addWorkflow(const AppContext& ctx, const QString& text) {
    ctx.db().exec(kInsert, {ctx.clock().now(), text, ctx.organCode(), ctx.operatorName()});
}

void addWorkflow(const AppContext& ctx, const QString& text, WriteBatch& batch) {
    batch.add(kInsert, {ctx.clock().now(), text, ctx.organCode(), ctx.operatorName()});
}

} // namespace tarvik
