#include "production/ProductionOrders.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {
Result notYet() { return Result::fail(u"该功能尚未完成"_s); }
} // namespace

double OrderMaterial::difference() const { return 0; }
OrderFlags ProductionOrder::flags() const { return {}; }

QString ProductionOrderService::entryFunction() { return u"生产订单录入"_s; }
QString ProductionOrderService::editFunction() { return u"生产订单修改"_s; }
QString ProductionOrderService::approvalFunction() { return u"生产单审批"_s; }
QString ProductionOrderService::reversalFunction() { return u"生产单反审"_s; }
QString ProductionOrderService::scheduleFunction() { return u"生产单排产"_s; }
QString ProductionOrderService::findFunction() { return u"生产单查询"_s; }
QString ProductionOrderService::dispatchFunction() { return u"派工单打印"_s; }
QString ProductionOrderService::queryFunction() { return u"生产订单查询"_s; }
QStringList ProductionOrderService::partRoles() { return {}; }
QStringList ProductionOrderService::printChoices() { return {}; }
QStringList ProductionOrderService::criteriaColumns() { return {}; }
QString ProductionOrderService::previewNumber(const QDate&) const { return {}; }
bool ProductionOrderService::approvalRequired() const { return false; }
std::optional<ProductFill> ProductionOrderService::productFill(const QString&) const { return std::nullopt; }
QList<OrderMaterial> ProductionOrderService::explode(const QString&, double) const { return {}; }
std::optional<OrderMaterial> ProductionOrderService::materialRow(const QString&) const { return std::nullopt; }
Result ProductionOrderService::checkNewMaterial(const QList<OrderMaterial>&, const QString&) { return Result::ok(); }
std::optional<ProductionOrder> ProductionOrderService::load(const QString&) const { return std::nullopt; }
std::optional<ProductionOrder> ProductionOrderService::copyOf(const QString&) const { return std::nullopt; }
QList<OrderProgress> ProductionOrderService::progress(const QString&) const { return {}; }
Result ProductionOrderService::checkEntry(const ProductionOrder&, const QString&, const QString&) { return Result::ok(); }
ResultOf<QString> ProductionOrderService::create(const ProductionOrder&) { return notYet(); }
Result ProductionOrderService::modify(const ProductionOrder&) { return notYet(); }
Result ProductionOrderService::remove(const QString&) { return notYet(); }
Result ProductionOrderService::review(const ProductionOrder&, bool, const QString&) { return notYet(); }
QString ProductionOrderService::freshAvailability(const QString&) const { return {}; }
Result ProductionOrderService::reverse(const QString&) { return notYet(); }
Result ProductionOrderService::forceComplete(const QString&) { return notYet(); }
QString ProductionOrderService::savedMessage() { return u"生产单已经保存成功, 现在可以打印或录入其他生产单!"_s; }
QString ProductionOrderService::modifiedMessage() { return u"生产单修改保存成功, 重新审批后其它部门才能使用!!!"_s; }
QString ProductionOrderService::reviewedMessage() { return u"生产单审批完成, 按下确定后将会关闭本窗口!"_s; }
QString ProductionOrderService::reversedMessage() { return u"生产单反审完成!"_s; }

} // namespace tarvik
