#pragma once

#include "core/Database.h"
#include "core/Result.h"
#include "core/Session.h"
#include "core/report/DataSet.h"
#include "core/report/Renderer.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvik {

// One line of a purchase return as the entry window holds it: an order line
// with what may still go back.
struct PurchaseReturnLine {
    QString material;     // 物料编号 (held, hidden)
    QString description;  // 物料描述 (shown, not stored)
    QString size;         // 规格 (shown, not stored)
    QString unit;         // 单位 = the order line's purchase unit
    QString stockUnit;    // 库存单位 (shown)
    double rate = 1;      // 对换率 = the material's 采购换算
    double received = 0;  // 采购数量 as the window shows it: the order line's 已到货量
    double returned = 0;  // 已退数量: the order line's 已退货量
    double pending = 0;   // what returns of the order not yet booked out already hold of this line
    double quantity = 0;  // 购退数量
    double price = 0;     // 采购单价 = the order line's 单价
    QString remark;       // 备注

    double stored() const; // 存贮数量 = 购退数量 × 对换率, rounded to 3 decimals
    double amount() const; // 金额合计 = 购退数量 × 单价, rounded to 2 decimals
    // What this line may return: 已到货量 − 已退货量 − pending, at 3 decimals.
    double limit() const;
};

// A purchase return (Pur_购退单主表 with its lines).
struct PurchaseReturn {
    QString number;       // 购退单号 (drawn at save)
    QDate date;           // 日期
    QString provider;     // 供应商编号
    QString providerName; // read only
    QString order;        // 采购单号
    QString reason;       // 购退原因 (the field "退货原因")
    QString settlement = QStringLiteral("待付"); // 结算方式 ("支付方式")
    QString handling = QStringLiteral("退款");   // 处理方式
    QString creator;      // 创建人 (read only: the save writes the operator)
    QString remark;       // 备注 (no window writes it)
    QList<PurchaseReturnLine> lines;

    // Kept by the approval and the "购退入库" receipt; read only here.
    bool decided = false;   // 审批标志
    bool approved = false;  // 通过标志
    QString approver;       // 审批人
    QDateTime decidedAt;    // 审批日期
    QString approvalRemark; // 审批意见
    bool booked = false;    // 出库标志
    QString bookedBy;       // 出库单号

    double total() const; // the sum of the lines' amounts
};

// The lists' criteria: a text searched in one fixed column and a date range.
struct PurchaseReturnFilter {
    QString column; // one of PurchaseReturnService::criteriaColumns(); ignored when text is empty
    QString text;
    QDate from, to; // inclusive; invalid = open
};

// Purchase returns: entry from a received purchase order, approval (or
// automatic approval by the organisation's switch 购退单审批), deletion of
// undecided returns, query, display and print. The return moves no stock:
// the "购退入库" receipt books it out through the source "购退单", which
// this module registers (registerPurchaseReturnSource).
class PurchaseReturnService {
public:
    explicit PurchaseReturnService(const AppContext& ctx) : m_ctx(ctx) {}

    static QString entryFunction();    // 购退单录入
    static QString approvalFunction(); // 购退单审批
    static QString findFunction();     // 购退单查询
    static QStringList settlements();  // "待付", "即结"
    static QStringList handlings();    // "退款"

    QString previewNumber(const QDate& day) const;

    // The orders the entry's order picker offers: received (入库标志 = 1),
    // with a line that has something left to return, of `provider` when
    // given; narrowed by a material description.
    DataSet returnableOrders(const QString& provider, const QString& text) const;
    // A return filled from a chosen order: its provider and one line per
    // order line in line order, quantities 0.
    ResultOf<PurchaseReturn> fromOrder(const QString& order) const;
    // A changed line quantity above the line's limit is refused with
    // "您输入的购退数量大于采购数量，这是不正确的，请重新输入！".
    static Result checkQuantity(const PurchaseReturnLine& line);

    // Stores a new return under a number drawn inside the save; each line is
    // checked again against the order, locked, before anything is written.
    ResultOf<QString> create(const PurchaseReturn& ret);
    // Approves an undecided return (refused when it was decided or deleted meanwhile).
    Result approve(const QString& number, const QString& remark);
    // Deletes a return that is not approved (refused when approved or gone).
    Result remove(const QString& number);

    std::optional<PurchaseReturn> load(const QString& number) const;
    static QStringList criteriaColumns();
    DataSet approvalList(const PurchaseReturnFilter& filter) const; // undecided returns
    DataSet findList(const PurchaseReturnFilter& filter) const;

    // Prints a stored return: 购退单 (seven boxed slots) up to seven lines,
    // 购退单A4 beyond.
    ResultOf<RenderedReport> print(const QString& function, const QString& number) const;

    static QString savedMessage();    // 购退单保存成功，若要审批，待审批后进行购退出库！
    static QString approvedMessage(); // 购退单审批完毕, 按确字后将会关闭审批窗口!

private:
    const AppContext& m_ctx;
};

// Registers approved returns not yet booked out as the source "购退单" of
// "购退入库" receipts.
void registerPurchaseReturnSource();

} // namespace tarvik
