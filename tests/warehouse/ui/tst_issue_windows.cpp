// Goods issues entered as a storekeeper enters them: keys and clicks in the
// entry window, its pickers and the grid; the saved note prints from the
// preview; the query opens the display.
//
// With TARVIK_SHOTS set to a folder, the entry window with its lines (and
// with a short line) is saved there as a picture.

#include "basic/ui/BasicUiTest.h"
#include "support/GridInput.h"
#include "support/PdfText.h"
#include "support/Shots.h"
#include "support/TestMain.h"
#include "support/WindowTestHost.h"
#include "warehouse/GoodsIssues.h"
#include "warehouse/ui/IssueWindows.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace tarvik {
void registerWarehouseWindows(WindowRegistry&);
void registerProductionWindows(WindowRegistry&);
} // namespace tarvik

namespace {

const QString kSalesNote = u"18SN20261212001"_s;

// M1: 10 in stock worth 125; M2: 2 worth 10; M3 never received. A department, a supplier, a
// customer and an open counter-sales note of the customer for 3 × M1; two
// approved other-issue requests of the department ("CK-1", "CK-9") that the
// notes by hand are issued against.
void seed(Database& db) {
    for (const QString& request : {u"CK-1"_s, u"CK-9"_s})
        db.exec(u"INSERT INTO Lib_其他出库申请单主表 (申请编号, 机构编号, 申请部门, 申请原因, 审批标志, 通过标志, 出库标志) "
                u"VALUES (?, '18', '制袋车间', '样品', 1, 1, 0)"_s,
                {request});
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('D1', '制袋车间', '18')"_s);
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES ('P01', '华东彩印加工厂', '18')"_s);
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('C01', '东方食品有限公司', '18')"_s);
    for (const auto& [no, name] : QList<QPair<QString, QString>>{{u"M1"_s, u"BOPP印刷膜"_s}, {u"M2"_s, u"PE热封膜"_s}})
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 仓库编号, 机构编号) "
                u"VALUES (?, ?, '0.03*520', '公斤', '公斤', '1801', '18')"_s,
                {no, name});
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 单位, 库存单位, 仓库编号, 机构编号) "
            u"VALUES ('M3', '油墨', '公斤', '公斤', '1801', '18')"_s); // never received
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
            u"VALUES ('18', '1801', 'M1', 10, 125, 12.5)"_s);
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
            u"VALUES ('18', '1801', 'M2', 2, 10, 5)"_s);
    db.exec(u"INSERT INTO Sel_销售单主表 (销售单号, 机构编号, 日期, 客户名称, 支付方式, 销售员, 销售总价, 完成标志) "
            u"VALUES (?, '18', ?, '东方食品有限公司', '待付', '李明', 61.67, 0)"_s,
            {kSalesNote, QDateTime(QDate(2026, 12, 12), QTime(0, 0))});
    db.exec(u"INSERT INTO Sel_销售单子表 (销售单号, 物料编号, 销售数量, 销售单位, 销售单价, 仓库编号) "
            u"VALUES (?, 'M1', 3, '公斤', 20.556, '1801')"_s,
            {kSalesNote});
}

double num(Database& db, const QString& sql) { return db.scalar(sql).toDouble(); }

// The windows the entry opens for itself: basic pickers, the issue's own,
// the production order list.
struct Host : WindowTestHost {
    explicit Host(AppContext& ctx)
        : WindowTestHost(ctx, {registerFormsWindows, registerBasicWindows, registerWarehouseWindows,
                               registerProductionWindows}) {}
};

// The entry window as the menu opens it, a note begun with Ctrl+N.
struct Entry {
    Entry(TestDb& t, Host& host) : w(t.ctx(), IssueWindow::Mode::Entry) {
        w.setWindowTitle(GoodsIssueService::entryFunction());
        w.setHost(&host);
        [&] { QVERIFY(activate(&w)); }();
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    }
    QComboBox* typeBox() { return w.findChild<QComboBox*>(u"出库类型"_s); }
    LookupEdit* party() { return w.findChild<LookupEdit*>(u"签收单位"_s); }
    QLineEdit* ref() { return w.findChild<QLineEdit*>(u"对应单号"_s); }
    // The type chosen with the arrow keys.
    void chooseType(const QString& name) {
        typeBox()->setFocus();
        QTest::keyClick(typeBox(), Qt::Key_Home);
        for (int i = 0; i < typeBox()->count() && typeBox()->currentText() != name; ++i)
            QTest::keyClick(typeBox(), Qt::Key_Down);
        QCOMPARE(typeBox()->currentText(), name);
    }
    // A line picked by a double-click on the grid and on the material in the picker.
    void addMaterial(Host& host, const QString& material) {
        [&] { QVERIFY(activate(&w)); }();
        doubleClickEmptyArea(w.detail());
        auto* picker = host.window<PickerWindow>(u"Pub_ListMaterialInfoForm"_s);
        QVERIFY(picker);
        doubleClickCell(picker->grid(), picker->grid()->model()->findRow(u"物料编号"_s, material), u"物料编号"_s);
        QVERIFY(activate(&w));
    }
    // A note by hand to the department: 其他出库, 对应单号 typed, the department picked.
    void byHand(Host& host) {
        chooseType(u"其他出库"_s);
        QTest::keyClicks(ref(), u"CK-1"_s);
        QTest::mouseClick(w.findChild<QToolButton*>(u"签收单位按钮"_s), Qt::LeftButton);
        auto* depts = host.window<PickerWindow>(u"Pub_ListDeptForm"_s);
        QVERIFY(depts);
        doubleClickCell(depts->grid(), 0, u"部门编号"_s);
    }
    IssueWindow w;
};

// Presses 打印 and, in the preview it opens, 另存为PDF into `path`; then
// closes the preview. A refusal shows no preview and writes nothing.
void printFromPreview(DataWindow* w, ScriptedPrompts& prompts, const QString& path) {
    prompts.fileAnswers.enqueue(path);
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview) return;
        poll.stop();
        for (QToolBar* bar : preview->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->text() == u"另存为PDF"_s) QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
        preview->reject();
    });
    poll.start();
    click(w, u"打印"_s);
}

} // namespace

class TestIssueWindows : public QObject {
    Q_OBJECT
private slots:
    // An issue by hand of each type that takes its lines from the material
    // picker: type, number typed, party picked (the department by the
    // button, a supplier by double-click), a line, the quantity typed, Ctrl+S.
    void entryIssuesByHand_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("department"); // picked by the button; else a supplier by double-click
        QTest::addColumn<QString>("partyCode");
        QTest::addColumn<QString>("partyName");
        QTest::newRow("其他出库 to a department") << u"其他出库"_s << u"204"_s << true << u"D1"_s << u"制袋车间"_s;
        QTest::newRow("外协出库 to a supplier") << u"外协出库"_s << u"207"_s << false << u"P01"_s << u"华东彩印加工厂"_s;
    }
    void entryIssuesByHand() {
        QFETCH(QString, type);
        QFETCH(QString, code);
        QFETCH(bool, department);
        QFETCH(QString, partyCode);
        QFETCH(QString, partyName);
        TestDb t;
        seed(t.db());
        Host host(t.ctx());
        Entry e(t, host);
        QVERIFY(e.w.isNew());
        QCOMPARE(e.w.documentNo(), u"18OL20261213001"_s);
        QCOMPARE(QApplication::focusWidget(), e.typeBox());
        QCOMPARE(e.w.findChild<QLineEdit*>(u"仓管员"_s)->text(), t.ctx().operatorName());
        e.chooseType(type);
        QTest::keyClicks(e.ref(), u"CK-1"_s);
        if (department) {
            QTest::mouseClick(e.w.findChild<QToolButton*>(u"签收单位按钮"_s), Qt::LeftButton);
        } else {
            QTest::mouseDClick(e.party(), Qt::LeftButton);
        }
        auto* parties = host.window<PickerWindow>(department ? u"Pub_ListDeptForm"_s : u"Pub_ListProviderForm"_s);
        QVERIFY(parties);
        doubleClickCell(parties->grid(), parties->grid()->model()->findRow(parties->grid()->model()->columns()[0].name, partyCode),
                        parties->grid()->model()->columns()[0].name);
        QCOMPARE(e.party()->idStr(), partyCode);

        e.addMaterial(host, u"M1"_s);
        e.addMaterial(host, u"M2"_s);
        e.addMaterial(host, u"M3"_s);
        QCOMPARE(t.prompts().last(), u"该项物料从来没有入过仓库, 不能出库!"_s);
        RowModel* lines = e.w.detail()->model();
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(lines->value(0, u"物料名称"_s).toString(), u"BOPP印刷膜"_s);
        QCOMPARE(lines->value(0, u"库存数量"_s).toDouble(), 10.0);
        QCOMPARE(lines->value(0, u"单价"_s).toDouble(), 12.5);
        typeIntoCell(e.w.detail(), 0, u"出库数量"_s, u"4"_s);
        typeIntoCell(e.w.detail(), 1, u"出库数量"_s, u"1.5"_s);
        QCOMPARE(lines->value(0, u"金额合计"_s).toDouble(), 50.0);
        QCOMPARE(e.w.detail()->footerText(u"金额合计"_s), u"57.50"_s);
        if (department) saveShot(&e.w, u"issue-entry"_s);

        QVERIFY(activate(&e.w));
        QTest::keyClick(&e.w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!e.w.isNew(), qPrintable(t.prompts().texts().join(u"|"_s)));
        QVERIFY(t.prompts().saidText(u"新建的出库单信息保存成功!"_s));
        QCOMPARE(lines->rowCount(), 0); // the note is closed
        Database& db = t.db();
        Query h(db, u"SELECT 出库单号, 类型编号, 对应单号, 单位编号, 签收单位, 仓管员 FROM Lib_出库单主表"_s);
        h.exec();
        QVERIFY(h.next());
        QCOMPARE(h.text(0), e.w.documentNo());
        QCOMPARE(h.text(1), code);
        QCOMPARE(h.text(2), u"CK-1"_s);
        QCOMPARE(h.text(3), partyCode);
        QCOMPARE(h.text(4), partyName);
        QCOMPARE(h.text(5), t.ctx().operatorName());
        QCOMPARE(num(db, u"SELECT SUM(数量) FROM Lib_出库单子表"_s), 5.5);
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'M1'"_s), 6.0);
        QCOMPARE(num(db, u"SELECT 库存成本 FROM Lib_库存信息表 WHERE 物料编号 = 'M1'"_s), 75.0);

        // Another note is begun only after this one was saved; 打印 waits for the save.
        QTest::keyClick(&e.w, Qt::Key_N, Qt::ControlModifier);
        t.prompts().clear();
        QTest::keyClick(&e.w, Qt::Key_N, Qt::ControlModifier);
        click(&e.w, u"打印"_s);
        QCOMPARE(t.prompts().texts(), (QStringList{u"您已经新建了一份单,还没有保存, 请先进行保存再进行新建!"_s,
                                                   u"请先保存本单再按打印！"_s}));
    }

    // A line asking for more than its stock (at 3 decimals) is yellow and
    // stops the save; one within it is plain and saved.
    void shortLinesAreYellow_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("short_");
        QTest::newRow("above the stock") << u"2.001"_s << true;
        QTest::newRow("equal at the third decimal") << u"2.0004"_s << false;
    }
    void shortLinesAreYellow() {
        QFETCH(QString, quantity);
        QFETCH(bool, short_);
        TestDb t;
        seed(t.db());
        Host host(t.ctx());
        Entry e(t, host);
        e.byHand(host);
        e.addMaterial(host, u"M2"_s);
        typeIntoCell(e.w.detail(), 0, u"出库数量"_s, quantity);
        RowModel* lines = e.w.detail()->model();
        const QVariant colour = lines->data(lines->index(0, lines->columnIndex(u"物料编号"_s)), Qt::BackgroundRole);
        QCOMPARE(colour.value<QBrush>().color() == QColor(Qt::yellow), short_);
        if (short_) {
            e.w.detail()->view()->clearSelection(); // the picture shows the line's own colour
            saveShot(&e.w, u"issue-entry-short"_s);
        }
        QVERIFY(activate(&e.w));
        QTest::keyClick(&e.w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(e.w.isNew(), short_);
        QCOMPARE(t.prompts().saidText(GoodsIssueService::shortMessage()), short_);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Lib_出库单主表"_s), short_ ? 0 : 1);
    }

    // A save missing a header field says which and puts the cursor there.
    void saveRefusalsFocusTheField_data() {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("no party") << u"签收单位"_s << u"请输入或带出对应的客户然后再进行保存！"_s;
        QTest::newRow("no source number") << u"对应单号"_s << u"请输入或选择对应的单据再进行保存！"_s;
    }
    void saveRefusalsFocusTheField() {
        QFETCH(QString, missing);
        QFETCH(QString, message);
        TestDb t;
        seed(t.db());
        Host host(t.ctx());
        Entry e(t, host);
        e.chooseType(u"其他出库"_s);
        if (missing != u"对应单号"_s) QTest::keyClicks(e.ref(), u"CK-1"_s);
        if (missing != u"签收单位"_s) typeChinese(e.party(), u"制袋车间"_s);
        e.addMaterial(host, u"M1"_s);
        typeIntoCell(e.w.detail(), 0, u"出库数量"_s, u"1"_s);
        QVERIFY(activate(&e.w));
        click(&e.w, u"保存"_s);
        QCOMPARE(t.prompts().last(), message);
        QVERIFY(e.w.isNew());
        QCOMPARE(QApplication::focusWidget(), e.w.findChild<QWidget*>(missing));
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Lib_出库单主表"_s), 0);
    }

    // The 对应单号 button by type: the plan and delivery pickers say when
    // they have nothing; the counter-sales picker fills the note from the
    // chosen sales note, whose customer is found by name; saved on credit,
    // it bills that customer.
    void sourceButtonByType() {
        TestDb t;
        seed(t.db());
        Host host(t.ctx());
        Entry e(t, host);
        e.chooseType(u"领用出库"_s);
        auto* button = e.w.findChild<QToolButton*>(u"对应单号按钮"_s);
        // no requisition plan or delivery note is open: the picker is empty and says so on 选择
        for (const auto& [type, picker] : {std::pair{u"领用出库"_s, u"Pub_ListDrawPlanNoteForm"_s},
                                           std::pair{u"发货出库"_s, u"Pub_ListSendGoodsNoteForm"_s}}) {
            e.chooseType(type);
            QTest::mouseClick(button, Qt::LeftButton);
            auto* list = host.window<PickerWindow>(picker);
            QVERIFY2(list, qPrintable(picker));
            QCOMPARE(list->grid()->model()->rowCount(), 0);
            QTest::mouseClick(list->chooseButton(), Qt::LeftButton);
            QCOMPARE(t.prompts().last(), u"没有可供选择的数据，请先查询或设置好数据再进行选择！"_s);
            QVERIFY(activate(&e.w));
        }

        // the sales note chosen in its picker, searched by customer
        const auto pickSalesNote = [&] {
            e.chooseType(u"销售出库"_s);
            QTest::mouseClick(button, Qt::LeftButton);
            auto* sales = host.window<PickerWindow>(u"Pub_ListSellNoteForm"_s);
            QVERIFY(sales);
            sales->searchBox()->clear();
            typeChinese(sales->searchBox(), u"东方"_s);
            QTest::keyClick(sales->searchBox(), Qt::Key_Return);
            QCOMPARE(sales->grid()->model()->rowCount(), 1);
            doubleClickCell(sales->grid(), 0, sales->grid()->model()->columns()[0].name);
            QVERIFY(activate(&e.w));
        };
        pickSalesNote();
        QCOMPARE(e.ref()->text(), kSalesNote);
        QCOMPARE(e.party()->text(), u"东方食品有限公司"_s);
        QCOMPARE(e.party()->idStr(), u"C01"_s); // the customer of that name
        QCOMPARE(e.w.findChild<QLineEdit*>(u"支付方式"_s)->text(), u"待付"_s);
        QCOMPARE(e.w.findChild<QLineEdit*>(u"签收人"_s)->text(), u"李明"_s);
        RowModel* lines = e.w.detail()->model();
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(lines->value(0, u"出库数量"_s).toDouble(), 3.0);
        QCOMPARE(lines->value(0, u"库存数量"_s).toDouble(), 10.0);

        // A name typed for a customer unknown to the organisation is settled at once.
        e.party()->setFocus();
        e.party()->selectAll();
        typeChinese(e.party(), u"路人"_s);
        QTest::keyClick(e.party(), Qt::Key_Tab);
        QCOMPARE(e.w.findChild<QLineEdit*>(u"支付方式"_s)->text(), u"即结"_s);
        QCOMPARE(e.party()->idStr(), QString());

        // Another type takes the lines away with their source.
        e.chooseType(u"其他出库"_s);
        QCOMPARE(lines->rowCount(), 0);
        QCOMPARE(e.ref()->text(), QString());

        // The sales note issued on credit bills its customer and is done.
        pickSalesNote();
        QTest::keyClick(&e.w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!e.w.isNew(), qPrintable(t.prompts().texts().join(u"|"_s)));
        Database& db = t.db();
        QCOMPARE(db.scalar(u"SELECT 客户编号 FROM Cas_应收款信息表"_s).toString(), u"C01"_s);
        QCOMPARE(num(db, u"SELECT 单据金额 FROM Cas_应收款信息表"_s), 61.67);
        QCOMPARE(num(db, u"SELECT 完成标志 FROM Sel_销售单主表"_s), 1.0);
    }

    // 委外出库: the production order list offers the approved outsourced
    // orders (and no others); the chosen order fills its supplier and what is
    // still to be drawn; the issue raises what was drawn.
    void outsourcedIssueFromTheOrderList() {
        TestDb t;
        seed(t.db());
        Database& db = t.db();
        const QString order = u"18PN20261201001"_s;
        db.exec(u"INSERT INTO Pro_生产单主表 (生产单号, 机构编号, 物料编号, 订单数量, 委外标志, 部门编号, 部门名称, 审批标志, "
                u"通过标志, 领料标志, 领料状态) VALUES (?, '18', 'M2', 1000, 1, 'P01', '华东彩印加工厂', 1, 1, 0, '')"_s,
                {order});
        db.exec(u"INSERT INTO Pro_生产单物料子表 (生产单号, 物料编号, 单位, 需要数量, 已领数量) VALUES (?, 'M1', '公斤', 50, 45)"_s,
                {order});
        Host host(t.ctx());
        Entry e(t, host);
        e.chooseType(u"委外出库"_s);
        QTest::mouseClick(e.w.findChild<QToolButton*>(u"对应单号按钮"_s), Qt::LeftButton);
        auto* orders = host.window<PickerWindow>(u"Pro_ListProductNoteForm"_s);
        QVERIFY(orders);
        QVERIFY(!orders->findChild<QWidget*>(u"全部生产订单"_s)->isVisible());
        QCOMPARE(column(orders->grid(), u"生产单号"_s), QStringList{order});
        doubleClickCell(orders->grid(), 0, u"生产单号"_s);
        QCOMPARE(e.ref()->text(), order);
        QCOMPARE(e.party()->text(), u"华东彩印加工厂"_s);
        QCOMPARE(e.party()->idStr(), u"P01"_s);
        RowModel* lines = e.w.detail()->model();
        QCOMPARE(column(e.w.detail(), u"物料编号"_s), QStringList{u"M1"_s});
        QCOMPARE(lines->value(0, u"出库数量"_s).toDouble(), 5.0);
        QCOMPARE(lines->value(0, u"库存数量"_s).toDouble(), 10.0);
        QVERIFY(activate(&e.w));
        QTest::keyClick(&e.w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!e.w.isNew(), qPrintable(t.prompts().texts().join(u"|"_s)));
        QCOMPARE(num(db, u"SELECT 已领数量 FROM Pro_生产单物料子表"_s), 50.0);
        QCOMPARE(db.scalar(u"SELECT 领料状态 FROM Pro_生产单主表"_s).toString(), u"全部"_s);
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'M1'"_s), 5.0);
    }

    // Unit costs and amounts only for a user with 全查 on the window's function.
    void amountsNeedTheAllRight_data() {
        QTest::addColumn<QString>("entryRights");
        QTest::addColumn<QString>("queryRights");
        QTest::addColumn<bool>("entryShows");
        QTest::addColumn<bool>("displayShows");
        QTest::newRow("all rights") << u"*"_s << u"*"_s << true << true;
        QTest::newRow("no 全查 on the entry") << u"新建,打印"_s << u"*"_s << false << true;
        QTest::newRow("no 全查 on the query") << u"*"_s << u"打印,导出"_s << true << false;
    }
    void amountsNeedTheAllRight() {
        QFETCH(QString, entryRights);
        QFETCH(QString, queryRights);
        QFETCH(bool, entryShows);
        QFETCH(bool, displayShows);
        TestDb t;
        seed(t.db());
        t.addUser(u"180002"_s, u"李四"_s,
                  {{GoodsIssueService::entryFunction(), entryRights}, {GoodsIssueService::findFunction(), queryRights}});
        t.actAs(u"180002"_s);
        Host host(t.ctx());
        Entry e(t, host);
        for (const QString& c : {u"单价"_s, u"金额合计"_s}) {
            const int column = e.w.detail()->model()->columnIndex(c);
            QCOMPARE(!e.w.detail()->view()->isColumnHidden(column), entryShows);
        }
        IssueWindow show(t.ctx(), IssueWindow::Mode::Show);
        show.setWindowTitle(GoodsIssueService::findFunction());
        for (const QString& c : {u"单价"_s, u"金额合计"_s}) {
            const int column = show.detail()->model()->columnIndex(c);
            QCOMPARE(!show.detail()->view()->isColumnHidden(column), displayShows);
        }
    }

    // The saved note printed from the preview: lines, total and its capital
    // figures, or (without 全查) the layout without amounts.
    void printsFromThePreview_data() {
        QTest::addColumn<bool>("allRight");
        QTest::newRow("with amounts") << true;
        QTest::newRow("without amounts") << false;
    }
    void printsFromThePreview() {
        QFETCH(bool, allRight);
        TestDb t;
        seed(t.db());
        if (!allRight) {
            t.addUser(u"180002"_s, u"李四"_s, {{GoodsIssueService::entryFunction(), u"新建,打印"_s}});
            t.actAs(u"180002"_s);
        }
        Host host(t.ctx());
        Entry e(t, host);
        e.byHand(host);
        e.addMaterial(host, u"M1"_s);
        typeIntoCell(e.w.detail(), 0, u"出库数量"_s, u"4"_s);
        QVERIFY(activate(&e.w));
        QTest::keyClick(&e.w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!e.w.isNew(), qPrintable(t.prompts().texts().join(u"|"_s)));
        const QString pdf = t.tempDir() + u"/issue.pdf"_s;
        printFromPreview(&e.w, t.prompts(), pdf);
        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), qPrintable(t.prompts().texts().join(u"|"_s)));
        if (const QString dir = qEnvironmentVariable("TARVIK_SHOTS"); !dir.isEmpty())
            QFile::copy(pdf, dir + (allRight ? u"/issue.pdf"_s : u"/issue-no-amounts.pdf"_s));
        for (const QString& s : {e.w.documentNo(), u"BOPP印刷膜"_s, u"制袋车间"_s})
            QVERIFY2(text.contains(s), qPrintable(s + u" in "_s + text));
        for (const QString& s : {u"50.00"_s, u"伍拾元整"_s})
            QVERIFY2(text.contains(s) == allRight, qPrintable(s + u" in "_s + text));
    }

    // The query lists the notes of its dates; a double-click opens the display.
    void queryOpensTheDisplay() {
        TestDb t;
        seed(t.db());
        GoodsIssue g;
        g.date = QDate(2026, 12, 12);
        g.typeCode = u"204"_s;
        g.refNo = u"CK-9"_s;
        g.partyCode = u"D1"_s;
        g.partyName = u"制袋车间"_s;
        IssueLine l;
        l.material = u"M1"_s;
        l.name = u"BOPP印刷膜"_s;
        l.unit = u"公斤"_s;
        l.warehouse = u"1801"_s;
        l.quantity = 2;
        g.lines = {l};
        const ResultOf<QString> no = GoodsIssueService(t.ctx()).save(g);
        QVERIFY2(no, qPrintable(no.message()));

        Host host(t.ctx());
        IssueFindWindow find(t.ctx());
        find.setWindowTitle(GoodsIssueService::findFunction());
        find.setHost(&host);
        QVERIFY(activate(&find));
        QCOMPARE(column(find.result(), u"出库单号"_s), QStringList{no.value()});
        QCOMPARE(column(find.result(), u"类型名称"_s), QStringList{u"其他出库"_s});
        doubleClickCell(find.result(), 0, u"签收单位"_s);
        auto* show = host.window<IssueWindow>(u"Lib_ShowOutLibNoteForm"_s);
        QVERIFY(show);
        QCOMPARE(show->documentNo(), no.value());
        QCOMPARE(show->findChild<QLineEdit*>(u"对应单号"_s)->text(), u"CK-9"_s);
        QCOMPARE(column(show->detail(), u"物料名称"_s), QStringList{u"BOPP印刷膜"_s});
        QCOMPARE(show->detail()->footerText(u"金额合计"_s), u"25.00"_s);
        QVERIFY(!show->isNew());
        // the display prints the note as the entry does
        const QString pdf = t.tempDir() + u"/shown.pdf"_s;
        printFromPreview(show, t.prompts(), pdf);
        const QString text = pdfText(pdf);
        for (const QString& s : {no.value(), u"BOPP印刷膜"_s, u"贰拾伍元整"_s})
            QVERIFY2(text.contains(s), qPrintable(s + u" in "_s + text));
    }
};

TARVIK_TEST_MAIN(TestIssueWindows)
#include "tst_issue_windows.moc"
