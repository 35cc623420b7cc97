#include "production/Deliveries.h"

#include "core/Rounding.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Stubs: the delivery service is being written.
double DeliveryLine::billAmount() const { return roundMoney(roundQty(quantity) * billPrice); }
double DeliveryLine::receivableAmount() const { return roundMoney(roundQty(quantity) * receivablePrice); }
bool DeliveryLine::short_() const { return roundQty(quantity) > roundQty(stock); }
double DeliveryNote::total() const {
    double sum = 0;
    for (const DeliveryLine& l : lines) sum += l.billAmount();
    return roundMoney(sum);
}
QString DeliveryService::entryFunction() { return u"送货单录入"_s; }
QString DeliveryService::editFunction() { return u"送货单修改"_s; }
QString DeliveryService::findFunction() { return u"送货单查询"_s; }
QString DeliveryService::orderReminderFunction() { return u"订单交货提醒"_s; }
QString DeliveryService::productionReminderFunction() { return u"生产交货提醒"_s; }
QString DeliveryService::goodsInfoFunction() { return u"成品信息查询"_s; }
QString DeliveryService::savedMessage() { return u"新建的送货单信息保存成功!"_s; }
QString DeliveryService::modifiedMessage() { return u"送货单修改保存成功!"_s; }
QString DeliveryService::shortMessage() { return u"所需要的物料最少有一种是库存不足, 不能同时出库!"_s; }
QString DeliveryService::zeroAmountQuestion() { return u"有物料的金额为零,真的吗?"_s; }
QStringList DeliveryService::paymentModes() { return {u"待付"_s}; }
QStringList DeliveryService::printChoices() {
    return {u"通用送货单"_s, u"通用送货单(不打单价)"_s, u"送货单格式1"_s, u"送货单格式2"_s};
}
QStringList DeliveryService::criteriaColumns() { return {u"客户名称"_s, u"物料名称"_s, u"物料编号"_s, u"客户订单号"_s}; }
QString DeliveryService::previewNumber(const QDate&) const { return {}; }
ResultOf<DeliveryLine> DeliveryService::orderLine(const QString&, const QStringList&) const {
    return Result::fail(u"not yet"_s);
}
ResultOf<DeliveryLine> DeliveryService::materialLine(const QString&) const { return Result::fail(u"not yet"_s); }
std::optional<QString> DeliveryService::clientByName(const QString&) const { return std::nullopt; }
ResultOf<QString> DeliveryService::save(const DeliveryNote&) { return Result::fail(u"not yet"_s); }
Result DeliveryService::modify(const DeliveryNote&) { return Result::fail(u"not yet"_s); }
Result DeliveryService::remove(const QString&) { return Result::fail(u"not yet"_s); }
std::optional<DeliveryNote> DeliveryService::load(const QString&) const { return std::nullopt; }
DataSet DeliveryService::list(const DeliveryFilter&) const { return {}; }
ResultOf<RenderedReport> DeliveryService::print(const QString&, const QString&, const QString&) const {
    return Result::fail(u"not yet"_s);
}
DataSet DeliveryService::dueOrders() const { return {}; }
DataSet DeliveryService::finishedGoods(const QString&) const { return {}; }
void registerDeliverySource() {}

} // namespace tarvik
