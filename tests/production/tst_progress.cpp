// Production progress: the piece wage, the entry and edit saves with the
// order's process totals, and their refusals.

#include "production/Progress.h"
#include "production/ProgressTestPlant.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// A row as the entry grid gathers it after the order, worker and process were picked.
ProgressEntry entry(TestDb& t, const QString& order, const QString& process, double good, double scrap = 0) {
    // Fixes the wage inputs at rate 0.08, 10 hours of which 4 are overtime at factor 1.5, so the
    // tests can trace the stored wage: 250 good gives 0.08 × 250 × (10 − 4 + 4 × 1.5) / 10 = 24.
    ProgressEntry e = workedEntry(t.ctx(), order, process, good);
    e.rate = 0.08;
    e.team = u"甲班"_s;
    e.scrap = scrap;
    e.hours = 10;
    e.overtime = 4;
    e.factor = 1.5;
    return e;
}

// Counts rows of every order and process, so a refused save must leave the whole table empty;
// returned as double to compare with 0.0.
double storedRows(Database& db) {
    return db.scalar(u"SELECT COUNT(*) FROM Pro_生产进度表"_s).toDouble();
}

} // namespace

class TestProgress : public QObject {
    Q_OBJECT
private slots:
    // All four rows fit rate × good × (hours − overtime + overtime × factor) / hours, and rate ×
    // good when hours is 0.
    void wage_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("good");
        QTest::addColumn<double>("hours");
        QTest::addColumn<double>("overtime");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("wage");
        QTest::newRow("overtime at 1.5") << 0.08 << 250.0 << 10.0 << 4.0 << 1.5 << 24.0;
        QTest::newRow("factor 1 ignores overtime") << 0.08 << 250.0 << 10.0 << 4.0 << 1.0 << 20.0;
        // 0.05 × 100 = 5, then (8 − 2 + 2 × 1.5) / 8 = 9 / 8 gives 5.625.
        QTest::newRow("quarter overtime") << 0.05 << 100.0 << 8.0 << 2.0 << 1.5 << 5.625;
        // With zero hours the overtime has no weight and the wage stays at 0.05 × 100 = 5.
        QTest::newRow("no hours") << 0.05 << 100.0 << 0.0 << 2.0 << 1.5 << 5.0;
    }
    void wage() {
        QFETCH(double, rate);
        QFETCH(double, good);
        QFETCH(double, hours);
        QFETCH(double, overtime);
        QFETCH(double, factor);
        QFETCH(double, wage);
        // No database is involved: wage() is checked on an entry with only these five fields set.
        ProgressEntry e;
        e.rate = rate;
        e.good = good;
        e.hours = hours;
        e.overtime = overtime;
        e.factor = factor;
        QCOMPARE(e.wage(), wage);
    }

    // The typed order number finds exactly one approved order.
    void rowForOrder() {
        TestDb t;
        const ProgressPlant p = seedProgressPlant(t.db(), t.ctx());
        ProgressService s(t.ctx());
        // Only the last four characters of the second order's number are typed, so the lookup
        // matches part of the number and still must find a single order.
        const ResultOf<ProgressEntry> one = s.rowForOrder(p.second.right(4));
        QVERIFY2(one, qPrintable(one.message()));
        QCOMPARE(one.value().order, p.second);
        QCOMPARE(one.value().productName, u"茶叶自立袋"_s);
        QCOMPARE(one.value().good, 1200.0);
        QCOMPARE(one.value().received, 1200.0);
        QCOMPARE(one.value().factor, 1.2);
        // The row is dated today, not by the order.
        QCOMPARE(one.value().date.date(), t.ctx().today());
        // "PN" matches several orders and is refused with the several-orders message.
        QCOMPARE(s.rowForOrder(u"PN"_s).message(), u"找到相应单号的多张生产单!"_s);
        QCOMPARE(s.rowForOrder(p.waiting).message(), u"没有找到相应单号的生产单!"_s);
        // "%" and "_'" are matched as literal text rather than as LIKE wildcards or a quote ending
        // the SQL string, so neither finds an order.
        QCOMPARE(s.rowForOrder(u"%"_s).message(), u"没有找到相应单号的生产单!"_s);
        QCOMPARE(s.rowForOrder(u"_'"_s).message(), u"没有找到相应单号的生产单!"_s);
    }

    // Rate 0.08, 250 good of 260 done, 10 h of which 4 overtime at 1.5:
    // 24.00 stored; the process gains the 250 good and the 6 scrap. An odd
    // rate keeps its unrounded wage.
    void addRaisesTheProcessTotals() {
        TestDb t;
        Database& db = t.db();
        const ProgressPlant p = seedProgressPlant(db, t.ctx());
        ProgressEntry e = entry(t, p.first, u"F01"_s, 250, 6);
        // Done (260) is not what the totals gain: the process takes the 250 good and the 6 scrap.
        e.done = 260;
        ProgressEntry odd = entry(t, p.first, u"F03"_s, 7);
        // 0.0123 × 7 = 0.0861 is compared unrounded below, so the stored wage keeps more than two
        // decimals; factor 1 removes the overtime weight.
        odd.rate = 0.0123;
        odd.factor = 1;
        // Both rows go in one call; the caption is written into the operation log text.
        const Result r = ProgressService(t.ctx()).add({e, odd}, u"生产进度录入"_s);
        QVERIFY2(r, qPrintable(r.message()));
        QCOMPARE(db.scalar(u"SELECT 金额合计 FROM Pro_生产进度表 WHERE 工序编号 = 'F01'"_s).toDouble(), 24.0);
        QCOMPARE(db.scalar(u"SELECT 金额合计 FROM Pro_生产进度表 WHERE 工序编号 = 'F03'"_s).toDouble(),
                 0.0123 * 7);
        QCOMPARE(processTotals(db, p.first, u"F01"_s), (QPair<double, double>{250, 6}));
        QCOMPARE(processTotals(db, p.first, u"F03"_s), (QPair<double, double>{7, 0}));
        QCOMPARE(db.scalar(u"SELECT 录入员 FROM Pro_生产进度表 WHERE 工序编号 = 'F01'"_s).toString(),
                 t.ctx().operatorName());
        // The log text is "录入" + caption + " 信息.", built from the caption passed to add().
        QVERIFY(db.exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = '录入生产进度录入 信息.'"_s));
    }

    void refusals_data() {
        // Each fault number picks one switch case below that spoils the second row.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no worker") << 0 << u"您填写的进度信息不完整, 请填入员工姓名!"_s;
        QTest::newRow("no hours") << 1 << u"您填写的进度信息不完整, 请填写合格数量和耗用工时!"_s;
        QTest::newRow("negative scrap") << 2 << u"废品数量不能为负数, 请重新填写!"_s;
        QTest::newRow("negative hours") << 3 << u"耗用工时不能为负数, 请重新填写!"_s;
        QTest::newRow("overtime above hours") << 4 << u"加班工时不能大于耗用工时, 请重新填写!"_s;
        // The last two messages are compared by contains(), so only a fragment of the refusal is
        // checked.
        QTest::newRow("unapproved order") << 5 << u"没有审批通过"_s;
        QTest::newRow("process not on the order") << 6 << u"不是生产单"_s;
    }
    // A bad row anywhere writes nothing, also not the good rows before it.
    void refusals() {
        QFETCH(int, fault);
        QFETCH(QString, message);
        TestDb t;
        Database& db = t.db();
        const ProgressPlant p = seedProgressPlant(db, t.ctx());
        ProgressEntry bad = entry(t, p.second, u"F01"_s, 100);
        switch (fault) {
        case 0:
            bad.workerName.clear();
            break;
        case 1:
            bad.hours = 0;
            break;
        case 2:
            bad.scrap = -1;
            break;
        case 3:
            // Overtime −3 does not exceed hours −2, so the negative-hours refusal is the one
            // reached.
            bad.hours = -2;
            bad.overtime = -3;
            break;
        case 4:
            // 10.5 overtime against the entry's 10 hours.
            bad.overtime = 10.5;
            break;
        case 5:
            bad.order = p.waiting;
            break;
        case 6:
            // F02 is set on the second order, where the expected refusal says it is not a process
            // of that order.
            bad.processCode = u"F02"_s;
            bad.processName = u"复合"_s;
            break;
        }
        const Result r =
            ProgressService(t.ctx()).add({entry(t, p.first, u"F01"_s, 50), bad}, u"生产进度录入"_s);
        QVERIFY(!r);
        QVERIFY2(r.message().contains(message), qPrintable(r.message()));
        QCOMPARE(storedRows(db), 0.0);
        // The valid row's process totals stay 0, so the totals were not raised either.
        QCOMPARE(processTotals(db, p.first, u"F01"_s), (QPair<double, double>{0, 0}));
    }

    // The edit save takes off and deletes only the entries it loaded: one
    // added elsewhere meanwhile stays; a row moved to another order moves
    // its counts; saving unchanged leaves the totals; a stale window is refused.
    void replace() {
        TestDb t;
        Database& db = t.db();
        const ProgressPlant p = seedProgressPlant(db, t.ctx());
        ProgressService s(t.ctx());
        QVERIFY(s.add({entry(t, p.first, u"F01"_s, 250, 6), entry(t, p.first, u"F03"_s, 200, 2)}, u"录入"_s));
        // The entries as an edit window would load them; replace() is given this list as what it
        // read and a second list as what to save.
        QList<ProgressEntry> loaded = s.entries(p.first);
        QCOMPARE(loaded.size(), 2);

        // Unchanged: the totals stay.
        QVERIFY(s.replace(loaded, loaded, u"生产进度修改"_s));
        QCOMPARE(processTotals(db, p.first, u"F01"_s), (QPair<double, double>{250, 6}));
        QVERIFY(db.exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = '修改生产进度修改 信息.'"_s));
        // The window that saved holds stale rows until it reloads.
        QVERIFY(!s.replace(loaded, loaded, u"生产进度修改"_s));
        loaded = s.entries(p.first);

        // Another workstation adds an entry meanwhile.
        QVERIFY(s.add({entry(t, p.first, u"F01"_s, 40)}, u"录入"_s));
        QList<ProgressEntry> rows = loaded;
        // Relies on entries() listing the F01 row first: 250 → 240 leaves F01 at 240 + 40 = 280.
        rows[0].good = 240;
        // The F03 row moves to the second order, taking its 200 good and 2 scrap with it.
        rows[1].order = p.second;
        const Result r = s.replace(loaded, rows, u"生产进度修改"_s);
        QVERIFY2(r, qPrintable(r.message()));
        QCOMPARE(processTotals(db, p.first, u"F01"_s), (QPair<double, double>{280, 6}));
        QCOMPARE(processTotals(db, p.first, u"F03"_s), (QPair<double, double>{0, 0}));
        QCOMPARE(processTotals(db, p.second, u"F03"_s), (QPair<double, double>{200, 2}));
        // Two entries remain on the first order: the edited F01 row and the 40 added meanwhile.
        QCOMPARE(s.entries(p.first).size(), 2);

        // Changed elsewhere since loaded: refused, nothing moves.
        loaded = s.entries(p.first);
        // Changes a loaded entry behind the service's back; the next replace() sees a row that
        // differs from what it loaded.
        db.exec(u"UPDATE Pro_生产进度表 SET 合格数量 = 1 WHERE 序号 = ?"_s, {loaded[1].id});
        QVERIFY(!s.replace(loaded, loaded, u"生产进度修改"_s));
        QCOMPARE(processTotals(db, p.first, u"F01"_s), (QPair<double, double>{280, 6}));
    }

    // The query finds texts literally, the client and product by name.
    void findList() {
        TestDb t;
        Database& db = t.db();
        const ProgressPlant p = seedProgressPlant(db, t.ctx());
        ProgressService s(t.ctx());
        ProgressEntry quoted = entry(t, p.first, u"F01"_s, 250);
        // A quote and a percent sign in the remark test that search text is matched literally.
        quoted.remark = u"边角'100%"_s;
        QVERIFY(s.add({quoted, entry(t, p.second, u"F03"_s, 90)}, u"录入"_s));
        ProgressFilter f = s.findDefaults();
        // The default filter starts one day before today.
        QCOMPARE(f.from, t.ctx().today().addDays(-1));
        QCOMPARE(s.findList(f).rows.size(), 2);
        f.column = u"备注"_s;
        // Matches only the remark containing "'100%".
        f.text = u"'100%"_s;
        DataSet found = s.findList(f);
        QCOMPARE(found.rows.size(), 1);
        QCOMPARE(found.value(0, found.columnIndex(u"生产单号"_s)).toString(), p.first);
        // The client name is returned with the row although the filter only named the remark
        // column.
        QCOMPARE(found.value(0, found.columnIndex(u"客户名称"_s)).toString(), u"东方食品有限公司"_s);
        // As a LIKE pattern "1%0" would match the "100" in the remark; read literally it finds
        // nothing.
        f.text = u"1%0"_s;
        QCOMPARE(s.findList(f).rows.size(), 0);
    }
};

TARVIK_TEST_MAIN(TestProgress)
#include "tst_progress.moc"
