// Several workstations entering production orders of the same products while
// others modify and delete them, and a workstation killed while it does: the
// order numbers, the stock in production and the books must stay whole.
//
// The test program doubles as the workstation: started with
//   --orders <n> enter|churn sqlite <file>
//   --orders <n> enter|churn postgresql <host> <port> <user> <database>
// it logs in as the administrator of organisation "18" on a connection of its
// own and enters n orders on 2026-12-13 plus TARVIK_WS_DAY days; "churn" also modifies and deletes orders waiting
// for approval, whoever entered them. It prints "+number" for each order
// entered and "-number" for each deleted, and nothing but errors on stderr.

#include "admin/LedgerCheck.h"
#include "core/DbError.h"
#include "core/Rounding.h"
#include "production/OrderTestPlant.h"
#include "production/ProductionOrders.h"
#include "support/TestMain.h"
#include "support/Workstation.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

const QDate kDay(2026, 12, 13);
const QStringList kProducts = {u"P"_s, u"Q"_s};

// An order with two materials, as entry stores them.
ProductionOrder nthOrder(int i, const QDate& day) {
    ProductionOrder o = plantOrder(kProducts[i % 2], 100 + 10 * (i % 7), i % 3 == 0, day);
    for (const QString& m : {u"M1"_s, u"M2"_s}) {
        OrderMaterial row;
        row.partName = m == u"M1"_s ? u"印刷基材1"_s : u"复合基材1"_s;
        row.material = m;
        row.unit = u"公斤"_s;
        row.unitUsage = 0.0125;
        row.needed = roundQty(o.quantity * row.unitUsage);
        o.materials << row;
    }
    return o;
}

// One order waiting for approval, picked at random among the organisation's.
QString anyWaiting(Database& db, QRandomGenerator& random) {
    QStringList numbers;
    Query q(db, u"SELECT 生产单号 FROM Pro_生产单主表 WHERE 机构编号 = '18' AND 通过标志 = 0 ORDER BY 生产单号"_s);
    q.exec();
    while (q.next()) numbers << q.text(0);
    return numbers.isEmpty() ? QString() : numbers.at(int(random.bounded(qsizetype(numbers.size()))));
}

// ---- the workstation (child mode) ------------------------------------------

int runOrderStation(const QStringList& args) {
    bool ok = false;
    const int n = args.value(1).toInt(&ok);
    const QString role = args.value(2);
    const std::optional<ConnectionSettings> c = connectionFromArgs(args, 3);
    if (!ok || n < 0 || (role != u"enter"_s && role != u"churn"_s) || !c) {
        std::fprintf(stderr, "usage: --orders <n> enter|churn sqlite <file> | postgresql <host> <port> <user> <db>\n");
        return 2;
    }
    try {
        const QDate day = kDay.addDays(qEnvironmentVariableIntValue("TARVIK_WS_DAY"));
        Workstation ws(*c, day);
        ProductionOrderService service(ws.ctx());
        QRandomGenerator random(quint32(QCoreApplication::applicationPid()));
        for (int i = 0; i < n; ++i) {
            const ResultOf<QString> no = service.create(nthOrder(i, day));
            if (!no) {
                std::fprintf(stderr, "order %d not saved: %s\n", i, qPrintable(no.message()));
                return 1;
            }
            std::printf("+%s\n", qPrintable(no.value()));
            std::fflush(stdout);
            if (role != u"churn"_s) continue;
            // Another workstation may have deleted or modified the order since
            // it was read: a refusal is an answer, a database error is not.
            if (const QString pick = anyWaiting(ws.db(), random); !pick.isEmpty() && i % 2 == 0) {
                if (std::optional<ProductionOrder> o = service.load(pick)) {
                    o->quantity += 7;
                    o->product = o->product == kProducts[0] ? kProducts[1] : kProducts[0];
                    (void)service.modify(*o);
                }
            }
            if (const QString pick = anyWaiting(ws.db(), random); !pick.isEmpty() && i % 3 == 1) {
                if (service.remove(pick)) {
                    std::printf("-%s\n", qPrintable(pick));
                    std::fflush(stdout);
                }
            }
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "database error: %s [%s]\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}

// ---- the parent's side -----------------------------------------------------

void seed(Database& db) {
    seedOrderPlant(db);
    setOrderApproval(db, true);
    for (const QString& m : {u"M1"_s, u"M2"_s})
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 单位, 仓库编号, 机构编号) VALUES (?, ?, '公斤', '1801', '18')"_s,
                {m, u"膜"_s + m});
}

// The workstation's day is kDay + `day` (numbers are drawn per day).
void startStation(QProcess& p, const ConnectionSettings& c, int n, const QString& role, int day = 0) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TARVIK_WS_DAY"_s, QString::number(day));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QCoreApplication::applicationFilePath(), QStringList{u"--orders"_s, QString::number(n), role} + connectionArgs(c));
}

// What a workstation said it entered and deleted.
struct Told {
    QStringList entered, deleted;
    void read(QProcess& p) {
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QString l = QString::fromUtf8(line.trimmed());
            if (l.startsWith(u'+')) entered << l.mid(1);
            else if (l.startsWith(u'-')) deleted << l.mid(1);
        }
    }
};

// The books, and each product's stock in production against its stored orders.
QString wholeBooks(Database& db) {
    QStringList wrong = checkLedger(db).violations.mid(0, 10);
    for (const QString& p : kProducts) {
        const double sum = db.scalar(u"SELECT COALESCE(SUM(订单数量 - 入库数量), 0) FROM Pro_生产单主表 WHERE 物料编号 = ?"_s, {p})
                               .toDouble();
        if (!qtyEqual(inProduction(db, p), sum))
            wrong << u"%1：在产库存 %2，生产单合计 %3"_s.arg(p).arg(inProduction(db, p)).arg(sum);
    }
    return wrong.join(u'\n');
}

int count(Database& db, const QString& sql) { return db.scalar(sql).toInt(); }

} // namespace

class TestOrderWorkstations : public QObject {
    Q_OBJECT
private slots:
    // Two workstations enter orders of P and Q while two more enter, modify
    // and delete: every order saves, the day's numbers run from 001 without a
    // gap (a deleted last number may be drawn again), the stored ones are
    // unique, and the stock in production is the sum of the orders.
    void enterModifyAndDeleteAtOnce() {
        const int perStation = 30;
        TestDb t;
        seed(t.db());
        const QStringList roles = {u"enter"_s, u"enter"_s, u"churn"_s, u"churn"_s};
        std::vector<std::unique_ptr<QProcess>> procs;
        for (const QString& role : roles) {
            procs.push_back(std::make_unique<QProcess>());
            startStation(*procs.back(), t.connection(), perStation, role);
        }
        Told told;
        for (size_t k = 0; k < procs.size(); ++k) {
            QProcess& p = *procs[k];
            QVERIFY2(p.waitForStarted(30000), qPrintable(p.errorString()));
            const bool finished = p.waitForFinished(180000);
            if (!finished) p.kill(), p.waitForFinished(10000);
            const QString err = QString::fromLocal8Bit(p.readAllStandardError());
            QVERIFY2(finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                     qPrintable(u"workstation %1 exit %2: "_s.arg(k).arg(p.exitCode()) + err));
            QVERIFY2(err.trimmed().isEmpty(), qPrintable(err));
            told.read(p);
        }

        Database& db = t.db();
        QCOMPARE(told.entered.size(), int(roles.size()) * perStation);
        QVERIFY(!told.deleted.isEmpty());
        QStringList numbers = told.entered;
        numbers.sort();
        numbers.removeDuplicates();
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(numbers[i], u"18PN20261213%1"_s.arg(i + 1, 3, 10, QLatin1Char('0')));
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Pro_生产单主表"_s), told.entered.size() - told.deleted.size());
        QCOMPARE(count(db, u"SELECT COUNT(DISTINCT 生产单号) FROM Pro_生产单主表"_s),
                 told.entered.size() - told.deleted.size());
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Pro_生产单物料子表 m WHERE NOT EXISTS "
                           u"(SELECT 1 FROM Pro_生产单主表 h WHERE h.生产单号 = m.生产单号)"_s),
                 0);
        const QString wrong = wholeBooks(db);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A workstation killed at random moments while it enters, modifies and
    // deletes orders: each save is wholly there or wholly absent (the books
    // and the stock in production agree), and the next workstation works on.
    void killedWhileSavingOrders() {
        const int rounds = 10;
        TestDb t;
        seed(t.db());
        Database& db = t.db();
        QRandomGenerator random(20261214);
        int killed = 0;
        for (int round = 0; round < rounds; ++round) {
            const int delayMs = 30 + int(random.bounded(400));
            {
                QProcess p;
                startStation(p, t.connection(), 1000, u"churn"_s, round + 1);
                QVERIFY2(p.waitForStarted(30000), qPrintable(p.errorString()));
                QThread::msleep(delayMs);
                if (p.state() != QProcess::NotRunning) {
                    p.kill();
                    ++killed;
                }
                QVERIFY(p.waitForFinished(30000));
            }
            const QString at = u"round %1 (killed after %2 ms): "_s.arg(round).arg(delayMs);
            QVERIFY2(waitForOtherSessions(db), qPrintable(at + u"the killed workstation's session stays"_s));
            QString wrong = wholeBooks(db);
            QVERIFY2(wrong.isEmpty(), qPrintable(at + wrong));
            const int before = count(db, u"SELECT COUNT(*) FROM Pro_生产单主表"_s);

            QProcess next;
            startStation(next, t.connection(), 3, u"enter"_s, round + 1);
            QVERIFY2(next.waitForFinished(60000), qPrintable(at + u"next workstation did not finish"_s));
            const QString err = QString::fromLocal8Bit(next.readAllStandardError());
            QVERIFY2(next.exitStatus() == QProcess::NormalExit && next.exitCode() == 0, qPrintable(at + err));
            QCOMPARE(count(db, u"SELECT COUNT(*) FROM Pro_生产单主表"_s), before + 3);
            wrong = wholeBooks(db);
            QVERIFY2(wrong.isEmpty(), qPrintable(at + wrong));
        }
        qInfo("%d of %d order workstations killed while running; %d orders stored", killed, rounds,
              count(db, u"SELECT COUNT(*) FROM Pro_生产单主表"_s));
    }
};

// A workstation started by the tests: no window system, no test run.
TARVIK_TEST_CHILD_MODE("--orders", runOrderStation)
TARVIK_TEST_MAIN(TestOrderWorkstations)
#include "tst_order_workstations.moc"
