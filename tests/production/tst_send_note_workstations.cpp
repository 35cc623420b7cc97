// Workstations sending one order to the warehouse at once, then two
// receiving the waiting notes at once: the order is locked per save, so its
// received quantity is the sum of the notes stored and its stock in
// production falls by the same; numbers run without gaps or repeats; each
// waiting note is received exactly once.
//
// The test program doubles as the workstation: started with
//   --send-station send <n> <order> <connection…>     saves n notes of 8, every
//                                                     second one waiting
//   --send-station receive <connection…>              receives every waiting note
// where <connection…> is "sqlite <file>" or "postgresql <host> <port> <user>
// <database>". It prints "+number" for each document stored and "!message"
// for each refused, and nothing but errors on stderr.

#include "admin/LedgerCheck.h"
#include "core/DbError.h"
#include "production/OrderTestPlant.h"
#include "production/ProductionOrders.h"
#include "production/SendNotes.h"
#include "support/TestMain.h"
#include "support/Workstation.h"
#include "warehouse/GoodsReceipts.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

const QDate kDay(2026, 12, 13);
constexpr double kEach = 8;

// ---- the workstation (child mode) ------------------------------------------

void report(const ResultOf<QString>& r) {
    if (r) std::printf("+%s\n", qPrintable(r.value()));
    else std::printf("!%s\n", qPrintable(r.message()));
    std::fflush(stdout);
}

void sendNotes(AppContext& ctx, int n, const QString& order) {
    SendNoteService service(ctx);
    for (int i = 0; i < n; ++i) {
        ResultOf<SendNote> note = service.fromOrder(order);
        if (!note) throw std::runtime_error(qPrintable(note.message()));
        SendNote& s = note.value();
        s.departmentCode = u"0203"_s;
        s.sentBy = u"赵师傅"_s;
        s.receiveNow = i % 2 == 0;
        s.lines[0].quantity = kEach;
        report(service.save(s));
    }
}

void receiveWaiting(AppContext& ctx) {
    GoodsReceiptService receipts(ctx);
    const ReceiptType& type = *receiptType(u"生产入库"_s);
    const DataSet waiting = receipts.sources(type, {});
    for (const QVariantList& row : waiting.rows) {
        ResultOf<GoodsReceipt> r = receipts.fromSource(type, row.value(0).toString());
        if (!r) {
            report(r.status());
            continue;
        }
        r.value().typeCode = u"102"_s;
        report(receipts.save(r.value()));
    }
}

int runStation(const QStringList& args) {
    const bool send = args.value(1) == u"send"_s;
    const int from = send ? 4 : 2;
    const std::optional<ConnectionSettings> c = connectionFromArgs(args, from);
    if (!c || (send && args.value(3).isEmpty()) || (!send && args.value(1) != u"receive"_s)) {
        std::fprintf(stderr, "usage: --send-station send <n> <order> <connection> | receive <connection>\n");
        return 2;
    }
    try {
        Workstation ws(*c, kDay);
        if (send) sendNotes(ws.ctx(), args.value(2).toInt(), args.value(3));
        else receiveWaiting(ws.ctx());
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

struct Said {
    QStringList stored, refused;
};

// Starts one workstation per argument list and gathers what they said.
Said runStations(const QList<QStringList>& stations) {
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const QStringList& a : stations) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(), QStringList{u"--send-station"_s} + a);
        procs.push_back(std::move(p));
    }
    Said said;
    for (std::unique_ptr<QProcess>& p : procs) {
        if (!p->waitForStarted(30000)) {
            QTest::qFail(qPrintable(p->errorString()), __FILE__, __LINE__);
            return said;
        }
        const bool finished = p->waitForFinished(180000);
        if (!finished) p->kill(), p->waitForFinished(10000);
        const QString err = QString::fromLocal8Bit(p->readAllStandardError());
        if (!finished || p->exitCode() != 0 || !err.trimmed().isEmpty()) {
            QTest::qFail(qPrintable(u"workstation exit %1: "_s.arg(p->exitCode()) + err), __FILE__, __LINE__);
            return said;
        }
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            const QString s = QString::fromUtf8(line.trimmed());
            if (s.startsWith(u'+')) said.stored << s.mid(1);
            else if (s.startsWith(u'!')) said.refused << s.mid(1);
        }
    }
    return said;
}

QStringList run(const QString& prefix, int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i) out << u"18%1%2%3"_s.arg(prefix, kDay.toString(u"yyyyMMdd"_s)).arg(i, 3, 10, QChar(u'0'));
    return out;
}

QStringList column(Database& db, const QString& sql) {
    QStringList out;
    Query q(db, sql);
    q.exec();
    while (q.next()) out << q.text(0);
    out.sort();
    return out;
}

double number(Database& db, const QString& sql) { return db.scalar(sql).toDouble(); }

} // namespace

class TestSendNoteWorkstations : public QObject {
    Q_OBJECT
private slots:
    // An order of 240 of P; three workstations send 10 notes of 8 each, half
    // of them waiting; then two workstations receive the waiting ones at once.
    void sendAndReceiveAtOnce() {
        constexpr int kStations = 3, kPerStation = 10;
        TestDb t;
        Database& db = t.db();
        seedOrderPlant(db);
        setOrderApproval(db, false);
        db.exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('0203', '包装车间', '18')"_s);
        const ResultOf<QString> order = ProductionOrderService(t.ctx()).create(plantOrder(u"P"_s, 240, false, kDay));
        QVERIFY2(order.status().isOk(), qPrintable(order.message()));
        const QStringList conn = connectionArgs(t.connection());

        QList<QStringList> senders;
        for (int k = 0; k < kStations; ++k)
            senders << QStringList{u"send"_s, QString::number(kPerStation), order.value()} + conn;
        const Said sent = runStations(senders);
        QVERIFY2(sent.refused.isEmpty(), qPrintable(sent.refused.join(u'|')));
        QStringList notes = sent.stored;
        notes.sort();
        QCOMPARE(notes, run(u"SL"_s, kStations * kPerStation));
        const int atOnce = kStations * ((kPerStation + 1) / 2);
        QCOMPARE(column(db, u"SELECT 入库单号 FROM Lib_入库单主表"_s), run(u"IL"_s, atOnce));
        QCOMPARE(number(db, u"SELECT 入库数量 FROM Pro_生产单主表"_s), 240.0);
        QCOMPARE(db.scalar(u"SELECT 入库状态 FROM Pro_生产单主表"_s).toString(), u"全部"_s);
        QCOMPARE(number(db, u"SELECT 在产库存 FROM Lib_库存信息表 WHERE 物料编号 = 'P'"_s), 0.0);
        QCOMPARE(number(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'P'"_s), atOnce * kEach);

        const Said received = runStations({QStringList{u"receive"_s} + conn, QStringList{u"receive"_s} + conn});
        const int waiting = kStations * kPerStation - atOnce;
        QCOMPARE(received.stored.size(), waiting);
        for (const QString& m : received.refused) QCOMPARE(m, u"该送库单已经入库, 不能重复入库!"_s);
        // Every note has exactly one receipt.
        QCOMPARE(column(db, u"SELECT h.送库编号 FROM Pro_生产送库单主表 h WHERE h.入库标志 = 1 AND 1 = "
                            u"(SELECT COUNT(*) FROM Lib_入库单主表 r WHERE r.对应单号 = h.送库编号)"_s),
                 notes);
        QCOMPARE(number(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'P'"_s), 240.0);
        QCOMPARE(number(db, u"SELECT 入库数量 FROM Pro_生产单主表"_s), 240.0);

        const LedgerReport report = checkLedger(db);
        QVERIFY2(report.ok(), qPrintable(report.violations.mid(0, 10).join(u'\n')));
    }
};

// A workstation started by the tests: no window system, no test run.
TARVIK_TEST_CHILD_MODE("--send-station", runStation)
TARVIK_TEST_MAIN(TestSendNoteWorkstations)
#include "tst_send_note_workstations.moc"
