/*
 * Drives the material windows through a BasicHost on a fresh TestDb per slot, seeded by seedPlant:
 * the material entry window with its lookup pickers, its picture and drawing, the material card,
 * and the material picker. Files are written into the test's temporary folder, and their paths are
 * queued in prompts().fileAnswers to answer the file prompts a button raises. pickFirst emits a
 * lookup edit's pick request and chooses in the picker that the host then holds, so a lookup can
 * be filled without double clicks. Checks read recorded prompts, the window's fields and list, and
 * rows queried from the database.
 */
#include "basic/ui/BasicPickers.h"
#include "basic/ui/MaterialWindows.h"
#include "forms/FieldEdit.h"
#include "support/GridInput.h"
#include "support/TestMain.h"
#include "BasicUiTest.h"

#include <QBuffer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// seedPlant sets up organisation 18 with categories 101 and 102, warehouses 1801 and 1802 with
// 盘点标志 0, the units 公斤 and 米 in the dictionary, and one client, 18200001. The pickers and unit
// boxes used below read from these rows.
void seedPlant(Database& db) {
    db.exec(u"INSERT INTO Bas_物料类别表 (类别编号, 类别名称, 机构编号) VALUES ('101', '薄膜', '18'), ('102', '油墨', '18')"_s);
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 盘点标志, 机构编号) VALUES ('1801', '原料仓', 0, '18'), "
            u"('1802', '成品仓', 0, '18')"_s);
    db.exec(u"INSERT INTO Bas_数据字典表 (项目, 名称, 机构编号) VALUES ('计量单位设置', '公斤', '18'), "
            u"('计量单位设置', '米', '18')"_s);
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('18200001', '华光食品', '18')"_s);
}

// storeMaterial puts a material in warehouse 1801 with 公斤 units; the category defaults to 101.
void storeMaterial(Database& db, const QString& number, const QString& description, const QString& category = u"101"_s) {
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 类别编号, 仓库编号, 库存单位, 单位, 机构编号) "
            u"VALUES (?, ?, ?, '1801', '公斤', '公斤', '18')"_s,
            {number, description, category});
}

// picture builds a side-by-side RGB image whose pixels depend on x and y, encoded as PNG in
// memory, so pictures of different sides give different bytes that the tests can tell apart.
QByteArray picture(int side) {
    QImage img(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) img.setPixel(x, y, qRgb(x * 255 / side, y * 255 / side, (x ^ y) & 0xff));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// writeFile returns the path, so the call can be queued directly as a file answer; if the file
// can't be opened it returns an empty string.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return path;
}

// Chooses the first row of the picker a lookup edit opens.
void pickFirst(BasicHost& host, LookupEdit* edit, const QString& kind) {
    // Emitting pickRequested opens the picker as a user's request would; QVERIFY returns from this
    // helper early if the host has no picker of that kind.
    emit edit->pickRequested();
    PickerWindow* p = host.picker(kind);
    QVERIFY(p);
    p->choose();
}

} // namespace

class TestBasicUiMaterials : public QObject {
    Q_OBJECT
private slots:
    void newMaterialThroughThePickers() {
        TestDb t;
        seedPlant(t.db());
        storeMaterial(t.db(), u"1810100007"_s, u"PE膜"_s);
        BasicHost host(t.ctx());
        auto* w = host.open<MaterialWindow>(u"Bas_InitMaterInfoForm"_s);
        w->press(u"新建"_s);
        // After 新建, the window contains at least one QDoubleSpinBox.
        QCOMPARE(qobject_cast<QDoubleSpinBox*>(w->findChild<QDoubleSpinBox*>()) != nullptr, true);
        // No number is shown until a category has been chosen.
        QVERIFY(w->numberLabel()->text().isEmpty());
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"该项为必填项，请填入相关内容再进行保存！"_s);
        QCOMPARE(w->focusWidget(), w->categoryEdit());
        // Choosing the first category, 薄膜, proposes 1810100008, one past the 1810100007 stored in
        // category 101.
        pickFirst(host, w->categoryEdit(), u"Pub_ListMaterSortForm"_s);
        QCOMPARE(w->categoryEdit()->text(), u"薄膜"_s);
        QCOMPARE(w->numberLabel()->text(), u"1810100008"_s); // proposed from the category
        // a description in use is refused on leaving and cleared
        auto* description = qobject_cast<QLineEdit*>(w->field(u"物料描述"_s));
        // A description already in use is refused as soon as focus leaves the box, and the box is
        // cleared.
        typeAndLeave(description, u"PE膜"_s);
        QCOMPARE(t.prompts().last(), u"该物料描述已要被定义过，无需重复定义！"_s);
        QVERIFY(description->text().isEmpty());
        description->setText(u"BOPP光膜"_s);
        // Setting the stock unit to 米 carries over to 采购单位, and the stored 销售单位 later shows it
        // reached the sales unit too.
        w->stockUnit()->setCurrentText(u"米"_s); // the purchase and sales units follow
        QCOMPARE(qobject_cast<QComboBox*>(w->field(u"采购单位"_s))->currentText(), u"米"_s);
        w->press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"该项是必填项，请填入相关的内容后再进行保存！"_s);
        // The second required check is on the warehouse, and focus moves to its lookup edit.
        QCOMPARE(w->focusWidget(), w->warehouseEdit());
        pickFirst(host, w->warehouseEdit(), u"Pub_ListLibBoxForm"_s);
        pickFirst(host, w->clientEdit(), u"Pub_ListClientForm"_s);
        t.prompts().clear();
        w->press(u"保存"_s);
        // Prompts are cleared before this save so the check proves it raised only the success
        // notice.
        QCOMPARE(t.prompts().texts(), QStringList{u"新建的信息保存成功!"_s});
        QCOMPARE(t.db().scalar(u"SELECT 客户编号 FROM Bas_物料信息表 WHERE 物料编号 = '1810100008'"_s).toString(),
                 u"18200001"_s);
        QCOMPARE(t.db().scalar(u"SELECT 销售单位 FROM Bas_物料信息表 WHERE 物料编号 = '1810100008'"_s).toString(), u"米"_s);
        // After saving, the list's current row is the new material.
        QCOMPARE(w->list()->model()->value(w->list()->currentRow(), u"物料编号"_s).toString(), u"1810100008"_s);
    }

    void refusalsOfTheModes() {
        TestDb t;
        seedPlant(t.db());
        storeMaterial(t.db(), u"1810100001"_s, u"PE膜"_s);
        BasicHost host(t.ctx());
        auto* w = host.open<MaterialWindow>(u"Bas_InitMaterInfoForm"_s);
        // In modify mode, both activating a list row and 删除 are refused with prompts, and the
        // table keeps its one row.
        w->list()->selectRow(0);
        w->press(u"修改"_s);
        QCOMPARE(qobject_cast<QLineEdit*>(w->field(u"物料描述"_s))->text(), u"PE膜"_s);
        QCOMPARE(w->warehouseEdit()->text(), u"原料仓"_s);
        emit w->list()->rowActivated(0);
        QCOMPARE(t.prompts().last(), u"您正处于新建或修改状态，不能双击选择物料！请按取消。"_s);
        w->press(u"删除"_s);
        QCOMPARE(t.prompts().last(), u"您正处于新建或修改状态，不能删除物料！请按取消后再操作。"_s);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_物料信息表"_s), 1);
        // leaving a factor at 0 puts 1 back, the maximum stock 5000
        auto* factor = qobject_cast<QDoubleSpinBox*>(w->field(u"采购单位"_s)->parentWidget()->findChildren<QDoubleSpinBox*>().first());
        factor->setFocus();
        factor->setValue(0);
        QTest::keyClick(factor, Qt::Key_Return);
        QCOMPARE(factor->value(), 1.0);
        w->press(u"取消"_s);
        t.prompts().clear();
        // After 取消 the window is in browse mode, so 删除 asks one confirmation and, with no answer
        // queued, deletes the material.
        w->press(u"删除"_s);
        QCOMPARE(t.prompts().texts(), QStringList{u"真的要删除选中的物料吗？"_s});
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_物料信息表"_s), 0);
    }

    // A picture or a drawing chosen while a material is modified joins that
    // entry: 取消 leaves what is stored, 保存 stores it; in browse mode
    // neither can be chosen.
    void pictureAndDrawingJoinTheEntry() {
        TestDb t;
        seedPlant(t.db());
        storeMaterial(t.db(), u"1810100001"_s, u"PE膜"_s);
        // A 32-pixel picture is stored beforehand, so the tests can tell the stored bytes from the
        // 64-pixel picture chosen in the window.
        const QByteArray old = picture(32);
        t.db().exec(u"INSERT INTO Bas_物料信息子表 (物料编号, 图一) VALUES ('1810100001', ?)"_s, {old});
        const auto stored = [&] {
            return t.db().scalar(u"SELECT 图一 FROM Bas_物料信息子表 WHERE 物料编号 = '1810100001'"_s).toByteArray();
        };
        BasicHost host(t.ctx());
        auto* w = host.open<MaterialWindow>(u"Bas_InitMaterInfoForm"_s);
        // The click helper first tries the window's captioned button and falls back to a child
        // QPushButton with that object name, and fails the test if it finds neither.
        const auto click = [&](const QString& name) {
            QAbstractButton* b = w->button(name);
            if (!b) b = w->findChild<QPushButton*>(name);
            QVERIFY2(b, qPrintable(name));
            QTest::mouseClick(b, Qt::LeftButton);
        };
        const auto openRow = [&] { doubleClickCell(w->list(), 0, u"物料编号"_s); };
        openRow();
        QCOMPARE(w->pictureBox()->picture(), old);
        const QByteArray small = picture(64);
        const QString smallFile = writeFile(t.tempDir() + u"/膜.png"_s, small);

        // In browse mode, 载入图片 is refused with a prompt.
        click(u"载入图片"_s); // browse mode
        QCOMPARE(t.prompts().last(), u"请先按“新建”或“修改”，再载入图片！"_s);

        click(u"修改"_s);
        t.prompts().fileAnswers << smallFile;
        click(u"载入图片"_s);
        QCOMPARE(w->pictureBox()->picture(), small);
        QCOMPARE(stored(), old); // nothing written before 保存
        // 取消 discards the chosen picture, so the stored bytes are still the 32-pixel picture.
        click(u"取消"_s);
        QCOMPARE(stored(), old);

        openRow();
        click(u"修改"_s);
        t.prompts().fileAnswers << smallFile;
        click(u"载入图片"_s);
        // over the limit: refused, the picture chosen stays
        t.prompts().fileAnswers << writeFile(t.tempDir() + u"/big.bin"_s, QByteArray(MaterialService::kMaxPictureBytes + 10, 'x'));
        click(u"载入图片"_s);
        QCOMPARE(t.prompts().last(), u"您打开的图片文件大于400KB，不允许保存！"_s);
        QCOMPARE(w->pictureBox()->picture(), small);
        // the drawing joins the same save
        t.settings().setValue(u"Files"_s, u"TempFolder"_s, t.tempDir() + u"/TempFile"_s);
        t.prompts().fileAnswers << writeFile(t.tempDir() + u"/图纸.pdf"_s, "%PDF-1.4 drawing");
        click(u"存入图纸"_s);
        QCOMPARE(qobject_cast<QLineEdit*>(w->field(u"图四路径"_s))->text(), u"图纸.pdf"_s);
        QVERIFY(t.db().scalar(u"SELECT 图四路径 FROM Bas_物料信息子表 WHERE 物料编号 = '1810100001'"_s).toString().isEmpty());
        click(u"保存"_s);
        QCOMPARE(stored(), small);
        QCOMPARE(t.db().scalar(u"SELECT 图四路径 FROM Bas_物料信息子表 WHERE 物料编号 = '1810100001'"_s).toString(), u"图纸.pdf"_s);

        // 打开图纸 writes the stored drawing under TempFile and records the opened path in
        // prompts().opened; reading that file gives back the original bytes.
        click(u"打开图纸"_s);
        QCOMPARE(t.prompts().opened.size(), 1);
        QVERIFY(t.prompts().opened.first().endsWith(u"/TempFile/图纸.pdf"_s));
        QFile out(t.prompts().opened.first());
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), QByteArray("%PDF-1.4 drawing"));
    }

    // A new material's picture is stored with it, under the number drawn.
    void newMaterialKeepsItsPicture() {
        TestDb t;
        seedPlant(t.db());
        BasicHost host(t.ctx());
        auto* w = host.open<MaterialWindow>(u"Bas_InitMaterInfoForm"_s);
        // The picture is loaded before the other fields are filled. Category and warehouse are set
        // by id and text directly, without pickers.
        QTest::mouseClick(w->button(u"新建"_s), Qt::LeftButton);
        const QByteArray small = picture(48);
        t.prompts().fileAnswers << writeFile(t.tempDir() + u"/新.png"_s, small);
        QTest::mouseClick(w->findChild<QPushButton*>(u"载入图片"_s), Qt::LeftButton);
        w->categoryEdit()->setIdStr(u"101"_s);
        w->categoryEdit()->setText(u"薄膜"_s);
        w->warehouseEdit()->setIdStr(u"1801"_s);
        w->warehouseEdit()->setText(u"原料仓"_s);
        qobject_cast<QLineEdit*>(w->field(u"物料描述"_s))->setText(u"CPP镀铝膜"_s);
        w->stockUnit()->setCurrentText(u"公斤"_s);
        QTest::mouseClick(w->button(u"保存"_s), Qt::LeftButton);
        // With no materials in category 101, the number drawn is 1810100001, and the picture is
        // stored under it in the sub-table.
        QCOMPARE(t.db().scalar(u"SELECT 图一 FROM Bas_物料信息子表 WHERE 物料编号 = '1810100001'"_s).toByteArray(), small);
        // the list shows the new material selected
        QCOMPARE(w->list()->model()->value(w->list()->currentRow(), u"物料编号"_s).toString(), u"1810100001"_s);
    }

    void cardHidesPricesWithoutTheRight() {
        TestDb t;
        seedPlant(t.db());
        storeMaterial(t.db(), u"1810100001"_s, u"PE膜"_s);
        // The card shows the reference price 12.5 at first. Once user 180002, whose only right on
        // 库存物料查询 is 新建, is acting, the next showMaterial hides the prices.
        t.db().exec(u"UPDATE Bas_物料信息表 SET 参考销价 = 12.5 WHERE 物料编号 = '1810100001'"_s);
        BasicHost host(t.ctx());
        auto* card = host.open<MaterialCardWindow>(u"Bas_ShowMaterInfoForm"_s, u"库存物料查询"_s);
        card->showMaterial(u"1810100001"_s);
        QVERIFY(card->pricesShown());
        QCOMPARE(card->value(u"参考销售价"_s)->text(), u"12.5"_s);
        QCOMPARE(card->value(u"存贮仓库"_s)->text(), u"原料仓"_s);
        t.addUser(u"180002"_s, u"甲"_s, {{u"库存物料查询"_s, u"新建"_s}});
        t.actAs(u"180002"_s);
        card->showMaterial(u"1810100001"_s);
        QVERIFY(!card->pricesShown());
    }

    void pickerListsByCategoryAndSearch() {
        TestDb t;
        seedPlant(t.db());
        storeMaterial(t.db(), u"1810100001"_s, u"PE膜100%"_s);
        storeMaterial(t.db(), u"1810100002"_s, u"PE膜1000"_s);
        storeMaterial(t.db(), u"1810200001"_s, u"白墨"_s, u"102"_s);
        // Searching 100% finds only 1810100001 and not PE膜1000, and a_b finds the barcode 690a_b1,
        // so % and _ are matched as plain characters.
        t.db().exec(u"UPDATE Bas_物料信息表 SET 条形码 = '690a_b1' WHERE 物料编号 = '1810200001'"_s);
        BasicHost host(t.ctx());
        Caller caller(t.ctx(), u"入库单录入"_s);
        caller.setHost(&host);
        auto* p = qobject_cast<MaterialPicker*>(caller.openPicker(u"Pub_ListMaterialInfoForm"_s, u"入库单录入"_s,
                                                                  DataWindow::into(caller.edit, u"物料编号"_s, u"物料描述"_s), true));
        QVERIFY(p);
        QCOMPARE(p->grid()->model()->rowCount(), 3);
        // chooseCategory with the row of category 102 narrows the grid to that category; -1 lists
        // every category again before the search.
        p->chooseCategory(p->categories()->model()->findRow(u"类别编号"_s, u"102"_s));
        QCOMPARE(column(p->grid(), u"物料编号"_s), QStringList{u"1810200001"_s});
        p->chooseCategory(-1);
        for (const auto& [text, expected] : {std::pair{u"100%"_s, u"1810100001"_s}, std::pair{u"a_b"_s, u"1810200001"_s}}) {
            p->searchBox()->setText(text);
            QTest::keyClick(p->searchBox(), Qt::Key_Return);
            QCOMPARE(column(p->grid(), u"物料编号"_s), QStringList{expected});
        }
        // The picker is opened with the final true argument, and after choose it is still held by
        // the host for further lines.
        p->choose();
        QCOMPARE(caller.edit->idStr(), u"1810200001"_s);
        QVERIFY(host.picker(u"Pub_ListMaterialInfoForm"_s)); // stays open for more lines
    }
};

TARVIK_TEST_MAIN(TestBasicUiMaterials)
#include "tst_basic_ui_materials.moc"
