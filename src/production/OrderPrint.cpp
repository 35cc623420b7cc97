#include "production/ProductionOrders.h"

using namespace Qt::StringLiterals;

namespace tarvik {

ResultOf<RenderedReport> ProductionOrderService::print(const QString&, const QString&, const QString&) const {
    return Result::fail(u"该功能尚未完成"_s);
}
ResultOf<RenderedReport> ProductionOrderService::printDispatch(const QString&, const QString&) const {
    return Result::fail(u"该功能尚未完成"_s);
}
ResultOf<RenderedReport> ProductionOrderService::printSchedule(const QList<ScheduleRow>&) const {
    return Result::fail(u"该功能尚未完成"_s);
}

} // namespace tarvik
