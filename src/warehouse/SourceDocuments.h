#pragma once

#include "core/Database.h"
#include "core/Result.h"
#include "core/Session.h"
#include "core/report/DataSet.h"
#include "warehouse/StockLedger.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace tarvik {

class PostingRun;

// Rows for a picker or a list: column names and values.
using DocumentRows = DataSet;

// A document that a stock document is taken from (a purchase order, a send
// note, an outsourced production order, a purchase return): the module that
// owns it implements this interface, so that the warehouse never reads or
// writes another module's tables itself.

// One line as a source document fills it into a stock document.
struct SourceFillLine {
    QString warehouse, material, name, size, unit;
    double quantity = 0;  // what is still to come (or to go, negative)
    double price = 0;
    double feePrice = 0;
    QString remark;       // the material's bar code
    double ordered = 0;   // shown: what the source asked for
    double done = 0;      // shown: what was already received or issued against it
    QString order;        // 生产单号 the line belongs to (delivery notes)
    double billPrice = 0; // 送货单价: what the customer is billed per unit (delivery notes)
};

// A stock document's header and lines as a source document fills them.
struct SourceFill {
    QString partyCode, partyName;
    std::optional<QString> payment; // the source's settlement, when it has one
    QString remark;
    QString signer;                 // 签收人 (issues)
    QString order;                  // 生产单号 of the whole document (requisition issues)
    QList<SourceFillLine> lines;
};

// One line of a stock document being saved, as its source sees it.
struct SourceLine {
    QString material;
    double quantity = 0; // rounded to 3 decimals, signed as stored
    double price = 0;
    QString order;       // 生产单号 of the line, when it has one (delivery issues)
};

// A source document locked by a save: what each line and the saved document
// do to it. Created by SourceDocuments::claim inside the save's transaction.
class SourceClaim {
public:
    virtual ~SourceClaim() = default;
    // What the stock posting of a line does beyond quantity and value
    // (a purchase receipt sets the latest price and lowers stock on order).
    virtual std::optional<PurchaseReceiptEffect> stockEffect(const SourceLine&) const { return std::nullopt; }
    // Each line's effect on the source, in line order, before the number is drawn.
    virtual void applyLine(PostingRun& run, const SourceLine& line) = 0;
    // What the lines bill the receiving party, when the source sets the
    // price (a sales note: each line's quantity × its 销售单价, rounded to 2
    // decimals, summed); 0 otherwise.
    virtual double billed() const { return 0; }
    // After the lines: what the source keeps of the saved document; `number`
    // stands for the document's number until the save commits.
    virtual void finish(PostingRun& run, const QString& number, double total) = 0;
};

class SourceDocuments {
public:
    virtual ~SourceDocuments() = default;
    // The open documents offered by the picker, narrowed by a text.
    virtual DocumentRows offer(const QString& text) const = 0;
    // A stock document's header and lines filled from a chosen document.
    virtual ResultOf<SourceFill> fill(const QString& number) const = 0;
    // At save, inside its transaction and before any write: locks the
    // document, checks that it takes these lines, and says what they do to it.
    virtual ResultOf<std::unique_ptr<SourceClaim>> claim(const QString& number, const QList<SourceLine>& lines) = 0;
    // PostgreSQL: the one statement that locks and reads what claim() needs,
    // for a save that sends it with its BEGIN ahead of the stock rows (the
    // lock order kept); claimFrom then claims from the rows it answered
    // (values as text). std::nullopt: the save calls claim().
    virtual std::optional<Database::Statement> claimStatement(const QString& /*number*/,
                                                              const QList<SourceLine>& /*lines*/) const {
        return std::nullopt;
    }
    virtual ResultOf<std::unique_ptr<SourceClaim>> claimFrom(const QString& number, const QList<SourceLine>& lines,
                                                             const QList<QVariantList>& /*rows*/) {
        return claim(number, lines);
    }
};

// Source documents by name ("采购单", "购退单", "送库单", "委外生产单";
// of issues "销售单", "送货单", "委外领料"),
// registered by the modules that own them when the program or a test starts.
using SourceFactory = std::function<std::unique_ptr<SourceDocuments>(const AppContext&)>;
void registerSourceDocuments(const QString& name, SourceFactory factory);
// nullptr when no module has registered this source.
std::unique_ptr<SourceDocuments> sourceDocuments(const AppContext& ctx, const QString& name);

} // namespace tarvik
