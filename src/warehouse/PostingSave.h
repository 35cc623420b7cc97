#pragma once

#include "core/DocumentKinds.h"
#include "core/Result.h"
#include "core/Session.h"
#include "warehouse/SourceDocuments.h"
#include "warehouse/StockLedger.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace tarvik {

class Transaction;
class WriteBatch;
class PartyLedger;

// A source document a posting save takes its lines from.
struct SourceRef {
    SourceDocuments* documents = nullptr; // the owning module's side
    QString number;
    QList<SourceLine> lines;             // the lines it is asked to take
};

// What a save of a posting document (receipt, issue, delivery, stocktaking,
// requisition, send note, return, receipt or payment of money) declares.
// PostingRunner::save runs it in the one order every such save keeps:
//
//   1. the rights gate, then a transaction;
//   2. the source documents, each locked and checked by its module;
//   3. the stock rows of every material, locked in one global order
//      (organisation, material, warehouse) with one statement;
//   4. `post`: the postings through the ledger and the lines' effects on the
//      sources, none of which carries a number;
//   5. the document numbers, drawn in one fixed lock order (by kind);
//   6. `write`: header, lines, journal, ledger items, with the numbers;
//   7. the log line, then the commit. On PostgreSQL steps 5 to 7 reach the
//      server in one go, so the numbering locks are held only while the
//      server writes.
//
// A check in `post` that refuses ends the save with nothing written.
struct PostingSave {
    QString function;                       // rights: this function's
    QString right = QStringLiteral("新建"); // button
    QList<SourceRef> sources;
    QStringList materials;                  // stock rows to lock
    // Read the materials' master records with their stock rows: a material
    // the master does not hold is refused with `unknownMaterial` (%1 = code).
    bool readMasters = false;
    QString unknownMaterial = QStringLiteral("系统中没有编号为%1的物料信息!");
    // Reads that travel with the first round trip, after the rights and the
    // stock rows (settings a save decides by); `post` finds their rows in
    // run.read(i).
    QList<Database::Statement> reads;
    QList<const DocumentKind*> numbers;     // numbers to draw, in the order `write` reads them
    QDate day;                              // of the numbers; today when not given
    QDate date;                             // the document's date (run.date()); today when not given
    std::function<Result(PostingRun&)> post;
    std::function<void(PostingRun&)> write;
    std::function<QString(PostingRun&)> logLine; // the operation-log text (numbers as run.number(i))
};

// What `post` and `write` work with, inside the save's transaction.
class PostingRun {
public:
    const AppContext& ctx() const { return m_ctx; }
    Database& db() const { return m_ctx.db(); }
    StockLedger& ledger() { return m_ledger; }
    WriteBatch& batch() { return *m_batch; }
    // The claim of the i-th source, in the order declared.
    SourceClaim& source(int i = 0) { return *m_claims.at(i); }
    bool hasSource() const { return !m_claims.empty(); }
    // The master's warehouse of each material (readMasters).
    const QHash<QString, QString>& homeWarehouses() const { return m_home; }
    // The rows answered to the i-th of PostingSave::reads.
    const QList<QVariantList>& read(int i = 0) const { return m_reads.at(i); }
    // The i-th number: what stands for it until the commit.
    const QString& number(int i = 0) const { return m_numbers.at(i); }
    // The document's date: what the items a source adds are dated by.
    const QDate& date() const { return m_date; }
    // The open items of payables and receivables (the finance module's).
    PartyLedger& parties();

private:
    friend class PostingRunner;
    PostingRun(const AppContext& ctx, WriteBatch& batch);
    ~PostingRun();
    const AppContext& m_ctx;
    StockLedger m_ledger;
    WriteBatch* m_batch;
    std::vector<std::unique_ptr<SourceClaim>> m_claims;
    QHash<QString, QString> m_home;
    QStringList m_numbers;
    QDate m_date;
    QList<QList<QVariantList>> m_reads;
    std::unique_ptr<PartyLedger> m_parties;
};

class PostingRunner {
public:
    explicit PostingRunner(const AppContext& ctx) : m_ctx(ctx) {}
    // The numbers drawn, in the order declared.
    ResultOf<QStringList> save(const PostingSave& save);

private:
    const AppContext& m_ctx;
};

} // namespace tarvik
