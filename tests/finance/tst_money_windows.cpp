// A receipt entered as a user enters it: keys and clicks in the entry window
// and its pickers; then the cash journal lists it and F5 opens it.

#include "basic/Organisation.h"
#include "finance/OpenItems.h"
#include "finance/ui/MoneyWindows.h"
#include "forms/LookupEdit.h"
#include "forms/PickerWindow.h"
#include "forms/WindowRegistry.h"
#include "support/GridInput.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace tarvik {
void registerBasicWindows(WindowRegistry& registry);
void registerFormsWindows(WindowRegistry& registry);
void registerFinanceWindows(WindowRegistry& registry);
} // namespace tarvik

namespace {

void seed(TestDb& t) {
    AccountRecord a{u"XJ"_s, u"现金"_s, u"本公司"_s, u"现金账户"_s, 800.00, true};
    QVERIFY(AccountService(t.ctx()).create(a));
    t.db().exec(
        u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('KH001', '宏达食品', '18')"_s);
    for (const auto& [doc, amount] :
         {std::pair{u"18SG20261213001"_s, 120.00}, std::pair{u"18SG20261213002"_s, 80.00}}) {
        ReceivableItem r;
        r.clientNo = u"KH001"_s;
        r.orderNo = u"CUST-1"_s;
        r.refNo = doc;
        r.amount = amount;
        r.date = QDate(2026, 12, 1);
        r.documentKind = u"送货单"_s;
        addReceivable(t.ctx(), r);
    }
}

// Opens the windows for one another, as the main window does.
class Host : public WindowHost {
public:
    explicit Host(AppContext& ctx) : m_ctx(ctx) {
        registerFormsWindows(m_registry);
        registerBasicWindows(m_registry);
        registerFinanceWindows(m_registry);
    }
    ~Host() override {
        for (const QPointer<FunctionWindow>& w : std::as_const(m_open))
            delete w.data();
    }
    FunctionWindow* openWindow(const QString& kind, const QString& caption) override {
        QPointer<FunctionWindow>& w = m_open[kind];
        if (!w) {
            w = m_registry.create(kind, m_ctx);
            w->setHost(this);
        }
        w->setWindowTitle(caption);
        w->show();
        return w;
    }
    template <class W> W* window(const QString& kind) { return qobject_cast<W*>(m_open.value(kind).data()); }

private:
    AppContext& m_ctx;
    WindowRegistry m_registry;
    QHash<QString, QPointer<FunctionWindow>> m_open;
};

// Chinese text as an input method commits it.
void typeChinese(QWidget* edit, const QString& text) {
    edit->setFocus();
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(edit, &e);
}

void choose(PickerWindow* picker, int row, const QString& column) {
    clickCell(picker->grid(), row, column);
    QTest::mouseClick(picker->chooseButton(), Qt::LeftButton);
}

} // namespace

class TestMoneyWindows : public QObject {
    Q_OBJECT
private slots:
    void receiptByKeysAndClicks() {
        TestDb t;
        seed(t);
        Host host(t.ctx());
        auto* w = qobject_cast<MoneyWindow*>(host.openWindow(u"Cas_EnterGetMemoryForm"_s, u"收款单录入"_s));
        QVERIFY(w && activate(w));
        QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w->documentNo(), u"18GM20261213001"_s);
        QWidget* amount = w->header()->widget(u"收款金额"_s);
        QCOMPARE(QApplication::focusWidget(), amount);

        // Lines before the amount: refused, the focus on the amount.
        doubleClickEmptyArea(w->detail());
        QCOMPARE(t.prompts().last(), u"请先输入收款金额, 然后再进行对应的单据!"_s);

        QVERIFY(activate(w));
        amount->setFocus();
        QTest::keyClicks(amount, u"150"_s);
        QComboBox* account = w->header()->combo(u"账号"_s);
        account->setFocus();
        QTest::keyClick(account, Qt::Key_Down);
        QCOMPARE(w->header()->text(u"类型"_s), u"现金"_s);
        typeChinese(w->header()->lineEdit(u"款项摘要"_s), u"货款"_s);

        QTest::mouseDClick(w->header()->lookup(u"付款人"_s), Qt::LeftButton);
        auto* clients = host.window<PickerWindow>(u"Pub_ListClientForm"_s);
        QVERIFY(clients);
        choose(clients, 0, u"客户名称"_s);
        QCOMPARE(w->header()->code(u"付款人"_s), u"KH001"_s);

        // Both items; the picker stays open and refuses the first again.
        QVERIFY(activate(w));
        doubleClickEmptyArea(w->detail());
        auto* items = host.window<PickerWindow>(u"Pub_ListMustGetListForm"_s);
        QVERIFY2(items, qPrintable(t.prompts().texts().join(u'|')));
        QCOMPARE(items->grid()->model()->rowCount(), 2);
        choose(items, 0, u"对应单号"_s);
        choose(items, 1, u"对应单号"_s);
        choose(items, 0, u"对应单号"_s);
        QCOMPARE(t.prompts().last(), u"该应收款信息已经在本收款单被选择过, 不能重复选择!"_s);
        RowModel* lines = w->detail()->model();
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(lines->value(1, u"收款金额"_s).toDouble(), 80.00);

        // 120.00 + 80.00 is not 150.00: refused, nothing written.
        QVERIFY(activate(w));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompts().last(), u"您所选择的单据的金额不等于您输入的收款单的金额！"_s);
        QVERIFY(w->isNew());

        typeIntoCell(w->detail(), 1, u"收款金额"_s, u"30"_s);
        QCOMPARE(w->detail()->footerText(u"收款金额"_s), u"150.00"_s);
        QVERIFY(activate(w));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!w->isNew(), qPrintable(t.prompts().texts().join(u'|')));
        QCOMPARE(t.prompts().last(), u"收款单保存成功，并已记入对应的日记帐！"_s);
        QCOMPARE(t.db()
                     .scalar(u"SELECT 收款金额 FROM Cas_收款单主表 WHERE 收款单号 = '18GM20261213001'"_s)
                     .toDouble(),
                 150.00);
        QCOMPARE(t.db().scalar(u"SELECT 账户余额 FROM Bas_帐户信息表 WHERE 账户编号 = 'XJ'"_s).toDouble(),
                 950.00);
        QCOMPARE(openReceivables(t.ctx(), u"KH001"_s).value(0).open, 50.00);

        // Printing a new receipt before it is saved is refused.
        QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);
        QTest::mouseClick(w->button(u"打印"_s), Qt::LeftButton);
        QCOMPARE(t.prompts().last(), u"请先保存本单再按打印！"_s);

        // The cash journal lists the opening and the receipt with their sums; F5 opens it.
        auto* journal =
            qobject_cast<JournalWindow*>(host.openWindow(u"Cas_FindCashDiaryForm"_s, u"现金日记帐"_s));
        QVERIFY(journal && activate(journal));
        QTest::mouseClick(journal->button(u"查询"_s), Qt::LeftButton);
        DataGrid* grid = journal->result();
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->value(1, u"余额"_s).toDouble(), 950.00);
        QCOMPARE(grid->footerText(u"借方金额"_s), u"150.00"_s);
        clickCell(grid, 1, u"摘要"_s);
        QTest::keyClick(grid->view(), Qt::Key_F5);
        auto* shown = host.window<MoneyWindow>(u"Cas_ShowGetMemoryForm"_s);
        QVERIFY(shown);
        QCOMPARE(shown->windowTitle(), u"现金日记帐"_s);
        QCOMPARE(shown->documentNo(), u"18GM20261213001"_s);
        QCOMPARE(shown->detail()->model()->rowCount(), 2);
        QCOMPARE(shown->header()->text(u"付款人"_s), u"宏达食品"_s);
    }

    // A payment for goods without lines is refused; the payee picker brings
    // the provider's account; the query lists what was saved and opens it.
    void paymentWithoutLinesThenOther() {
        TestDb t;
        seed(t);
        t.db().exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 帐号, 机构编号) "
                    u"VALUES ('GYS001', '华东塑胶原料公司', '6222-88', '18')"_s);
        Host host(t.ctx());
        auto* w = qobject_cast<MoneyWindow*>(host.openWindow(u"Cas_EnterPayMemoryForm"_s, u"付款单录入"_s));
        QVERIFY(w && activate(w));
        QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), u"320.4"_s);
        QComboBox* account = w->header()->combo(u"账号"_s);
        account->setFocus();
        QTest::keyClick(account, Qt::Key_Down);
        typeChinese(w->header()->lineEdit(u"款项摘要"_s), u"运费"_s);
        QTest::mouseClick(w->header()->button(u"收款人"_s), Qt::LeftButton);
        auto* providers = host.window<PickerWindow>(u"Pub_ListProviderForm"_s);
        QVERIFY(providers);
        choose(providers, 0, u"供应商名称"_s);
        QCOMPARE(w->header()->text(u"收款人账号"_s), u"6222-88"_s);

        QVERIFY(activate(w));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompts().last(), u"付款单没有选择对应的采购单"_s);
        QVERIFY(w->isNew());
        QComboBox* category = w->header()->combo(u"款项类别"_s);
        category->setFocus();
        QTest::keyClick(category, Qt::Key_Down); // 预付货款
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompts().last(), u"付款单保存成功，并已记入对应的日记帐！"_s);
        QCOMPARE(t.db().scalar(u"SELECT 账户余额 FROM Bas_帐户信息表 WHERE 账户编号 = 'XJ'"_s).toDouble(),
                 479.60);

        auto* find =
            qobject_cast<MoneyFindWindow*>(host.openWindow(u"Cas_FindPayMemoryForm"_s, u"付款单查询"_s));
        QVERIFY(find && activate(find));
        QTest::mouseClick(find->button(u"查询"_s), Qt::LeftButton);
        QCOMPARE(find->result()->model()->rowCount(), 1);
        QCOMPARE(find->result()->footerText(u"付款金额"_s), u"320.40"_s);
        doubleClickCell(find->result(), 0, u"付款单号"_s);
        auto* shown = host.window<MoneyWindow>(u"Cas_ShowPayMemoryForm"_s);
        QVERIFY(shown);
        QCOMPARE(shown->windowTitle(), u"付款单查询"_s);
        QCOMPARE(shown->header()->text(u"款项类别"_s), u"预付货款"_s);
        QCOMPARE(shown->header()->text(u"类型"_s), u"现金"_s);
    }
};

TARVIK_TEST_MAIN(TestMoneyWindows)
#include "tst_money_windows.moc"
