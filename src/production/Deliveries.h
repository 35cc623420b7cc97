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

// One line of a delivery note as the entry and modification windows hold it.
struct DeliveryLine {
    QString customerOrderNo; // 客户订单号 (30)
    QString order;           // 生产单号 (empty: delivered without an order)
    QString material;        // 物料编号 (hidden)
    QString name;            // 物料名称 (shown)
    QString size;            // 规格
    QString unit;            // 单位
    double ordered = 0;      // 订单数量 (shown)
    double quantity = 0;     // 送货数量
    double receivablePrice = 0; // 应收单价 (hidden): the order's unit price
    double billPrice = 0;       // 开单单价 ("送货单价")
    double delivered = 0;    // 已送数量 of the order (shown)
    double stock = 0;        // 库存数量 when the line was filled (shown)
    QString warehouse;       // 仓库编号
    QString drawingNo;       // 客户图号 (the order's 生产电脑码)
    QString remark;          // 备注(件数)
    double weight = 0;       // 总重量 (KG)

    double billAmount() const;       // 开单金额 = 送货数量 × 开单单价, rounded to 2 decimals
    double receivableAmount() const; // 应收金额 = 送货数量 × 应收单价, rounded to 2 decimals
    // Painted red: 送货数量 above 库存数量, both at 3 decimals.
    bool short_() const;
};

// A delivery note (Pro_生产送货单主表 with its lines).
struct DeliveryNote {
    QString number;       // 送货单号 (drawn at save)
    QDate date;           // 日期: the delivery date
    QString clientCode;   // 客户编号
    QString clientName;   // 客户名称 (shown)
    QString deliveredBy;  // 送货人
    QString payment = QStringLiteral("待付"); // 支付方式: "待付", or "即结" when typed
    QString remark;       // 备注
    QString issueNo;      // 出库单号 (read only)
    bool issued = false;  // 出库标志 (read only)
    QList<DeliveryLine> lines;

    double total() const; // 金额合计: the sum of the lines' 开单金额, rounded to 2 decimals
};

// The modification list's and the query's criteria.
struct DeliveryFilter {
    QString column; // one of DeliveryService::criteriaColumns(); 物料编号 matches exactly
    QString text;
    QDate from, to; // delivery date, both ends inclusive
};

// Delivery notes. A save runs through the posting runner in one
// transaction: the orders delivered against are locked and checked (the
// client's, approved, not complete), the products' stock rows locked and
// each product's total checked against its row, then the SG and OL numbers
// are drawn together; the note, its goods issue "202" (through the issue
// service), the postings at average cost, the orders' 已送数量/送货状态/
// 完成标志, one receivable per line when "待付" and the log line reach the
// database together.
class DeliveryService {
public:
    explicit DeliveryService(const AppContext& ctx) : m_ctx(ctx) {}

    static QString entryFunction();      // 送货单录入
    static QString editFunction();       // 送货单修改
    static QString findFunction();       // 送货单查询
    static QString orderReminderFunction();      // 订单交货提醒
    static QString productionReminderFunction(); // 生产交货提醒
    static QString goodsInfoFunction();  // 成品信息查询
    static QString savedMessage();       // 新建的送货单信息保存成功!
    static QString modifiedMessage();    // 送货单修改保存成功!
    static QString shortMessage();       // 所需要的物料最少有一种是库存不足, 不能同时出库!
    static QString zeroAmountQuestion(); // 有物料的金额为零,真的吗?
    static QStringList paymentModes();   // "待付"
    // The four layouts by the names the window offers: 通用送货单,
    // 通用送货单(不打单价), 送货单格式1, 送货单格式2.
    static QStringList printChoices();
    static QStringList criteriaColumns();

    QString previewNumber(const QDate& day) const;

    // The line of an order chosen in the order list; refused with
    // "在仓库中没有您所输入的物料信息, 该种物料不能送货!" when its product has
    // no stock row, and "该份单已经选择过, 请选择其他的生产单!" when `onNote`
    // holds it already.
    ResultOf<DeliveryLine> orderLine(const QString& order, const QStringList& onNote) const;
    // A line without an order for a material chosen in the material picker;
    // refused with "该项物料从来没有入过仓库, 不能送货!" without a stock row.
    ResultOf<DeliveryLine> materialLine(const QString& material) const;
    // The customer code of a name; nullopt when the organisation has none.
    std::optional<QString> clientByName(const QString& name) const;

    // Stores a new note with its issue; returns the note's number. The
    // zero-amount question is the window's, asked before.
    ResultOf<QString> save(const DeliveryNote& note);
    // The modification: the note and its receivables only; refused when any
    // of its receivables was received on.
    Result modify(const DeliveryNote& note);
    // Deletes the note, its lines and its receivables; refused likewise.
    Result remove(const QString& number);

    std::optional<DeliveryNote> load(const QString& number) const;
    // One row per note line (modification list and query), by 送货单号.
    DataSet list(const DeliveryFilter& filter) const;
    // Rights "打印" of `function`; refused without lines ("没有送货物品可打印!").
    ResultOf<RenderedReport> print(const QString& function, const QString& number, const QString& choice) const;

    // The delivery reminder: orders of the organisation due by today + 3
    // days and not complete, by 生产单号.
    DataSet dueOrders() const;
    // The finished goods of a client (all clients when empty) with their stock.
    DataSet finishedGoods(const QString& clientCode) const;

private:
    const AppContext& m_ctx;
};

// Registers the delivery notes as the source of "发货出库" issues.
void registerDeliverySource();

} // namespace tarvik
