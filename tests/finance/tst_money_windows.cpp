// Receipts and payments entered as a new user enters them: keys and clicks in
// the entry windows and their pickers; the saved documents and the cash
// journal print; the journal lists the receipt and F5 opens it.
//
// With TARVIK_SHOTS set to a folder, the entry window and the journal are
// saved there as pictures.

#include "basic/Organisation.h"
#include "finance/OpenItems.h"
#include "finance/ui/MoneyWindows.h"
#include "forms/LookupEdit.h"
#include "forms/PickerWindow.h"
#include "forms/WindowRegistry.h"
#include "support/GridInput.h"
#include "support/PdfText.h"
#include "support/Shots.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace tarvik {
void registerBasicWindows(WindowRegistry& registry);
void registerFormsWindows(WindowRegistry& registry);
void registerFinanceWindows(WindowRegistry& registry);
} // namespace tarvik

namespace {

// Gives organisation 18 a cash account XJ opening at 800.00, and gives client KH001 two open
// receivables of 120.00 and 80.00 for the receipt test to pick. Both receivables share order
// CUST-1 and kind 送货单, which the printout checks later.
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
    // Registers the forms, basic and finance windows, so openWindow can build any window that one
    // of these opens for another, such as the pickers and the show windows.
    explicit Host(AppContext& ctx) : m_ctx(ctx) {
        registerFormsWindows(m_registry);
        registerBasicWindows(m_registry);
        registerFinanceWindows(m_registry);
    }
    // Deletes the windows still alive; a QPointer reads null for any window already destroyed, so
    // none is deleted twice.
    ~Host() override {
        for (const QPointer<FunctionWindow>& w : std::as_const(m_open))
            delete w.data();
    }
    // Keeps one window per kind: a second request reuses the living window and only resets its
    // caption, so window<W> finds the same object the tested window opened.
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
    // Null when no window of that kind was opened, when it has been destroyed, or when it is not a
    // W.
    template <class W> W* window(const QString& kind) { return qobject_cast<W*>(m_open.value(kind).data()); }

private:
    AppContext& m_ctx;
    WindowRegistry m_registry;
    QHash<QString, QPointer<FunctionWindow>> m_open;
};

// Chinese text as an input method commits it.
void typeChinese(QWidget* edit, const QString& text) {
    // Focus comes first; then the commit event goes straight to the edit, as if an input method
    // had finished composing the text.
    edit->setFocus();
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(edit, &e);
}

// Selects a row by clicking a cell of the named column, then presses the picker's choose button.
void choose(PickerWindow* picker, int row, const QString& column) {
    clickCell(picker->grid(), row, column);
    QTest::mouseClick(picker->chooseButton(), Qt::LeftButton);
}

// Presses 打印 and closes the preview it opens; true when a preview opened.
bool previewShown(DataWindow* w) {
    // The click runs a modal preview in its own event loop and returns only when the preview
    // closes. The timer fires inside that loop every 20 ms, rejects the active modal dialog and
    // records that it saw one. When the window refuses instead, the click returns at once and the
    // timer is stopped with shown still false.
    bool shown = false;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            closer.stop();
            d->reject();
        }
    });
    closer.start();
    QTest::mouseClick(w->button(u"打印"_s), Qt::LeftButton);
    closer.stop();
    return shown;
}

// The printout's text, through a PDF.
QString printed(TestDb& t, const ResultOf<RenderedReport>& report, const QString& name) {
    // A refused report is returned as its message text, so a failed contains check shows why it
    // failed.
    if (!report) return u"refused: "_s + report.message();
    const QString path = t.tempDir() + u"/"_s + name + u".pdf"_s;
    // Returns an empty string when the PDF cannot be written, so every later contains check fails.
    if (!writePdf(report.value(), path)) return {};
    // With TARVIK_SHOTS set, the PDF is copied there beside the window pictures.
    if (const QString dir = qEnvironmentVariable("TARVIK_SHOTS"); !dir.isEmpty())
        QFile::copy(path, dir + u"/"_s + name + u".pdf"_s);
    return pdfText(path);
}

// A bookkeeper of the organisation with every right on the money windows.
void actAsNewBookkeeper(TestDb& t) {
    // "*" grants every right of each listed function. Later, a user holding only 新建 is refused the
    // print.
    t.addUser(u"180021"_s, u"周会计"_s,
              {{u"收款单录入"_s, u"*"_s}, {u"付款单录入"_s, u"*"_s}, {u"现金日记帐"_s, u"*"_s},
               {u"付款单查询"_s, u"*"_s}});
    t.actAs(u"180021"_s);
}

} // namespace

class TestMoneyWindows : public QObject {
    Q_OBJECT
private slots:
    void receiptByKeysAndClicks() {
        TestDb t;
        seed(t);
        actAsNewBookkeeper(t);
        Host host(t.ctx());
        auto* w = qobject_cast<MoneyWindow*>(host.openWindow(u"Cas_EnterGetMemoryForm"_s, u"收款单录入"_s));
        QVERIFY(w && activate(w));
        // Ctrl+N starts a new receipt with the next number and puts the focus on the amount, which
        // is checked next.
        QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w->documentNo(), u"18GM20261213001"_s);
        QWidget* amount = w->header()->widget(u"收款金额"_s);
        QCOMPARE(QApplication::focusWidget(), amount);

        // Lines before the amount: refused, the focus on the amount.
        doubleClickEmptyArea(w->detail());
        // Lines are refused while the amount is empty, so no picker opens yet.
        QCOMPARE(t.prompts().last(), u"请先输入收款金额, 然后再进行对应的单据!"_s);

        QVERIFY(activate(w));
        amount->setFocus();
        QTest::keyClicks(amount, u"150"_s);
        QComboBox* account = w->header()->combo(u"账号"_s);
        account->setFocus();
        // Down picks the first account, XJ; choosing it fills 类型 with that account's kind, 现金.
        QTest::keyClick(account, Qt::Key_Down);
        QCOMPARE(w->header()->text(u"类型"_s), u"现金"_s);
        typeChinese(w->header()->lineEdit(u"款项摘要"_s), u"货款"_s);

        // Double-clicking the payer lookup opens the client picker; choosing its only row sets the
        // payer code KH001.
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
        // Both seeded receivables of KH001 are offered.
        QCOMPARE(items->grid()->model()->rowCount(), 2);
        choose(items, 0, u"对应单号"_s);
        choose(items, 1, u"对应单号"_s);
        // Choosing row 0 a third time hits the rule against picking the same item twice in one
        // receipt, and the line count stays at 2.
        choose(items, 0, u"对应单号"_s);
        QCOMPARE(t.prompts().last(), u"该应收款信息已经在本收款单被选择过, 不能重复选择!"_s);
        RowModel* lines = w->detail()->model();
        QCOMPARE(lines->rowCount(), 2);
        // A picked item's line starts at the item's full amount, here 80.00.
        QCOMPARE(lines->value(1, u"收款金额"_s).toDouble(), 80.00);

        // 120.00 + 80.00 is not 150.00: refused, nothing written.
        QVERIFY(activate(w));
        // The lines total 120.00 + 80.00 = 200.00 against a header of 150.00, so the save is
        // refused and the receipt stays new.
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompts().last(), u"您所选择的单据的金额不等于您输入的收款单的金额！"_s);
        QVERIFY(w->isNew());

        // Lowering the second line to 30 gives 120.00 + 30.00 = 150.00, the header amount, as the
        // footer shows.
        typeIntoCell(w->detail(), 1, u"收款金额"_s, u"30"_s);
        QCOMPARE(w->detail()->footerText(u"收款金额"_s), u"150.00"_s);
        saveShot(w, u"收款单录入"_s);
        // Printing before the save is refused; nothing opens.
        QVERIFY(!previewShown(w));
        QCOMPARE(t.prompts().last(), u"请先保存本单再按打印！"_s);
        QVERIFY(activate(w));
        // The save writes the header and raises XJ from 800.00 to 950.00. The first open item of
        // KH001 is now the second receivable, with 80.00 − 30.00 = 50.00 left.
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

        // The saved receipt prints with its lines, totals and operator.
        const int messages = t.prompts().texts().size();
        // Printing the saved receipt opens a preview and adds no prompt.
        QVERIFY(previewShown(w));
        QCOMPARE(t.prompts().texts().size(), messages);
        const QString receipt = printed(
            t, MoneyDocumentService(t.ctx(), MoneySide::Receipt).print(u"收款单录入"_s, w->documentNo()), u"收款单"_s);
        // In the extracted text, adjacent cells run together: 200.00150.00 is the item amounts'
        // total followed by the received total, and 壹佰伍拾元整 is 150 written in capital numerals.
        for (const QString& text :
             {u"收款单"_s, u"收款单号：18GM20261213001"_s, u"付款人：宏达食品"_s, u"收款账号：XJ现金"_s,
              u"18SG20261213001"_s, u"18SG20261213002"_s, u"CUST-1"_s, u"送货单"_s, u"120.00"_s, u"30.00"_s,
              u"合计"_s, u"200.00150.00"_s, u"¥150.00"_s, u"壹佰伍拾元整"_s, u"制单人：周会计"_s})
            QVERIFY2(receipt.contains(text), qPrintable(text + u" not in "_s + receipt));

        // Printing a new receipt before it is saved is refused.
        QVERIFY(activate(w));
        // The fresh receipt is new again, so 打印 is refused with the same prompt as before the
        // first save.
        QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(w->isNew());
        QTest::mouseClick(w->button(u"打印"_s), Qt::LeftButton);
        QCOMPARE(t.prompts().last(), u"请先保存本单再按打印！"_s);

        // The cash journal lists the opening and the receipt with their sums; F5 opens it.
        auto* journal =
            qobject_cast<JournalWindow*>(host.openWindow(u"Cas_FindCashDiaryForm"_s, u"现金日记帐"_s));
        QVERIFY(journal && activate(journal));
        QTest::mouseClick(journal->button(u"查询"_s), Qt::LeftButton);
        DataGrid* grid = journal->result();
        // Row 0 is the account's opening of 800.00; row 1 is the receipt, with a running balance
        // of 800.00 + 150.00.
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->value(1, u"余额"_s).toDouble(), 950.00);
        QCOMPARE(grid->footerText(u"借方金额"_s), u"150.00"_s);
        saveShot(journal, u"现金日记帐"_s);
        QVERIFY(previewShown(journal));
        // The print is rebuilt for the 30 days up to today, so the date line reads 2026-11-13 to
        // 2026-12-13, while the rows come from a query without dates. 150.000.00 is the debit
        // total 150.00 followed by the credit total 0.00.
        const QString page = printed(
            t,
            printJournal(t.ctx(), u"现金日记帐"_s, {AccountKind::Cash, u"XJ"_s, t.ctx().today().addDays(-30),
                                                     t.ctx().today(), {}},
                         journalRows(t.ctx(), {AccountKind::Cash, u"XJ"_s, {}, {}, {}})),
            u"现金日记帐"_s);
        for (const QString& text :
             {u"现金日记帐"_s, u"现金账户：XJ现金"_s, u"统计日期：2026-11-13至2026-12-13"_s, u"新建帐户信息"_s,
              u"收到宏达食品应收货款货款"_s, u"2026年12月13日"_s, u"800.00"_s, u"950.00"_s,
              u"合计"_s, u"150.000.00"_s})
            QVERIFY2(page.contains(text), qPrintable(text + u" not in "_s + page));
        // F5 on the receipt's journal row opens the receipt in its show window, titled with the
        // journal's caption and holding both lines and the payer name.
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
        // Runs as TestDb's own user, not the bookkeeper, and adds provider GYS001 with bank
        // account 6222-88 but no payables.
        TestDb t;
        seed(t);
        t.db().exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 帐号, 机构编号) "
                    u"VALUES ('GYS001', '华东塑胶原料公司', '6222-88', '18')"_s);
        Host host(t.ctx());
        auto* w = qobject_cast<MoneyWindow*>(host.openWindow(u"Cas_EnterPayMemoryForm"_s, u"付款单录入"_s));
        QVERIFY(w && activate(w));
        QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);
        // Ctrl+N left the focus on the amount, so the keys go there.
        QTest::keyClicks(QApplication::focusWidget(), u"320.4"_s);
        QComboBox* account = w->header()->combo(u"账号"_s);
        account->setFocus();
        QTest::keyClick(account, Qt::Key_Down);
        typeChinese(w->header()->lineEdit(u"款项摘要"_s), u"运费"_s);
        // The payee button opens the provider picker; choosing a provider fills in the payee
        // account from that provider.
        QTest::mouseClick(w->header()->button(u"收款人"_s), Qt::LeftButton);
        auto* providers = host.window<PickerWindow>(u"Pub_ListProviderForm"_s);
        QVERIFY(providers);
        choose(providers, 0, u"供应商名称"_s);
        QCOMPARE(w->header()->text(u"收款人账号"_s), u"6222-88"_s);

        QVERIFY(activate(w));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        // The category shown first needs purchase lines and there are none, so the save is
        // refused.
        QCOMPARE(t.prompts().last(), u"付款单没有选择对应的采购单"_s);
        QVERIFY(w->isNew());
        QComboBox* category = w->header()->combo(u"款项类别"_s);
        category->setFocus();
        QTest::keyClick(category, Qt::Key_Down); // 预付货款
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompts().last(), u"付款单保存成功，并已记入对应的日记帐！"_s);
        // XJ drops from 800.00 by 320.40 to 479.60.
        QCOMPARE(t.db().scalar(u"SELECT 账户余额 FROM Bas_帐户信息表 WHERE 账户编号 = 'XJ'"_s).toDouble(),
                 479.60);

        auto* find =
            qobject_cast<MoneyFindWindow*>(host.openWindow(u"Cas_FindPayMemoryForm"_s, u"付款单查询"_s));
        QVERIFY(find && activate(find));
        QTest::mouseClick(find->button(u"查询"_s), Qt::LeftButton);
        // The query finds the one saved payment. Double-clicking its number opens it in the show
        // window, with the query's caption and the saved category and account kind.
        QCOMPARE(find->result()->model()->rowCount(), 1);
        QCOMPARE(find->result()->footerText(u"付款金额"_s), u"320.40"_s);
        doubleClickCell(find->result(), 0, u"付款单号"_s);
        auto* shown = host.window<MoneyWindow>(u"Cas_ShowPayMemoryForm"_s);
        QVERIFY(shown);
        QCOMPARE(shown->windowTitle(), u"付款单查询"_s);
        QCOMPARE(shown->header()->text(u"款项类别"_s), u"预付货款"_s);
        QCOMPARE(shown->header()->text(u"类型"_s), u"现金"_s);
    }

    // A payment for goods entered by keys and clicks settles a payable picked
    // in Pub_ListPayOutListForm and prints with its lines and total.
    void paymentWithLinesPrints() {
        TestDb t;
        seed(t);
        t.db().exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 帐号, 机构编号) "
                    u"VALUES ('GYS001', '华东塑胶原料公司', '6222-88', '18')"_s);
        // A single payable of 560.80 for GYS001, which the payment settles exactly.
        PayableItem owed;
        owed.providerNo = u"GYS001"_s;
        owed.receiptNo = u"18IL20261201001"_s;
        owed.refNo = u"HD-SH-0099"_s;
        owed.date = QDate(2026, 12, 1);
        owed.amount = 560.80;
        addPayable(t.ctx(), owed);
        actAsNewBookkeeper(t);
        Host host(t.ctx());
        auto* w = qobject_cast<MoneyWindow*>(host.openWindow(u"Cas_EnterPayMemoryForm"_s, u"付款单录入"_s));
        QVERIFY(w && activate(w));
        QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);
        // The amount equals the payable, so the one line chosen matches the header and the save
        // passes.
        QTest::keyClicks(QApplication::focusWidget(), u"560.8"_s);
        QComboBox* account = w->header()->combo(u"账号"_s);
        account->setFocus();
        QTest::keyClick(account, Qt::Key_Down);
        typeChinese(w->header()->lineEdit(u"款项摘要"_s), u"十一月原料款"_s);
        QTest::mouseClick(w->header()->button(u"收款人"_s), Qt::LeftButton);
        auto* providers = host.window<PickerWindow>(u"Pub_ListProviderForm"_s);
        QVERIFY(providers);
        choose(providers, 0, u"供应商名称"_s);

        QVERIFY(activate(w));
        doubleClickEmptyArea(w->detail());
        auto* items = host.window<PickerWindow>(u"Pub_ListPayOutListForm"_s);
        QVERIFY2(items, qPrintable(t.prompts().texts().join(u'|')));
        choose(items, 0, u"入库单号"_s);
        // The chosen line pays the payable's full 560.80.
        QCOMPARE(w->detail()->footerText(u"支付金额"_s), u"560.80"_s);
        QVERIFY(activate(w));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompts().last(), u"付款单保存成功，并已记入对应的日记帐！"_s);
        // Being fully paid, the payable is no longer listed as open.
        QVERIFY(openPayables(t.ctx(), u"GYS001"_s).isEmpty());

        QVERIFY(previewShown(w));
        const QString payment = printed(
            t, MoneyDocumentService(t.ctx(), MoneySide::Payment).print(u"付款单录入"_s, w->documentNo()), u"付款单"_s);
        // 560.80560.80 is two totals of 560.80 side by side; 伍佰陆拾元捌角整 is 560.80 written in capital
        // numerals.
        for (const QString& text :
             {u"付款单"_s, u"付款单号：18PM20261213001"_s, u"收款人：华东塑胶原料公司"_s, u"收款人账号：6222-88"_s,
              u"HD-SH-0099"_s, u"18IL20261201001"_s, u"应付货款"_s, u"合计"_s, u"560.80560.80"_s, u"¥560.80"_s,
              u"伍佰陆拾元捌角整"_s, u"制单人：周会计"_s})
            QVERIFY2(payment.contains(text), qPrintable(text + u" not in "_s + payment));

        // Without the 打印 right of the function, nothing prints.
        t.addUser(u"180022"_s, u"吴出纳"_s, {{u"付款单录入"_s, u"新建"_s}});
        // A user holding only the 新建 right of 付款单录入 gets a refused result from the same print
        // call.
        t.actAs(u"180022"_s);
        const ResultOf<RenderedReport> refused =
            MoneyDocumentService(t.ctx(), MoneySide::Payment).print(u"付款单录入"_s, w->documentNo());
        QVERIFY(!refused);
    }
};

TARVIK_TEST_MAIN(TestMoneyWindows)
#include "tst_money_windows.moc"
