// The purchase return windows as a user works them: a return entered from a
// received order, approved or deleted from the approval list, found, shown
// and printed. With TARVIK_SHOTS (or TARVIK_SHOTS_DIR) set to a folder the
// entry with its lines is saved there as a picture, with the printouts of a
// seven-line and an eight-line return as PDFs.

#include "basic/ui/BasicUiTest.h"
#include "core/Rights.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/PurchaseReturns.h"
#include "purchasing/ui/PurchaseReturnWindows.h"
#include "support/GridInput.h"
#include "support/PdfText.h"
#include "support/PreviewInput.h"
#include "support/Shots.h"
#include "support/TestMain.h"
#include "support/WindowTestHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPointer>

namespace tarvik {
void registerPurchasingWindows(WindowRegistry&);
} // namespace tarvik

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

const QString kProvider = u"GYS001"_s;
const QString kOther = u"GYS002"_s;
const QString kOrderPicker = u"Pub_ListReturnablePurchasForm"_s;
const QString kTooMuch = u"您输入的购退数量大于采购数量，这是不正确的，请重新输入！"_s;

struct Host : BasicHost {
    explicit Host(AppContext& ctx) : BasicHost(ctx) { registerPurchasingWindows(registry()); }
};

const QStringList kMaterials{u"BOPP光膜"_s, u"PE热封膜"_s, u"复合胶水"_s, u"CPP镀铝膜"_s,
                             u"PET印刷膜"_s, u"油墨稀释剂"_s, u"纸管"_s, u"缠绕膜"_s};

QString material(int i) { return u"180%1"_s.arg(i + 1, 2, 10, QChar(u'0')); }

// Eight materials (bought in boxes of 2 kg) and two suppliers.
void seed(TestDb& t) {
    Database& db = t.db();
    for (int i = 0; i < kMaterials.size(); ++i)
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 采购换算, 仓库编号, 机构编号) "
                u"VALUES (?, ?, ?, 'kg', 'kg', 2, '1801', '18')"_s,
                {material(i), kMaterials[i], u"规格%1"_s.arg(i + 1)});
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES (?, '华东塑胶原料公司', '18')"_s,
            {kProvider});
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES (?, '南方包装材料厂', '18')"_s, {kOther});
}

// An order of the first `lines` materials (10 each at 2.5) from `provider`,
// received in full as the goods receipt books it.
QString receivedOrder(TestDb& t, const QString& provider, int lines) {
    PurchaseOrder o;
    o.provider = provider;
    for (int i = 0; i < lines; ++i) {
        PurchaseLine l;
        l.material = material(i);
        l.unit = u"箱"_s;
        l.quantity = 10;
        l.price = 2.5;
        o.lines << l;
    }
    const ResultOf<QString> no = PurchaseOrderService(t.ctx()).create(o);
    if (!no) qWarning() << no.message();
    t.db().exec(u"UPDATE Pur_采购单子表 SET 已到货量 = 采购数量 WHERE 采购单号 = ?"_s, {no.value()});
    t.db().exec(u"UPDATE Pur_采购单主表 SET 入库标志 = 1 WHERE 采购单号 = ?"_s, {no.value()});
    return no.value();
}

// A return of every line of the order, `quantity` of each.
QString storedReturn(TestDb& t, const QString& order, double quantity) {
    PurchaseReturnService s(t.ctx());
    ResultOf<PurchaseReturn> r = s.fromOrder(order);
    if (!r) return {};
    PurchaseReturn ret = r.value();
    ret.date = t.ctx().today();
    ret.reason = u"卷芯受潮"_s;
    for (PurchaseReturnLine& l : ret.lines) l.quantity = quantity;
    const ResultOf<QString> no = s.create(ret);
    return no ? no.value() : QString();
}

PurchaseReturnWindow* shownReturn() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<PurchaseReturnWindow*>(w); r && r->isVisible() && !r->button(u"保存"_s)) return r;
    return nullptr;
}

void copyToShots(const QString& file, const QString& name) {
    QString dir = qEnvironmentVariable("TARVIK_SHOTS");
    if (dir.isEmpty()) dir = qEnvironmentVariable("TARVIK_SHOTS_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QFile::remove(dir + u"/"_s + name);
    QFile::copy(file, dir + u"/"_s + name);
}

} // namespace

class TestPurchaseReturnWindows : public QObject {
    Q_OBJECT
private slots:
    // A return entered from a received order of the chosen supplier: the
    // order picker offers only that supplier's orders, the order brings its
    // lines, a quantity beyond what arrived is reset with the message, one
    // equal to it is taken, and the save stores only the lines returned.
    void enteringAReturnFromAnOrder() {
        TestDb t;
        seed(t);
        const QString order = receivedOrder(t, kProvider, 2);
        const QString otherOrder = receivedOrder(t, kOther, 1);
        Host host(t.ctx());
        auto* w = host.open<PurchaseReturnWindow>(u"Pur_EnterPurchasExitNoteForm"_s, u"购退单录入"_s);
        QVERIFY(w);
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"您没有新建购退单，无需进行保存操作！"_s);

        QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(w->isNew());
        QCOMPARE(w->documentNo(), u"18PE20261213001"_s);
        QCOMPARE(QApplication::focusWidget(), w->providerEdit());
        click(w, u"新建"_s);
        QCOMPARE(t.prompts().last(), u"您已经新建一项新的单据，但还没有保存，若不想保存请按“重做”后再按新建！"_s);

        QTest::mouseDClick(w->providerEdit(), Qt::LeftButton);
        PickerWindow* providers = host.picker(u"Pub_ListProviderForm"_s);
        QVERIFY(providers);
        doubleClickCell(providers->grid(), providers->grid()->model()->findRow(u"供应商编号"_s, kProvider),
                        u"供应商编号"_s);
        QCOMPARE(w->providerEdit()->idStr(), kProvider);

        QVERIFY(activate(w));
        QTest::mouseDClick(w->orderEdit(), Qt::LeftButton);
        PickerWindow* orders = host.picker(kOrderPicker);
        QVERIFY(orders && orders->isVisible());
        QCOMPARE(column(orders->grid(), u"采购单号"_s), QStringList{order});
        doubleClickCell(orders->grid(), 0, u"采购单号"_s);
        QCOMPARE(w->orderEdit()->text(), order);
        QCOMPARE(w->providerEdit()->text(), u"华东塑胶原料公司"_s);
        RowModel* lines = w->detail()->model();
        QCOMPARE(column(w->detail(), u"物料描述"_s), (QStringList{kMaterials[0], kMaterials[1]}));
        QCOMPARE(lines->value(0, u"采购数量"_s).toDouble(), 10.0);
        QCOMPARE(lines->value(0, u"购退数量"_s).toDouble(), 0.0);
        QVERIFY(w->detail()->view()->isColumnHidden(lines->columnIndex(u"物料编号"_s)));

        QVERIFY(activate(w));
        typeChinese(w->findChild<QLineEdit*>(u"退货原因"_s), u"卷芯受潮"_s);
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompts().last(), u"您所输入的购退单的物料信息中没有一条是有购退可能，不能保存！"_s);
        QVERIFY(w->isNew());

        t.prompts().clear();
        typeIntoCell(w->detail(), 0, u"购退数量"_s, u"10.001"_s);
        QCoreApplication::processEvents(); // the message follows once the cell's editor has closed
        QCOMPARE(t.prompts().last(), kTooMuch);
        QCOMPARE(lines->value(0, u"购退数量"_s).toDouble(), 0.0);
        t.prompts().clear();
        typeIntoCell(w->detail(), 0, u"购退数量"_s, u"10"_s);
        QVERIFY(!t.prompts().saidText(kTooMuch));
        QCOMPARE(lines->value(0, u"金额合计"_s).toDouble(), 25.0);
        QCOMPARE(w->detail()->footerText(u"金额合计"_s), u"25.00"_s);
        typeIntoCell(w->detail(), 0, u"备注"_s, u"2box"_s);

        auto* settlement = w->findChild<QComboBox*>(u"支付方式"_s);
        QCOMPARE(settlement->currentText(), u"待付"_s);
        settlement->setFocus();
        QTest::keyClick(settlement, Qt::Key_Down);
        QCOMPARE(settlement->currentText(), u"即结"_s);
        QCOMPARE(w->findChild<QComboBox*>(u"处理方式"_s)->currentText(), u"退款"_s);
        saveShot(w, u"购退单录入"_s);

        QVERIFY(activate(w));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!w->isNew(), qPrintable(t.prompts().texts().join(u'|')));
        QCOMPARE(t.prompts().last(), PurchaseReturnService::savedMessage());
        Database& db = t.db();
        Query h(db, u"SELECT 供应商编号, 采购单号, 购退原因, 结算方式, 处理方式, 创建人 FROM Pur_购退单主表 WHERE 购退单号 = ?"_s);
        h.bind(w->documentNo()).exec();
        QVERIFY(h.next());
        QCOMPARE((QStringList{h.text(0), h.text(1), h.text(2), h.text(3), h.text(4), h.text(5)}),
                 (QStringList{kProvider, order, u"卷芯受潮"_s, u"即结"_s, u"退款"_s, t.ctx().operatorName()}));
        Query l(db, u"SELECT 物料编号, 购退数量, 存贮数量, 单价, 金额合计, 备注 FROM Pur_购退单子表 WHERE 购退单号 = ?"_s);
        l.bind(w->documentNo()).exec();
        QVERIFY(l.next());
        QCOMPARE(l.text(0), material(0));
        QCOMPARE((QList<double>{l.num(1), l.num(2), l.num(3), l.num(4)}), (QList<double>{10, 20, 2.5, 25}));
        QCOMPARE(l.text(5), u"2box"_s);
        QVERIFY(!l.next());

        // With no supplier chosen every supplier's order is offered and
        // brings its supplier; another supplier chosen then drops the order.
        QVERIFY(activate(w));
        click(w, u"新建"_s);
        QTest::mouseDClick(w->orderEdit(), Qt::LeftButton);
        DataGrid* offered = host.picker(kOrderPicker)->grid();
        QCOMPARE(column(offered, u"采购单号"_s), (QStringList{order, otherOrder}));
        doubleClickCell(offered, 1, u"采购单号"_s);
        QCOMPARE(w->providerEdit()->idStr(), kOther);
        QCOMPARE(lines->rowCount(), 1);
        QVERIFY(activate(w));
        QTest::mouseDClick(w->providerEdit(), Qt::LeftButton);
        providers = host.picker(u"Pub_ListProviderForm"_s);
        QVERIFY(providers);
        doubleClickCell(providers->grid(), providers->grid()->model()->findRow(u"供应商编号"_s, kProvider),
                        u"供应商编号"_s);
        QCOMPARE(w->providerEdit()->idStr(), kProvider);
        QVERIFY(w->orderEdit()->text().isEmpty());
        QCOMPARE(lines->rowCount(), 0);

        // 重做 abandons an open return.
        QTest::mouseDClick(w->orderEdit(), Qt::LeftButton);
        doubleClickCell(host.picker(kOrderPicker)->grid(), 0, u"采购单号"_s);
        QVERIFY(lines->rowCount() > 0);
        click(w, u"重做"_s);
        QVERIFY(!w->isNew());
        QCOMPARE(lines->rowCount(), 0);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Pur_购退单主表"_s).toInt(), 1);
    }

    // The approval list: 审批 opens the return read-only with 同意购退
    // ticked for good, 保存 approves and closes; a return approved
    // meanwhile keeps the window open with the service's word, and it cannot
    // be deleted either; an undecided one is deleted after the question.
    void approvingAndDeletingFromTheList() {
        TestDb t;
        seed(t);
        t.db().exec(u"UPDATE Sys_业务流程控制表 SET 购退单审批 = 1 WHERE 机构编号 = '18'"_s);
        const QString order = receivedOrder(t, kProvider, 2);
        QStringList returns;
        for (int i = 0; i < 3; ++i) returns << storedReturn(t, order, 1);
        QVERIFY2(!returns.contains(QString()), "the service stored no return");

        Host host(t.ctx());
        auto* list = host.open<QueryWindow>(u"Pur_ListPurchasExitNoteForm"_s, u"购退单审批"_s);
        QVERIFY(list);
        QCOMPARE(column(list->result(), u"购退单号"_s), returns);
        QCOMPARE(list->result()->model()->value(0, u"供应商名称"_s).toString(), u"华东塑胶原料公司"_s);

        doubleClickCell(list->result(), 0, u"购退单号"_s);
        QPointer<PurchaseReturnApprovalWindow> w =
            qobject_cast<PurchaseReturnApprovalWindow*>(host.openWindow(u"Pur_CheckPurchasExitNoteForm"_s, u"购退单审批"_s));
        QVERIFY(w);
        QCOMPARE(w->findChild<QLineEdit*>(u"购退单号"_s)->text(), returns[0]);
        QCOMPARE(w->lines()->model()->rowCount(), 2);
        QVERIFY(w->approveBox()->isChecked() && !w->approveBox()->isEnabled());
        QVERIFY(activate(w));
        typeChinese(w->remarkEdit(), u"同意退回"_s);
        saveShot(w, u"购退单审批"_s);
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), PurchaseReturnService::approvedMessage());
        QVERIFY(!w || !w->isVisible());
        Query q(t.db(), u"SELECT 审批标志, 通过标志, 审批人, 审批意见 FROM Pur_购退单主表 WHERE 购退单号 = ?"_s);
        q.bind(returns[0]).exec();
        QVERIFY(q.next());
        QCOMPARE((QStringList{q.text(0), q.text(1), q.text(2), q.text(3)}),
                 (QStringList{u"1"_s, u"1"_s, t.ctx().operatorName(), u"同意退回"_s}));
        QCOMPARE(column(list->result(), u"购退单号"_s), returns.mid(1));

        // Approved at another workstation while its window was open.
        QVERIFY(activate(list));
        clickCell(list->result(), 0, u"购退单号"_s);
        click(list, u"审批"_s);
        w = qobject_cast<PurchaseReturnApprovalWindow*>(host.openWindow(u"Pur_CheckPurchasExitNoteForm"_s, u"购退单审批"_s));
        QVERIFY(w && w->isVisible());
        QVERIFY(PurchaseReturnService(t.ctx()).approve(returns[1], {}));
        t.prompts().clear();
        QVERIFY(activate(w));
        click(w, u"保存"_s);
        QVERIFY(!t.prompts().said.isEmpty());
        QVERIFY(!t.prompts().saidText(PurchaseReturnService::approvedMessage()));
        QVERIFY(w && w->isVisible());

        // The list still shows it: 删除 asks, is refused, and the list shows what is left.
        QVERIFY(activate(list));
        clickCell(list->result(), 0, u"购退单号"_s);
        t.prompts().clear();
        click(list, u"删除"_s);
        QCOMPARE(t.prompts().texts(),
                 (QStringList{u"真的要删除选中的购退单吗？"_s, u"该购退单已审批通过, 不能删除该购退单!"_s}));
        QVERIFY(t.db().exists(u"SELECT 1 FROM Pur_购退单主表 WHERE 购退单号 = ?"_s, {returns[1]}));
        QCOMPARE(column(list->result(), u"购退单号"_s), QStringList{returns[2]});

        clickCell(list->result(), 0, u"购退单号"_s);
        click(list, u"删除"_s);
        QVERIFY(!t.db().exists(u"SELECT 1 FROM Pur_购退单主表 WHERE 购退单号 = ?"_s, {returns[2]}));
        QVERIFY(!t.db().exists(u"SELECT 1 FROM Pur_购退单子表 WHERE 购退单号 = ?"_s, {returns[2]}));
        QVERIFY(t.db().exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = ?"_s,
                              {u"删除购退单, 购退单号: "_s + returns[2]}));
        QCOMPARE(list->result()->model()->rowCount(), 0);
        click(list, u"删除"_s);
        QCOMPARE(t.prompts().last(), u"没有可以删除的购退单, 请查询清楚!"_s);

        // Without the right 删除 nothing is asked and nothing deleted.
        const QString kept = storedReturn(t, order, 1);
        t.addUser(u"180002"_s, u"李四"_s, {{PurchaseReturnService::approvalFunction(), u"新建,修改,打印"_s}});
        t.actAs(u"180002"_s);
        click(list, u"查询"_s);
        clickCell(list->result(), 0, u"购退单号"_s);
        t.prompts().clear();
        click(list, u"删除"_s);
        QCOMPARE(t.prompts().texts(), QStringList{noRightMessage()});
        QVERIFY(t.db().exists(u"SELECT 1 FROM Pur_购退单主表 WHERE 购退单号 = ?"_s, {kept}));
    }

    // The query lists the last 30 days' returns; 查看 shows one, whose 打印
    // prints the boxed slip up to seven lines and the A4 list beyond.
    void findingShowingAndPrinting() {
        TestDb t;
        seed(t);
        const QString seven = storedReturn(t, receivedOrder(t, kProvider, 7), 1.5);
        const QString eight = storedReturn(t, receivedOrder(t, kOther, 8), 2);
        QVERIFY2(!seven.isEmpty() && !eight.isEmpty(), "the service stored no return");

        Host host(t.ctx());
        auto* find = host.open<QueryWindow>(u"Pur_FindPurchasExitNoteForm"_s, u"购退单查询"_s);
        QVERIFY(find);
        QCOMPARE(find->findChild<QDateEdit*>(u"日期(起)"_s)->date(), QDate(2026, 11, 13));
        QCOMPARE(column(find->result(), u"购退单号"_s), (QStringList{seven, eight}));
        saveShot(find, u"购退单查询"_s);

        // The boxed slip writes the total in fen; the A4 list in capital figures.
        const auto print = [&](int row, const QString& number, const QString& total, const QString& file) {
            QVERIFY(activate(find));
            doubleClickCell(find->result(), row, u"购退单号"_s);
            PurchaseReturnWindow* shown = shownReturn();
            QVERIFY(shown);
            QCOMPARE(shown->documentNo(), number);
            QVERIFY(!shown->headerArea()->isEnabled());
            const QString pdf = t.tempDir() + u"/"_s + file;
            t.prompts().fileAnswers.enqueue(pdf);
            savePreviewAsPdf();
            click(shown, u"打印"_s);
            const QString text = pdfText(pdf);
            QVERIFY2(!text.isEmpty(), qPrintable(t.prompts().texts().join(u'|')));
            QVERIFY2(text.contains(number) && text.contains(total), qPrintable(text));
            copyToShots(pdf, file);
            saveShot(shown, u"购退单查看"_s);
        };
        print(0, seven, u"￥2625"_s, u"购退单-7行.pdf"_s);
        QCOMPARE(shownReturn()->detail()->model()->rowCount(), 7);
        QCOMPARE(shownReturn()->findChild<LookupEdit*>(u"供应商名称"_s)->text(), u"华东塑胶原料公司"_s);
        print(1, eight, u"肆拾元整"_s, u"购退单-8行.pdf"_s);
        QCOMPARE(shownReturn()->detail()->model()->rowCount(), 8);

        // Narrowed to nothing, 查看 says there is nothing to see.
        QVERIFY(activate(find));
        auto* text = find->findChild<QLineEdit*>(u"查询条件"_s);
        typeChinese(text, u"没有这种'物料"_s);
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(find->result()->model()->rowCount(), 0);
        click(find, u"查看"_s);
        QCOMPARE(t.prompts().last(), u"没有可供选择的记录，请先查询出可选择记录再进行选择查看！"_s);
    }
};

TARVIK_TEST_MAIN(TestPurchaseReturnWindows)
#include "tst_purchase_return_windows.moc"
