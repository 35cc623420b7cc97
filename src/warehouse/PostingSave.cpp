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
    run.m_date = s.date.isValid() ? s.date : m_ctx.today();

    // The first round trip: the transaction, the right, the source
    // documents when each can be locked by one statement, then (when no
    // source is left for later) every stock row of the save (one statement,
    // in material order), then the save's reads. Sources go before the
    // stock rows, as in every other save.
    QList<Database::Statement> opening{*right};
    QList<Database::Statement> claiming;
    if (db.isPostgres())
        for (const SourceRef& ref : s.sources)
            if (std::optional<Database::Statement> st = ref.documents->claimStatement(ref.number, ref.lines))
                claiming << *st;
    const bool sourcesOpening = !s.sources.isEmpty() && claiming.size() == s.sources.size();
    if (sourcesOpening) opening << claiming;
    std::optional<Database::Statement> locking;
    if ((s.sources.isEmpty() || sourcesOpening) && !s.materials.isEmpty())
        locking = run.m_ledger.lockingStatement(s.materials, s.readMasters);
    const qsizetype lockingAt = opening.size();
    if (locking) opening << *locking;
    opening << s.reads;
    const QList<QList<QVariantList>> answers = db.beginWith(opening);
    run.m_reads = answers.mid(opening.size() - s.reads.size());
    Transaction tx(db, Transaction::begun);
    if (answers.at(0).isEmpty()) return Result::fail(noRightMessage());

    for (qsizetype i = 0; i < s.sources.size(); ++i) {
        const SourceRef& ref = s.sources.at(i);
        ResultOf<std::unique_ptr<SourceClaim>> claim =
            sourcesOpening ? ref.documents->claimFrom(ref.number, ref.lines, answers.at(1 + i))
                           : ref.documents->claim(ref.number, ref.lines);
        if (!claim) return claim.status();
        run.m_claims.push_back(std::move(claim.value()));
    }

    if (locking)
        run.m_home = run.m_ledger.takeLocked(s.materials, s.readMasters, answers.at(lockingAt));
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
