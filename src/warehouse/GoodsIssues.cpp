#include "warehouse/GoodsIssues.h"

#include "core/Rounding.h"
#include "warehouse/PostingSave.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// Stubs: the issue service is being written.
double IssueLine::amount() const { return roundQty(quantity) * price; }
double IssueLine::billAmount() const { return roundMoney(roundQty(quantity) * billPrice); }
bool IssueLine::short_() const { return roundQty(quantity) > roundQty(stock); }
double GoodsIssue::total() const {
    double sum = 0;
    for (const IssueLine& l : lines) sum += l.amount();
    return roundMoney(sum);
}
QString GoodsIssueService::entryFunction() { return u"出库单录入"_s; }
QString GoodsIssueService::findFunction() { return u"出库单查询"_s; }
QString GoodsIssueService::savedMessage() { return u"新建的出库单信息保存成功!"_s; }
QString GoodsIssueService::shortMessage() { return u"所需出库的物料最少有一种是库存不足, 不能出库!"_s; }
QList<QPair<QString, QString>> GoodsIssueService::issueTypes() const { return {}; }
QString GoodsIssueService::typeName(const QString&) const { return {}; }
QString GoodsIssueService::previewNumber(const QDate&) const { return {}; }
bool GoodsIssueService::sourceAvailable(const IssueType&) const { return false; }
DocumentRows GoodsIssueService::sources(const IssueType&, const QString&) const { return {}; }
ResultOf<GoodsIssue> GoodsIssueService::fromSource(const IssueType&, const QString&) const {
    return Result::fail(u"not yet"_s);
}
ResultOf<IssueLine> GoodsIssueService::materialLine(const QString&) const { return Result::fail(u"not yet"_s); }
std::optional<QString> GoodsIssueService::customerByName(const QString&) const { return std::nullopt; }
ResultOf<QString> GoodsIssueService::save(const GoodsIssue&) { return Result::fail(u"not yet"_s); }
std::optional<GoodsIssue> GoodsIssueService::load(const QString&) const { return std::nullopt; }
QStringList GoodsIssueService::criteriaColumns() { return {}; }
DocumentRows GoodsIssueService::find(const IssueFilter&) const { return {}; }
ResultOf<RenderedReport> GoodsIssueService::print(const QString&, const QString&, bool) const {
    return Result::fail(u"not yet"_s);
}
Result GoodsIssueService::postLines(PostingRun&, const QString&, const QDate&, QList<IssueLine>&, const QString&) {
    return Result::fail(u"not yet"_s);
}
void GoodsIssueService::write(PostingRun&, const GoodsIssue&, const QString&) {}

} // namespace tarvik
