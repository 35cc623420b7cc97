#include "core/Database.h"
#include "core/DbError.h"
#include "core/DemoPlant.h"
#include "core/Rounding.h"
#include "finance/HandOver.h"
#include "finance/MoneyDocuments.h"
#include "finance/OpenItems.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

void must(const Result& r, const QString& what) {
    if (!r) throw DbError(u"演示数据“%1”：%2"_s.arg(what, r.message()));
}

struct Party {
    QString number, name, account;
};

QList<Party> partiesOf(Database& db, const QString& organ, const QString& table, const QString& key,
                       const QString& name) {
    // Table and columns are the fixed names passed below.
    Query q(db, u"SELECT "_s + key + u", "_s + name + u", 帐号 FROM "_s + table + u" WHERE 机构编号 = ? ORDER BY "_s +
                    key);
    q.bind(organ).exec();
    QList<Party> out;
    while (q.next()) out.append({q.text(0), q.text(1), q.text(2)});
    return out;
}

} // namespace

// The finance part of the demo plant: receipts settling the customers' items
// of the demo's deliveries in full and in part (one with its return item),
// payments of the goods receipts' payables, a prepayment each way, and a
// pending and a confirmed fund hand-over. Money moves today, through the
// organisation's default cash account and its bank account.
void seedFinanceDemo(DemoContext& demo) {
    AppContext& ctx = demo.ctx;
    Database& db = ctx.db();
    const QString organ = ctx.organCode();
    const QDate today = ctx.today();
    const QList<Party> clients =
        partiesOf(db, organ, u"Bas_客户信息表"_s, u"客户编号"_s, u"客户名称"_s);
    const QList<AccountChoice> banks = organisationAccounts(ctx, AccountKind::Bank);
    const QList<AccountChoice> tills = organisationAccounts(ctx, AccountKind::Cash);
    if (clients.size() < 3 || banks.isEmpty() || tills.isEmpty()) return;
    const QString bank = banks.first().number, cash = tills.first().number;

    MoneyDocumentService receipts(ctx, MoneySide::Receipt), payments(ctx, MoneySide::Payment);
    const auto document = [&](const Party& party, double amount, const QString& account, AccountKind kind,
                              const QString& category, const QString& summary) {
        MoneyDocument d;
        d.date = today;
        d.amount = amount;
        d.summary = summary;
        d.account = account;
        d.kind = kind;
        d.partyNo = party.number;
        d.partyName = party.name;
        d.partyAccount = party.account;
        d.category = category;
        return d;
    };
    // A line for an open item as the picker proposes it, with its amount set.
    const auto settle = [](MoneyDocumentService& service, MoneyDocument& d, qint64 id, std::optional<double> amount) {
        for (const OpenItem& it : service.offer(d.partyNo))
            if (it.id == id) {
                must(service.pick(d, it), d.partyName);
                if (amount) d.lines.last().amount = *amount;
                return;
            }
        throw DbError(u"演示数据：应付款 %1 不在可选之列"_s.arg(id));
    };
    const auto save = [](MoneyDocumentService& service, const MoneyDocument& d) {
        const ResultOf<QString> no = service.save(d);
        must(no.status().isOk() ? Result::ok() : no.status(), d.partyName);
    };

    // The customers' items of the demo's delivery notes, sales issue and
    // return. A return is settled with a delivery of its customer, in full by
    // bank transfer.
    QList<std::pair<Party, QList<OpenItem>>> owing;
    for (const Party& c : clients)
        if (const QList<OpenItem> items = receipts.offer(c.number); !items.isEmpty()) owing.append({c, items});
    const auto receive = [&](const Party& party, const QList<OpenItem>& items, const QList<double>& amounts,
                             const QString& account, AccountKind kind, const QString& summary) {
        MoneyDocument d = document(party, 0, account, kind, u"应收货款"_s, summary);
        for (int i = 0; i < items.size(); ++i) {
            must(receipts.pick(d, items[i]), party.name);
            if (i < amounts.size()) d.lines.last().amount = amounts[i];
            d.amount = roundMoney(d.amount + d.lines.last().amount);
        }
        save(receipts, d);
    };
    QSet<qint64> used;
    for (const auto& [party, items] : owing) {
        const auto credit = std::find_if(items.begin(), items.end(), [](const OpenItem& it) { return it.open < 0; });
        if (credit == items.end()) continue;
        const double returned = credit->open;
        const auto debit =
            std::find_if(items.begin(), items.end(), [&](const OpenItem& it) { return it.open + returned > 0; });
        if (debit == items.end()) continue;
        receive(party, {*debit, *credit}, {}, bank, AccountKind::Bank, u"货款(已扣退货)"_s);
        used << debit->id << credit->id;
        break;
    }
    // Two deliveries of a customer paid in full by bank transfer, then part
    // of another item in cash; what is left stays open.
    const auto unused = [&](const QList<OpenItem>& items) {
        QList<OpenItem> out;
        for (const OpenItem& it : items)
            if (!used.contains(it.id) && it.open > 0) out << it;
        return out;
    };
    for (const auto& [party, items] : owing)
        if (const QList<OpenItem> left = unused(items); left.size() >= 2) {
            receive(party, left.mid(0, 2), {}, bank, AccountKind::Bank, u"货款"_s);
            used << left[0].id << left[1].id;
            break;
        }
    for (const auto& [party, items] : owing)
        if (const QList<OpenItem> left = unused(items); !left.isEmpty() && left.first().open >= 1) {
            receive(party, {left.first()}, {roundMoney(left.first().open * 0.4)}, cash, AccountKind::Cash,
                    u"货款(部分)"_s);
            break;
        }
    // A customer's advance for an order not yet delivered.
    save(receipts, document(clients[2], 5000.00, bank, AccountKind::Bank, u"预收货款"_s, u"订金"_s));

    // The goods receipts' payables: one paid in full, one in part.
    const QList<OpenItem> owed = openPayables(ctx);
    const QList<Party> providers =
        partiesOf(db, organ, u"Bas_供应商信息表"_s, u"供应商编号"_s, u"供应商名称"_s);
    const auto provider = [&](const QString& number) {
        for (const Party& p : providers)
            if (p.number == number) return p;
        return Party{number, number, {}};
    };
    bool paidInFull = false, paidInPart = false;
    for (const OpenItem& it : owed) {
        if (!paidInFull && it.open < 20000) {
            MoneyDocument d = document(provider(it.partyNo), it.open, bank, AccountKind::Bank, u"应付货款"_s, u"材料款"_s);
            settle(payments, d, it.id, {});
            save(payments, d);
            paidInFull = true;
        } else if (!paidInPart && it.open >= 20000) {
            MoneyDocument d = document(provider(it.partyNo), 20000.00, bank, AccountKind::Bank, u"应付货款"_s,
                                       u"材料款(第一期)"_s);
            settle(payments, d, it.id, 20000.00);
            save(payments, d);
            paidInPart = true;
        }
    }
    if (!providers.isEmpty()) {
        // An advance to a provider, and freight paid from the till.
        save(payments, document(providers.last(), 3000.00, bank, AccountKind::Bank, u"预付货款"_s, u"订金"_s));
        save(payments, document(providers.first(), 860.00, cash, AccountKind::Cash, u"支付费用"_s, u"运费"_s));
    }

    // The till's cash handed to the accountant: one confirmed, one waiting.
    HandOverService handOver(ctx);
    const ResultOf<qint64> confirmed = handOver.enter({800.00, u"李出纳"_s, u"王会计"_s});
    must(confirmed.status(), u"款项交割"_s);
    must(handOver.confirm(confirmed.value()), u"款项交割确认"_s);
    must(handOver.enter({1200.00, u"李出纳"_s, u"王会计"_s}).status(), u"款项交割"_s);
    (void)demo.seed;
}

} // namespace tarvik
