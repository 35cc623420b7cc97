#include "warehouse/OtherIssueRequests.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Stubs: the service is being written.
double OtherRequestLine::amount() const { return 0; }
QString OtherRequestService::entryFunction() { return u"其他出库申请"_s; }
QString OtherRequestService::approvalFunction() { return u"其他出库审批"_s; }
QString OtherRequestService::findFunction() { return u"其他出库查询"_s; }
QString OtherRequestService::previewNumber(const QDate&) const { return {}; }
Result OtherRequestService::checkNewLine(const QList<OtherRequestLine>&, const QString&) { return Result::ok(); }
ResultOf<OtherRequestLine> OtherRequestService::materialLine(const QString&) const { return Result::fail(u"stub"_s); }
ResultOf<QString> OtherRequestService::create(const OtherRequest&) { return Result::fail(u"stub"_s); }
Result OtherRequestService::refuse(const QString&, const QString&) { return Result::fail(u"stub"_s); }
Result OtherRequestService::approve(const QString&, const QString&, const QList<OtherRequestLine>&) {
    return Result::fail(u"stub"_s);
}
std::optional<OtherRequest> OtherRequestService::load(const QString&) const { return std::nullopt; }
QStringList OtherRequestService::criteriaColumns() { return {}; }
DataSet OtherRequestService::approvalList(const OtherRequestFilter&) const { return {}; }
DataSet OtherRequestService::findList(const OtherRequestFilter&) const { return {}; }
ResultOf<RenderedReport> OtherRequestService::print(const QString&, const QString&) const {
    return Result::fail(u"stub"_s);
}
QString OtherRequestService::savedMessage() { return u"其他出库申请单保存成功!"_s; }
QString OtherRequestService::approvedMessage() { return u"其他出库单审批完毕, 按确定按钮后将会返回主窗口!"_s; }

void registerOtherRequestSource() {}

} // namespace tarvik
