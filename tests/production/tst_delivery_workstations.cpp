// Four workstations delivering against one order from one product's stock at
// once: the stock is checked per save under the row's lock, so exactly the
// deliveries the stock covers are stored, the rest refused with the stock
// message, and the order, the receivables, the issue notes and the journal
// agree with what was stored.
//
// The test program doubles as the workstation: started with
//   --deliveries <n> <order> sqlite <file>
//   --deliveries <n> <order> postgresql <host> <port> <user> <database>
// it logs in as the administrator of organisation "18" on a connection of its
// own and saves n delivery notes of 12 of the order's product. It prints
// "+number" for each note stored and "!message" for each refused, and
// nothing but errors on stderr.

#include "admin/LedgerCheck.h"
#include "core/DbError.h"
#include "production/Deliveries.h"
#include "production/OrderTestPlant.h"
#include "production/ProductionOrders.h"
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
constexpr double kEach = 12;
constexpr double kBillPrice = 0.85;

// ---- the workstation (child mode) ------------------------------------------

int runDeliveryStation(const QStringList& args) {
    bool ok = false;
    const int n = args.value(1).toInt(&ok);
    const QString order = args.value(2);
    const std::optional<ConnectionSettings> c = connectionFromArgs(args, 3);
    if (!ok || n < 0 || order.isEmpty() || !c) {
        std::fprintf(stderr, "usage: --deliveries <n> <order> sqlite <file> | postgresql <host> <port> <user> <db>\n");
        return 2;
    }
    try {
        Workstation ws(*c, kDay);
        DeliveryService service(ws.ctx());
        for (int i = 0; i < n; ++i) {
            const ResultOf<DeliveryLine> line = service.orderLine(order, {});
            if (!line) {
                std::fprintf(stderr, "order line %d: %s\n", i, qPrintable(line.message()));
                return 1;
            }
            DeliveryNote note;
            note.date = kDay;
            note.clientCode = kOrderClient;
            note.clientName = u"东方食品有限公司"_s;
            note.deliveredBy = u"陈师傅"_s;
            DeliveryLine l = line.value();
            l.quantity = kEach;
            l.billPrice = kBillPrice;
            l.remark = u"1件"_s;
            note.lines << l;
            const ResultOf<QString> no = service.save(note);
            if (no) std::printf("+%s\n", qPrintable(no.value()));
            else std::printf("!%s\n", qPrintable(no.message()));
            std::fflush(stdout);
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

int count(Database& db, const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toInt(); }
double number(Database& db, const QString& sql, const QVariantList& values = {}) {
    return db.scalar(sql, values).toDouble();
}

// Numbers of one kind of the day: 001 up to the count, none twice.
void expectRun(QStringList numbers, const QString& prefix) {
    numbers.sort();
    for (int i = 0; i < numbers.size(); ++i)
        QCOMPARE(numbers[i], u"18%1%2%3"_s.arg(prefix, kDay.toString(u"yyyyMMdd"_s)).arg(i + 1, 3, 10, QLatin1Char('0')));
}

QStringList column(Database& db, const QString& sql) {
    QStringList out;
    Query q(db, sql);
    q.exec();
    while (q.next()) out << q.text(0);
    return out;
}

} // namespace

class TestDeliveryWorkstations : public QObject {
    Q_OBJECT
private slots:
    // An order of 2,000 of P with 1,000 in stock; four workstations each save
    // 25 deliveries of 12: 83 stored (996), 17 refused, 4 left.
    void deliverOneOrderAtOnce() {
        constexpr int kStations = 4, kPerStation = 25;
        TestDb t;
        Database& db = t.db();
        seedOrderPlant(db);
        setOrderApproval(db, false);
        const ResultOf<QString> order = ProductionOrderService(t.ctx()).create(plantOrder(u"P"_s, 2000, false, kDay));
        QVERIFY2(order.status().isOk(), qPrintable(order.message()));

        GoodsReceipt stock;
        stock.date = kDay;
        stock.typeCode = u"105"_s;
        stock.refNo = u"成品入库"_s;
        stock.partyName = u"制袋车间"_s;
        stock.payment = u"即结"_s;
        ReceiptLine l;
        l.warehouse = u"1801"_s;
        l.material = u"P"_s;
        l.unit = u"个"_s;
        l.quantity = 1000;
        l.price = 0.52;
        stock.lines << l;
        const ResultOf<QString> received = GoodsReceiptService(t.ctx()).save(stock);
        QVERIFY2(received.status().isOk(), qPrintable(received.message()));

        std::vector<std::unique_ptr<QProcess>> procs;
        for (int k = 0; k < kStations; ++k) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::SeparateChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     QStringList{u"--deliveries"_s, QString::number(kPerStation), order.value()} +
                         connectionArgs(t.connection()));
            procs.push_back(std::move(p));
        }
        QStringList stored, refused;
        for (int k = 0; k < kStations; ++k) {
            QProcess& p = *procs[k];
            QVERIFY2(p.waitForStarted(30000), qPrintable(p.errorString()));
            const bool finished = p.waitForFinished(180000);
            if (!finished) p.kill(), p.waitForFinished(10000);
            const QString err = QString::fromLocal8Bit(p.readAllStandardError());
            QVERIFY2(finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                     qPrintable(u"workstation %1 exit %2: "_s.arg(k).arg(p.exitCode()) + err));
            QVERIFY2(err.trimmed().isEmpty(), qPrintable(err));
            for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
                const QString said = QString::fromUtf8(line.trimmed());
                if (said.startsWith(u'+')) stored << said.mid(1);
                else if (said.startsWith(u'!')) refused << said.mid(1);
            }
        }

        QCOMPARE(stored.size(), 83);
        QCOMPARE(refused.size(), 17);
        for (const QString& message : refused) QCOMPARE(message, DeliveryService::shortMessage());
        expectRun(stored, u"SG"_s);
        expectRun(column(db, u"SELECT 出库单号 FROM Lib_出库单主表"_s), u"OL"_s);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Pro_生产送货单主表"_s), 83);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Lib_出库单主表 WHERE 类型编号 = '202'"_s), 83);
        // Each note names its own issue note.
        QCOMPARE(count(db, u"SELECT COUNT(DISTINCT h.出库单号) FROM Pro_生产送货单主表 h JOIN Lib_出库单主表 o "
                           u"ON o.出库单号 = h.出库单号 AND o.对应单号 = h.送货单号"_s),
                 83);

        // The stock: 4 left, never below zero on the way.
        QCOMPARE(number(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'P'"_s), 4.0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Lib_库存变动表 WHERE 物料编号 = 'P' AND 当时库存 < 0"_s), 0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Lib_库存变动表 WHERE 物料编号 = 'P' AND 单据类型 = '出库单' "
                           u"AND 出库数量 = 12 AND 类型编号 = '202'"_s),
                 83);

        // The order: 996 delivered, partly.
        QCOMPARE(number(db, u"SELECT 已送数量 FROM Pro_生产单主表 WHERE 生产单号 = ?"_s, {order.value()}), 996.0);
        QCOMPARE(db.scalar(u"SELECT 送货状态 FROM Pro_生产单主表 WHERE 生产单号 = ?"_s, {order.value()}).toString(),
                 u"部分"_s);
        QCOMPARE(count(db, u"SELECT 完成标志 FROM Pro_生产单主表 WHERE 生产单号 = ?"_s, {order.value()}), 0);
        QCOMPARE(number(db, u"SELECT SUM(送货数量) FROM Pro_生产送货单子表 WHERE 生产单号 = ?"_s, {order.value()}), 996.0);

        // One receivable per note line, 12 × 0.85 each.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 单据类别 = '送货单' AND 单据金额 = 10.2 "
                           u"AND 数量 = 12 AND 客户编号 = ?"_s,
                       {kOrderClient}),
                 83);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Cas_应收款信息表 r WHERE NOT EXISTS "
                           u"(SELECT 1 FROM Pro_生产送货单主表 h WHERE h.送货单号 = r.对应单号)"_s),
                 0);

        const LedgerReport report = checkLedger(db);
        QVERIFY2(report.ok(), qPrintable(report.violations.mid(0, 10).join(u'\n')));
    }
};

// A workstation started by the tests: no window system, no test run.
TARVIK_TEST_CHILD_MODE("--deliveries", runDeliveryStation)
TARVIK_TEST_MAIN(TestDeliveryWorkstations)
#include "tst_delivery_workstations.moc"
