#include "warehouse/PostingSave.h"

#include "core/BatchSql.h"
#include "core/Rights.h"
#include "core/Transaction.h"
#include "core/Workflow.h"
#include "warehouse/PartyLedger.h"

namespace tarvik {

PostingRun::PostingRun(const AppContext& ctx, WriteBatch& batch) : m_ctx(ctx), m_ledger(ctx), m_batch(&batch) {}
PostingRun::~PostingRun() = default;

PartyLedger& PostingRun::parties() {
    if (!m_parties) m_parties = partyLedger(m_ctx);
    return *m_parties;
}

ResultOf<QStringList> PostingRunner::save(const PostingSave& s) {
    const std::optional<Database::Statement> right = rightStatement(m_ctx.session().userNo, s.function, s.right);
    if (!right) return Result::fail(noRightMessage());
    Database& db = m_ctx.db();
    WriteBatch batch(db);
    PostingRun run(m_ctx, batch);

    // The first round trip: the transaction, the right and, when no source
    // document goes first, every stock row of the save (one statement, in
    // material order), then the save's reads.
    QList<Database::Statement> opening{*right};
    std::optional<Database::Statement> locking;
    if (s.sources.isEmpty() && !s.materials.isEmpty())
        locking = run.m_ledger.lockingStatement(s.materials, s.readMasters);
    if (locking) opening << *locking;
    opening << s.reads;
    const QList<QList<QVariantList>> answers = db.beginWith(opening);
    run.m_reads = answers.mid(opening.size() - s.reads.size());
    Transaction tx(db, Transaction::begun);
    if (answers.at(0).isEmpty()) return Result::fail(noRightMessage());

    // Sources first: a save that reads a source and posts stock takes the
    // source before the stock rows, as every other save does.
    for (const SourceRef& ref : s.sources) {
        ResultOf<std::unique_ptr<SourceClaim>> claim = ref.documents->claim(ref.number, ref.lines);
        if (!claim) return claim.status();
        run.m_claims.push_back(std::move(claim.value()));
    }

    if (locking)
        run.m_home = run.m_ledger.takeLocked(s.materials, s.readMasters, answers.at(1));
    else if (s.readMasters)
        run.m_home = run.m_ledger.lockMaterialsOfMaster(s.materials);
    else if (!s.materials.isEmpty())
        run.m_ledger.lockMaterials(s.materials);
    if (s.readMasters)
        for (const QString& m : s.materials)
            if (!run.m_home.contains(m)) return Result::fail(s.unknownMaterial.arg(m), QStringLiteral("物料编号"));
    // Postings keep their stock-row updates and journal rows until the number
    // is drawn, so that they reach the server with the writes that carry it.
    run.m_ledger.deferWrites();
    if (s.post)
        if (Result r = s.post(run); !r) return r;
    run.m_ledger.writeStockRows(batch);

    const QDate day = s.day.isValid() ? s.day : m_ctx.today();
    for (const DocumentKind* kind : s.numbers) run.m_numbers << batch.drawNumber(*kind, m_ctx.organCode(), day);
    if (s.write) s.write(run);
    if (s.logLine) addWorkflow(m_ctx, s.logLine(run), batch);
    return batch.commitNumbers(tx);
}

} // namespace tarvik
