#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "core/report/DataSet.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvik {

// One line of a send-to-warehouse note as the entry window holds it.
struct SendLine {
    QString material;     // 物料编号 (held, not shown)
    QString name;         // 物料名称
    QString size;         // 规格: the order's 成品规格
    QString unit;         // 单位
    double ordered = 0;   // 订单数量 (read only)
    double quantity = 0;  // 送库数量
    double sent = 0;      // 已送数量: the order's 入库数量 when chosen (read only)
    double price = 0;     // 单价: the order's unit price (held, not shown)
    double weight = 0;    // 总重量 (KG)
    QString remark;       // 备注 (36)
};

// A send-to-warehouse note (Pro_生产送库单主表 with its lines).
struct SendNote {
    QString number;          // 送库编号 (drawn at save)
    QString order;           // 生产单号
    QString clientName;      // 客户名称 of the order (shown)
    QString clientCode;      // 客户编号 of the order (shown)
    QDate date;              // 日期; today when not given
    QString departmentCode;  // 部门编号
    QString departmentName;  // 送库部门 (shown)
    QString sentBy;          // 送库人
    QString remark;          // 备注: the order's customer order number when filled
    bool receiveNow = true;  // "同步入库": stored as 完成标志
    bool received = false;   // 入库标志 (read only)
    QList<SendLine> lines;
};

// The query's criteria: a text searched in one fixed column, and the note
// date range (both ends inclusive).
struct SendNoteFilter {
    QString column; // one of SendNoteService::criteriaColumns()
    QString text;
    QDate from, to;
};

// Send-to-warehouse notes: finished goods of a production order brought to
// the warehouse. A save runs through the posting runner in one transaction:
// the order is locked and checked (approved, not outsourced, not complete),
// the product's stock row locked; the order's 入库数量 rises and 在产库存
// falls by what is sent, its 入库状态 follows at 3 decimals ("全部" also
// completes an order of the client "内部生产订单"). With "同步入库" the same
// save writes the "102" receipt (its IL number drawn after the SL number)
// and posts the stock at the order's unit price; without it the note waits
// for a "生产入库" receipt, which receives it once. Notes are never changed
// or deleted.
class SendNoteService {
public:
    explicit SendNoteService(const AppContext& ctx) : m_ctx(ctx) {}

    static QString entryFunction(); // 生产送库录入
    static QString findFunction();  // 生产送库查询
    static QString savedMessage();  // 生产送库单录入保存成功，现在可以录入新送库单！
    static QString internalClient(); // 内部生产订单
    static QStringList criteriaColumns();

    QString previewNumber(const QDate& day) const;

    // A note filled from an order chosen in the production order list: the
    // order, its client, the customer order number as remark and one line of
    // the product with what is still to come.
    ResultOf<SendNote> fromOrder(const QString& order) const;

    // Stores a new note (and with receiveNow its receipt); returns its number.
    ResultOf<QString> save(const SendNote& note);

    std::optional<SendNote> load(const QString& number) const;
    // One row per note line of the organisation, by 送库编号.
    DataSet find(const SendNoteFilter& filter) const;

private:
    const AppContext& m_ctx;
};

// Registers the waiting send notes as the source of "生产入库" receipts.
void registerSendNoteSource();

} // namespace tarvik
