// Other-issue requests as the people concerned work them: the requester
// enters one with the pickers, the approver refuses or approves it in the
// approval window, the storekeeper issues it from the issue window; the
// query opens the display, which prints.
//
// With TARVIK_SHOTS (or TARVIK_SHOTS_DIR) set to a folder, the entry,
// approval and display windows are saved there as pictures and the printed
// request as other-request.pdf.

#include "basic/ui/BasicUiTest.h"
#include "core/ApprovalSwitches.h"
#include "support/GridInput.h"
#include "support/PdfText.h"
#include "support/PreviewInput.h"
#include "support/Shots.h"
#include "support/TestMain.h"
#include "support/WindowTestHost.h"
#include "warehouse/GoodsIssues.h"
#include "warehouse/OtherIssueRequests.h"
#include "warehouse/ui/IssueWindows.h"
#include "warehouse/ui/OtherRequestWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace tarvik {
void registerWarehouseWindows(WindowRegistry&);
} // namespace tarvik

namespace {

// Two departments; M1 (10 in stock at 12.5) and M2 (2 at 5) in warehouse 1801.
void seed(Database& db) {
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('D1', '制袋车间', '18')"_s);
    db.exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('D2', '机修车间', '18')"_s);
    for (const auto& [no, name, stock, cost] :
         QList<std::tuple<QString, QString, double, double>>{{u"M1"_s, u"BOPP印刷膜"_s, 10, 12.5},
                                                             {u"M2"_s, u"PE热封膜"_s, 2, 5}}) {
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 仓库编号, 机构编号) "
                u"VALUES (?, ?, '0.03*520', '公斤', '公斤', '1801', '18')"_s,
                {no, name});
        db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
                u"VALUES ('18', '1801', ?, ?, ?, ?)"_s,
                {no, stock, stock * cost, cost});
    }
}

// A request of 制袋车间 for 4 × M1 and 1.5 × M2, stored through the service.
QString storeRequest(TestDb& t) {
    OtherRequestService s(t.ctx());
    OtherRequest r;
    r.date = t.ctx().today();
    r.needed = r.date.addDays(1);
    r.department = u"制袋车间"_s;
    r.reason = u"设备维修"_s;
    r.requester = u"王五"_s;
    for (const auto& [m, q] : QList<QPair<QString, double>>{{u"M1"_s, 4}, {u"M2"_s, 1.5}}) {
        ResultOf<OtherRequestLine> l = s.materialLine(m);
        [&] { QVERIFY2(l, qPrintable(l.message())); }();
        if (!l) return {};
        OtherRequestLine line = l.value();
        line.requested = q;
        r.lines << line;
    }
    const ResultOf<QString> no = s.create(r);
    [&] { QVERIFY2(no, qPrintable(no.message())); }();
    return no ? no.value() : QString();
}

// A request waiting for approval (the organisation's switch on).
struct Waiting {
    Waiting() {
        seed(t.db());
        setApprovalSwitch(t.db(), u"18"_s, ApprovalSwitch::OtherIssueRequest, true);
        no = storeRequest(t);
    }
    // Approved through the service with these quantities of M1 and M2.
    void approve(double m1, double m2, const QString& remark) {
        OtherRequestService s(t.ctx());
        OtherRequest r = *s.load(no);
        r.lines[0].approved = m1;
        r.lines[1].approved = m2;
        const Result done = s.approve(no, remark, r.lines);
        QVERIFY2(done, qPrintable(done.message()));
    }
    TestDb t;
    QString no;
};

QString text(Database& db, const QString& sql, const QVariantList& values = {}) {
    return db.scalar(sql, values).toString();
}
double num(Database& db, const QString& sql, const QVariantList& values = {}) {
    return db.scalar(sql, values).toDouble();
}

struct Host : WindowTestHost {
    explicit Host(AppContext& ctx)
        : WindowTestHost(ctx, {registerFormsWindows, registerBasicWindows, registerWarehouseWindows}) {}
    // A window as its menu item opens it, made the active one.
    template <class W> W* menu(const QString& kind, const QString& caption) {
        auto* w = qobject_cast<W*>(openWindow(kind, caption));
        [&] {
            QVERIFY(w);
            QVERIFY(activate(w));
        }();
        return w;
    }
};

// The entry window with a request begun by Ctrl+N.
struct Entry {
    Entry(Host& host) : w(host.menu<OtherRequestWindow>(u"Lib_OtherOutRequestForm"_s, u"其他出库申请"_s)) {
        if (w) QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);
    }
    void pickDepartment(Host& host, const QString& code) {
        QTest::mouseDClick(w->departmentEdit(), Qt::LeftButton);
        auto* depts = host.window<PickerWindow>(u"Pub_ListDeptForm"_s);
        QVERIFY(depts);
        doubleClickCell(depts->grid(), depts->grid()->model()->findRow(u"部门编号"_s, code), u"部门编号"_s);
        QVERIFY(activate(w));
    }
    void pickMaterial(Host& host, const QString& material) {
        QVERIFY(activate(w));
        doubleClickEmptyArea(w->detail());
        auto* picker = host.window<PickerWindow>(u"Pub_ListMaterialInfoForm"_s);
        QVERIFY(picker);
        doubleClickCell(picker->grid(), picker->grid()->model()->findRow(u"物料编号"_s, material), u"物料编号"_s);
        QVERIFY(activate(w));
    }
    QLineEdit* edit(const QString& name) { return w->findChild<QLineEdit*>(name); }
    OtherRequestWindow* w;
};

} // namespace

class TestOtherRequestWindows : public QObject {
    Q_OBJECT
private slots:
    // A request entered by the requester: department from its picker,
    // reason and requester typed, two materials (one picked twice), the
    // quantities typed, Ctrl+S. Without the approval switch it is approved at once.
    void enteringARequest() {
        TestDb t;
        seed(t.db());
        Host host(t.ctx());
        Entry e(host);
        QVERIFY(e.w);
        QVERIFY(e.w->isNew());
        QCOMPARE(e.w->documentNo(), u"18OR20261213001"_s);
        QCOMPARE(e.w->dateEdit()->date(), t.ctx().today());
        QCOMPARE(e.w->findChild<QDateEdit*>(u"需要日期"_s)->date(), t.ctx().today().addDays(1));
        QCOMPARE(e.edit(u"填单人"_s)->text(), t.ctx().operatorName());
        QCOMPARE(QApplication::focusWidget(), e.w->departmentEdit());

        // The mouse over 保存 says what it does.
        QTest::mouseMove(e.w->button(u"保存"_s));
        QCOMPARE(e.w->hintText(), u"按下本钮将会保存记录，按CTRL+S也可以保存！"_s);

        e.pickDepartment(host, u"D1"_s);
        QCOMPARE(e.w->departmentEdit()->text(), u"制袋车间"_s);
        typeChinese(e.edit(u"申请原因"_s), u"设备维修"_s);
        typeChinese(e.edit(u"申请人"_s), u"王五"_s);
        e.pickMaterial(host, u"M1"_s);
        e.pickMaterial(host, u"M2"_s);
        e.pickMaterial(host, u"M1"_s);
        QCOMPARE(t.prompts().last(), u"该项物料已经存在, 不能重复选择!"_s);
        DataGrid* grid = e.w->detail();
        QCOMPARE(column(grid, u"物料描述"_s), (QStringList{u"BOPP印刷膜"_s, u"PE热封膜"_s}));
        QCOMPARE(column(grid, u"单位"_s), (QStringList{u"公斤"_s, u"公斤"_s}));
        QVERIFY(grid->view()->isColumnHidden(grid->model()->columnIndex(u"物料编号"_s)));
        typeIntoCell(grid, 0, u"申请数量"_s, u"4"_s);
        typeIntoCell(grid, 1, u"申请数量"_s, u"1.5"_s);
        saveShot(e.w, u"other-request-entry"_s);

        QVERIFY(activate(e.w));
        QTest::keyClick(e.w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!e.w->isNew(), qPrintable(t.prompts().texts().join(u"|"_s)));
        QVERIFY(t.prompts().saidText(OtherRequestService::savedMessage()));
        const QString no = e.w->documentNo();
        QCOMPARE(no, u"18OR20261213001"_s);
        Database& db = t.db();
        const QString header = u"SELECT %1 FROM Lib_其他出库申请单主表 WHERE 申请编号 = ?"_s;
        QCOMPARE(text(db, header.arg(u"申请部门"_s), {no}), u"制袋车间"_s);
        QCOMPARE(text(db, header.arg(u"申请原因"_s), {no}), u"设备维修"_s);
        QCOMPARE(text(db, header.arg(u"申请人"_s), {no}), u"王五"_s);
        QCOMPARE(text(db, header.arg(u"填单人"_s), {no}), t.ctx().operatorName());
        QCOMPARE(text(db, header.arg(u"审批人"_s), {no}), u"系统"_s);
        QCOMPARE(num(db, header.arg(u"通过标志"_s), {no}), 1.0);
        QCOMPARE(num(db, u"SELECT 申请数量 FROM Lib_其他出库申请单子表 WHERE 物料编号 = 'M2'"_s), 1.5);
        QCOMPARE(num(db, u"SELECT SUM(申请数量) FROM Lib_其他出库申请单子表 WHERE 申请编号 = ?"_s, {no}), 5.5);

        // Another request is begun only after this one was saved.
        QTest::keyClick(e.w, Qt::Key_N, Qt::ControlModifier);
        t.prompts().clear();
        QTest::keyClick(e.w, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(t.prompts().last(), u"您已经新建了一条记录, 请先完成该记录后再进行新建!"_s);
    }

    // A save missing a required field says which and puts the cursor there.
    void saveRefusalsFocusTheField_data() {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("no department") << u"申请部门"_s << u"请选择申请部门的信息, 这是必填项!"_s;
        QTest::newRow("no reason") << u"申请原因"_s << u"请填入申请原因, 这是必填项!"_s;
    }
    void saveRefusalsFocusTheField() {
        QFETCH(QString, missing);
        QFETCH(QString, message);
        TestDb t;
        seed(t.db());
        Host host(t.ctx());
        Entry e(host);
        if (missing != u"申请部门"_s) e.pickDepartment(host, u"D2"_s);
        if (missing != u"申请原因"_s) typeChinese(e.edit(u"申请原因"_s), u"样品"_s);
        e.pickMaterial(host, u"M1"_s);
        typeIntoCell(e.w->detail(), 0, u"申请数量"_s, u"1"_s);
        QVERIFY(activate(e.w));
        click(e.w, u"保存"_s);
        QCOMPARE(t.prompts().last(), message);
        QVERIFY(e.w->isNew());
        QCOMPARE(QApplication::focusWidget(), e.w->findChild<QWidget*>(missing));
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Lib_其他出库申请单主表"_s), 0);
    }

    // With the approval switch on, the request waits in the approval list.
    // A refusal needs a remark and leaves the window open; the refused
    // request stays listed. The approver then changes a quantity, deletes a
    // line and approves: the window closes and the list empties.
    void refusingAndApproving() {
        Waiting r;
        TestDb& t = r.t;
        const QString& no = r.no;
        Host host(t.ctx());
        auto* list = host.menu<OtherRequestListWindow>(u"Lib_ListOtherRequestCheckForm"_s, u"其他出库审批"_s);
        QVERIFY(list);
        QCOMPARE(column(list->result(), u"申请编号"_s), QStringList{no});
        doubleClickCell(list->result(), 0, u"申请部门"_s);
        QPointer<OtherRequestApprovalWindow> w = host.window<OtherRequestApprovalWindow>(u"Lib_CheckOtherRequestForm"_s);
        QVERIFY(w);
        QVERIFY(activate(w));
        QCOMPARE(w->findChild<QLineEdit*>(u"申请编号"_s)->text(), no);
        QVERIFY(w->findChild<QLineEdit*>(u"申请部门"_s)->isReadOnly());
        QCOMPARE(w->findChild<QLineEdit*>(u"申请部门"_s)->text(), u"制袋车间"_s);
        DataGrid* grid = w->lines();
        clickCell(grid, 0, u"物料描述"_s);
        QCOMPARE(w->hintText(), u"审批者可以直接修改申请物料的信息, 并可以删除! 然后选择通过本单即可!"_s);
        QCOMPARE(column(grid, u"物料描述"_s), (QStringList{u"BOPP印刷膜"_s, u"PE热封膜"_s}));
        QCOMPARE(grid->model()->value(0, u"单价"_s).toDouble(), 12.5);
        QCOMPARE(grid->model()->value(1, u"实有库存"_s).toDouble(), 2.0);
        QVERIFY(!w->approveBox()->isChecked());

        // refused with a blank remark: said, the cursor in the remark, nothing stored
        QTest::keyClicks(w->remarkEdit(), u"   "_s);
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"您既然不通过本申请单, 请写入审批意见, 让申请人重新申请!"_s);
        QCOMPARE(QApplication::focusWidget(), w->remarkEdit());
        QVERIFY(w && w->isVisible());
        Database& db = t.db();
        const QString header = u"SELECT %1 FROM Lib_其他出库申请单主表 WHERE 申请编号 = ?"_s;
        QCOMPARE(num(db, header.arg(u"审批标志"_s), {no}), 0.0);

        // refused with a remark: stored, the window stays, the request stays listed
        typeChinese(w->remarkEdit(), u"库存不足"_s);
        click(w, u"保存"_s);
        QVERIFY(w && w->isVisible());
        QCOMPARE(num(db, header.arg(u"审批标志"_s), {no}), 1.0);
        QCOMPARE(num(db, header.arg(u"通过标志"_s), {no}), 0.0);
        QCOMPARE(text(db, header.arg(u"审批意见"_s), {no}).trimmed(), u"库存不足"_s);
        QCOMPARE(text(db, header.arg(u"审批人"_s), {no}), t.ctx().operatorName());
        QCOMPARE(column(list->result(), u"申请编号"_s), QStringList{no});

        // approved with 3 of M1 and without M2
        typeIntoCell(grid, 0, u"审批数量"_s, u"3"_s);
        QCOMPARE(grid->footerText(u"金额合计"_s), u"37.50"_s);
        saveShot(w, u"other-request-approval"_s);
        clickCell(grid, 1, u"物料描述"_s);
        QTest::keyClick(grid->view(), Qt::Key_Delete);
        QCOMPARE(column(grid, u"物料描述"_s), QStringList{u"BOPP印刷膜"_s});
        QTest::mouseClick(w->approveBox(), Qt::LeftButton);
        QVERIFY(w->approveBox()->isChecked());
        t.prompts().clear();
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), OtherRequestService::approvedMessage());
        QTRY_VERIFY(!w || !w->isVisible());
        QCOMPARE(num(db, header.arg(u"通过标志"_s), {no}), 1.0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Lib_其他出库申请单子表 WHERE 申请编号 = ?"_s, {no}), 1);
        QCOMPARE(num(db, u"SELECT 审批数量 FROM Lib_其他出库申请单子表 WHERE 物料编号 = 'M1'"_s), 3.0);
        QCOMPARE(list->result()->model()->rowCount(), 0);

        // nothing left to look at
        QVERIFY(activate(list));
        t.prompts().clear();
        click(list, u"查看"_s);
        QCOMPARE(t.prompts().last(), u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s);
    }

    // An approval that cannot be stored (the request was deleted while the
    // window was open) says the service's reason, reports no success and
    // keeps the window open.
    void aFailedApprovalKeepsTheWindow() {
        Waiting r;
        TestDb& t = r.t;
        const QString& no = r.no;
        Host host(t.ctx());
        auto* list = host.menu<OtherRequestListWindow>(u"Lib_ListOtherRequestCheckForm"_s, u"其他出库审批"_s);
        QVERIFY(list);
        list->result()->selectRow(0);
        click(list, u"查看"_s);
        QPointer<OtherRequestApprovalWindow> w = host.window<OtherRequestApprovalWindow>(u"Lib_CheckOtherRequestForm"_s);
        QVERIFY(w);
        QVERIFY(activate(w));
        t.db().exec(u"DELETE FROM Lib_其他出库申请单子表 WHERE 申请编号 = ?"_s, {no});
        t.db().exec(u"DELETE FROM Lib_其他出库申请单主表 WHERE 申请编号 = ?"_s, {no});
        QTest::mouseClick(w->approveBox(), Qt::LeftButton);
        t.prompts().clear();
        click(w, u"保存"_s);
        QVERIFY(!t.prompts().texts().isEmpty());
        QVERIFY(!t.prompts().saidText(OtherRequestService::approvedMessage()));
        QVERIFY(w && w->isVisible());
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Lib_其他出库申请单子表"_s), 0);
    }

    // The issue window's "其他出库" takes an approved request from its picker:
    // a request still waiting is not offered; once approved it fills the
    // department and the approved quantities, and the issue marks it issued.
    void issuingARequest() {
        Waiting r;
        TestDb& t = r.t;
        const QString& no = r.no;
        Host host(t.ctx());
        auto* issue = host.menu<IssueWindow>(u"Lib_EnterOutLibNoteForm"_s, GoodsIssueService::entryFunction());
        QVERIFY(issue);
        QTest::keyClick(issue, Qt::Key_N, Qt::ControlModifier);
        auto* type = issue->findChild<QComboBox*>(u"出库类型"_s);
        type->setFocus();
        QTest::keyClick(type, Qt::Key_Home);
        for (int i = 0; i < type->count() && type->currentText() != u"其他出库"_s; ++i) QTest::keyClick(type, Qt::Key_Down);
        QCOMPARE(type->currentText(), u"其他出库"_s);
        auto* sourceButton = issue->findChild<QToolButton*>(u"对应单号按钮"_s);
        QTest::mouseClick(sourceButton, Qt::LeftButton);
        auto* picker = host.window<PickerWindow>(u"Pub_ListOtherRequestForm"_s);
        QVERIFY2(picker, qPrintable(t.prompts().texts().join(u"|"_s)));
        QCOMPARE(picker->windowTitle(), GoodsIssueService::entryFunction());
        QCOMPARE(picker->grid()->model()->rowCount(), 0);
        QTest::mouseClick(picker->chooseButton(), Qt::LeftButton);
        QCOMPARE(t.prompts().last(), u"没有可以选择的记录, 请先查询出记录再进行选择!"_s);

        r.approve(3, 1.5, u"同意"_s);
        QVERIFY(activate(issue));
        QTest::mouseClick(sourceButton, Qt::LeftButton);
        QCOMPARE(column(picker->grid(), u"申请编号"_s), QStringList{no});
        doubleClickCell(picker->grid(), 0, u"申请编号"_s);
        QVERIFY(activate(issue));
        QCOMPARE(issue->findChild<QLineEdit*>(u"对应单号"_s)->text(), no);
        auto* party = issue->findChild<LookupEdit*>(u"签收单位"_s);
        QCOMPARE(party->text(), u"制袋车间"_s);
        QCOMPARE(party->idStr(), u"D1"_s);
        QCOMPARE(column(issue->detail(), u"物料编号"_s), (QStringList{u"M1"_s, u"M2"_s}));
        QCOMPARE(issue->detail()->model()->value(0, u"出库数量"_s).toDouble(), 3.0);
        QCOMPARE(issue->detail()->model()->value(0, u"库存数量"_s).toDouble(), 10.0);

        QTest::keyClick(issue, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!issue->isNew(), qPrintable(t.prompts().texts().join(u"|"_s)));
        Database& db = t.db();
        const QString header = u"SELECT %1 FROM Lib_其他出库申请单主表 WHERE 申请编号 = ?"_s;
        QCOMPARE(num(db, header.arg(u"出库标志"_s), {no}), 1.0);
        QCOMPARE(text(db, header.arg(u"出库单号"_s), {no}), issue->documentNo());
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = 'M1'"_s), 7.0);
    }

    // The query lists the requests of its dates; a double-click opens the
    // display with the decision and both quantities, which prints from the preview.
    void queryShowsAndPrints() {
        Waiting r;
        TestDb& t = r.t;
        const QString& no = r.no;
        r.approve(3.5, 1, u"按实际用量"_s);

        Host host(t.ctx());
        auto* find = host.menu<OtherRequestListWindow>(u"Lib_FindOtherRequestForm"_s, u"其他出库查询"_s);
        QVERIFY(find);
        QCOMPARE(find->findChild<QDateEdit*>(u"日期(起)"_s)->date(), t.ctx().today().addDays(-30));
        QCOMPARE(column(find->result(), u"申请编号"_s), QStringList{no});
        doubleClickCell(find->result(), 0, u"申请人"_s);
        auto* show = host.window<OtherRequestWindow>(u"Lib_ShowOtherRequestForm"_s);
        QVERIFY(show);
        QCOMPARE(show->documentNo(), no);
        QCOMPARE(show->departmentEdit()->text(), u"制袋车间"_s);
        QVERIFY(show->approvedBox()->isChecked());
        QCOMPARE(show->approvalRemarkEdit()->text(), u"按实际用量"_s);
        QCOMPARE(show->detail()->model()->value(0, u"申请数量"_s).toDouble(), 4.0);
        QCOMPARE(show->detail()->model()->value(0, u"审批数量"_s).toDouble(), 3.5);
        QVERIFY(!show->button(u"保存"_s));
        saveShot(show, u"other-request-display"_s);

        QVERIFY(activate(show));
        const QString pdf = t.tempDir() + u"/request.pdf"_s;
        t.prompts().fileAnswers.enqueue(pdf);
        savePreviewAsPdf();
        click(show, u"打印"_s);
        const QString printed = pdfText(pdf);
        QVERIFY2(!printed.isEmpty(), qPrintable(t.prompts().texts().join(u"|"_s)));
        QString dir = qEnvironmentVariable("TARVIK_SHOTS");
        if (dir.isEmpty()) dir = qEnvironmentVariable("TARVIK_SHOTS_DIR");
        if (!dir.isEmpty()) {
            QFile::remove(dir + u"/other-request.pdf"_s);
            QFile::copy(pdf, dir + u"/other-request.pdf"_s);
        }
        for (const QString& s : {no, u"制袋车间"_s, u"BOPP印刷膜"_s, u"设备维修"_s})
            QVERIFY2(printed.contains(s), qPrintable(s + u" in "_s + printed));
    }
};

TARVIK_TEST_MAIN(TestOtherRequestWindows)
#include "tst_other_request_windows.moc"
