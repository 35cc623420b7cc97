// The semi-finished receipt and issue windows as a storekeeper uses them:
// the department and warehouse picked, lines from the material picker
// limited to that warehouse, quantities typed, Ctrl+S, printed from the
// preview.

#include "basic/ui/BasicUiTest.h"
#include "core/CnDigits.h"
#include "support/GridInput.h"
#include "support/PdfText.h"
#include "support/PreviewInput.h"
#include "support/Shots.h"
#include "support/TestMain.h"
#include "support/WindowTestHost.h"
#include "warehouse/ui/SemiFinishedWindows.h"

#include <QFile>
#include <QLineEdit>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace tarvik {
void registerWarehouseWindows(WindowRegistry&);
} // namespace tarvik

namespace {

// Warehouses 1801 and 1802 (semi-finished); the department D1. S1 and S3
// are kept in 1802, S2 in 1801; S1 has 6 worth 2 in 1802, S3 no row.
void seed(Database& db) {
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1802', '半成品仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('D1', '印刷车间', '18')"_s);
    for (const auto& [no, name, warehouse] : QList<std::tuple<QString, QString, QString>>{
             {u"S1"_s, u"印刷半成品膜"_s, u"1802"_s}, {u"S2"_s, u"复合半成品膜"_s, u"1801"_s},
             {u"S3"_s, u"分切半成品膜"_s, u"1802"_s}})
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 仓库编号, 参考销价, 机构编号) "
                u"VALUES (?, ?, '0.05*800', '米', '米', ?, 5.5, '18')"_s,
                {no, name, warehouse});
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
            u"VALUES ('18', '1802', 'S1', 6, 2, 0.333333)"_s);
}

struct Host : WindowTestHost {
    explicit Host(AppContext& ctx)
        : WindowTestHost(ctx, {registerFormsWindows, registerBasicWindows, registerWarehouseWindows}) {}
};

// A window as the menu opens it, a note begun with Ctrl+N.
template <class W> struct Entry {
    Entry(TestDb& t, Host& host, const QString& function) : host(host), w(t.ctx()) {
        w.setWindowTitle(function);
        w.setHost(&host);
        [&] { QVERIFY(activate(&w)); }();
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    }
    // A lookup's picker opened by its button (or a double-click), its row chosen by a double-click.
    void pick(const QString& field, const QString& picker, const QString& code, bool byButton) {
        if (byButton) QTest::mouseClick(w.template findChild<QToolButton*>(field + u"按钮"_s), Qt::LeftButton);
        else QTest::mouseDClick(w.template findChild<QLineEdit*>(field), Qt::LeftButton);
        auto* p = host.window<PickerWindow>(picker);
        QVERIFY(p);
        const QString key = p->grid()->model()->columns()[0].name;
        doubleClickCell(p->grid(), p->grid()->model()->findRow(key, code), key);
        QVERIFY(activate(&w));
    }
    // The material picker opened by a double-click on the grid: the
    // materials it lists, and the one chosen.
    QStringList addMaterial(const QString& material) {
        QStringList listed;
        [&] {
            QVERIFY(activate(&w));
            doubleClickEmptyArea(w.detail());
            auto* p = host.window<PickerWindow>(u"Pub_ListMaterialInfoForm"_s);
            QVERIFY(p && p->isVisible());
            listed = column(p->grid(), u"物料编号"_s);
            doubleClickCell(p->grid(), p->grid()->model()->findRow(u"物料编号"_s, material), u"物料编号"_s);
            p->close();
            QVERIFY(activate(&w));
        }();
        return listed;
    }
    QString text(const QString& field) { return w.template findChild<QLineEdit*>(field)->text(); }
    bool columnShown(const QString& c) {
        return !w.detail()->view()->isColumnHidden(w.detail()->model()->columnIndex(c));
    }
    Host& host;
    W w;
};

double num(Database& db, const QString& sql) { return db.scalar(sql).toDouble(); }

} // namespace

class TestSemiFinishedWindows : public QObject {
    Q_OBJECT
private slots:
    // A receipt into the semi-finished warehouse: the warehouse first, the
    // materials kept there, 单价 from 参考销价; saved, the stock row of that
    // warehouse moves (average at 6 decimals) and the note prints, with
    // amounts only for a user with 全查 on 半成品入库.
    void receiptByTheStorekeeper_data() {
        QTest::addColumn<bool>("allRight");
        QTest::newRow("with 全查") << true;
        QTest::newRow("without 全查") << false;
    }
    void receiptByTheStorekeeper() {
        QFETCH(bool, allRight);
        TestDb t;
        Database& db = t.db();
        seed(db);
        if (!allRight) {
            t.addUser(u"180002"_s, u"李四"_s, {{SemiFinishedService::receiptFunction(), u"新建,打印"_s}});
            t.actAs(u"180002"_s);
        }
        Host host(t.ctx());
        Entry<SemiReceiptWindow> e(t, host, SemiFinishedService::receiptFunction());
        QCOMPARE(e.w.documentNo(), u"18IL20261213001"_s);
        QCOMPARE(e.text(u"入库类型"_s), u"半成品入库"_s);
        QCOMPARE(e.text(u"制单员"_s), t.ctx().operatorName());
        QCOMPARE(e.columnShown(u"单价"_s), allRight);
        QCOMPARE(e.columnShown(u"金额合计"_s), allRight);

        // no warehouse yet: the grid says to choose one
        doubleClickEmptyArea(e.w.detail());
        QCOMPARE(t.prompts().last(), u"请先选择入库的仓库然后再进行选择入库的半成品!"_s);
        QVERIFY(!host.window<PickerWindow>(u"Pub_ListMaterialInfoForm"_s));

        QTest::keyClicks(e.w.findChild<QLineEdit*>(u"对应单号"_s), u"JK-7"_s);
        e.pick(u"交库部门"_s, u"Pub_ListDeptForm"_s, u"D1"_s, true);
        e.pick(u"收料仓库"_s, u"Pub_ListLibBoxForm"_s, u"1802"_s, false);
        QCOMPARE(e.text(u"交库部门"_s), u"印刷车间"_s);
        QCOMPARE(e.text(u"收料仓库"_s), u"半成品仓"_s);
        QCOMPARE(e.addMaterial(u"S1"_s), (QStringList{u"S1"_s, u"S3"_s}));
        RowModel* lines = e.w.detail()->model();
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(lines->value(0, u"单价"_s).toDouble(), 5.5);
        typeIntoCell(e.w.detail(), 0, u"入库数量"_s, u"1"_s);
        QCOMPARE(lines->value(0, u"金额合计"_s).toDouble(), 5.5);
        if (allRight) saveShot(&e.w, u"semi-finished-receipt"_s);

        QTest::keyClick(&e.w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!e.w.isNew(), qPrintable(t.prompts().texts().join(u"|"_s)));
        QVERIFY(t.prompts().saidText(u"新建的入库单信息保存成功!"_s));
        QCOMPARE(lines->rowCount(), 0); // the note is closed
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'S1' AND 仓库编号 = '1802'"_s), 7.0);
        QCOMPARE(num(db, u"SELECT 平均成本 FROM Lib_库存信息表 WHERE 物料编号 = 'S1' AND 仓库编号 = '1802'"_s), 1.071429);
        QCOMPARE(db.scalar(u"SELECT 对应单号 FROM Lib_入库单主表"_s).toString(), u"JK-7"_s);
        QCOMPARE(db.scalar(u"SELECT 类型编号 FROM Lib_入库单主表"_s).toString(), u"106"_s);

        const QString pdf = t.tempDir() + u"/semi-receipt.pdf"_s;
        t.prompts().fileAnswers.enqueue(pdf);
        savePreviewAsPdf();
        click(&e.w, u"打印"_s);
        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), qPrintable(t.prompts().texts().join(u'|')));
        if (const QString dir = qEnvironmentVariable("TARVIK_SHOTS"); !dir.isEmpty())
            QFile::copy(pdf, dir + (allRight ? u"/semi-receipt.pdf"_s : u"/semi-receipt-no-amounts.pdf"_s));
        for (const QString& s : {e.w.documentNo(), u"印刷半成品膜"_s, u"印刷车间"_s})
            QVERIFY2(text.contains(s), qPrintable(s + u" in "_s + text));
        QVERIFY2(text.contains(cnCapitalAmount(5.5)) == allRight, qPrintable(text));
    }

    // An issue from the semi-finished warehouse: a material never received
    // there is refused, a line above its stock is yellow and stops the save;
    // taking all of it leaves 0 at the same average cost.
    void issueByTheStorekeeper() {
        TestDb t;
        Database& db = t.db();
        seed(db);
        Host host(t.ctx());
        Entry<SemiIssueWindow> e(t, host, SemiFinishedService::issueFunction());
        QCOMPARE(e.w.documentNo(), u"18OL20261213001"_s);
        QCOMPARE(e.text(u"出库类型"_s), u"半成品出库"_s);
        e.pick(u"发料仓库"_s, u"Pub_ListLibBoxForm"_s, u"1802"_s, true);
        QCOMPARE(e.addMaterial(u"S3"_s), (QStringList{u"S1"_s, u"S3"_s}));
        QCOMPARE(t.prompts().last(), u"该项物料从来没有入过仓库, 不能出库!"_s);
        e.addMaterial(u"S1"_s);
        RowModel* lines = e.w.detail()->model();
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(lines->value(0, u"库存数量"_s).toDouble(), 6.0);
        QCOMPARE(lines->value(0, u"单价"_s).toDouble(), 0.333333);

        // more than the stock: yellow, and the save says so
        typeIntoCell(e.w.detail(), 0, u"出库数量"_s, u"6.001"_s);
        const auto colour = [&] {
            return lines->data(lines->index(0, lines->columnIndex(u"物料编号"_s)), Qt::BackgroundRole).value<QBrush>().color();
        };
        QCOMPARE(colour(), QColor(Qt::yellow));
        e.w.detail()->view()->clearSelection(); // the picture shows the line's own colour
        saveShot(&e.w, u"semi-finished-issue-short"_s);
        e.pick(u"签收部门"_s, u"Pub_ListDeptForm"_s, u"D1"_s, false);
        QTest::keyClick(&e.w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(e.w.isNew());
        QCOMPARE(t.prompts().last(), u"所需要出库的物料最少有一种是库存不足, 不能保存出库单!"_s);

        typeIntoCell(e.w.detail(), 0, u"出库数量"_s, u"6"_s);
        QVERIFY(colour() != QColor(Qt::yellow));
        QCOMPARE(lines->value(0, u"金额合计"_s).toDouble(), 2.0);
        QVERIFY(activate(&e.w));
        QTest::keyClick(&e.w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!e.w.isNew(), qPrintable(t.prompts().texts().join(u"|"_s)));
        QVERIFY(t.prompts().saidText(u"新建的出库单信息保存成功!"_s));
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'S1'"_s), 0.0);
        QCOMPARE(num(db, u"SELECT 平均成本 FROM Lib_库存信息表 WHERE 物料编号 = 'S1'"_s), 0.333333);
        QCOMPARE(db.scalar(u"SELECT 签收单位 FROM Lib_出库单主表"_s).toString(), u"印刷车间"_s);

        // another note only once this one is saved; 打印 waits for the save
        QTest::keyClick(&e.w, Qt::Key_N, Qt::ControlModifier);
        t.prompts().clear();
        QTest::keyClick(&e.w, Qt::Key_N, Qt::ControlModifier);
        click(&e.w, u"打印"_s);
        QCOMPARE(t.prompts().texts(), (QStringList{u"您已经新建了一份单,还没有保存, 请先进行保存再进行新建!"_s,
                                                   u"请先保存本单再按打印！"_s}));
    }
};

TARVIK_TEST_MAIN(TestSemiFinishedWindows)
#include "tst_semi_finished_windows.moc"
