#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "core/report/DataSet.h"
#include "core/report/Renderer.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace tarvik {

// One line of a purchase order (Pur_采购单子表). `arrived` and `returned`
// are kept by receipts and returns; a window only shows them.
struct PurchaseLine {
    QString material;     // 物料编号
    QString description;  // 物料描述 (read from the material master; not stored)
    QString size;         // 规格 (likewise)
    QString unit;         // 单位 = the material's purchase unit
    double quantity = 0;  // 采购数量
    double price = 0;     // 单价
    double amount = 0;    // 金额合计: quantity × price rounded to 2 decimals (computed at save)
    double arrived = 0;   // 已到货量
    double returned = 0;  // 已退货量
    QString remark;       // 备注
};

// A purchase order (Pur_采购单主表 with its lines).
struct PurchaseOrder {
    QString number;        // 采购单号 (drawn at save on entry)
    QDate date;            // 日期
    QDate arrivalDate;     // 到货日期
    QString provider;      // 供应商编号
    QString providerName;  // read only
    QString invoiceType;   // 发票类型
    QString settlement = QStringLiteral("待付"); // 结算方式: "待付" or "即结"
    double deposit = 0;    // 订金金额
    QString buyer;         // 创建人 (the "采购人员" field)
    QString remark;        // 备注
    QList<PurchaseLine> lines;

    // Kept by receipts and the approval; read only here.
    double arrivedAmount = 0; // 到货金额
    bool received = false;    // 入库标志
    bool complete = false;    // 完成标志
    bool decided = false;     // 审批标志
    bool approved = false;    // 通过标志
    QString approver;         // 审批人
    QDateTime decidedAt;      // 审批日期
    QString approvalRemark;   // 审批意见

    double total() const;     // the sum of the lines' amounts, rounded to 2 decimals
};

// Which orders a list shows: a text searched in one of the fixed criteria
// columns, an order-date range, and the state boxes.
struct PurchaseOrderFilter {
    QString column;  // one of PurchaseOrderService::criteriaColumns(); ignored when text is empty
    QString text;
    QDate from, to;  // inclusive; invalid = open
    bool openOnly = false;        // 完成标志 = 0
    bool notReceivedOnly = false; // 入库标志 = 0
    bool undecidedOnly = false;   // 审批标志 = 0
};

// Rows for a list window: the column names and the values.
using PurchaseOrderRows = DataSet;

// Purchase orders: entry, modification, deletion, forced completion, the
// approval and the lists, keeping the stock on order (在途库存) of every
// material at what is still to arrive: max(0, 采购数量 − 已到货量) per line.
class PurchaseOrderService {
public:
    explicit PurchaseOrderService(const AppContext& ctx) : m_ctx(ctx) {}

    // Function names (menu captions) the rights are kept under.
    static QString entryFunction();    // 采购单录入
    static QString editFunction();     // 采购单修改
    static QString findFunction();     // 采购单查询
    static QString approvalFunction(); // 采购单审批

    static double lineAmount(double quantity, double price);
    // The settlement choices, the default first.
    static QStringList settlements();

    // The number a save made now would get (shown when an order is started).
    QString previewNumber(const QDate& day) const;

    // A deposit above the order total is refused (compared in fen).
    static Result checkDeposit(double deposit, double total);
    // A material already in the order is refused.
    static Result checkNewLine(const QList<PurchaseLine>& lines, const QString& material);

    // Stores a new order under a number drawn inside the save; returns it.
    ResultOf<QString> create(const PurchaseOrder& order);
    // Replaces header and lines of an open order (completed or gone: refused).
    Result modify(const PurchaseOrder& order);
    // Deletes an order on which nothing was received.
    Result remove(const QString& number);
    // Completes an approved order by force; what is still to arrive leaves stock on order.
    Result forceComplete(const QString& number);
    // Records the decision on an order still waiting for it; refused (and
    // nothing written) when the order was deleted or decided meanwhile.
    Result decide(const QString& number, bool approve, const QString& remark);

    std::optional<PurchaseOrder> load(const QString& number) const;
    // Refusal texts of the modification list, before a window opens or asks.
    Result checkModifiable(const QString& number) const;

    // The fixed criteria columns ("条件类别") of the lists.
    static QStringList criteriaColumns();
    static QStringList approvalCriteriaColumns();
    PurchaseOrderRows editList(const PurchaseOrderFilter& filter) const;     // open orders
    PurchaseOrderRows findList(const PurchaseOrderFilter& filter) const;     // the query window
    PurchaseOrderRows approvalList(const PurchaseOrderFilter& filter) const; // waiting for approval

    // Prints the order with the stored print format "采购订单" and the layout
    // 采购单NEW; `function` is the caption of the printing window.
    ResultOf<RenderedReport> print(const QString& function, const QString& number) const;

    // Messages shown by the windows.
    static QString savedMessage();    // entry
    static QString modifiedMessage(); // modification
    static QString decidedMessage();  // approval

private:
    std::optional<bool> approvalRequired() const;
    Result checkOrder(const PurchaseOrder& order) const;
    PurchaseOrderRows list(const QStringList& columns, const PurchaseOrderFilter& filter,
                           const QStringList& allowedCriteria) const;

    const AppContext& m_ctx;
};

} // namespace tarvik
