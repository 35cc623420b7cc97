// The BOM, process and routing windows driven as a user drives them.

#include "basic/Bom.h"
#include "basic/ui/BomWindows.h"
#include "basic/ui/ProcessWindows.h"
#include "core/Rights.h"
#include "core/sheet/SheetReader.h"
#include "forms/FieldEdit.h"
#include "support/GridInput.h"
#include "support/TestMain.h"
#include "BasicUiTest.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

void material(Database& db, const QString& no, const QString& desc, const QString& unit = u"公斤"_s) {
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 仓库编号, 条形码, 机构编号) "
            u"VALUES (?, ?, '', ?, ?, '1801', ?, '18')"_s,
            {no, desc, unit, unit, u"69"_s + no});
}

void bomRow(Database& db, const QString& parent, const QString& child, double q, const QString& part = {}) {
    db.exec(u"INSERT INTO Bas_物料BOM表 (机构编号, 物料编号, 子物料号, 数量, 损耗率, 部件名称) VALUES ('18', ?, ?, ?, 0, ?)"_s,
            {parent, child, q, part});
}

// A bag over a laminated film over two films.
void seed(Database& db) {
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    material(db, u"BAG"_s, u"自立袋"_s, u"个"_s);
    material(db, u"FILM"_s, u"复合膜"_s);
    material(db, u"BOPP"_s, u"BOPP膜"_s);
    material(db, u"CPP"_s, u"CPP膜"_s);
    material(db, u"ZIP"_s, u"拉链"_s, u"米"_s);
    bomRow(db, u"BAG"_s, u"FILM"_s, 0.0125, u"袋身"_s);
    bomRow(db, u"FILM"_s, u"BOPP"_s, 0.55);
    bomRow(db, u"FILM"_s, u"CPP"_s, 0.45);
}

// Chinese text arrives as the input method commits it.
void typeChinese(QWidget* input, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(input, &e);
}

QStringList treeTexts(QTreeWidget* tree) {
    QStringList out;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        out << QString(depth * 2, u' ') + item->text(0);
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
    return out;
}

QStringList stored(Database& db, const QString& parent) {
    QStringList out;
    Query q(db, u"SELECT 子物料号, 数量, 部件名称 FROM Bas_物料BOM表 WHERE 物料编号 = ? ORDER BY 序号"_s);
    q.bind(parent).exec();
    while (q.next()) out << u"%1 %2 %3"_s.arg(q.text(0)).arg(q.num(1), 0, 'g', 15).arg(q.text(2));
    return out;
}

} // namespace

class TestBasicUiBom : public QObject {
    Q_OBJECT
private slots:
    // 新建 → parent and components through the pickers → quantity typed →
    // 保存: rounded, the tree shows three levels, the export reads back.
    void newBomThroughThePickers() {
        TestDb t;
        seed(t.db());
        BasicHost host(t.ctx());
        auto* w = host.open<BomSetupWindow>(u"Bas_InitBomInfoForm"_s, u"物料BOM设置"_s);
        QVERIFY(w);
        QTest::keyClick(w->components()->view(), Qt::Key_F5);
        QCOMPARE(t.prompts().last(), u"你没有新建或修改BOM表, 本操作无效!"_s);
        click(w, u"新建"_s);
        QTest::mouseDClick(w->parentEdit(), Qt::LeftButton);
        choose(host, u"Pub_ListMaterialInfoForm"_s, u"69BAG"_s);
        QCOMPARE(w->parentEdit()->idStr(), u"BAG"_s);
        QCOMPARE(column(w->components(), u"物料编号"_s), QStringList{u"FILM"_s});
        w->components()->view()->setFocus();
        QTest::keyClick(w->components()->view(), Qt::Key_F5);
        choose(host, u"Pub_ListMaterialInfoForm"_s, u"69ZIP"_s);
        QCOMPARE(column(w->components(), u"物料编号"_s), (QStringList{u"FILM"_s, u"ZIP"_s}));
        typeIntoCell(w->components(), 1, u"数量"_s, u"0.3141593"_s);
        typeIntoCell(w->components(), 1, u"损耗率"_s, u"0.0435"_s);
        click(w, u"保存"_s);
        QVERIFY2(t.prompts().saidText(u"新物料BOM信息保存成功!"_s), qPrintable(t.prompts().texts().join(u"|"_s)));
        QCOMPARE(stored(t.db(), u"BAG"_s), (QStringList{u"FILM 0.0125 袋身"_s, u"ZIP 0.314159 "_s}));
        QCOMPARE(t.db().scalar(u"SELECT 损耗率 FROM Bas_物料BOM表 WHERE 子物料号 = 'ZIP'"_s).toDouble(), 0.044);
        QCOMPARE(treeTexts(w->tree()),
                 (QStringList{u"BAG→自立袋"_s, u"  0.0125 公斤 --【FILM】复合膜"_s, u"    0.55 公斤 --【BOPP】BOPP膜"_s,
                              u"    0.45 公斤 --【CPP】CPP膜"_s, u"  0.314159 米 --【ZIP】拉链"_s}));

        const QString path = t.tempDir() + u"/bom.xlsx"_s;
        t.prompts().fileAnswers << path;
        click(w, u"导出"_s);
        const ResultOf<SheetTable> sheet = readSheet(path);
        QVERIFY2(sheet, qPrintable(sheet.message()));
        const QString all = [&] {
            QStringList cells;
            for (const QStringList& r : sheet.value().rows) cells << r.join(u"|"_s);
            return cells.join(u"\n"_s);
        }();
        QVERIFY(all.contains(u"物料BOM表构成"_s));
        QVERIFY(all.contains(u"主物料: 自立袋"_s));
        QVERIFY2(all.contains(u"ZIP|拉链|米|0.314159"_s), qPrintable(all));
    }

    // Every button asks its right: BOM 新建 too, routing 新建 and 删除.
    void rightsGates_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("button");
        QTest::newRow("BOM 新建") << u"Bas_InitBomInfoForm"_s << u"物料BOM设置"_s << u"新建"_s;
        QTest::newRow("BOM 导出") << u"Bas_InitBomInfoForm"_s << u"物料BOM设置"_s << u"导出"_s;
        QTest::newRow("BOM 修改") << u"Bas_FindBomInfoForm"_s << u"物料BOM修改"_s << u"修改"_s;
        QTest::newRow("BOM 删除") << u"Bas_FindBomInfoForm"_s << u"物料BOM修改"_s << u"删除"_s;
        QTest::newRow("routing 新建") << u"Bas_InitProductFlowForm"_s << u"产品工序设置"_s << u"新建"_s;
        QTest::newRow("routing 删除") << u"Bas_InitProductFlowForm"_s << u"产品工序设置"_s << u"删除"_s;
        QTest::newRow("process 新建") << u"Bas_InitFlowInfoForm"_s << u"生产工序设置"_s << u"新建"_s;
    }
    void rightsGates() {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QString, button);
        TestDb t;
        seed(t.db());
        t.addUser(u"180002"_s, u"李四"_s, {{caption, u"打印"_s}});
        t.actAs(u"180002"_s);
        BasicHost host(t.ctx());
        auto* w = host.open<DataWindow>(kind, caption);
        const int rows = count(t.db(), u"SELECT COUNT(*) FROM Bas_物料BOM表"_s);
        click(w, button);
        QCOMPARE(t.prompts().texts(), QStringList{noRightMessage()});
        QVERIFY(!w->hasPendingEntry());
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_物料BOM表"_s), rows);
    }

    // The BOM picker searches by the chosen column and hands the parent back;
    // the requisition asks for the finished quantity until it is a number.
    void bomPicker() {
        TestDb t;
        seed(t.db());
        BasicHost host(t.ctx());
        Caller caller(t.ctx(), u"库存物料对比"_s);
        caller.setHost(&host);
        PickerWindow* p = caller.openPicker(u"Pub_ListBomForm"_s, u"库存物料对比"_s,
                                            DataWindow::into(caller.edit, u"物料编号"_s, u"物料描述"_s));
        QVERIFY(p);
        QCOMPARE(column(p->grid(), u"物料编号"_s), (QStringList{u"BAG"_s, u"FILM"_s}));
        p->searchColumn()->setCurrentText(u"物料编号"_s);
        QTest::keyClicks(p->searchBox(), u"FI"_s);
        QTest::keyClick(p->searchBox(), Qt::Key_Return);
        QCOMPARE(column(p->grid(), u"物料编号"_s), QStringList{u"FILM"_s});
        QTest::mouseClick(p->chooseButton(), Qt::LeftButton);
        QCOMPARE(caller.edit->idStr(), u"FILM"_s);

        t.prompts().inputAnswers << u"十二"_s << u"12.5"_s;
        QCOMPARE(askFinishedQuantity(t.prompts()), std::optional<double>(12.5));
        QCOMPARE(t.prompts().texts(), QStringList{u"您输入的成品数量不是数字! 请重新输入!"_s});
    }

    // Find → 修改: Insert's blank line is skipped, deleting every line is
    // refused; 查看 is read-only and Ctrl+S saves nothing.
    void modifyAndView() {
        TestDb t;
        seed(t.db());
        BasicHost host(t.ctx());
        auto* find = host.open<BomFindWindow>(u"Bas_FindBomInfoForm"_s, u"物料BOM修改"_s);
        QCOMPARE(column(find->list(), u"物料编号"_s), (QStringList{u"BAG"_s, u"FILM"_s}));
        find->searchColumn()->setCurrentText(u"子物料描述"_s);
        QTest::keyClicks(find->searchText(), u"BOPP"_s);
        QTest::keyClick(find->searchText(), Qt::Key_Return);
        QCOMPARE(column(find->list(), u"物料编号"_s), QStringList{u"FILM"_s});
        click(find, u"修改"_s);
        auto* edit = qobject_cast<BomEditWindow*>(host.openWindow(u"Bas_EditBOMForm"_s, u"物料BOM修改"_s));
        QVERIFY(edit);
        QVERIFY(activate(edit));
        QCOMPARE(edit->windowTitle(), u"物料BOM修改"_s);
        QCOMPARE(column(edit->components(), u"物料编号"_s), (QStringList{u"BOPP"_s, u"CPP"_s}));
        edit->components()->view()->setFocus();
        QTest::keyClick(edit->components()->view(), Qt::Key_Insert);
        QCOMPARE(edit->components()->model()->rowCount(), 3);
        click(edit, u"保存"_s);
        QCOMPARE(stored(t.db(), u"FILM"_s), (QStringList{u"BOPP 0.55 "_s, u"CPP 0.45 "_s}));

        clickCell(edit->components(), 0, u"物料编号"_s);
        while (edit->components()->model()->rowCount() > 0) QTest::keyClick(edit->components()->view(), Qt::Key_Delete);
        click(edit, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"请输入构成物料的信息然后再进行保存!"_s);
        QCOMPARE(stored(t.db(), u"FILM"_s).size(), 2);

        // 物料BOM查询: 查看 only; Ctrl+S does nothing.
        auto* view = qobject_cast<BomFindWindow*>(host.openWindow(u"Bas_FindBomInfoForm"_s, u"物料BOM查询"_s));
        QVERIFY(activate(view));
        QVERIFY(!view->button(u"修改"_s)->isVisible());
        click(view, u"查看"_s);
        auto* shown = qobject_cast<BomEditWindow*>(host.openWindow(u"Bas_EditBOMForm"_s, u"物料BOM查询"_s));
        QVERIFY(activate(shown));
        QVERIFY(!shown->button(u"保存"_s)->isVisible());
        QCOMPARE(shown->parentEdit()->idStr(), u"BAG"_s);
        const int logBefore = count(t.db(), u"SELECT COUNT(*) FROM Sys_操作流水表"_s);
        shown->components()->view()->setFocus();
        QTest::keyClick(shown->components()->view(), Qt::Key_Delete);
        QCOMPARE(shown->components()->model()->rowCount(), 1);
        QTest::keyClick(shown->components()->view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Sys_操作流水表"_s), logBefore);
        QCOMPARE(stored(t.db(), u"BAG"_s), QStringList{u"FILM 0.0125 袋身"_s});
    }

    // 生产工序设置 takes a typed name; 产品工序设置 starts from every process,
    // saves them unchanged and refuses a second routing for the product.
    void processesAndRouting() {
        TestDb t;
        seed(t.db());
        BasicHost host(t.ctx());
        auto* p = host.open<ProcessWindow>(u"Bas_InitFlowInfoForm"_s, u"生产工序设置"_s);
        const QList<QStringList> typed = {{u"01"_s, u"吹膜"_s, u"0.02"_s}, {u"02"_s, u"印刷"_s, u"0.05"_s}};
        for (const QStringList& row : typed) {
            click(p, u"新建"_s);
            QTest::keyClicks(p->codeEdit(), row[0]);
            typeChinese(p->nameEdit(), row[1]);
            QTest::keyClicks(p->rateEdit(), row[2]);
            click(p, u"保存"_s);
        }
        QCOMPARE(column(p->list(), u"工序名称"_s), (QStringList{u"吹膜"_s, u"印刷"_s}));
        click(p, u"新建"_s);
        typeChinese(p->nameEdit(), u"制袋"_s);
        click(p, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"请输入工序编号, 这是必填项!"_s);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_工序信息表"_s), 2);

        auto* r = host.open<RoutingWindow>(u"Bas_InitProductFlowForm"_s, u"产品工序设置"_s);
        click(r, u"新建"_s);
        QCOMPARE(column(r->routing(), u"工序编号"_s), (QStringList{u"01"_s, u"02"_s}));
        QTest::mouseDClick(r->productEdit(), Qt::LeftButton);
        choose(host, u"Pub_ListMaterialInfoForm"_s, u"69BAG"_s);
        click(r, u"保存"_s);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_产品工序表 WHERE 物料编号 = 'BAG' AND 加工单价 = 0.05 AND 工序编号 = '02'"_s), 1);
        QCOMPARE(column(r->products(), u"物料编号"_s), QStringList{u"BAG"_s});

        click(r, u"新建"_s);
        QTest::mouseDClick(r->productEdit(), Qt::LeftButton);
        choose(host, u"Pub_ListMaterialInfoForm"_s, u"69BAG"_s);
        click(r, u"保存"_s);
        QVERIFY(t.prompts().last().contains(u"修改"_s));
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_产品工序表"_s), 2);

        // Export of the chosen product's routing reads back.
        click(r, u"取消"_s);
        clickCell(r->products(), 0, u"物料描述"_s);
        click(r, u"修改"_s);
        QVERIFY2(r->mode() == RoutingWindow::Mode::Modify, qPrintable(t.prompts().texts().join(u"|"_s)));
        const QString path = t.tempDir() + u"/routing.xlsx"_s;
        t.prompts().fileAnswers << path;
        click(r, u"导出"_s);
        const ResultOf<SheetTable> sheet = readSheet(path);
        QVERIFY2(sheet, qPrintable(sheet.message()));
        QStringList cells;
        for (const QStringList& row : sheet.value().rows) cells << row.join(u"|"_s);
        QVERIFY(cells.contains(u"产品清单"_s) || cells.join(u"\n"_s).contains(u"产品清单"_s));
        QVERIFY2(cells.join(u"\n"_s).contains(u"02|印刷"_s), qPrintable(cells.join(u"\n"_s)));
    }
};

TARVIK_TEST_MAIN(TestBasicUiBom)
#include "tst_basic_ui_bom.moc"
