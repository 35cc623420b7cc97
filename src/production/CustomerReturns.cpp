#include "production/CustomerReturns.h"

#include "core/Rounding.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Stubs: the return service is being written.
double ReturnLine::amount() const { return roundMoney(roundQty(quantity) * price); }
double CustomerReturn::total() const {
    double sum = 0;
    for (const ReturnLine& l : lines) sum += l.amount();
    return roundMoney(sum);
}
QString CustomerReturnService::entryFunction() { return u"退货单录入"_s; }
QString CustomerReturnService::findFunction() { return u"退货单查询"_s; }
QString CustomerReturnService::savedMessage() { return u"退货单录入成功! 并同时产生应收货款负数记录!"_s; }
QStringList CustomerReturnService::criteriaColumns() { return {u"客户名称"_s, u"物料名称"_s, u"物料编号"_s}; }
QString CustomerReturnService::previewNumber(const QDate&) const { return {}; }
ResultOf<ReturnLine> CustomerReturnService::materialLine(const QString&, const QStringList&) const {
    return Result::fail(u"not yet"_s);
}
ResultOf<QString> CustomerReturnService::save(const CustomerReturn&) { return Result::fail(u"not yet"_s); }
std::optional<CustomerReturn> CustomerReturnService::load(const QString&) const { return std::nullopt; }
DataSet CustomerReturnService::find(const ReturnFilter&) const { return {}; }
ResultOf<RenderedReport> CustomerReturnService::print(const QString&, const QString&) const {
    return Result::fail(u"not yet"_s);
}

} // namespace tarvik
