// Receipts of money and the receivable reminder against their floors, and
// receipts of several workstations posting to one account.
//
//   bench_money [--backend sqlite|postgresql] [--plant large|small|seeded] [--documents N] [--items N]
//   bench_money --writers [--per-round N] [--rounds N]      (PostgreSQL)
//
// Receipts: a fresh database is filled by the plant generator (the large
// plant by default), given a bank account and open receivables; receipts
// settling --items items each are saved through MoneyDocumentService::save,
// and the same rows (header, lines, the items' settled amounts and
// completion, journal row, account balance, log line) are written the
// fastest way the backend offers, one transaction per receipt: prepared
// statements on SQLite, the rows and the commit in one pipelined round trip
// on PostgreSQL. The two paths alternate in blocks on one connection.
//
// Reminder: the receivable reminder as its window runs it on opening (the
// last 180 days, items open for more than 30) through overdueOpenItems,
// against the same SELECT prepared once and read row by row, alternating.
//
// Writers: 1 and 8 workstation processes, each with its own connection, save
// receipts into one bank account at once, each settling an item of its own
// customer; afterwards the account's journal replays to its balance, the
// numbers run without a gap and the ledger check passes.
//
// The figures end the output as "name = value" lines for the runner script.

#include "admin/LedgerCheck.h"
#include "basic/Organisation.h"
#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/SilentPrompts.h"
#include "core/Transaction.h"
#include "finance/MoneyDocuments.h"
#include "finance/OpenItemQueries.h"
#include "finance/OpenItems.h"
#include "generator/PlantGenerator.h"
#include "plant/Modules.h"
#include "support/BenchSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace tarvik;
using namespace tarvik::bench;
using namespace Qt::StringLiterals;

namespace {

// The benchmark's day: receipts are dated on it, addItems dates items seven days earlier, and
// writers mode shifts it by each round's day offset so that every round draws receipt numbers on a
// day of its own.
const QDate kFirstDay(2026, 12, 13);
// The one bank account that every receipt of both paths credits; the final check counts receipts
// by this account.
const QString kAccount = u"BENCH-YH"_s;
// Saves per path before timing starts; runReceipts times only indices from 8 on, and each worker
// saves this many before it reports ready, so writersRound gives every worker 8 extra items.
constexpr int kWarmUp = 8;

// perRound and rounds are read only in writers mode; documents and items only by runReceipts.
struct Options {
    Backend backend = Backend::SQLite;
    QString plant = QStringLiteral("large");
    int documents = 200;
    int items = 10;
    bool writers = false;
    int perRound = 400;
    int rounds = 3;
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: bench_money [--backend sqlite|postgresql] [--plant large|small|seeded] "
                 "[--documents N] [--items N]\n       bench_money --writers [--per-round N] [--rounds N]\n",
                 why);
    std::exit(2);
}

// "--writers" is removed before parseOptions sees it and sets PostgreSQL, though runWriters opens
// its own PostgreSQL scratch database whatever backend ends up here.
Options parse(QStringList args) {
    Options o;
    if (args.contains(u"--writers"_s)) {
        args.removeAll(u"--writers"_s);
        o.writers = true;
        o.backend = Backend::PostgreSQL;
    }
    parseOptions(
        args,
        [&](const QString& a, const QString& v, bool& ok) {
            if (a == u"--backend"_s) {
                o.backend = backendOption(v, usage);
            } else if (a == u"--plant"_s) {
                o.plant = plantOption(v, {u"large"_s, u"small"_s, u"seeded"_s}, usage);
            } else if (a == u"--documents"_s) {
                o.documents = v.toInt(&ok);
            } else if (a == u"--items"_s) {
                o.items = v.toInt(&ok);
            } else if (a == u"--per-round"_s) {
                o.perRound = v.toInt(&ok);
            } else if (a == u"--rounds"_s) {
                o.rounds = v.toInt(&ok);
            } else {
                return false;
            }
            return true;
        },
        usage);
    // Bounds are checked after every option is read. With 800 documents the highest floor number
    // is 808, still three digits; with 900 per round and 8 workers a day holds 900 + 64 = 964
    // receipts.
    if (o.items < 1 || o.items > 100) usage("--items must be 1..100");
    if (o.documents < 1 || o.documents > 800) usage("--documents must be 1..800");
    if (o.perRound < 8 || o.perRound > 900) usage("--per-round must be 8..900");
    if (o.rounds < 1 || o.rounds > 10) usage("--rounds must be 1..10");
    return o;
}

// The administrator of "18" with a clock of the benchmark's day.
struct Desk {
    // ctx is declared last, so session, clock, prompts and settings are constructed before it
    // receives them; the session fields are filled in afterwards.
    explicit Desk(Database& db, const QDate& day)
        : clock(QDateTime(day, QTime(10, 0))), ctx(db, session, clock, prompts, settings) {
        session.userNo = u"180001"_s;
        session.userName = u"管理员"_s;
        session.organCode = u"18"_s;
        session.loginDate = day;
    }
    Session session;
    FixedClock clock;
    SilentPrompts prompts;
    Settings settings;
    AppContext ctx;
};

// A bank account opened at 0, as the account window creates it.
void openAccount(AppContext& ctx) {
    // The account starts at a balance of 0, so each balance written later is the sum of the
    // receipts posted to it.
    AccountRecord a{kAccount, u"基准测试银行户"_s, u"工商银行"_s, u"银行账户"_s, 0.0, false};
    if (Result r = AccountService(ctx).create(a); !r) throw DbError(u"account: "_s + r.message());
}

// One customer's delivery items, open and untouched.
struct Item {
    qint64 id;
    QString documentNo;
    double amount;
};

// `count` items of `client` dated a week before the benchmark's day, in one transaction.
QList<Item> addItems(AppContext& ctx, const QString& client, int count, int& serial) {
    QList<Item> out;
    Transaction tx(ctx.db());
    for (int i = 0; i < count; ++i) {
        ReceivableItem r;
        r.clientNo = client;
        r.orderNo = u"BENCH-%1"_s.arg(serial);
        r.refNo = u"18SB%1"_s.arg(serial, 11, 10, QLatin1Char('0')); // 15 characters, as a delivery's
        // Amounts stay between 10.00 and 9009.99; serial 1 gives (1000 + 7919) / 100 = 89.19.
        r.amount = (1000 + (serial * 7919) % 900000) / 100.0;
        r.date = kFirstDay.addDays(-7);
        r.documentKind = u"送货单"_s;
        // addReceivable's returned id is what the receipt line settles and what the floor's UPDATE
        // finds by 序号.
        out.append({addReceivable(ctx, r), r.refNo, r.amount});
        ++serial;
    }
    tx.commit();
    return out;
}

// Builds one receipt that settles each given item in full: the open amount and the paid amount are
// both the item's amount. The total is summed in fen, as integers: serials 1 and 2 give 8919 +
// 16838 = 25757 fen, which is 257.57.
MoneyDocument moneyReceipt(const QString& client, const QList<Item>& items, const QDate& day) {
    MoneyDocument d;
    d.date = day;
    d.summary = u"货款"_s;
    d.account = kAccount;
    d.kind = AccountKind::Bank;
    d.partyNo = client;
    d.partyName = u"客户"_s + client;
    d.partyAccount = u"6222-0001"_s;
    d.category = u"应收货款"_s;
    qint64 fen = 0;
    for (const Item& it : items) {
        d.lines << MoneyLine{it.id, it.documentNo, u"BENCH"_s, it.amount, it.amount, u"送货单"_s, {}};
        fen += toFen(it.amount);
    }
    d.amount = fromFen(fen);
    return d;
}

QString stamp(const QDateTime& dt) { return dt.toString(u"yyyy-MM-dd HH:mm:ss"_s); }

// The least a receipt can cost: its rows written by statements prepared
// once, with the account's balance known in memory, no reads and no locks.
class FloorWriter {
public:
    // Statement kinds follow the enum's order. On SQLite each one is prepared once; on PostgreSQL
    // the queries stay unprepared, because write sends the SQL text with its values through
    // runAndCommit.
    explicit FloorWriter(Database& db) : m_db(db) {
        m_sql = {u"INSERT INTO Cas_收款单主表 (收款单号, 日期, 收款金额, 款项摘要, 账号, 单位编号, 付款人, 付款人账号, "
                 u"收款类型, 制单人, 复核人, 机构编号, 备注, 款项类别) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, '', ?)"_s,
                 u"INSERT INTO Cas_收款单子表 (收款单号, 对应单号, 订单编号, 应收金额, 收款金额, 单据类型, 备注) "
                 u"VALUES (?, ?, ?, ?, ?, ?, '')"_s,
                 u"UPDATE Cas_应收款信息表 SET 已收金额 = ?, 完成标志 = 1 WHERE 序号 = ?"_s,
                 u"INSERT INTO Cas_日记帐表 (机构编号, 账号, 单据编号, 日期, 摘要, 对应账号, 借方金额, 贷方金额, 余额, "
                 u"类别名称, 支付类型, 记帐员) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"_s,
                 u"UPDATE Bas_帐户信息表 SET 账户余额 = ? WHERE 机构编号 = ? AND 账户编号 = ?"_s,
                 u"INSERT INTO Sys_操作流水表 (发生时间, 操作内容, 机构编号, 操作员) VALUES (?, ?, ?, ?)"_s};
        for (const QString& sql : m_sql) {
            auto q = std::make_unique<QSqlQuery>(db.handle());
            q->setForwardOnly(true);
            if (!db.isPostgres() && !q->prepare(sql)) db.fail(*q, sql);
            m_prepared.push_back(std::move(q));
        }
    }

    // Reads the balance again (the saves in between moved it); untimed.
    void reloadBalance() {
        // Must run after any service saves and before the next floor writes, because write adds to
        // this figure; if it is stale, the journal and the account row carry a wrong balance.
        m_balanceFen = toFen(
            m_db.scalar(u"SELECT 账户余额 FROM Bas_帐户信息表 WHERE 机构编号 = '18' AND 账户编号 = ?"_s, {kAccount})
                .toDouble());
    }

    // The new balance is taken first in fen. Rows are queued in a fixed order: header, then per
    // line its receipt line and the item's update that marks it settled, then journal, balance and
    // log.
    void write(const MoneyDocument& d, const QString& no, const QDateTime& now) {
        const QString day = stamp(QDateTime(d.date, QTime(0, 0)));
        const QString op = u"管理员"_s;
        m_balanceFen += toFen(d.amount);
        const double balance = fromFen(m_balanceFen);
        QList<QPair<int, QVariantList>> rows;
        rows.append({kHeader, {no, day, d.amount, d.summary, d.account, d.partyNo, d.partyName, d.partyAccount,
                               u"转帐"_s, op, u"18"_s, d.category}});
        for (const MoneyLine& l : d.lines) {
            rows.append({kLine, {no, l.documentNo, l.refNo, l.open, l.amount, l.kind}});
            rows.append({kItem, {l.amount, l.itemId}});
        }
        rows.append({kJournal, {u"18"_s, d.account, no, day, u"收到 "_s + d.partyName + d.category + d.summary,
                                d.partyAccount, d.amount, balance, u"银行转账"_s, d.category, op}});
        rows.append({kBalance, {balance, u"18"_s, d.account}});
        rows.append({kLog, {stamp(now), u"录入收款单，收款单号是："_s + no, u"18"_s, op}});
        // begin() is called first; runAndCommit then takes the rows and the commit. A false return
        // throws, so a run that did not use the pipeline ends with an error, not a figure.
        if (m_db.isPostgres()) {
            m_db.begin();
            QList<Database::Statement> statements;
            for (const auto& [statement, values] : rows) statements.append({m_sql.at(statement), values});
            if (!m_db.runAndCommit(statements)) throw DbError(u"the pipeline was not used"_s);
            return;
        }
        // On SQLite: the dialect's begin statement, each row bound by position to the prepared
        // statement of its kind, then COMMIT. Any failure goes to db.fail.
        QSqlQuery control(m_db.handle());
        if (!control.exec(m_db.dialect().beginStatement())) m_db.fail(control, control.lastQuery());
        for (const auto& [statement, values] : rows) {
            QSqlQuery& q = *m_prepared.at(statement);
            for (int i = 0; i < values.size(); ++i) q.bindValue(i, values.at(i));
            if (!q.exec()) m_db.fail(q, q.lastQuery());
        }
        if (!control.exec(u"COMMIT"_s)) m_db.fail(control, control.lastQuery());
    }

private:
    // Indexes into m_sql and m_prepared; the order must match the SQL list in the constructor.
    enum { kHeader, kLine, kItem, kJournal, kBalance, kLog };
    Database& m_db;
    QStringList m_sql;
    std::vector<std::unique_ptr<QSqlQuery>> m_prepared;
    // The account's running balance in whole fen, so repeated additions do not drift.
    qint64 m_balanceFen = 0;
};

// The reminder's statement as overdueOpenItems runs it, prepared once and
// read row by row: the floor of the reminder.
qint64 bareReminder(Database& db, QSqlQuery& q, const QDate& from, const QDate& to) {
    // Dates as the program binds them: the stored text on SQLite.
    const Backend backend = db.isPostgres() ? Backend::PostgreSQL : Backend::SQLite;
    // Placeholders, in order: the organisation, the first moment of from, the start of the day
    // after to as an exclusive bound, and 0 for open items. For example, to = 13 Nov binds 14 Nov
    // 00:00, so all of the 13th is included.
    q.bindValue(0, u"18"_s);
    q.bindValue(1, boundValue(dayStart(from), backend));
    q.bindValue(2, boundValue(dayStart(to.addDays(1)), backend));
    q.bindValue(3, 0);
    if (!q.exec()) db.fail(q, q.lastQuery());
    qint64 rows = 0;
    const int columns = q.record().count();
    while (q.next()) {
        // Every column is fetched so the floor pays the same reading cost as the service.
        for (int c = 0; c < columns; ++c) (void)q.value(c);
        ++rows;
    }
    return rows;
}

// The service gets the 180-day filter and the 30-day ageing; the bare SELECT gets the filter's
// start and the cut-off from ageingCutOff as its upper date. Equal row counts show that both list
// the same items.
void reminderFigures(Database& db, Desk& desk, const char* fig) {
    const QDate today = desk.ctx.today();
    OpenItemFilter f;
    f.from = today.addDays(-180);
    f.to = today;
    const int ageing = 30;
    const QDate to = ageingCutOff(today, ageing);
    QSqlQuery bare(db.handle());
    bare.setForwardOnly(true);
    const QString sql =
        u"SELECT i.序号, i.日期, i.订单编号, p.客户名称, i.对应单号, i.单据金额, i.已收金额, i.完成标志, "
        u"i.单据类别, i.物料描述, i.数量, i.单位, i.客户编号 FROM Cas_应收款信息表 i "
        u"LEFT JOIN Bas_客户信息表 p ON p.机构编号 = i.机构编号 AND p.客户编号 = i.客户编号 "
        u"WHERE i.机构编号 = ? AND i.日期 >= ? AND i.日期 < ? AND i.完成标志 = ? ORDER BY i.序号"_s;
    if (!bare.prepare(sql)) db.fail(bare, sql);
    constexpr int kRounds = 30;
    qint64 serviceNs = 0, bareNs = 0, rows = 0, bareRows = 0;
    QElapsedTimer t;
    // 32 rounds, each timing the service and then the bare SELECT; the first two are discarded as
    // warm-up.
    for (int r = 0; r < kRounds + 2; ++r) {
        t.start();
        const DataSet listed = overdueOpenItems(desk.ctx, LedgerSide::Receivables, f, ageing);
        const qint64 s = t.nsecsElapsed();
        t.start();
        bareRows = bareReminder(db, bare, f.from, to);
        const qint64 b = t.nsecsElapsed();
        rows = listed.rows.size();
        if (r < 2) continue; // warm-up
        serviceNs += s;
        bareNs += b;
    }
    // Only the last round's counts are compared; the data does not change between rounds.
    if (rows != bareRows) throw DbError(u"the reminder listed %1 rows, the bare SELECT %2"_s.arg(rows).arg(bareRows));
    const qint64 open = db.scalar(u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 完成标志 = 0"_s).toLongLong();
    const qint64 all = db.scalar(u"SELECT COUNT(*) FROM Cas_应收款信息表"_s).toLongLong();
    std::printf("receivable reminder at opening: %lld rows listed of %lld open and %lld items\n", (long long)rows,
                (long long)open, (long long)all);
    std::printf("  overdueOpenItems %.2f ms, bare SELECT %.2f ms\n", serviceNs / 1e6 / kRounds,
                bareNs / 1e6 / kRounds);
    std::printf("receivable_reminder_ms_%s = %.2f\n", fig, serviceNs / 1e6 / kRounds);
    // The max keeps the ratio finite if the bare time rounds to zero.
    std::printf("receivable_reminder_ratio_%s = %.2f\n", fig, double(serviceNs) / double(std::max<qint64>(1, bareNs)));
}

// Set-up, all untimed: plant or seed, account, items for both paths and ANALYZE. Then the reminder
// figures, a warm-up per path, and blocks that alternate between the two paths.
int runReceipts(const Options& o) {
    Scratch scratch(o.backend, u"money"_s);
    auto db = Database::open(scratch.settings());
    QElapsedTimer setupTimer;
    setupTimer.start();
    prepareDatabase(*db, u"802613"_s);
    QStringList clients;
    QString plantText;
    // The seeded database has only one hand-inserted client and no plant, so the reminder figures
    // are skipped for it.
    if (o.plant == u"seeded"_s) {
        db->exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('C0001', '宏达食品', '18')"_s);
        clients << u"C0001"_s;
        plantText = u"seeded database"_s;
    } else {
        const PlantScale scale = o.plant == u"large"_s ? PlantScale::large() : PlantScale::small();
        int shown = -10;
        generatePlant(*db, scale, 20261212, GenerateMode::Bulk, [&](int percent) {
            if (percent / 10 != shown / 10) {
                shown = percent;
                std::fprintf(stderr, "generating the %s plant: %d%%\n", qPrintable(o.plant), percent);
            }
            return true;
        });
        Query q(*db, u"SELECT 客户编号 FROM Bas_客户信息表 WHERE 机构编号 = '18' ORDER BY 客户编号"_s);
        q.exec();
        while (q.next() && clients.size() < 50) clients << q.text(0);
        plantText = u"%1 plant: %2 receivables, %3 receipts, %4 journal rows"_s.arg(o.plant)
                        .arg(db->scalar(u"SELECT COUNT(*) FROM Cas_应收款信息表"_s).toLongLong())
                        .arg(db->scalar(u"SELECT COUNT(*) FROM Cas_收款单主表"_s).toLongLong())
                        .arg(db->scalar(u"SELECT COUNT(*) FROM Cas_日记帐表"_s).toLongLong());
    }
    Desk desk(*db, kFirstDay);
    openAccount(desk.ctx);
    // The items the two paths settle, each receipt its own customer's.
    int serial = 1;
    // Each index gets two separate item sets from the same client, one per path. With 200
    // documents and 10 items that is 208 indices and 4160 items.
    const int total = o.documents + kWarmUp;
    QList<QPair<QString, QList<Item>>> saves, floors;
    for (int i = 0; i < total; ++i) {
        const QString client = clients.at(i % clients.size());
        saves.append({client, addItems(desk.ctx, client, o.items, serial)});
        floors.append({client, addItems(desk.ctx, client, o.items, serial)});
    }
    db->exec(u"ANALYZE"_s);
    const double setupSeconds = setupTimer.nsecsElapsed() / 1e9;
    const char* fig = o.backend == Backend::PostgreSQL ? "pg" : "sqlite";
    const char* be = backendName(o.backend);

    // Runs before any receipt, while every benchmark item is still open.
    if (o.plant != u"seeded"_s) reminderFigures(*db, desk, fig);

    MoneyDocumentService service(desk.ctx, MoneySide::Receipt);
    FloorWriter floor(*db);
    auto saveOne = [&](int i) {
        const ResultOf<QString> no = service.save(moneyReceipt(saves[i].first, saves[i].second, kFirstDay));
        if (!no) throw DbError(u"save failed: "_s + no.message());
    };
    auto writeOne = [&](int i) {
        // Numbers of their own, so that the service's numbering is undisturbed.
        const QString no = u"18GF"_s + kFirstDay.toString(u"yyyyMMdd"_s) + u"%1"_s.arg(i + 1, 3, 10, QLatin1Char('0'));
        floor.write(moneyReceipt(floors[i].first, floors[i].second, kFirstDay), no, QDateTime(kFirstDay, QTime(10, 0)));
    };
    // Warm-up saves first, then the balance is reloaded because they moved it, then floor warm-up
    // writes.
    for (int i = 0; i < kWarmUp; ++i) saveOne(i);
    floor.reloadBalance();
    for (int i = 0; i < kWarmUp; ++i) writeOne(i);

    // Blocks of 25 alternate the paths. With 200 documents, indices 8 to 207 form 8 blocks.
    // Statements are counted only around the service's saves.
    constexpr int kBlock = 25;
    qint64 saveNs = 0, floorNs = 0;
    quint64 statements = 0;
    QElapsedTimer t;
    for (int start = kWarmUp; start < total; start += kBlock) {
        const int end = std::min(start + kBlock, total);
        const quint64 before = db->statementCount();
        t.start();
        for (int i = start; i < end; ++i) saveOne(i);
        saveNs += t.nsecsElapsed();
        statements += db->statementCount() - before;
        // Reloaded before each floor block, because the saves just before it raised the balance.
        floor.reloadBalance();
        t.start();
        for (int i = start; i < end; ++i) writeOne(i);
        floorNs += t.nsecsElapsed();
    }

    // Every receipt landed, every item settled, the books agree.
    const qint64 receipts =
        db->scalar(u"SELECT COUNT(*) FROM Cas_收款单主表 WHERE 账号 = ?"_s, {kAccount}).toLongLong();
    const qint64 openLeft = db->scalar(u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 订单编号 LIKE 'BENCH-%' AND 完成标志 = 0"_s)
                                .toLongLong();
    // Every index, warm-up included, put one receipt per path on kAccount, so 2 × total; no BENCH
    // item may remain open.
    if (receipts != 2LL * total || openLeft != 0) {
        std::fprintf(stderr, "row check failed: %lld receipts (expected %d), %lld items left open\n",
                     (long long)receipts, 2 * total, (long long)openLeft);
        return 1;
    }
    const LedgerReport report = checkLedger(*db);
    if (!report.ok()) {
        // At most the first 20 violations are printed.
        for (const QString& v : report.violations.mid(0, 20)) std::fprintf(stderr, "%s\n", qPrintable(v));
        return 1;
    }

    const double saveS = saveNs / 1e9, floorS = floorNs / 1e9;
    std::printf("receipts of money on %s into the %s; %d receipts settling %d items (set-up %.1f s); books clean\n",
                be, qPrintable(plantText), o.documents, o.items, setupSeconds);
    std::printf("  %-22s %10s %12s %12s\n", "path", "seconds", "docs/s", "ms/doc");
    std::printf("  %-22s %10.3f %12.1f %12.3f   (%.1f statements per receipt)\n", "MoneyDocumentService", saveS,
                o.documents / saveS, 1000 * saveS / o.documents, double(statements) / o.documents);
    std::printf("  %-22s %10.3f %12.1f %12.3f\n",
                o.backend == Backend::PostgreSQL ? "pipelined rows" : "prepared statements", floorS,
                o.documents / floorS, 1000 * floorS / o.documents);
    std::printf("money_receipt_docs_per_s_%s = %.1f\n", fig, o.documents / saveS);
    std::printf("money_receipt_save_ratio_%s = %.2f\n", fig, saveS / floorS);
    std::printf("statements_per_money_receipt_%s = %.1f\n", fig, double(statements) / o.documents);
    return 0;
}

// ---- several workstations on one account ------------------------------------

QString workerClient(int day, int worker) { return u"BW%1-%2"_s.arg(day).arg(worker); }

// --worker <database> <day offset> <worker>: settles every open item of its
// customer, one receipt each, after the start signal.
int runWorker(const QStringList& a) {
    // Arguments are "--worker", database, day offset and worker number; any other count returns 2.
    if (a.size() != 4) return 2;
    const int dayOffset = a[2].toInt(), worker = a[3].toInt();
    const QDate day = kFirstDay.addDays(dayOffset);
    try {
        auto db = Database::open(pgServerFromEnvironment(a[1]));
        Desk desk(*db, day);
        MoneyDocumentService service(desk.ctx, MoneySide::Receipt);
        const QString client = workerClient(dayOffset, worker);
        QList<Item> items;
        // Takes every open item of its own client: its warm-up share followed by its timed share.
        for (const OpenItem& it : openReceivables(desk.ctx, client)) items.append({it.id, it.documentNo, it.amount});
        auto save = [&](int i) {
            const ResultOf<QString> no = service.save(moneyReceipt(client, {items.at(i)}, day));
            if (!no) throw DbError(u"save failed: "_s + no.message());
        };
        for (int i = 0; i < kWarmUp; ++i) save(i);
        // After the warm-up it reports "ready" and waits for a line "go" on standard input;
        // anything else, or end of input, returns 3 before any timed save.
        std::printf("ready\n");
        std::fflush(stdout);
        std::string go;
        if (!std::getline(std::cin, go) || go != "go") return 3;
        for (int i = kWarmUp; i < items.size(); ++i) save(i);
        std::printf("done\n");
        std::fflush(stdout);
        return 0;
    } catch (const DbError& e) {
        std::fprintf(stderr, "worker: %s [%s]\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
}

// `writers` workstations save `total` receipts between them on the day `dayOffset`; receipts per second.
double writersRound(Database& db, const QString& database, int writers, int total, int dayOffset) {
    {
        Desk desk(db, kFirstDay.addDays(dayOffset));
        // Each round's serials start at 1,000,000 × (day offset + 1), so rounds never reuse order
        // or document numbers.
        int serial = 1000000 * (dayOffset + 1);
        // total is split evenly and the first total % writers workers take one more; 403 over 8
        // gives three workers 51 and five workers 50, each plus 8 warm-up items.
        for (int w = 0; w < writers; ++w)
            addItems(desk.ctx, workerClient(dayOffset, w), kWarmUp + total / writers + (w < total % writers ? 1 : 0),
                     serial);
    }
    QList<QStringList> workers;
    for (int w = 0; w < writers; ++w)
        workers.append({u"--worker"_s, database, QString::number(dayOffset), QString::number(w)});
    // The Desk above has gone out of scope before the worker processes start; the rate is total
    // divided by what runWorkstations returns.
    return total / runWorkstations(workers);
}

int runWriters(const Options& o) {
    Scratch scratch(Backend::PostgreSQL, u"moneywriters"_s);
    auto db = Database::open(scratch.settings());
    prepareDatabase(*db, u"802613"_s);
    {
        Desk desk(*db, kFirstDay);
        openAccount(desk.ctx);
    }
    // Each round runs 1 then 8 workers, each on the next day offset, so the days run from 0 to 2 ×
    // rounds − 1; the best rate per writer count is kept.
    const QList<int> counts{1, 8};
    QHash<int, double> best;
    int day = 0;
    for (int r = 0; r < o.rounds; ++r)
        for (int w : counts) {
            const double rate = writersRound(*db, scratch.settings().databaseName, w, o.perRound, day++);
            best[w] = std::max(best.value(w), rate);
        }
    // Numbers without a gap per day, the books clean.
    for (int d = 0; d < day; ++d) {
        // Receipt numbers are 18GM, the day and three digits. A day is gap-free when the count
        // equals the distinct count and the highest number is the count padded: 8 workers with 400
        // receipts give 464, so the last number must end in 464.
        const QString prefix = u"18GM"_s + kFirstDay.addDays(d).toString(u"yyyyMMdd"_s);
        Query q(*db, u"SELECT COUNT(*), COUNT(DISTINCT 收款单号), MAX(收款单号) FROM Cas_收款单主表 WHERE 收款单号 LIKE ?"_s);
        q.bind(prefix + u"%"_s).exec();
        q.next();
        const int n = int(q.integer(0));
        if (n != q.integer(1) || q.text(2) != prefix + u"%1"_s.arg(n, 3, 10, QLatin1Char('0'))) {
            std::fprintf(stderr, "numbers of %s: %d receipts, last %s\n", qPrintable(prefix), n, qPrintable(q.text(2)));
            return 1;
        }
    }
    const LedgerReport report = checkLedger(*db);
    if (!report.ok()) {
        for (const QString& v : report.violations.mid(0, 20)) std::fprintf(stderr, "%s\n", qPrintable(v));
        return 1;
    }
    std::printf("receipts of money by several workstations into one bank account on postgresql: %d receipts per "
                "round, %d rounds; numbers gap-free, ledger check clean\n",
                o.perRound, o.rounds);
    for (int w : counts) std::printf("  %d workstation(s): %.1f receipts/s\n", w, best[w]);
    std::printf("money_writers1_docs_per_s_pg = %.1f\n", best[1]);
    std::printf("money_writers8_docs_per_s_pg = %.1f\n", best[8]);
    // How many times the single-workstation rate eight workstations reach together.
    std::printf("money_writers8_vs_1_pg = %.2f\n", best[8] / best[1]);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerPlantModules();
    // Workers are dispatched before parse so their arguments are not read as options; mid(1) drops
    // the program name, leaving "--worker" first. A worker catches its own DbError.
    if (argc > 1 && std::strcmp(argv[1], "--worker") == 0) return runWorker(app.arguments().mid(1));
    const Options o = parse(app.arguments());
    try {
        // A DbError from either mode prints its message and statement and exits with 1.
        return o.writers ? runWriters(o) : runReceipts(o);
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench_money: %s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
}
