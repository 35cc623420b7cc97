/*
 * Tests how ProcessDataStore writes process records to the order copy and to the product sheet
 * tables and reads them back. distinctRecord fills every field that process::fields lists for a
 * copy, and owner gives that copy's key. The tests save twice to show that the second save updates
 * the row in place, and check that fields with differently named columns land in the right ones.
 * They also check that an over-long text writes nothing, and that each per-order table takes one
 * row per 生产单号.
 */
#include "core/DbError.h"
#include "core/WriteCheck.h"
#include "production/ProcessData.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

// Registering ProcessCopy lets addColumn and QFETCH carry it as a data column.
Q_DECLARE_METATYPE(tarvik::ProcessCopy)

namespace {

// Every field a value of its own: texts numbered, flags alternating with
// `turn`, so that two records differ in every field.
ProcessData distinctRecord(ProcessCopy copy, int turn) {
    ProcessData data;
    // i counts flags and texts alike, so a text's number is its place in the field list: turn 1,
    // fourth field gives "值1-03".
    int i = 0;
    for (const process::FieldDef* f : process::fields(copy)) {
        const QString k = process::key(*f);
        // A flag is true when i + turn is odd: field 0 is false on turn 0 and true on turn 1, so
        // every flag flips between the two records.
        if (process::isFlag(*f))
            data.setFlag(k, (i + turn) % 2 == 1);
        else
            data.setText(k, u"值%1-%2"_s.arg(turn).arg(i, 2, 10, QChar(u'0')));
        ++i;
    }
    return data;
}

// The order copy is keyed by an order number, the sheet by a product number.
QString owner(ProcessCopy copy) { return copy == ProcessCopy::Order ? u"18PN20261213001"_s : u"1801000001"_s; }

} // namespace

class TestProcessData : public QObject {
    Q_OBJECT
private slots:
    void everyFieldSurvivesSaveAndReload_data() {
        QTest::addColumn<ProcessCopy>("copy");
        QTest::newRow("order copy") << ProcessCopy::Order;
        QTest::newRow("product sheet") << ProcessCopy::Sheet;
    }
    void everyFieldSurvivesSaveAndReload() {
        QFETCH(ProcessCopy, copy);
        TestDb t;
        ProcessDataStore store(t.db(), copy, u"18"_s);
        // Nothing is stored yet, so the save at turn 0 inserts and the save at turn 1 must update.
        QVERIFY(!store.load(owner(copy)));
        // Insert, then update in place: still one row, every field read back.
        for (int turn : {0, 1}) {
            const ProcessData saved = distinctRecord(copy, turn);
            store.save(owner(copy), saved);
            // The read-back uses a second store built without the organisation argument.
            const std::optional<ProcessData> loaded = ProcessDataStore(t.db(), copy).load(owner(copy));
            QVERIFY(loaded);
            for (const process::FieldDef* f : process::fields(copy)) {
                const QString k = process::key(*f);
                QVERIFY2(loaded->value(k) == saved.value(k),
                         qPrintable(u"%1 (%2): %3 ≠ %4"_s.arg(k, process::column(*f, copy),
                                                            loaded->value(k).toString(), saved.value(k).toString())));
            }
        }
        // Two saves leave exactly one row for the owner.
        QCOMPARE(t.db()
                     .scalar(u"SELECT COUNT(*) FROM %1 WHERE %2 = ?"_s.arg(store.table(), store.ownerColumn()),
                             {owner(copy)})
                     .toInt(),
                 1);
        // Only the sheet table is checked for the organisation number given to the store.
        if (copy == ProcessCopy::Sheet)
            QCOMPARE(t.db().scalar(u"SELECT 机构编号 FROM Bas_产品工艺子表"_s).toString(), u"18"_s);
    }

    // The odd columns of the record: labels that name another column, and
    // the material size (材料规格 on the sheet, 用料规格 on the order) named differently in each table.
    void fieldsLandInTheirColumns() {
        TestDb t;
        ProcessData data;
        data.setText(u"切袋_补片规格"_s, u"胶辊A"_s);
        data.setFlag(u"风琴"_s, true);
        data.setText(u"用料规格"_s, u"0.05*600"_s);
        // One record goes to both tables, so 用料规格 must land in 材料规格 on the sheet and in 用料规格 on
        // the order.
        ProcessDataStore(t.db(), ProcessCopy::Sheet, u"18"_s).save(u"1801000001"_s, data);
        ProcessDataStore(t.db(), ProcessCopy::Order).save(u"18PN20261213001"_s, data);
        QCOMPARE(t.db().scalar(u"SELECT 材料规格 FROM Bas_产品工艺子表"_s).toString(), u"0.05*600"_s);
        QCOMPARE(t.db().scalar(u"SELECT 用料规格 FROM Pro_生产单工艺子表"_s).toString(), u"0.05*600"_s);
        QCOMPARE(t.db().scalar(u"SELECT 切袋_补片规格 FROM Pro_生产单工艺子表"_s).toString(), u"胶辊A"_s);
        QCOMPARE(t.db().scalar(u"SELECT 风琴 FROM Pro_生产单工艺子表"_s).toInt(), 1);
        // The key, the caption and the label of these two fields all differ.
        const process::FieldDef* roller = process::field(u"切袋_补片规格"_s);
        const process::FieldDef* plane = process::field(u"风琴"_s);
        QCOMPARE(QString::fromUtf16(roller->caption), u"胶辊规格"_s);
        QCOMPARE(QString::fromUtf16(plane->label), u"飞机孔"_s);
        // A new record has 筒膜 chosen.
        QVERIFY(ProcessData().flag(u"吹膜类型_筒膜"_s));
        QVERIFY(!ProcessData().flag(u"吹膜类型_单张"_s));
    }

    void overLongTextIsRefusedAndNothingWritten() {
        TestDb t;
        ProcessData data;
        // 51 characters is one more than the field may hold, so the save throws TextTooLong.
        data.setText(u"材质"_s, QString(51, u'膜'));
        ProcessDataStore store(t.db(), ProcessCopy::Order);
        QVERIFY_THROWS_EXCEPTION(TextTooLong, store.save(u"18PN20261213001"_s, data));
        // After the refusal the order has no stored record, so nothing was written before the
        // check.
        QVERIFY(!store.load(u"18PN20261213001"_s));
    }

    // One process data, material summary and picture row per order.
    void oneRowPerOrder_data() {
        QTest::addColumn<QString>("table");
        QTest::newRow("process data") << u"Pro_生产单工艺子表"_s;
        QTest::newRow("material summary") << u"Pro_生产工艺子表"_s;
        QTest::newRow("pictures") << u"Pro_生产单图片子表"_s;
    }
    void oneRowPerOrder() {
        QFETCH(QString, table);
        TestDb t;
        const QString insert = u"INSERT INTO %1 (生产单号) VALUES (?)"_s.arg(table);
        t.db().exec(insert, {u"18PN20261213001"_s});
        t.db().exec(insert, {u"18PN20261213002"_s});
        // A second row for the same order number is refused by the database.
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().exec(insert, {u"18PN20261213001"_s}));
    }
};

TARVIK_TEST_MAIN(TestProcessData)
#include "tst_process_data.moc"
