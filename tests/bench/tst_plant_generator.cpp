#include "PlantGenerator.h"

#include "admin/LedgerCheck.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

QString cell(const QVariant& v) {
    if (v.isNull()) return u"<null>"_s;
    if (v.metaType().id() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

// The rows of a table as text, without the surrogate key 序号 (both writers
// insert the same rows but not in the same order: the bulk writer stores
// purchase orders when they complete and the stock rows at the end, so the
// ids differ), sorted on every remaining column.
QStringList dump(Database& db, const QString& table) {
    QStringList columns;
    for (const QString& c : db.columnsOf(table))
        if (c != u"序号"_s) columns << c;
    // Table and column names come from the database's own catalogue.
    Query q(db, u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + table + u" ORDER BY "_s + columns.join(u", "_s));
    q.exec();
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < columns.size(); ++i) cells << cell(q.value(i));
        rows << cells.join(u" | "_s);
    }
    return rows;
}

// Every table the generator writes; the first difference is reported.
void compareDatabases(Database& a, Database& b, bool expectEqual) {
    bool allEqual = true;
    for (const QString& table : plantTables()) {
        const QStringList left = dump(a, table), right = dump(b, table);
        if (left == right) continue;
        allEqual = false;
        if (!expectEqual) return;
        for (int i = 0; i < std::max(left.size(), right.size()); ++i) {
            const QString l = i < left.size() ? left[i] : u"<none>"_s, r = i < right.size() ? right[i] : u"<none>"_s;
            if (l != r)
                QFAIL(qPrintable(u"%1 row %2 (of %3 / %4):\n  %5\n  %6"_s.arg(table).arg(i).arg(left.size()).arg(right.size()).arg(l, r)));
        }
    }
    QCOMPARE(allEqual, expectEqual);
}

void expectCleanBooks(Database& db) {
    const LedgerReport report = checkLedger(db);
    QVERIFY2(report.ok(), qPrintable(report.violations.join(u"\n"_s)));
    QVERIFY(report.stockRowsChecked > 0);
}

} // namespace

class TestPlantGenerator : public QObject {
    Q_OBJECT
private slots:
    // The bulk writer stores exactly what the services store for the same plan.
    void bulkWritesWhatServicesWrite_data() {
        QTest::addColumn<quint64>("seed");
        QTest::newRow("seed 1") << quint64(1);
        QTest::newRow("seed 20261212") << quint64(20261212);
    }
    void bulkWritesWhatServicesWrite() {
        QFETCH(quint64, seed);
        const PlantScale scale = PlantScale::tiny();
        TestDb services, bulk;
        const GeneratedPlant viaServices = generatePlant(services.db(), scale, seed, GenerateMode::ViaServices);
        const GeneratedPlant written = generatePlant(bulk.db(), scale, seed, GenerateMode::Bulk);
        QVERIFY(viaServices.purchaseOrders > 0);
        QVERIFY(viaServices.receipts > viaServices.purchaseOrders / 2);
        QCOMPARE(written.rowCounts, viaServices.rowCounts);
        compareDatabases(services.db(), bulk.db(), true);
        expectCleanBooks(services.db());
        expectCleanBooks(bulk.db());
        // Partly received orders, completed orders and payables all occur.
        QVERIFY(bulk.db().exists(u"SELECT 1 FROM Pur_采购单主表 WHERE 完成标志 = 1"_s));
        QVERIFY(bulk.db().exists(u"SELECT 1 FROM Pur_采购单子表 WHERE 已到货量 > 0 AND 已到货量 < 采购数量"_s) ||
                bulk.db().exists(u"SELECT 1 FROM Pur_采购单主表 WHERE 入库标志 = 1 AND 完成标志 = 0"_s));
        QVERIFY(bulk.db().exists(u"SELECT 1 FROM Cas_应付款信息表"_s));
        // Receipts and payments settle items; some stay open.
        for (const QString& sql :
             {u"SELECT 1 FROM Cas_收款单子表"_s, u"SELECT 1 FROM Cas_付款单子表"_s,
              u"SELECT 1 FROM Cas_应收款信息表 WHERE 完成标志 = 1"_s,
              u"SELECT 1 FROM Cas_应收款信息表 WHERE 完成标志 = 0"_s,
              u"SELECT 1 FROM Cas_应付款信息表 WHERE 完成标志 = 1"_s,
              // deliveries with their issues and receivables, counter sales issued
              u"SELECT 1 FROM Pro_生产送货单主表 d JOIN Lib_出库单主表 h ON h.出库单号 = d.出库单号 WHERE h.类型编号 = '202'"_s,
              u"SELECT 1 FROM Pro_生产单主表 WHERE 已送数量 > 0 AND 送货状态 = '部分'"_s,
              u"SELECT 1 FROM Cas_应收款信息表 r JOIN Pro_生产送货单主表 d ON d.送货单号 = r.对应单号 WHERE r.已收金额 > 0"_s,
              u"SELECT 1 FROM Sel_销售单主表 s JOIN Lib_出库单主表 h ON h.对应单号 = s.销售单号 WHERE s.完成标志 = 1"_s})
            QVERIFY2(bulk.db().exists(sql), qPrintable(sql));
    }

    // The seed alone decides the database.
    void seedDecidesTheDatabase() {
        const PlantScale scale = PlantScale::tiny();
        TestDb first, again, other;
        generatePlant(first.db(), scale, 5, GenerateMode::Bulk);
        generatePlant(again.db(), scale, 5, GenerateMode::Bulk);
        generatePlant(other.db(), scale, 6, GenerateMode::Bulk);
        compareDatabases(first.db(), again.db(), true);
        compareDatabases(first.db(), other.db(), false);
    }

    // A database that already holds materials is refused, and a cancelled
    // run leaves consistent books.
    void refusesFilledDatabaseAndStopsCleanly() {
        TestDb db;
        PlantScale scale = PlantScale::tiny();
        const GeneratedPlant plant =
            generatePlant(db.db(), scale, 3, GenerateMode::Bulk, [](int percent) { return percent < 40; });
        QVERIFY(plant.cancelled);
        QVERIFY(plant.lastDay < scale.lastDay);
        expectCleanBooks(db.db());
        QVERIFY_THROWS_EXCEPTION(DbError, generatePlant(db.db(), scale, 3, GenerateMode::Bulk));
    }
};

TARVIK_TEST_MAIN(TestPlantGenerator)
#include "tst_plant_generator.moc"
