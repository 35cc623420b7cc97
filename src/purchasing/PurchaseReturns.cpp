#include "purchasing/PurchaseReturns.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Stubs: the service is being written.
double PurchaseReturnLine::stored() const { return 0; }
double PurchaseReturnLine::amount() const { return 0; }
double PurchaseReturnLine::limit() const { return 0; }
double PurchaseReturn::total() const { return 0; }

QString PurchaseReturnService::entryFunction() { return u"购退单录入"_s; }
QString PurchaseReturnService::approvalFunction() { return u"购退单审批"_s; }
QString PurchaseReturnService::findFunction() { return u"购退单查询"_s; }
QStringList PurchaseReturnService::settlements() { return {u"待付"_s, u"即结"_s}; }
QStringList PurchaseReturnService::handlings() { return {u"退款"_s}; }
QString PurchaseReturnService::previewNumber(const QDate&) const { return {}; }
DataSet PurchaseReturnService::returnableOrders(const QString&, const QString&) const { return {}; }
ResultOf<PurchaseReturn> PurchaseReturnService::fromOrder(const QString&) const { return Result::fail(u"stub"_s); }
Result PurchaseReturnService::checkQuantity(const PurchaseReturnLine&) { return Result::ok(); }
ResultOf<QString> PurchaseReturnService::create(const PurchaseReturn&) { return Result::fail(u"stub"_s); }
Result PurchaseReturnService::approve(const QString&, const QString&) { return Result::fail(u"stub"_s); }
Result PurchaseReturnService::remove(const QString&) { return Result::fail(u"stub"_s); }
std::optional<PurchaseReturn> PurchaseReturnService::load(const QString&) const { return std::nullopt; }
QStringList PurchaseReturnService::criteriaColumns() { return {}; }
DataSet PurchaseReturnService::approvalList(const PurchaseReturnFilter&) const { return {}; }
DataSet PurchaseReturnService::findList(const PurchaseReturnFilter&) const { return {}; }
ResultOf<RenderedReport> PurchaseReturnService::print(const QString&, const QString&) const {
    return Result::fail(u"stub"_s);
}
QString PurchaseReturnService::savedMessage() { return u"购退单保存成功，若要审批，待审批后进行购退出库！"_s; }
QString PurchaseReturnService::approvedMessage() { return u"购退单审批完毕, 按确字后将会关闭审批窗口!"_s; }

void registerPurchaseReturnSource() {}

} // namespace tarvik
