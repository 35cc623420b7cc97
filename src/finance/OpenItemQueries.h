#pragma once

#include "core/Session.h"
#include "core/report/DataSet.h"

#include <QDate>
#include <QString>

namespace tarvik {

// The read-only lists of the open-item ledgers: the queries (应收款查询,
// 应付款查询) by date, party and completion, and the reminders (应收款提醒,
// 应付款提醒) of open items older than an ageing limit.

enum class LedgerSide { Receivables, Payables };
enum class Completion { Open, Complete, All };

struct OpenItemFilter {
    QDate from, to;     // 日期, both days inclusive (open when invalid)
    QString partyNo;    // 客户编号 / 供应商编号; empty: every party
    Completion completion = Completion::All;
};

// The function names of the four windows.
QString openItemQueryFunction(LedgerSide side);    // 应收款查询 / 应付款查询
QString openItemReminderFunction(LedgerSide side); // 应收款提醒 / 应付款提醒

// The items of the organisation matching the filter, by 序号, with the
// party's name: 序号, 日期, 订单编号, 客户名称, 对应单号, 单据金额, 已收金额,
// 完成标志, 单据类别, 物料描述, 数量, 单位, 客户编号 (receivables) or 序号,
// 日期, 对应单号, 供应商名称, 入库单号, 单据金额, 已付金额, 完成标志, 备注,
// 供应商编号 (payables).
DataSet findOpenItems(const AppContext& ctx, LedgerSide side, const OpenItemFilter& filter);

// The last day an item may be dated and still be listed by a reminder with
// this ageing limit: today − ageingDays.
QDate ageingCutOff(const QDate& today, int ageingDays);

// The reminder: the open items (完成标志 0) of the filter's range dated on or
// before the cut-off day, in the columns of findOpenItems. The filter's
// completion is ignored.
DataSet overdueOpenItems(const AppContext& ctx, LedgerSide side, const OpenItemFilter& filter, int ageingDays);

} // namespace tarvik
