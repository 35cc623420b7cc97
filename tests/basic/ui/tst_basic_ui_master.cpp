/*
 * Drives the master-data windows (organisations, warehouses, departments, clients, providers,
 * accounts, the data dictionary and material categories) as a user would, each slot on its own
 * fresh TestDb behind a BasicHost. Buttons are pressed by caption, fields are reached by column
 * name, and each check reads either the prompts recorded by t.prompts() or rows queried straight
 * from the database. Prompts are checked as the last text or as the whole list, with clear()
 * called first wherever a single action's prompts must stand alone. One data-driven slot checks
 * the number proposed at 新建, and another opens windows through MainWindow's menu captions after
 * registerAllWindows has filled the registry.
 */
#include "basic/ui/DictionaryWindow.h"
#include "basic/ui/MaterialWindows.h"
#include "basic/ui/OrganisationWindows.h"
#include "basic/ui/PartnerWindows.h"
#include "forms/FieldEdit.h"
#include "shell/MainWindow.h"
#include "support/TestMain.h"
#include "BasicUiTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Reads a field's text whether the field is a line edit or a label; any other widget gives an
// empty string, so a comparison against it fails instead of dereferencing a null cast.
QString textOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    return {};
}

// Returns null when the named field is not a QLineEdit, so callers use it only on fields known to
// be line edits.
QLineEdit* edit(DataWindow* w, const QString& field) { return qobject_cast<QLineEdit*>(w->field(field)); }

} // namespace

class TestBasicUiMaster : public QObject {
    Q_OBJECT
private slots:
    // The number each window proposes at 新建, before anything is typed.
    void proposalAtNew_data() {
        // seed holds SQL run before the window opens; an empty seed runs nothing, which gives the
        // first number a window proposes.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("seed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // The expected numbers start with the organisation number 18: the first warehouse is 1801,
        // and with '1804' in organisation 18 and '1901' in organisation 19 the proposal is 1805,
        // so only the current organisation's highest number counts.
        QTest::newRow("first warehouse") << u"Bas_InitLibBoxInfoForm"_s << QString() << u"仓库编号"_s << u"1801"_s;
        QTest::newRow("warehouse after 1804")
            << u"Bas_InitLibBoxInfoForm"_s
            << u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1804', '原料仓', '18'), ('1901', '别处', '19')"_s
            << u"仓库编号"_s << u"1805"_s;
        QTest::newRow("department after 1802")
            << u"Bas_InitDeptInfoFrom"_s
            << u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('1802', '印刷车间', '18')"_s
            << u"部门编号"_s << u"1803"_s;
        // Clients and providers use longer numbers than warehouses: the first client is 18200001,
        // and a provider after 180015 is proposed as 180016.
        QTest::newRow("first client") << u"Bas_InitClientForm"_s << QString() << u"客户编号"_s << u"18200001"_s;
        QTest::newRow("provider after 180015")
            << u"Bas_InitProviderForm"_s
            << u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES ('180015', '甲', '18')"_s
            << u"供应商编号"_s << u"180016"_s;
    }
    void proposalAtNew() {
        QFETCH(QString, kind);
        QFETCH(QString, seed);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        TestDb t;
        if (!seed.isEmpty()) t.db().exec(seed);
        BasicHost host(t.ctx());
        // The window is opened by kind alone, with no caption, because proposals do not depend on
        // the caption.
        auto* w = host.open<DataWindow>(kind);
        // Only 新建 is pressed and nothing is typed, so the value read back is the window's own
        // proposal.
        w->press(u"新建"_s);
        QCOMPARE(textOf(w->field(field)), expected);
    }

    void menuItemsOpenTheWindows() {
        TestDb t;
        // registerAllWindows fills the registry so that MainWindow can resolve each menu caption
        // to a window kind; each opened window reports that kind as its objectName and the caption
        // as its functionName.
        WindowRegistry registry;
        registerAllWindows(registry);
        MainWindow main(t.ctx(), registry);
        main.show();
        for (const auto& [caption, kind] :
             {std::pair{u"客户信息管理"_s, u"Bas_InitClientForm"_s}, std::pair{u"供应商管理"_s, u"Bas_InitProviderForm"_s},
              std::pair{u"物料信息设置"_s, u"Bas_InitMaterInfoForm"_s}, std::pair{u"帐户信息设置"_s, u"Bas_InitAccountNoForm"_s}}) {
            FunctionWindow* w = main.openFunction(caption);
            QVERIFY2(w, qPrintable(caption));
            QCOMPARE(w->objectName(), kind);
            QCOMPARE(w->functionName(), caption);
        }
        // one dictionary window for every category; the item chosen last is the category
        auto* colours = qobject_cast<DictionaryWindow*>(main.openFunction(u"颜色信息设置"_s));
        QVERIFY(colours);
        colours->press(u"新建"_s);
        qobject_cast<QLineEdit*>(colours->field(u"名称"_s))->setText(u"大红"_s);
        // Switching category drops the unsaved 大红 entry and returns the window to Browse, so the
        // only row that 保存 stores is 米, filed under the new category; the scalar read of the whole
        // table relies on that single row.
        QCOMPARE(main.openFunction(u"计量单位设置"_s), colours);
        QCOMPARE(colours->category(), u"计量单位设置"_s);
        QCOMPARE(colours->mode(), MasterDataWindow::Mode::Browse);
        colours->press(u"新建"_s);
        qobject_cast<QLineEdit*>(colours->field(u"名称"_s))->setText(u"米"_s);
        colours->press(u"保存"_s);
        QCOMPARE(t.db().scalar(u"SELECT 项目 FROM Bas_数据字典表"_s).toString(), u"计量单位设置"_s);
    }

    void organisationChecksOnLeavingAndTheFirstOrganisationStays() {
        TestDb t;
        BasicHost host(t.ctx());
        auto* w = host.open<OrganisationWindow>(u"Bas_InitOrganInfoForm"_s);
        w->press(u"新建"_s);
        // The organisation number is checked when focus leaves the box: one digit is refused and
        // focus goes back to the box, '18' is refused as taken, and '19' passes.
        typeAndLeave(edit(w, u"机构编号"_s), u"1"_s);
        QCOMPARE(t.prompts().last(), u"您输入的机构编号不正确，机构编号为两位的任意的数字！"_s);
        QCOMPARE(w->focusWidget(), w->field(u"机构编号"_s));
        typeAndLeave(edit(w, u"机构编号"_s), u"18"_s);
        QCOMPARE(t.prompts().last(), u"您输入的机构编号已经被使用，请使用其他的机构编号！"_s);
        typeAndLeave(edit(w, u"机构编号"_s), u"19"_s);
        edit(w, u"机构名称"_s)->setText(u"苏州分厂"_s);
        edit(w, u"联系地址"_s)->setText(u"苏州工业园"_s);
        // Prompts are cleared here so that the check after 保存 sees only the notice of the save
        // itself.
        t.prompts().clear();
        w->press(u"保存"_s);
        // one notice, from the service, and nothing else
        QCOMPARE(t.prompts().texts(), QStringList{u"新建的信息保存成功!"_s});
        QCOMPARE(t.db().scalar(u"SELECT 联系地址 FROM Bas_机构信息表 WHERE 机构编号 = '19'"_s).toString(), u"苏州工业园"_s);
        QCOMPARE(w->mode(), MasterDataWindow::Mode::Browse);

        // deleting "18" is refused without a question; "19" is asked once
        w->list()->selectRow(w->list()->model()->findRow(u"机构编号"_s, u"18"_s));
        t.prompts().clear();
        w->press(u"删除"_s);
        QCOMPARE(t.prompts().texts(), QStringList{u"不能删除该机构内容!"_s});
        w->list()->selectRow(w->list()->model()->findRow(u"机构编号"_s, u"19"_s));
        t.prompts().clear();
        t.prompts().confirmAnswers << false;
        w->press(u"删除"_s);
        QCOMPARE(t.prompts().texts(), QStringList{u"真的要删除选中的记录吗？"_s}); // No: nothing else said
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_机构信息表 WHERE 机构编号 = '19'"_s), 1);
        w->press(u"删除"_s);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_机构信息表 WHERE 机构编号 = '19'"_s), 0);
        QCOMPARE(w->list()->model()->findRow(u"机构编号"_s, u"19"_s), -1);
    }

    void warehouseSaveAndDeleteRefusal() {
        TestDb t;
        BasicHost host(t.ctx());
        auto* w = host.open<WarehouseWindow>(u"Bas_InitLibBoxInfoForm"_s);
        // An Enter event on the 删除 button puts that button's hint text in the window's hint area.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(w->button(u"删除"_s), &enter);
        QCOMPARE(w->hintText(), u"按下本钮将会删除选中的仓库！"_s);
        // On an empty warehouse table, 删除 is refused because no row can be deleted.
        w->press(u"删除"_s);
        QCOMPARE(t.prompts().last(), u"没有可以删除的仓库记录, 请重新选择!"_s);
        w->press(u"新建"_s);
        // An empty new entry is refused, and focus moves to 仓库名称, the required field.
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"该项为必填项，请填入相关内容再进行保存！"_s);
        QCOMPARE(w->focusWidget(), w->field(u"仓库名称"_s));
        edit(w, u"仓库名称"_s)->setText(u"成品仓"_s);
        // The checked 默认标志 box is stored as 1, under 1801, the number proposed for the first
        // warehouse.
        qobject_cast<QCheckBox*>(w->field(u"默认标志"_s))->setChecked(true);
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"新建的仓库信息保存成功!"_s);
        QCOMPARE(t.db().scalar(u"SELECT 默认标志 FROM Bas_仓库信息表 WHERE 仓库编号 = '1801'"_s).toInt(), 1);
        // a second warehouse of that name is refused on leaving the box
        w->press(u"新建"_s);
        typeAndLeave(edit(w, u"仓库名称"_s), u"成品仓"_s);
        QCOMPARE(t.prompts().last(), u"该仓库名称在本机构中已经定义过，不能重复定义！"_s);
        w->press(u"取消"_s);
        // a material still stored there: asked, then refused
        t.db().exec(u"INSERT INTO Bas_物料类别表 (类别编号, 类别名称, 机构编号) VALUES ('101', '薄膜', '18')"_s);
        t.db().exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 类别编号, 仓库编号, 库存单位, 单位, 机构编号) "
                    u"VALUES ('1810100001', 'PE膜', '101', '1801', '公斤', '公斤', '18')"_s);
        w->list()->selectRow(0);
        t.prompts().clear();
        w->press(u"删除"_s);
        QCOMPARE(t.prompts().texts(),
                 (QStringList{u"真的要删除选中的仓库吗？"_s, u"该仓库的物料资料没有清空，不能删除该仓库！"_s}));
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_仓库信息表"_s), 1);
    }

    void departmentButtonsAndTexts() {
        TestDb t;
        BasicHost host(t.ctx());
        auto* w = host.open<DepartmentWindow>(u"Bas_InitDeptInfoFrom"_s);
        // The captions must match exactly, including "退 出" with its space.
        for (const QString& b : {u"新建"_s, u"修改"_s, u"删除"_s, u"保存"_s, u"导出"_s, u"重做"_s, u"退 出"_s})
            QVERIFY2(w->button(b), qPrintable(b));
        w->press(u"新建"_s);
        // 修改 while a new record is still unsaved is refused.
        w->press(u"修改"_s);
        QCOMPARE(t.prompts().last(), u"您已经新建了条记录，目前还没有保存，请先完成该记录再进行新建！"_s);
        // Saving with 部门名称 empty is refused with that field's own required message.
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"该项为必填项，请填入部门名称再进行保存！"_s);
        edit(w, u"部门名称"_s)->setText(u"印刷车间"_s);
        edit(w, u"部门主管"_s)->setText(u"王五"_s);
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"新建部门信息保存成功!"_s);
        QCOMPARE(t.db().scalar(u"SELECT 部门主管 FROM Bas_部门信息表 WHERE 部门编号 = '1801'"_s).toString(), u"王五"_s);
        // In modify mode the number can't be edited; 重做 returns to Browse and clears the fields.
        w->press(u"修改"_s);
        QVERIFY(edit(w, u"部门编号"_s)->isReadOnly());
        w->press(u"重做"_s);
        QCOMPARE(w->mode(), MasterDataWindow::Mode::Browse);
        QVERIFY(edit(w, u"部门名称"_s)->text().isEmpty());
    }

    // After 保存 the list shows the saved record selected, scrolled into view.
    void savedRecordIsSelectedInTheList() {
        TestDb t;
        // Forty departments, 1801 to 1840, come before the new one; arg pads i to two digits, so 5
        // gives "1805" and the next proposal is 1841, placed after a long list.
        for (int i = 1; i <= 40; ++i)
            t.db().exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES (?, ?, '18')"_s,
                        {u"18%1"_s.arg(i, 2, 10, QLatin1Char('0')), u"车间%1"_s.arg(i)});
        BasicHost host(t.ctx());
        auto* w = host.open<DepartmentWindow>(u"Bas_InitDeptInfoFrom"_s);
        QTest::mouseClick(w->button(u"新建"_s), Qt::LeftButton);
        const QString number = edit(w, u"部门编号"_s)->text();
        QCOMPARE(number, u"1841"_s);
        edit(w, u"部门名称"_s)->setFocus();
        QTest::keyClicks(edit(w, u"部门名称"_s), u"Print shop"_s);
        QTest::mouseClick(w->button(u"保存"_s), Qt::LeftButton);
        // The current row must hold the saved number, and its visual rectangle must lie inside the
        // viewport, which proves the list both selected the record and scrolled to it.
        const int row = w->list()->currentRow();
        QCOMPARE(w->list()->model()->value(row, u"部门编号"_s).toString(), number);
        QTableView* view = w->list()->view();
        QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
    }

    void accountJournalFollowsTheBalance() {
        TestDb t;
        BasicHost host(t.ctx());
        auto* w = host.open<AccountWindow>(u"Bas_InitAccountNoForm"_s);
        w->press(u"新建"_s);
        edit(w, u"账户编号"_s)->setText(u"6222001"_s);
        edit(w, u"账户名称"_s)->setText(u"工行基本户"_s);
        // The save is refused because 开户银行 is still empty, and focus moves to that field.
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"该项为必填项，请填入相关内容再进行保存！"_s);
        QCOMPARE(w->focusWidget(), w->field(u"开户银行"_s));
        edit(w, u"开户银行"_s)->setText(u"工商银行"_s);
        qobject_cast<QComboBox*>(w->field(u"账户类型"_s))->setCurrentText(u"银行账户"_s);
        qobject_cast<QDoubleSpinBox*>(w->field(u"账户余额"_s))->setValue(1200.5);
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"新建信息保存成功!"_s);
        w->press(u"修改"_s);
        qobject_cast<QDoubleSpinBox*>(w->field(u"账户余额"_s))->setValue(800);
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"修改的信息保存成功!"_s);
        QCOMPARE(t.db().scalar(u"SELECT 账户余额 FROM Bas_帐户信息表 WHERE 账户编号 = '6222001'"_s).toDouble(), 800.0);
        // The journal for this account holds two 银行转账 rows: one written by the create and one by
        // the change of balance from 1200.5 to 800.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Cas_日记帐表 WHERE 账号 = '6222001' AND 类别名称 = '银行转账'"_s), 2);
        // the number is refused on leaving the box when it is taken
        w->press(u"新建"_s);
        typeAndLeave(edit(w, u"账户编号"_s), u"6222001"_s);
        QCOMPARE(t.prompts().last(), u"该帐户编号已经设置过，不能重复定义！"_s);
    }

    void dictionaryCategorySwitchCancelsThePendingEntry() {
        TestDb t;
        BasicHost host(t.ctx());
        auto* w = host.open<DictionaryWindow>(u"Bas_InitDataDictForm"_s, u"颜色信息设置"_s);
        w->press(u"新建"_s);
        // Names are unique within a category: the second 大红 is refused when focus leaves the box.
        typeAndLeave(edit(w, u"名称"_s), u"大红"_s);
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"数据信息保存成功!"_s);
        w->press(u"新建"_s);
        typeAndLeave(edit(w, u"名称"_s), u"大红"_s);
        QCOMPARE(t.prompts().last(), u"该项目名称已经设置过, 无需复设置!"_s);
        edit(w, u"名称"_s)->setText(u"公斤"_s);
        // the menu opens the same window for units while the entry is pending
        w->setWindowTitle(u"计量单位设置"_s);
        w->applyMenuPreset(u"计量单位设置"_s);
        QCOMPARE(w->mode(), MasterDataWindow::Mode::Browse);
        QVERIFY(edit(w, u"名称"_s)->text().isEmpty());
        QCOMPARE(w->list()->model()->rowCount(), 0);
        // After the switch nothing is pending, so this save stores nothing, as the count of 公斤
        // rows shows.
        w->press(u"保存"_s); // nothing pending: nothing saved
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_数据字典表 WHERE 名称 = '公斤'"_s), 0);
        w->press(u"新建"_s);
        edit(w, u"名称"_s)->setText(u"公斤"_s);
        w->press(u"保存"_s);
        QCOMPARE(t.db().scalar(u"SELECT 项目 FROM Bas_数据字典表 WHERE 名称 = '公斤'"_s).toString(), u"计量单位设置"_s);
        QCOMPARE(column(w->list(), u"名称"_s), QStringList{u"公斤"_s});
        // A second 新建 and then a 修改 while a new entry is pending are refused, each with its own
        // message.
        w->press(u"新建"_s);
        w->press(u"新建"_s);
        QCOMPARE(t.prompts().last(), u"您已经新建了一条记录, 请先完成该记录后再进行新建!"_s);
        w->press(u"修改"_s);
        QCOMPARE(t.prompts().last(), u"您正在新建一条记录, 请先完成该记录再进行修改!"_s);
    }

    void categoryCodeChecks() {
        TestDb t;
        t.db().exec(u"INSERT INTO Bas_物料类别表 (类别编号, 类别名称, 机构编号) VALUES ('101', '薄膜', '18')"_s);
        BasicHost host(t.ctx());
        auto* w = host.open<MasterDataWindow>(u"Bas_InitMaterSortForm"_s);
        w->press(u"新建"_s);
        // Category numbers must be three digits: a wrong length stays in the box to be corrected,
        // while a taken number is cleared.
        typeAndLeave(edit(w, u"类别编号"_s), u"12"_s);
        QCOMPARE(t.prompts().last(), u"您输入的类别编号不正确，请输入三位的任意数字的类别编号！"_s);
        QCOMPARE(edit(w, u"类别编号"_s)->text(), u"12"_s); // kept to be corrected
        typeAndLeave(edit(w, u"类别编号"_s), u"101"_s);
        QCOMPARE(t.prompts().last(), u"该物料类别编号已经定义过不能重复定义！"_s);
        QVERIFY(edit(w, u"类别编号"_s)->text().isEmpty()); // cleared
        typeAndLeave(edit(w, u"类别编号"_s), u"102"_s);
        edit(w, u"类别名称"_s)->setText(u"油墨"_s);
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"新建的信息保存成功!"_s);
        w->press(u"新建"_s);
        w->press(u"新建"_s);
        QCOMPARE(t.prompts().last(), u"您已经新建了一个类别，还没有保存，请先保存该录入再进行新建！"_s);
        w->press(u"取消"_s);
        // The warehouse row gives the material's warehouse number 1801 a matching row; a category
        // that still has a material is then refused on 删除, and both categories remain.
        t.db().exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
        t.db().exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 类别编号, 仓库编号, 库存单位, 单位, 机构编号) "
                    u"VALUES ('1810100001', 'PE膜', '101', '1801', '公斤', '公斤', '18')"_s);
        w->list()->selectRow(w->list()->model()->findRow(u"类别编号"_s, u"101"_s));
        w->press(u"删除"_s);
        QCOMPARE(t.prompts().last(), u"该类别的物料没有清空，不能删除该类别！"_s);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_物料类别表"_s), 2);
    }
};

// TARVIK_TEST_MAIN supplies main for this test class, and the .moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
TARVIK_TEST_MAIN(TestBasicUiMaster)
#include "tst_basic_ui_master.moc"
