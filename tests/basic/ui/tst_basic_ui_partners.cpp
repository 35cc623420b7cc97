/*
 * Drives the partner maintenance windows and the shared picker windows through a BasicHost over a
 * fresh TestDb, checking both the widgets and the rows written. Each slot builds its own database,
 * stores fixture rows with storeClient or raw inserts, opens a window by its form name and presses
 * buttons by caption. It then reads the messages the window raised from t.prompts(). Prompts pile
 * up across presses, so a step whose full list of texts is compared clears them first. Pickers are
 * opened through a Caller bound to the host, and the host is asked for the picker of a kind
 * afterwards.
 */
#include "basic/ui/BasicPickers.h"
#include "basic/ui/PartnerWindows.h"
#include "core/sheet/SheetWriter.h"
#include "forms/FieldEdit.h"
#include "support/TestMain.h"
#include "BasicUiTest.h"

#include <QComboBox>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {
// Stores a client with the contact 张三; organ fills 机构编号 and defaults to 18, while the search test
// passes 19 to store a row that the windows used here must not list.
void storeClient(Database& db, const QString& number, const QString& name, const QString& organ = u"18"_s) {
    // The values are bound as parameters, so names holding quotes, percent signs or underscores
    // are stored exactly as given.
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 联系人, 机构编号) VALUES (?, ?, '张三', ?)"_s,
            {number, name, organ});
}
} // namespace

// Each private slot is one Qt Test case; a slot with a _data twin runs once per data row and reads
// its columns with QFETCH.
class TestBasicUiPartners : public QObject {
    Q_OBJECT
private slots:
    // One client goes through create, refused saves, duplicate checks, modify and delete; each
    // step relies on the row the previous one left, so the steps cannot be reordered or split.
    void clientNewSaveModifyDelete() {
        TestDb t;
        BasicHost host(t.ctx());
        auto* w = host.open<PartnerWindow>(u"Bas_InitClientForm"_s);
        w->press(u"新建"_s);
        FieldEdit* number = w->input(u"客户编号"_s);
        // On an empty table the window proposes 18200001, leaves it editable and puts focus on it.
        QCOMPARE(number->text(), u"18200001"_s);
        QVERIFY(!number->isReadOnly());
        QCOMPARE(w->focusWidget(), number);
        // Saving without a name is refused, and focus moves to the missing field.
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"客户名称必填项，请填入客户名称再进行保存！"_s);
        QCOMPARE(w->focusWidget(), w->input(u"客户名称"_s));
        w->input(u"客户名称"_s)->setText(u"华光食品"_s);
        w->input(u"税务登记号"_s)->setText(u"91320500"_s);
        // Cleared so the full list compared below holds only this save's message and not the
        // earlier refusal.
        t.prompts().clear();
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().texts(), QStringList{u"新建信息保存成功!"_s});
        // Once the record is saved, its number can no longer be edited.
        QVERIFY(number->isReadOnly());
        QCOMPARE(t.db().scalar(u"SELECT 税务登记号 FROM Bas_客户信息表 WHERE 客户编号 = '18200001'"_s).toString(),
                 u"91320500"_s);
        // a name in use is refused on leaving the box and cleared
        w->press(u"新建"_s);
        // The duplicate check runs when the box is left; 华光食品 was saved above, so it is refused
        // and the box is emptied.
        typeAndLeave(w->input(u"客户名称"_s), u"华光食品"_s);
        QCOMPARE(t.prompts().last(), u"该客户名称已经存在, 不能有重复的客户名称!"_s);
        QVERIFY(w->input(u"客户名称"_s)->text().isEmpty());
        // number is the same widget, now holding the new record; 18200001 belongs to the saved
        // client, so it is refused and cleared as well.
        typeAndLeave(number, u"18200001"_s);
        QCOMPARE(t.prompts().last(), u"该客户编号已经被使用, 不能有重复的客户编号!"_s);
        QVERIFY(number->text().isEmpty());
        // Cancelling drops the unsaved record and leaves the one saved row for the list.
        w->press(u"取消"_s);
        // modify asks for the contact person
        w->list()->selectRow(0);
        w->press(u"修改"_s);
        // The row saved earlier never got a 联系人, so saving the modification is refused and focus
        // goes to that field.
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"该项为必填项，请填入相关内容再进行保存！"_s);
        QCOMPARE(w->focusWidget(), w->input(u"联系人"_s));
        w->input(u"联系人"_s)->setText(u"李四"_s);
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"修改的信息保存成功!"_s);
        // Cleared so the delete's confirmation is the only prompt compared.
        t.prompts().clear();
        // No answer is queued for the confirmation, and the count of 0 below shows the delete went
        // through.
        w->press(u"删除"_s);
        QCOMPARE(t.prompts().texts(), QStringList{u"真的要删除选中的记录吗？"_s});
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_客户信息表"_s), 0);
    }

    // Provider numbers come from the window: the field is read-only after 新建 and the first saved
    // provider gets 180001; the success text differs from the client window's, so each is compared
    // exactly.
    void providerNumberIsNotTyped() {
        TestDb t;
        BasicHost host(t.ctx());
        auto* w = host.open<PartnerWindow>(u"Bas_InitProviderForm"_s);
        QCOMPARE(w->searchColumn()->currentText(), u"供应商名称"_s);
        w->press(u"新建"_s);
        QVERIFY(w->input(u"供应商编号"_s)->isReadOnly());
        w->input(u"供应商名称"_s)->setText(u"东方树脂"_s);
        w->input(u"联系人"_s)->setText(u"赵六"_s);
        w->input(u"数期"_s)->setText(u"30天"_s);
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"新建的信息保存成功!"_s);
        QCOMPARE(t.db().scalar(u"SELECT 数期 FROM Bas_供应商信息表 WHERE 供应商编号 = '180001'"_s).toString(), u"30天"_s);
    }

    // Each row pairs a search text with the client numbers it must list; quotes, dashes, % and _
    // match literally, so 100% finds 100%塑料 but not 1000塑料, and a_b finds a_b包装 but not axb包装.
    void searchFindsExactlyTheRowsContainingTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("quote and comment") << u"' OR 1=1 --"_s << QStringList{u"18200005"_s};
        QTest::newRow("percent") << u"100%"_s << QStringList{u"18200003"_s};
        QTest::newRow("underscore") << u"a_b"_s << QStringList{u"18200001"_s};
        // An empty text filters nothing, yet 19200001 is still missing because it belongs to
        // organisation 19.
        QTest::newRow("empty lists all") << QString() << QStringList{u"18200001"_s, u"18200002"_s, u"18200003"_s,
                                                                    u"18200004"_s, u"18200005"_s};
    }
    void searchFindsExactlyTheRowsContainingTheText() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        TestDb t;
        storeClient(t.db(), u"18200001"_s, u"a_b包装"_s);
        storeClient(t.db(), u"18200002"_s, u"axb包装"_s);
        storeClient(t.db(), u"18200003"_s, u"100%塑料"_s);
        storeClient(t.db(), u"18200004"_s, u"1000塑料"_s);
        storeClient(t.db(), u"18200005"_s, u"' OR 1=1 --厂"_s);
        storeClient(t.db(), u"19200001"_s, u"a_b别处"_s, u"19"_s);
        BasicHost host(t.ctx());
        auto* w = host.open<PartnerWindow>(u"Bas_InitClientForm"_s);
        QCOMPARE(w->searchColumn()->currentText(), u"客户名称"_s);
        w->searchText()->setFocus();
        w->searchText()->setText(text);
        QTest::keyClick(w->searchText(), Qt::Key_Return);
        // The list is compared as a whole, so an extra, missing or reordered row fails the case.
        QCOMPARE(column(w->list(), u"客户编号"_s), expected);
        // the picker's search finds the same rows
        Caller caller(t.ctx(), u"生产单录入"_s);
        caller.setHost(&host);
        PickerWindow* p = caller.openPicker(u"Pub_ListClientForm"_s, u"生产单录入"_s,
                                            DataWindow::into(caller.edit, u"客户编号"_s, u"客户名称"_s));
        p->searchBox()->setText(text);
        QTest::keyClick(p->searchBox(), Qt::Key_Return);
        QCOMPARE(column(p->grid(), u"客户编号"_s), expected);
    }

    void importFromTheWindow() {
        TestDb t;
        storeClient(t.db(), u"18200001"_s, u"华光食品"_s);
        const QString path = t.tempDir() + u"/clients.xlsx"_s;
        SheetExport sheet;
        sheet.headings = {{1, 1, u"客户资料"_s}};
        sheet.headerRow = 2;
        sheet.headers = {u"客户编号"_s, u"客户名称"_s, u"联系人"_s};
        // Only three headers are written, yet the eighth cell of the first row ends up in 联系地址, so
        // the import reads cells by position and not by header.
        sheet.rows = {{u"18200002"_s, u"新港饮料"_s, u"周七"_s, u"0512-1"_s, {}, {}, u"a@b.cn"_s, u"新港路1号"_s},
                      {u"18200009"_s, u"华光食品"_s, u"重名"_s},
                      {u"18200003"_s, u"江南乳业"_s, u"吴八"_s}};
        QVERIFY(writeSheet(path, sheet).isOk());
        BasicHost host(t.ctx());
        auto* w = host.open<PartnerWindow>(u"Bas_InitClientForm"_s);
        // No to the question: no file dialog, nothing imported
        t.prompts().confirmAnswers << false;
        w->press(u"信息导入"_s);
        QCOMPARE(t.prompts().said.last().caption, u"警告信息"_s);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_客户信息表"_s), 1);
        t.prompts().clear();
        // The queued path answers the file dialog.
        t.prompts().fileAnswers << path;
        w->press(u"信息导入"_s);
        // One confirmation, one refusal naming 18200009 because its name is already stored, and a
        // closing notice; the duplicate is skipped while the other two rows are stored, giving 3.
        QCOMPARE(t.prompts().texts(),
                 (QStringList{u"您真的要进行客户资料导入操作吗？"_s,
                              u"导入的Excel表中 客户编号:=18200009 或 客户名称:=华光食品 的客户信息已存在于表中,不能导入!"_s,
                              u"客户信息已经导入表中, 请检查客户信息是否正确, 若不正确请修改!"_s}));
        QCOMPARE(t.db().scalar(u"SELECT 联系地址 FROM Bas_客户信息表 WHERE 客户编号 = '18200002'"_s).toString(),
                 u"新港路1号"_s);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_客户信息表"_s), 3);
        // The list ends on the last imported client.
        QCOMPARE(w->list()->model()->value(w->list()->currentRow(), u"客户编号"_s).toString(), u"18200003"_s);
        // the button stays off until 取消
        QVERIFY(!w->button(u"信息导入"_s)->isEnabled());
        t.prompts().clear();
        w->press(u"信息导入"_s);
        QVERIFY(t.prompts().said.isEmpty());
        w->press(u"取消"_s);
        QVERIFY(w->button(u"信息导入"_s)->isEnabled());
    }

    // Each picker hands its row to the caller that opened it under a tag it knows.
    void pickersReturnByTag_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("keyColumn");
        QTest::addColumn<QString>("nameColumn");
        QTest::addColumn<QString>("expectedKey");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<int>("rows");
        // With no condition the client picker shows both stored clients, and the choice returns
        // 18200001.
        QTest::newRow("client for the material window") << u"Pub_ListClientForm"_s << u"物料信息设置"_s << QString()
                                                        << u"客户编号"_s << u"客户名称"_s << u"18200001"_s << u"华光食品"_s << 2;
        // The condition 乳业 leaves only 江南乳业.
        QTest::newRow("client by a name fragment") << u"Pub_ListClientForm"_s << u"送货单录入"_s << u"乳业"_s
                                                   << u"客户编号"_s << u"客户名称"_s << u"18200002"_s << u"江南乳业"_s << 1;
        // The key column need not be a number: the provider picker returns its 帐号.
        QTest::newRow("provider with its account") << u"Pub_ListProviderForm"_s << u"付款单录入"_s << QString()
                                                   << u"帐号"_s << u"供应商名称"_s << u"6222-88"_s << u"东方树脂"_s << 1;
        QTest::newRow("category") << u"Pub_ListMaterSortForm"_s << u"仓库数据导入"_s << QString() << u"类别编号"_s
                                  << u"类别名称"_s << u"101"_s << u"薄膜"_s << 1;
        // The condition selects the 项目 颜色信息设置, so of the three dictionary rows only 大红 remains; 公斤
        // has another 项目 and 黑 belongs to organisation 19.
        QTest::newRow("dictionary value of a category") << u"Pub_ListDataDictForm"_s << u"工艺单录入_颜色10"_s
                                                        << u"颜色信息设置"_s << u"名称"_s << u"名称"_s << u"大红"_s
                                                        << u"大红"_s << 1;
        // Material 1810100002 sits in warehouse 1802, whose 盘点标志 is 1, and is left out; the
        // warehouse picker likewise shows only 1801.
        QTest::newRow("material of the picker's list") << u"Pub_ListMaterialInfoForm"_s << u"采购单录入"_s << QString()
                                                       << u"物料编号"_s << u"物料描述"_s << u"1810100001"_s << u"PE膜"_s << 1;
        QTest::newRow("warehouse for the material window") << u"Pub_ListLibBoxForm"_s << u"物料信息设置"_s << QString()
                                                           << u"仓库编号"_s << u"仓库名称"_s << u"1801"_s << u"原料仓"_s << 1;
    }
    void pickersReturnByTag() {
        QFETCH(QString, kind);
        QFETCH(QString, tag);
        QFETCH(QString, condition);
        QFETCH(QString, keyColumn);
        QFETCH(QString, nameColumn);
        QFETCH(QString, expectedKey);
        QFETCH(QString, expectedText);
        QFETCH(int, rows);
        TestDb t;
        storeClient(t.db(), u"18200001"_s, u"华光食品"_s);
        storeClient(t.db(), u"18200002"_s, u"江南乳业"_s);
        t.db().exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 帐号, 机构编号) VALUES ('180001', '东方树脂', '6222-88', '18')"_s);
        t.db().exec(u"INSERT INTO Bas_数据字典表 (项目, 名称, 机构编号) VALUES ('颜色信息设置', '大红', '18'), "
                    u"('计量单位设置', '公斤', '18'), ('颜色信息设置', '黑', '19')"_s);
        t.db().exec(u"INSERT INTO Bas_物料类别表 (类别编号, 类别名称, 机构编号) VALUES ('101', '薄膜', '18')"_s);
        t.db().exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 盘点标志, 机构编号) VALUES ('1801', '原料仓', 0, '18'), "
                    u"('1802', '盘点中', 1, '18')"_s);
        t.db().exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 类别编号, 仓库编号, 库存单位, 单位, 机构编号) VALUES "
                    u"('1810100001', 'PE膜', '101', '1801', '公斤', '公斤', '18'), "
                    u"('1810100002', '盘点中的膜', '101', '1802', '公斤', '公斤', '18')"_s);
        BasicHost host(t.ctx());
        // A heap caller opens the picker first, so a second caller of the same kind can take it
        // over; it can later be deleted while its picker is still open.
        auto* gone = new Caller(t.ctx(), tag);
        gone->setHost(&host);
        gone->openPicker(kind, tag, DataWindow::into(gone->edit, keyColumn, nameColumn), false, condition);
        Caller caller(t.ctx(), tag);
        caller.setHost(&host);
        PickerWindow* p = caller.openPicker(kind, tag, DataWindow::into(caller.edit, keyColumn, nameColumn), false, condition);
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), tag); // works under the caller's function name
        QCOMPARE(p->grid()->model()->rowCount(), rows); // the organisation's rows, the caller's condition
        // an unknown tag changes nothing and leaves the picker open
        p->setReturnTag(u"没有的窗口"_s);
        p->choose();
        QVERIFY(caller.edit->idStr().isEmpty());
        p->setReturnTag(tag);
        p->choose();
        QCOMPARE(caller.edit->idStr(), expectedKey);
        QCOMPARE(caller.edit->text(), expectedText);
        // The first caller's edit stays empty, so the choice goes only to the caller that opened
        // the picker last.
        QVERIFY(gone->edit->idStr().isEmpty()); // the second caller replaced the first
        QVERIFY(!host.picker(kind) || host.picker(kind)->isHidden()); // closed after the choice

        // a caller closed meanwhile: the choice changes nothing
        p = gone->openPicker(kind, tag, DataWindow::into(gone->edit, keyColumn, nameColumn), false, condition);
        delete gone;
        p->choose();
        QVERIFY(host.picker(kind));
    }

    // On an empty client table, choose is refused with a prompt instead of returning a row.
    void emptyPickerRefusesTheChoice() {
        TestDb t;
        BasicHost host(t.ctx());
        Caller caller(t.ctx(), u"物料信息设置"_s);
        caller.setHost(&host);
        PickerWindow* p = caller.openPicker(u"Pub_ListClientForm"_s, u"物料信息设置"_s,
                                            DataWindow::into(caller.edit, u"客户编号"_s, u"客户名称"_s));
        p->choose();
        QCOMPARE(t.prompts().last(), u"没有可供选择的数据，请先查询或设置好数据再进行选择！"_s);
    }
};

TARVIK_TEST_MAIN(TestBasicUiPartners)
#include "tst_basic_ui_partners.moc"
