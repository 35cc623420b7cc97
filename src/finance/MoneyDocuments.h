#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "core/report/Renderer.h"
#include "finance/Journal.h"
#include "finance/OpenItems.h"
#include "warehouse/SourceDocuments.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvik {

// Receipts of money (收款单, prefix GM) and payments (付款单, prefix PM) share
// this code: a receipt settles receivables and is money in, a payment
// settles payables and is money out. Stored documents are final.

enum class MoneySide { Receipt, Payment };

// One allocation line: a picked open item and what this document settles of it.
struct MoneyLine {
    qint64 itemId = 0;  // 序号 of the open item (the link used at save)
    QString documentNo; // 对应单号 (receipt) / 入库单号 (payment): the item's document
    QString refNo;      // 订单编号 (receipt) / 对应单号 (payment)
    double open = 0;    // 应收金额 / 单据金额: open amount when picked
    double amount = 0;  // 收款金额 / 支付金额
    QString kind;       // 单据类别 of a receivable / 单据类型 of a payment line
    QString remark;     // 备注
};

struct MoneyDocument {
    QString number;                       // 收款单号 / 付款单号 (drawn at save)
    QDate date;                           // 日期; today when not given
    double amount = 0;                    // 收款金额 / 付款金额
    QString summary;                      // 款项摘要
    QString account;                      // 账号: the organisation's 账户编号
    AccountKind kind = AccountKind::Cash; // the radio: 现金 or 转帐
    QString partyNo;                      // 单位编号: customer / provider number
    QString partyName;                    // 付款人 / 收款人
    QString partyAccount;                 // 付款人账号 / 收款人账号
    QString category;                     // 款项类别 (支付类别 of a payment)
    QString remark;                       // 备注
    QString operatorName;                 // 制单人 (read only)
    QList<MoneyLine> lines;

    // The lines' amounts, in fen.
    qint64 linesFen() const;
};

// The query's criteria: a text in one column of the fixed list, a date range.
struct MoneyFilter {
    QString column;
    QString text;
    QDate from, to;
};

class MoneyDocumentService {
public:
    MoneyDocumentService(const AppContext& ctx, MoneySide side) : m_ctx(ctx), m_side(side) {}

    MoneySide side() const { return m_side; }
    QString entryFunction() const;    // 收款单录入 / 付款单录入
    QString findFunction() const;     // 收款单查询 / 付款单查询
    QString savedMessage() const;     // the notice after a save
    QString goodsCategory() const;    // 应收货款 / 应付货款
    QStringList categories() const;   // offered in the 款项类别 combo
    QString duplicateMessage() const; // the picker's refusal of an item picked twice
    QString previewNumber(const QDate& day) const;

    // The organisation's accounts, by number (all kinds).
    QList<AccountChoice> accounts() const;
    // The open items of a party the picker offers, by 序号.
    QList<OpenItem> offer(const QString& partyNo) const;
    // Adds an open item as a line proposing its open amount; refuses an item
    // already on the document.
    Result pick(MoneyDocument& doc, const OpenItem& item) const;

    // The checks that need no database, in the order the window shows them.
    Result check(const MoneyDocument& doc) const;
    // Stores a new document with its settlements, journal row and balance,
    // log line and closing statement, in one transaction; returns its number.
    ResultOf<QString> save(const MoneyDocument& doc);

    std::optional<MoneyDocument> load(const QString& number) const;
    QStringList criteriaColumns() const;
    DocumentRows find(const MoneyFilter& filter) const;

    // Prints a stored document with the layout 收款单 / 付款单: header and
    // lines from the stored print format, keyed by the number. `function`
    // is the caption whose 打印 right is asked.
    ResultOf<RenderedReport> print(const QString& function, const QString& number) const;

private:
    const AppContext& m_ctx;
    MoneySide m_side;
};

} // namespace tarvik
