#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "core/report/Renderer.h"
#include "warehouse/ReceiptTypes.h"
#include "warehouse/SourceDocuments.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace tarvik {

// One line of a receipt note as the entry window holds it.
struct ReceiptLine {
    QString warehouse;     // 仓库编号 (from the material; the journal carries it)
    QString material;      // 物料编号
    QString name;          // 物料名称 (shown, not stored)
    QString size;          // 规格 (shown, not stored)
    QString unit;          // 单据单位
    double quantity = 0;   // 入库数量; negative on a purchase-return receipt
    double price = 0;      // 单价
    double feePrice = 0;   // 费用单价 (加工单价, outsourced receipts)
    QString remark;        // 备注 (the bar code when filled from a source document)
    double ordered = 0;    // 采购数量 (purchase receipts, shown)
    double arrived = 0;    // 已入数量 (purchase receipts, shown)

    double amount() const;    // 金额合计 = 入库数量 × 单价, not rounded
    double feeAmount() const; // 费用金额 = 入库数量 × 费用单价, rounded to 2 decimals
};

// A receipt note (Lib_入库单主表 with its lines).
struct GoodsReceipt {
    QString number;       // 入库单号 (drawn at save)
    QDate date;           // 日期
    QString refNo;        // 对应单号: the source document
    QString typeCode;     // 类型编号
    QString typeName;     // 类型名称 (read only)
    QString partyName;    // 交库单位
    QString partyCode;    // 单位编号: provider or department code
    QString payment = QStringLiteral("待付"); // 支付方式
    QString storekeeper;  // 仓管员
    QString inspector;    // 质检员
    QString remark;       // 备注
    QString operatorName; // 制单员 (read only: the save writes the operator)
    double storedTotal = 0; // 合计金额 as stored (read only)
    QList<ReceiptLine> lines;

    // The "金额合计：" value: the lines' amounts, or their processing fees
    // for a type whose total is the fees (委外入库), rounded to 2 decimals.
    double total() const;
};

using ReceiptRows = DocumentRows;

// The receipt query's criteria: a text searched in one fixed column, and a
// date range (both ends inclusive).
struct ReceiptFilter {
    QString column; // one of GoodsReceiptService::criteriaColumns()
    QString text;
    QDate from, to;
};

// Goods receipt notes: entry with every receipt type, the source documents a
// receipt is filled from (offered by the modules that own them), the query,
// display and print. A save runs through the posting runner: the source is
// locked and checked by its module, the stock rows locked, the lines posted,
// then the number with header, lines, journal, payable and log line.
class GoodsReceiptService {
public:
    explicit GoodsReceiptService(const AppContext& ctx) : m_ctx(ctx) {}

    static QString entryFunction(); // 入库单录入
    static QString findFunction();  // 入库单查询
    static QStringList paymentModes(); // "待付", "即结"
    static QString savedMessage();
    static QString usageHint();

    // Receipt types (codes beginning with "1"), by code: (code, name).
    QList<QPair<QString, QString>> receiptTypes() const;
    // The name of a receipt type's code; the types are read once per service
    // (a code not among them is looked up again).
    QString typeName(const QString& code) const;
    QString previewNumber(const QDate& day) const;

    // Whether a module offers the source documents of this type; when not,
    // the type's noSourceMessage says so.
    bool sourceAvailable(const ReceiptType& type) const;
    // The source documents of a type offered by its picker, narrowed by a text.
    ReceiptRows sources(const ReceiptType& type, const QString& text) const;
    // A receipt filled from a chosen source document (header fields, lines).
    ResultOf<GoodsReceipt> fromSource(const ReceiptType& type, const QString& number) const;

    // A line for a material chosen in the material picker.
    std::optional<ReceiptLine> materialLine(const QString& material) const;
    // The provider code of a name typed into "交库单位："; nullopt when unknown.
    std::optional<QString> providerByName(const QString& name) const;

    // Stores a new receipt under a number drawn inside the save; returns it.
    ResultOf<QString> save(const GoodsReceipt& receipt);
    // The same, entered by another function's window (its rights gate the
    // save); without refRequired 对应单号 may stay empty.
    ResultOf<QString> save(const GoodsReceipt& receipt, const QString& function, bool refRequired);

    std::optional<GoodsReceipt> load(const QString& number) const;
    static QStringList criteriaColumns();
    ReceiptRows find(const ReceiptFilter& filter) const;

    // Prints a stored receipt: the layout 委外入库单 for an outsourced
    // receipt, 入库单 with amounts, 入库单NO without.
    ResultOf<RenderedReport> print(const QString& function, const QString& number, bool withAmounts) const;

    // ---- the receipt posting other saves reuse (send notes)

    // Inside a posting save, after the stock rows are locked: posts every
    // line with a material and a non-zero quantity (a line without a
    // warehouse takes its master's) valued at quantity × price rounded to 4
    // decimals, journal type `typeCode` dated `date`; lines left out are
    // removed from `lines`. No rights are asked: the caller's save has its own.
    static void postLines(PostingRun& run, const QString& typeCode, const QDate& date, QList<ReceiptLine>& lines);
    // Adds the receipt's header (合计金额: the lines' 4-decimal amounts summed
    // at 2 decimals; 制单员: the operator), its lines and the journal of
    // postLines to the run's writes under `number`.
    static void write(PostingRun& run, const GoodsReceipt& receipt, const QString& number);

private:
    Result check(const GoodsReceipt& r, const ReceiptType& type, bool refRequired) const;

    const AppContext& m_ctx;
    mutable QHash<QString, QString> m_typeNames; // code -> name
};

} // namespace tarvik
