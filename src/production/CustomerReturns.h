#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "core/report/DataSet.h"
#include "core/report/Renderer.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvik {

// One line of a customer return as the entry window holds it.
struct ReturnLine {
    QString material;    // 物料编号
    QString name;        // 物料描述 (shown)
    QString size;        // 规格 (shown)
    QString unit;        // 单位
    double quantity = 0; // 退货数量
    double price = 0;    // 单价, typed
    QString remark;      // 备注 (50)

    double amount() const; // 金额合计 = 退货数量 × 单价, rounded to 2 decimals
};

// A customer return (Sel_退货单主表 with its lines).
struct CustomerReturn {
    QString number;     // 退货单号 (drawn at save)
    QDate date;         // 日期
    QString clientCode; // 客户编号
    QString clientName; // 客户名称 (shown)
    QString reason;     // 退货原因
    QString handler;    // 经手人
    QString enteredBy;  // 录入员 ("填单人：")
    QList<ReturnLine> lines;

    double total() const; // 退货金额: the footer sum of 金额合计
};

struct ReturnFilter {
    QString column; // one of CustomerReturnService::criteriaColumns(); 物料编号 matches exactly
    QString text;
    QDate from, to;
};

// Customer returns: a save stores the return and one negative receivable
// per line in one transaction; stock is not touched.
class CustomerReturnService {
public:
    explicit CustomerReturnService(const AppContext& ctx) : m_ctx(ctx) {}

    static QString entryFunction(); // 退货单录入
    static QString findFunction();  // 退货单查询
    static QString savedMessage();  // 退货单录入成功! 并同时产生应收货款负数记录!
    static QStringList criteriaColumns();

    QString previewNumber(const QDate& day) const;
    // A line for a material chosen in the material picker; refused with
    // "该种物料已经被选择, 不能重复选择!" when `onReturn` holds it.
    ResultOf<ReturnLine> materialLine(const QString& material, const QStringList& onReturn) const;

    ResultOf<QString> save(const CustomerReturn& r);
    std::optional<CustomerReturn> load(const QString& number) const;
    DataSet find(const ReturnFilter& filter) const;
    // Rights "打印" of `function`: the stored print format "退货单", layout 退货单.
    ResultOf<RenderedReport> print(const QString& function, const QString& number) const;

private:
    const AppContext& m_ctx;
};

} // namespace tarvik
