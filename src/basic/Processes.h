#pragma once

#include "core/Result.h"
#include "core/Session.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvik {

// A production process of an organisation (Bas_工序信息表), or a process as a
// picker offers it (a routing's content and rate in place of the defaults).
struct ProcessRecord {
    QString code;    // 工序编号, required, unique in the organisation
    QString name;    // 工序名称, unique in the organisation
    QString content; // 工序内容
    double rate = 0; // 工序单价
    QString remark;  // 备注
};

// The process list ("生产工序设置") and the process pickers. Every read and
// write is limited to the logged-in organisation. The checks a window runs
// when a box is left run again inside the save, under the table's lock, with
// unique indexes behind them.
class ProcessService {
public:
    explicit ProcessService(AppContext& ctx) : m_ctx(ctx) {}
    static QString caption(); // 生产工序设置

    // The organisation's processes by 工序编号.
    QList<ProcessRecord> list() const;
    std::optional<ProcessRecord> find(const QString& code) const;

    Result checkCode(const QString& code) const;
    Result checkName(const QString& name, const QString& exceptCode = {}) const;
    Result create(const ProcessRecord& r);
    Result modify(const ProcessRecord& r); // name, content and rate of the row with r.code
    Result remove(const QString& code);

    // Pub_ListFlowInfoForm: the product's routing (加工内容 and 加工单价 as
    // content and rate) by 序号; the organisation's processes by number when
    // there is no product or it has no routing.
    QList<ProcessRecord> pickForProduct(const QString& product = {}) const;
    // Pub_ListProFlowForm: the processes of a production order by 序号; the
    // organisation's processes without an order number.
    QList<ProcessRecord> pickForOrder(const QString& orderNo = {}) const;

private:
    AppContext& m_ctx;
};

// One process of a product's routing (Bas_产品工序表).
struct RoutingStep {
    QString code;    // 工序编号
    QString name;    // 工序名称 (read from the process list)
    QString content; // 加工内容
    double rate = 0; // 加工单价
    double factor = 1; // 系数 (stored and shown only)
    QString remark;  // 备注
};

// A product that has a routing, as the routing window lists it.
struct RoutedProduct {
    QString number, description, size, barcode, remark, clientName;
};

// Product routings ("产品工序设置"), one per product and organisation.
class RoutingService {
public:
    explicit RoutingService(AppContext& ctx) : m_ctx(ctx) {}
    static QString caption(); // 产品工序设置
    // "条件类型" of the search bar; 物料描述 is the default.
    static QStringList searchColumns();

    // The organisation's products that have a routing, by description; with
    // a column and a text, those whose column (客户名称: the client's name)
    // contains the text.
    ResultOf<QList<RoutedProduct>> products(const QString& searchColumn = {}, const QString& text = {}) const;
    // The product's routing in the organisation, by 序号.
    QList<RoutingStep> routing(const QString& product) const;
    // What "新建" starts with: every process of the organisation by number.
    QList<RoutingStep> prefill() const;

    // New routing: refused when the product already has one (use 修改).
    // Rows without a process number are skipped; one row per step in order.
    Result create(const QString& product, const QList<RoutingStep>& steps);
    // Replaces the product's routing in the organisation.
    Result modify(const QString& product, const QList<RoutingStep>& steps);
    Result remove(const QString& product);

private:
    Result write(const QString& product, const QList<RoutingStep>& steps, bool isNew);
    AppContext& m_ctx;
};

} // namespace tarvik
