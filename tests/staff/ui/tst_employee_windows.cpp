// The staff register as its clerk works it: a new employee entered with the
// pickers, a photograph and a family member, then found in the query and
// shown. With TARVIK_SHOTS set to a folder, the entry window with the
// employee and photo is saved there as employee.png.

#include "forms/DataGrid.h"
#include "forms/FieldEdit.h"
#include "forms/LookupEdit.h"
#include "staff/Employees.h"
#include "staff/ui/EmployeeWindows.h"
#include "support/GridInput.h"
#include "support/Shots.h"
#include "support/TestMain.h"
#include "support/WindowTestHost.h"

#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace tarvik {
// Registration functions handed to WindowTestHost below; only purchaseBuyerFromRegister needs the
// purchasing set, because it opens a purchase window.
void registerBasicWindows(WindowRegistry&);
void registerFormsWindows(WindowRegistry&);
void registerStaffWindows(WindowRegistry&);
void registerPurchasingWindows(WindowRegistry&);
} // namespace tarvik

namespace {

// Gives each test one department, 0203, and one shift under organization code 18, the code actAs
// takes from the default user 180001. It also creates one manager through EmployeeService in both,
// so each picker and query below has a single row to offer.
void seed(TestDb& t) {
    t.db().exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('0203', '印刷车间', '18')"_s);
    t.db().exec(u"INSERT INTO Bas_数据字典表 (项目, 名称, 机构编号) VALUES ('员工班别设置', '白班', '18')"_s);
    Employee boss;
    boss.name = u"王主管"_s;
    boss.department = u"0203"_s;
    boss.set(u"班别名称"_s, u"白班"_s).set(u"职务"_s, u"管理人员"_s);
    QVERIFY(EmployeeService(t.ctx()).create(boss));
}

// Draws a 100 by 120 picture and saves it as face.jpg in the given folder; the returned path is
// queued as the file dialog's answer, and the width 100 is what the test later reads back from the
// stored photo.
QString writePhoto(const QString& dir) {
    QImage img(100, 120, QImage::Format_RGB32);
    img.fill(QColor(200, 220, 240));
    QPainter p(&img);
    p.setBrush(QColor(90, 60, 40));
    p.drawEllipse(25, 15, 50, 60);
    p.drawRect(15, 80, 70, 40);
    p.end();
    const QString path = dir + u"/face.jpg"_s;
    img.save(path, "JPG");
    return path;
}

void click(DataWindow* w, const QString& caption) { QTest::mouseClick(w->button(caption), Qt::LeftButton); }

// Double-clicks the widget's centre, then runs pending events, so that a picker the double-click
// opens is there when host.window looks for it.
void doubleClick(QWidget* w) {
    QTest::mouseDClick(w, Qt::LeftButton, {}, w->rect().center());
    QCoreApplication::processEvents();
}

} // namespace

class TestEmployeeWindows : public QObject {
    Q_OBJECT
private slots:
    void enterWithPickersAndPhoto() {
        TestDb t;
        seed(t);
        WindowTestHost host(t.ctx(), {registerFormsWindows, registerBasicWindows, registerStaffWindows});
        auto* w = qobject_cast<EmployeeEntryWindow*>(host.openWindow(u"Hr_EnterEmployeeInfoForm"_s, u"员工信息录入"_s));
        QVERIFY(activate(w));
        EmployeeForm* f = w->form();

        click(w, u"新建"_s);
        // TestDb fixes the clock, so the default birth date comes out the same on every run.
        QCOMPARE(f->date(u"出生日期"_s)->date(), t.ctx().today().addDays(-7200));
        // The details wait for the number.
        f->tabs()->setCurrentIndex(2);
        DataGrid* family = f->detailGrid(u"HR_员工家庭成员子表"_s);
        QTest::mouseClick(family->view()->viewport(), Qt::LeftButton);
        QCOMPARE(t.prompts().last(), u"请先选择员工所属的部门, 生成员工编号后现填写员工的附加信息!"_s);

        typeChinese(f->text(u"员工姓名"_s), u"张三"_s);
        // The department picker gives the number.
        doubleClick(f->lookup(u"部门编号"_s));
        auto* departments = host.window<PickerWindow>(u"Pub_ListDeptForm"_s);
        QVERIFY(departments);
        doubleClickCell(departments->grid(), 0, u"部门名称"_s);
        // The new number starts with the picked department's code 0203, and the department box
        // then shows the name rather than the code.
        QCOMPARE(f->number(), u"0203000002"_s);
        QCOMPARE(f->lookup(u"部门编号"_s)->text(), u"印刷车间"_s);
        // The employee picker: the team on the left, its employees on the right.
        doubleClick(f->lookup(u"直接主管"_s));
        auto* picker = host.window<EmployeePicker>(u"Pub_ListEmployeeInfoForm"_s);
        QVERIFY(picker);
        // The left list holds the shifts, and 白班 is the only one seeded.
        QCOMPARE(picker->teams()->model()->value(0, u"名称"_s).toString(), u"白班"_s);
        doubleClickCell(picker->grid(), 0, u"员工姓名"_s);
        QCOMPARE(f->lookup(u"直接主管"_s)->text(), u"王主管"_s);

        // The photo box asks the prompts for a file, so the path must be queued before the
        // double-click that asks for it.
        t.prompts().fileAnswers.enqueue(writePhoto(t.tempDir()));
        doubleClick(f->picture());
        QVERIFY(!f->picture()->pixmap().isNull());

        family->view()->setFocus();
        // Insert adds an empty family row; double-clicking its 关系 cell opens an inline QLineEdit
        // in the viewport, and Return followed by event processing commits the typed value.
        QTest::keyClick(family->view(), Qt::Key_Insert);
        doubleClickCell(family, 0, u"关系"_s);
        auto* editor = family->view()->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        typeChinese(editor, u"父亲"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();

        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"新建员工信息保存成功!"_s);
        saveShot(w, u"employee"_s);
        EmployeeService s(t.ctx());
        const Employee e = *s.find(u"0203000002"_s);
        QCOMPARE(e.value(u"直接主管"_s).toString(), u"王主管"_s);
        QVERIFY(QImage::fromData(e.photo).width() == 100);
        QCOMPARE(s.details(u"HR_员工家庭成员子表"_s, e.number).value(0).value(u"关系"_s).toString(), u"父亲"_s);
        // Two rows: the seeded manager and the employee just saved.
        QCOMPARE(w->list()->model()->rowCount(), 2);

        // A namesake is refused as the name box is left.
        QVERIFY(activate(w));
        click(w, u"新建"_s);
        typeChinese(f->text(u"员工姓名"_s), u"张三"_s);
        // Tab moves focus out of the name box, which checks the name against the saved 张三 and
        // empties the box.
        QTest::keyClick(f->text(u"员工姓名"_s), Qt::Key_Tab);
        QCOMPARE(t.prompts().last(), u"该员工已经设置过, 若是同名同姓请特别处理以作区别!"_s);
        QVERIFY(f->text(u"员工姓名"_s)->text().isEmpty());
    }

    void findAndShow() {
        TestDb t;
        seed(t);
        WindowTestHost host(t.ctx(), {registerFormsWindows, registerBasicWindows, registerStaffWindows});
        auto* w = qobject_cast<EmployeeFindWindow*>(host.openWindow(u"Hr_FindEmployeeInfoForm"_s, u"员工信息查询"_s));
        QVERIFY(activate(w));
        // Opened from its menu kind, the result list starts with the one seeded employee; the left
        // button empties it, and 查看 on an empty list only prompts.
        QCOMPARE(w->result()->model()->rowCount(), 1);
        QTest::mouseClick(w->leftButton(), Qt::LeftButton);
        QCOMPARE(w->result()->model()->rowCount(), 0);
        click(w, u"查看"_s);
        QCOMPARE(t.prompts().last(), u"没有可以查看的记录, 请先输入条件进行查询!"_s);
        // The 在职员工 option queries again and lists the seeded manager under the department's name.
        QTest::mouseClick(w->findChild<QRadioButton*>(u"在职员工"_s), Qt::LeftButton);
        QCOMPARE(w->result()->model()->value(0, u"部门名称"_s).toString(), u"印刷车间"_s);
        click(w, u"查看"_s);
        auto* show = host.window<EmployeeShowWindow>(u"HR_ShowEmployeeInfoForm"_s);
        QVERIFY(show);
        QCOMPARE(show->form()->text(u"员工姓名"_s)->text(), u"王主管"_s);
        // The display window shows the record, but its fields are read-only.
        QVERIFY(show->form()->text(u"员工姓名"_s)->isReadOnly());
    }

    // A person box of another window takes the name from the staff register.
    void purchaseBuyerFromRegister() {
        TestDb t;
        seed(t);
        WindowTestHost host(t.ctx(), {registerFormsWindows, registerBasicWindows, registerStaffWindows,
                                      registerPurchasingWindows});
        auto* w = qobject_cast<DataWindow*>(host.openWindow(u"Pur_EnterPurchasNoteForm"_s, u"采购单录入"_s));
        QVERIFY(activate(w));
        click(w, u"新建"_s);
        auto* buyer = qobject_cast<QLineEdit*>(w->field(u"采购人员"_s));
        QVERIFY(buyer);
        doubleClick(buyer);
        auto* picker = host.window<EmployeePicker>(u"Pub_ListEmployeeInfoForm"_s);
        QVERIFY(picker);
        // The picker keeps the caption of the window that opened it, and the picked name lands in
        // that window's 采购人员 box.
        QCOMPARE(picker->returnTag(), u"采购单录入"_s);
        doubleClickCell(picker->grid(), 0, u"员工姓名"_s);
        QCOMPARE(buyer->text(), u"王主管"_s);
    }
};

TARVIK_TEST_MAIN(TestEmployeeWindows)
#include "tst_employee_windows.moc"
