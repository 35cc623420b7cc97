#include "core/Workflow.h"

using namespace Qt::StringLiterals;

namespace tarvik {

void addWorkflow(const AppContext& ctx, const QString& text) {
    ctx.db().exec(u"INSERT INTO Sys_操作流水表 (发生时间, 操作内容, 机构编号, 操作员) VALUES (?, ?, ?, ?)"_s,
                  {ctx.clock().now(), text, ctx.organCode(), ctx.operatorName()});
}

} // namespace tarvik
