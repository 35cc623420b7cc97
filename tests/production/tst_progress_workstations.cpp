// Progress entered and edited on one order by several workstations at once:
// every entry saves, an edit over entries changed meanwhile is refused, and
// the order's process totals stay the sums of its entries.

#include "production/Progress.h"
#include "production/ProgressTestPlant.h"
#include "support/TestMain.h"
#include "support/Workstation.h"

#include <QProcess>
#include <cstdio>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

const QDate kDay(2026, 12, 13);

ProgressEntry work(const AppContext& ctx, const QString& order, int i) {
    ProgressEntry e = workedEntry(ctx, order, i % 2 ? u"F01"_s : u"F03"_s, 10 + i);
    e.scrap = 1;
    return e;
}

// Adds `n` entries to the order; every third round edits all of its
// entries (one more good piece each), which another station may have
// changed meanwhile: a refusal is an answer, a database error is not.
int runProgressStation(const QStringList& args) {
    bool ok = false;
    const int n = args.value(1).toInt(&ok);
    const QString order = args.value(2);
    const std::optional<ConnectionSettings> c = connectionFromArgs(args, 3);
    if (!ok || order.isEmpty() || !c) {
        std::fprintf(stderr,
                     "usage: --progress <n> <order> sqlite <file> | postgresql <host> <port> <user> <db>\n");
        return 2;
    }
    try {
        Workstation ws(*c, kDay);
        ProgressService s(ws.ctx());
        for (int i = 0; i < n; ++i) {
            if (const Result r = s.add({work(ws.ctx(), order, i)}, u"生产进度录入"_s); !r) {
                std::fprintf(stderr, "entry %d not saved: %s\n", i, qPrintable(r.message()));
                return 1;
            }
            if (i % 3 != 2) continue;
            const QList<ProgressEntry> loaded = s.entries(order);
            QList<ProgressEntry> rows = loaded;
            for (ProgressEntry& e : rows)
                e.good += 1;
            (void)s.replace(loaded, rows, u"生产进度修改"_s);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "database error: %s [%s]\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
    return 0;
}

} // namespace

class TestProgressWorkstations : public QObject {
    Q_OBJECT
private slots:
    void enterAndEditAtOnce() {
        TestDb t;
        Database& db = t.db();
        const ProgressPlant p = seedProgressPlant(db, t.ctx());
        const int stations = 3, perStation = 15;
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int k = 0; k < stations; ++k) {
            procs.push_back(std::make_unique<QProcess>());
            procs.back()->start(QCoreApplication::applicationFilePath(),
                                QStringList{u"--progress"_s, QString::number(perStation), p.first} +
                                    connectionArgs(t.connection()));
        }
        for (auto& proc : procs) {
            QVERIFY2(proc->waitForStarted(30000), qPrintable(proc->errorString()));
            const bool finished = proc->waitForFinished(180000);
            if (!finished) proc->kill(), proc->waitForFinished(10000);
            const QString err = QString::fromLocal8Bit(proc->readAllStandardError());
            QVERIFY2(finished && proc->exitCode() == 0, qPrintable(err));
        }
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Pro_生产进度表"_s).toInt(), stations * perStation);
        for (const QString& process : {u"F01"_s, u"F03"_s}) {
            Query q(db, u"SELECT COALESCE(SUM(合格数量), 0), COALESCE(SUM(废品数量), 0) FROM Pro_生产进度表 "
                        u"WHERE 生产单号 = ? AND 工序编号 = ?"_s);
            q.bind(p.first).bind(process).exec();
            QVERIFY(q.next());
            QCOMPARE(processTotals(db, p.first, process), (QPair<double, double>{q.num(0), q.num(1)}));
        }
    }
};

TARVIK_TEST_CHILD_MODE("--progress", runProgressStation)
TARVIK_TEST_MAIN(TestProgressWorkstations)
#include "tst_progress_workstations.moc"
