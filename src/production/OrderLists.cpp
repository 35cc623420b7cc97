#include "production/ProductionOrders.h"

using namespace Qt::StringLiterals;

namespace tarvik {

DataSet ProductionOrderService::approvalList(const OrderFilter&, bool) const { return {}; }
DataSet ProductionOrderService::reversalList(const OrderFilter&) const { return {}; }
DataSet ProductionOrderService::editList(const OrderFilter&) const { return {}; }
DataSet ProductionOrderService::findList(const OrderFilter&) const { return {}; }
DataSet ProductionOrderService::queryList(const OrderFilter&) const { return {}; }
DataSet ProductionOrderService::pickList(PickFor, const QString&, const QString&, bool) const { return {}; }
QList<ScheduleRow> ProductionOrderService::scheduleList(const ScheduleFilter&) const { return {}; }
ResultOf<ScheduleOutcome> ProductionOrderService::saveSchedule(const QList<ScheduleRow>&) {
    return Result::fail(u"该功能尚未完成"_s);
}

} // namespace tarvik
