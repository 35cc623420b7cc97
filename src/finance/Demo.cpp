#include "core/Database.h"
#include "core/DbError.h"
#include "core/DemoPlant.h"
#include "finance/HandOver.h"
#include "finance/MoneyDocuments.h"
#include "finance/OpenItems.h"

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

// The finance part of the demo plant: customers' delivery and return items,
// receipts settling them in full and in part (one with a return item),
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

    // What the customers owe: delivery notes and a return, weeks old.
    struct Item {
        int client;
        const char16_t* document;
        const char16_t* order;
        int daysAgo;
        double amount;
    };
    const QList<Item> items{
        {0, u"SG", u"HR-2026-118", 45, 12860.00}, {0, u"SG", u"HR-2026-124", 38, 6420.50},
        {1, u"SG", u"MJ-1107", 30, 8600.00},      {1, u"SG", u"MJ-1112", 25, 3150.00},
        {1, u"EP", u"MJ-1107", 22, -450.00},      {2, u"SG", u"JH-0931", 12, 5300.00}};
    QList<qint64> ids;
    QHash<QString, int> perDay;
    for (const Item& it : items) {
        const QDate day = today.addDays(-it.daysAgo);
        const QString prefix = QString::fromUtf16(it.document);
        const QString dayKey = prefix + day.toString(u"yyyyMMdd"_s);
        ReceivableItem r;
        r.clientNo = clients[it.client].number;
        r.orderNo = QString::fromUtf16(it.order);
        r.refNo = organ + dayKey + u"%1"_s.arg(++perDay[dayKey] + 900, 3, 10, QLatin1Char('0'));
        r.deliveredBy = u"陈师傅"_s;
        r.amount = it.amount;
        r.date = day;
        r.documentKind = it.amount < 0 ? u"退货单"_s : u"送货单"_s;
        ids << addReceivable(ctx, r);
    }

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
        throw DbError(u"演示数据：应收款 %1 不在可选之列"_s.arg(id));
    };
    const auto save = [](MoneyDocumentService& service, const MoneyDocument& d) {
        const ResultOf<QString> no = service.save(d);
        must(no.status().isOk() ? Result::ok() : no.status(), d.partyName);
    };

    // Two deliveries paid in full by bank transfer.
    MoneyDocument full = document(clients[0], 19280.50, bank, AccountKind::Bank, u"应收货款"_s, u"货款"_s);
    settle(receipts, full, ids[0], {});
    settle(receipts, full, ids[1], {});
    save(receipts, full);
    // A delivery less its return, and part of the next delivery in cash.
    MoneyDocument net = document(clients[1], 8150.00, bank, AccountKind::Bank, u"应收货款"_s, u"货款(已扣退货)"_s);
    settle(receipts, net, ids[2], {});
    settle(receipts, net, ids[4], {});
    save(receipts, net);
    MoneyDocument part = document(clients[1], 2000.00, cash, AccountKind::Cash, u"应收货款"_s, u"货款(部分)"_s);
    settle(receipts, part, ids[3], 2000.00);
    save(receipts, part);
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
