#include "core/DbError.h"
#include "warehouse/PartyLedger.h"
#include "warehouse/SourceDocuments.h"

#include <QHash>

namespace tarvik {

namespace {

// Filled once at start-up (the program, a test, a benchmark), before any window
// or service asks; read-only afterwards.
QHash<QString, SourceFactory>& sources() {
    static QHash<QString, SourceFactory> s;
    return s;
}

PartyLedgerFactory& ledgerFactory() {
    static PartyLedgerFactory f;
    return f;
}

} // namespace

void registerSourceDocuments(const QString& name, SourceFactory factory) { sources().insert(name, std::move(factory)); }

std::unique_ptr<SourceDocuments> sourceDocuments(const AppContext& ctx, const QString& name) {
    const auto it = sources().constFind(name);
    return it == sources().constEnd() ? nullptr : (*it)(ctx);
}

void registerPartyLedger(PartyLedgerFactory factory) { ledgerFactory() = std::move(factory); }

std::unique_ptr<PartyLedger> partyLedger(const AppContext& ctx) {
    if (!ledgerFactory()) throw DbError(QStringLiteral("应收应付模块没有登记, 不能生成往来款项"));
    return ledgerFactory()(ctx);
}

} // namespace tarvik
