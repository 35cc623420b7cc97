#pragma once
// What the benchmarks share: a scratch database, a small plant of materials,
// and receipts planned from a seed.

#include "core/Database.h"
#include "PgServer.h"
#include "core/DatabaseSetup.h"
#include "core/DbError.h"
#include "warehouse/GoodsReceipts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QElapsedTimer>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace tarvik::bench {

using namespace Qt::StringLiterals;

// The database of one run: a file in a temporary folder, or a database of
// its own on the server, dropped again at the end.
class Scratch {
public:
    Scratch(Backend backend, const QString& tag) {
        if (backend == Backend::SQLite) {
            m_settings.backend = Backend::SQLite;
            m_settings.sqliteFile = m_dir.path() + u"/bench.db"_s;
            return;
        }
        if (qEnvironmentVariableIntValue("TARVIK_PG_PORT") <= 0) throw DbError(u"TARVIK_PG_PORT is not set"_s);
        // The name is built from the program's tag and its process id only.
        m_pgName = u"tarvik_%1_%2"_s.arg(tag).arg(QCoreApplication::applicationPid());
        auto admin = Database::open(pgServerFromEnvironment(u"postgres"_s));
        admin->exec(u"DROP DATABASE IF EXISTS "_s + m_pgName + u" WITH (FORCE)"_s);
        admin->exec(u"CREATE DATABASE "_s + m_pgName + u" ENCODING 'UTF8' TEMPLATE template0"_s);
        m_settings = pgServerFromEnvironment(m_pgName);
    }
    ~Scratch() {
        if (m_pgName.isEmpty()) return;
        try {
            auto admin = Database::open(pgServerFromEnvironment(u"postgres"_s));
            admin->exec(u"DROP DATABASE IF EXISTS "_s + m_pgName + u" WITH (FORCE)"_s);
        } catch (const DbError&) {
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const ConnectionSettings& settings() const { return m_settings; }

private:
    QTemporaryDir m_dir;
    ConnectionSettings m_settings;
    QString m_pgName;
};

inline QString materialNo(int i) { return u"M%1"_s.arg(i + 1, 6, 10, QLatin1Char('0')); }

// The warehouse, the provider, and the materials with their opening stock.
inline void seedMaterials(Database& db, int materials) {
    db.begin();
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES ('P01', '华东塑胶原料公司', '18')"_s);
    {
        Query m(db, u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 仓库编号, 条形码, 机构编号) "
                    u"VALUES (?, ?, '0.03*520', '公斤', '1801', ?, '18')"_s);
        Query s(db, u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本, 在途库存) "
                    u"VALUES ('18', '1801', ?, 100, 1000, 10, 0)"_s);
        // The opening stock's journal row, as the opening-stock function writes it.
        Query j(db, u"INSERT INTO Lib_库存变动表 (机构编号, 单据日期, 创建日期, 物料编号, 仓库编号, 入库数量, 入库单价, "
                    u"出库数量, 出库单价, 类型编号, 对应单号, 单据类型, 当时库存, 库存金额, 创建人) "
                    u"VALUES ('18', ?, ?, ?, '1801', 0, 0, 0, 0, '999', '', '期初设置', 100, 1000, '管理员')"_s);
        const QDateTime opened(QDate(2026, 12, 1), QTime(0, 0));
        for (int i = 0; i < materials; ++i) {
            const QString no = materialNo(i);
            m.bind(no).bind(u"BOPP印刷膜 %1"_s.arg(i + 1)).bind(u"69"_s + no).exec();
            s.bind(no).exec();
            j.bind(opened).bind(opened).bind(no).exec();
        }
    }
    db.commit();
    // Statistics as the server's autovacuum would soon gather them; without
    // them the planner guesses at a table just filled.
    db.exec(u"ANALYZE"_s);
}

// One document's lines: distinct materials (indexes into `materials`),
// quantity and price.
struct PlannedLine {
    int material;
    double quantity;
    double price;
};
using Plan = QList<PlannedLine>;

// Small mappings of our own: the standard distributions differ between
// standard libraries, the plans must not.
inline int below(std::mt19937_64& rng, int n) { return int(rng() % quint64(n)); }

inline QList<Plan> plan(int documents, int lines, int materials, std::mt19937_64& rng) {
    QList<Plan> out;
    out.reserve(documents);
    for (int d = 0; d < documents; ++d) {
        std::set<int> used;
        Plan p;
        while (p.size() < lines) {
            const int m = below(rng, materials);
            if (!used.insert(m).second) continue;
            p.append({m, (1 + below(rng, 500)) / 10.0, (100 + below(rng, 1901)) / 100.0});
        }
        out.append(p);
    }
    return out;
}

// What the receipts of a run are made of: the materials they draw from, the
// warehouse of their lines and the provider delivering them.
struct ReceiptStock {
    QStringList materials;
    QString warehouse = u"1801"_s;
    QString providerCode = u"P01"_s;
    QString providerName = u"华东塑胶原料公司"_s;
};

inline GoodsReceipt receiptOf(const Plan& p, const ReceiptStock& stock, const QString& typeCode, const QDate& date) {
    GoodsReceipt r;
    r.date = date;
    r.typeCode = typeCode;
    r.refNo = u"手工"_s;
    r.partyCode = stock.providerCode;
    r.partyName = stock.providerName;
    r.payment = u"即结"_s;
    r.storekeeper = u"王仓管"_s;
    for (const PlannedLine& pl : p) {
        ReceiptLine l;
        l.warehouse = stock.warehouse;
        l.material = stock.materials.at(pl.material);
        l.unit = u"公斤"_s;
        l.quantity = pl.quantity;
        l.price = pl.price;
        r.lines.append(l);
    }
    return r;
}

// The stock seedMaterials made.
inline ReceiptStock seededStock(int n) {
    ReceiptStock s;
    s.materials.reserve(n);
    for (int i = 0; i < n; ++i) s.materials << materialNo(i);
    return s;
}

inline QString typeCodeOf(GoodsReceiptService& service, const QString& name) {
    for (const auto& [code, typeName] : service.receiptTypes())
        if (typeName == name) return code;
    throw DbError(u"receipt type "_s + name + u" is missing"_s);
}

// Walks "--name value" pairs from args[1] on. `take(name, value, ok)` keeps
// a value and returns false for a name it does not know; it sets ok to false
// for a value that is not a number. `usage` is called with the complaint.
template <typename Take, typename Usage>
void parseOptions(const QStringList& args, Take&& take, Usage&& usage) {
    for (int i = 1; i < args.size(); ++i) {
        const QString& name = args.at(i);
        if (i + 1 >= args.size()) usage("missing value");
        const QString& value = args.at(++i);
        bool ok = true;
        if (!take(name, value, ok)) usage("unknown option");
        if (!ok) usage("not a number");
    }
}

// The value of --backend.
template <typename Usage>
Backend backendOption(const QString& value, Usage&& usage) {
    if (value == u"sqlite"_s) return Backend::SQLite;
    if (value != u"postgresql"_s) usage("unknown backend");
    return Backend::PostgreSQL;
}

// A --plant value, one of `plants` ("large", "small", ...).
template <class Usage>
QString plantOption(const QString& value, const QStringList& plants, Usage&& usage) {
    if (!plants.contains(value)) usage("unknown plant");
    return value;
}

// The service and its floor timed over the documents [first, first + count)
// in alternating blocks of 25, so that both paths see the same database
// size; `beforeFloor` runs untimed ahead of each floor block (to reload what
// the saves moved). With the statements the saves sent.
struct Alternated {
    qint64 saveNs = 0, floorNs = 0;
    quint64 saveStatements = 0;
};
template <class Save, class Floor, class BeforeFloor>
Alternated alternate(Database& db, int first, int count, Save&& save, Floor&& floor, BeforeFloor&& beforeFloor) {
    constexpr int kBlock = 25;
    Alternated a;
    QElapsedTimer t;
    for (int start = first; start < first + count; start += kBlock) {
        const int end = std::min(start + kBlock, first + count);
        const quint64 before = db.statementCount();
        t.start();
        for (int i = start; i < end; ++i) save(i);
        a.saveNs += t.nsecsElapsed();
        a.saveStatements += db.statementCount() - before;
        beforeFloor();
        t.start();
        for (int i = start; i < end; ++i) floor(i);
        a.floorNs += t.nsecsElapsed();
    }
    return a;
}

inline const char* backendName(Backend b) { return b == Backend::PostgreSQL ? "postgresql" : "sqlite"; }

// The next line a workstation process writes, compared with `expected`;
// false when it ends or says nothing for `timeoutMs`.
inline bool readLine(QProcess& p, const QByteArray& expected, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!p.canReadLine()) {
        if (p.state() == QProcess::NotRunning || t.elapsed() > timeoutMs) return false;
        p.waitForReadyRead(100);
    }
    return p.readLine().trimmed() == expected;
}

// Workstations, each this program started again with its arguments, that
// prepare, print "ready", wait for "go" on their input, work, and print
// "done". Returns the seconds from the start signal to the last "done";
// `started` and `finished` run right at those two moments. Throws DbError
// when a workstation does not get ready, does not finish or fails.
inline double runWorkstations(const QList<QStringList>& arguments, const std::function<void()>& started = {},
                              const std::function<void()>& finished = {}) {
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const QStringList& args : arguments) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), args);
        procs.push_back(std::move(p));
    }
    for (auto& p : procs)
        if (!readLine(*p, "ready", 120000)) throw DbError(u"a workstation did not get ready"_s);
    if (started) started();
    QElapsedTimer t;
    t.start();
    // Written through at once: QProcess would otherwise hold each start signal
    // until the parent next waits on that workstation, starting them in turn.
    for (auto& p : procs) {
        p->write("go\n");
        p->waitForBytesWritten(10000);
    }
    for (auto& p : procs)
        if (!readLine(*p, "done", 600000)) throw DbError(u"a workstation did not finish"_s);
    const double seconds = t.nsecsElapsed() / 1e9;
    if (finished) finished();
    for (auto& p : procs) {
        p->waitForFinished(30000);
        if (p->exitCode() != 0) throw DbError(u"a workstation failed"_s);
    }
    return seconds;
}

} // namespace tarvik::bench
