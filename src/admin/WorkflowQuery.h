#pragma once

#include "core/Result.h"
#include "core/Session.h"

#include <QDate>
#include <QDateTime>
#include <QList>

namespace tarvik {

// The operation-log query ("操作流水查询") of the logged-in organisation.
struct WorkflowFilter {
    QDate from;           // empty: today minus five days
    QDate to;             // empty: today; the whole day is included
    QString operatorName; // 操作员 contains this text (the user's name, not the number)
    QString content;      // 操作内容 contains this text
};

struct WorkflowLine {
    qint64 id = 0;
    QDateTime time;  // 发生时间
    QString content; // 操作内容
    QString operatorName;
};

// The window's defaults: from today minus five days to today, no text.
WorkflowFilter defaultWorkflowFilter(const AppContext& ctx);

// Lines with from ≤ 发生时间 < to + 1 day and the two texts, newest first.
QList<WorkflowLine> findWorkflow(const AppContext& ctx, const WorkflowFilter& filter);

} // namespace tarvik
