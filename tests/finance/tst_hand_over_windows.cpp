// A hand-over entered and confirmed as the two users do it, between receipts
// and a payment, then the cash journal's sums; and the receivable reminder
// driven by its criteria, drill-down and export.

#include "CashFixture.h"
#include "core/sheet/SheetReader.h"
#include "finance/OpenItems.h"
#include "finance/ui/HandOverWindows.h"
#include "finance/ui/MoneyWindows.h"
#include "finance/ui/OpenItemWindows.h"
#include "forms/LookupEdit.h"
#include "forms/PickerWindow.h"
#include "forms/WindowRegistry.h"
#include "support/GridInput.h"
#include "support/Shots.h"
#include "support/TestMain.h"
#include "support/WindowTestHost.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace tarvik {
// Declared here so they can be passed to the host below, which fills its registry from them before
// opening windows by form name.
void registerBasicWindows(WindowRegistry& registry);
void registerFormsWindows(WindowRegistry& registry);
void registerFinanceWindows(WindowRegistry& registry);
} // namespace tarvik

namespace {

// Every item is 100.00. The order number comes from the document number's last three characters,
// e.g. 18SG20261029001 → PO-001.
void receivable(AppContext& ctx, const QString& client, const QDate& day, const QString& doc) {
    ReceivableItem r;
    r.clientNo = client;
    r.orderNo = u"PO-"_s + doc.right(3);
    r.refNo = doc;
    r.amount = 100.00;
    r.date = day;
    r.documentKind = u"送货单"_s;
    addReceivable(ctx, r);
}

} // namespace

class TestHandOverWindows : public QObject {
    Q_OBJECT
private slots:
    // The same figures as the service test, driven through the entry, confirmation and journal
    // windows by keyboard and mouse.
    void handOverEnteredAndConfirmed() {
        TestDb t;
        addCash(t.ctx(), u"XJ"_s, 800.00);
        moveCash(t.ctx(), MoneySide::Receipt, 250.00);
        moveCash(t.ctx(), MoneySide::Payment, 320.40);
        WindowTestHost host(t.ctx(), {registerFormsWindows, registerBasicWindows, registerFinanceWindows});

        // The window is opened by form name and title; the cast yields null if it is of another
        // class, and the check below catches that.
        auto* entry =
            qobject_cast<HandOverEntryWindow*>(host.openWindow(u"Cas_EnterGiveMemoryForm"_s, u"款项交割录入"_s));
        QVERIFY(entry && activate(entry));
        // Ctrl+N starts a new entry and puts focus on the amount.
        QTest::keyClick(entry, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), entry->amountEdit());
        // 800.00 + 250.00 − 320.40 = 729.60, shown before anything is typed.
        QCOMPARE(entry->balanceEdit()->text(), u"729.60"_s);
        QTest::keyClicks(entry->amountEdit(), u"300"_s);
        // The after-balance follows the typed amount: 729.60 − 300 = 429.60.
        QCOMPARE(entry->afterEdit()->text(), u"429.60"_s);
        // Saving with no giver is refused, and focus moves to the missing field.
        QTest::keyClick(entry, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompts().last(), u"请填入交出人姓名,然后再进行保存!"_s);
        QCOMPARE(QApplication::focusWidget(), entry->giverEdit());
        typeChinese(entry->giverEdit(), u"王会计"_s);
        QTest::keyClick(entry->giverEdit(), Qt::Key_Return); // on to 接收人
        QCOMPARE(QApplication::focusWidget(), entry->receiverEdit());
        typeChinese(entry->receiverEdit(), u"总部出纳"_s);
        QTest::mouseClick(entry->button(u"保存"_s), Qt::LeftButton);
        QCOMPARE(t.prompts().last(), u"款项交割信息保存成功,请通知接受人确认!!"_s);
        // After a successful save the window holds no unsaved entry, and its list shows the new
        // record still unconfirmed (flag 0).
        QVERIFY(!entry->hasPendingEntry());
        RowModel* records = entry->list()->model();
        QCOMPARE(records->rowCount(), 1);
        QCOMPARE(records->value(0, u"余额"_s).toDouble(), 429.60);
        QCOMPARE(records->value(0, u"确认标志"_s).toInt(), 0);

        moveCash(t.ctx(), MoneySide::Receipt, 100.00); // after the entry, before the confirmation

        auto* sure =
            qobject_cast<HandOverConfirmWindow*>(host.openWindow(u"Cas_SureGiveMemoryForm"_s, u"款项交割确认"_s));
        QVERIFY(sure && activate(sure));
        // The confirmation window lists the one unconfirmed record; clicking a cell selects it.
        QCOMPARE(sure->result()->model()->rowCount(), 1);
        clickCell(sure->result(), 0, u"交出人"_s);
        QTest::mouseClick(sure->button(u"确认"_s), Qt::LeftButton);
        QCOMPARE(t.prompts().last(), u"新建信息保存成功!"_s);
        // The confirmed record drops out of the list, so a second click has nothing chosen and
        // gets that refusal.
        QCOMPARE(sure->result()->model()->rowCount(), 0);
        QTest::mouseClick(sure->button(u"确认"_s), Qt::LeftButton);
        QCOMPARE(t.prompts().last(), u"没有需要确认的款项交割记录!"_s);

        auto* journal = qobject_cast<JournalWindow*>(host.openWindow(u"Cas_FindCashDiaryForm"_s, u"现金日记帐"_s));
        QVERIFY(journal && activate(journal));
        // Queried with the window's default criteria, which take in today's movements.
        QTest::mouseClick(journal->button(u"查询"_s), Qt::LeftButton);
        const RowModel* rows = journal->result()->model();
        QList<double> balances;
        // Starts at 1 to skip the opening row.
        for (int i = 1; i < rows->rowCount(); ++i) balances << rows->value(i, u"余额"_s).toDouble();
        QCOMPARE(balances, (QList<double>{1050.00, 729.60, 829.60, 529.60}));
        // The footers sum the period: 250.00 + 100.00 = 350.00 debit, 320.40 + 300.00 = 620.40
        // credit.
        QCOMPARE(journal->result()->footerText(u"借方金额"_s), u"350.00"_s);
        QCOMPARE(journal->result()->footerText(u"贷方金额"_s), u"620.40"_s);
    }

    void receivableReminder() {
        TestDb t;
        // Two clients, each with an item among the ones added below.
        t.db().exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES "
                    u"('KH001', '宏达食品', '18'), ('KH002', '宏达二厂', '18')"_s);
        receivable(t.ctx(), u"KH001"_s, QDate(2026, 10, 29), u"18SG20261029001"_s);
        receivable(t.ctx(), u"KH001"_s, QDate(2026, 10, 30), u"18SG20261030001"_s);
        receivable(t.ctx(), u"KH002"_s, QDate(2026, 10, 1), u"18SG20261001001"_s);
        WindowTestHost host(t.ctx(), {registerFormsWindows, registerBasicWindows, registerFinanceWindows});

        // It lists at once: ageing 30 from today 2026-12-13 takes all three.
        auto* w = qobject_cast<OpenItemWindow*>(host.openWindow(u"Cas_AlterMustGetMemoryForm"_s, u"应收款提醒"_s));
        QVERIFY(w && activate(w));
        DataGrid* grid = w->result();
        // Thirty days before 2026-12-13 is 2026-11-13, and all three items are older; 3 × 100.00 =
        // 300.00 in the footer.
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->footerText(u"单据金额"_s), u"300.00"_s);
        saveShot(w, u"应收款提醒"_s);

        QSpinBox* ageing = w->ageingBox();
        ageing->setFocus();
        // Ctrl+A selects the spin box text so typing 45 replaces 30 instead of adding to it.
        QTest::keyClick(ageing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ageing, u"45"_s);
        QTest::mouseClick(w->button(u"查询"_s), Qt::LeftButton);
        // After the query, focus moves to the party field.
        QCOMPARE(QApplication::focusWidget(), w->partyEdit());
        // Forty-five days back is 2026-10-29, which is kept, so the limit is inclusive; 2026-10-30
        // is only 44 days old and drops out. KH001's item is listed before KH002's earlier one.
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->value(0, u"对应单号"_s).toString(), u"18SG20261029001"_s);
        QCOMPARE(grid->model()->value(1, u"对应单号"_s).toString(), u"18SG20261001001"_s);

        // A party by the picker; Enter in it runs the query; Delete clears it.
        QTest::mouseDClick(w->partyEdit(), Qt::LeftButton);
        // Double-clicking the party field opened this client picker.
        auto* clients = host.window<PickerWindow>(u"Pub_ListClientForm"_s);
        QVERIFY(clients);
        // findRow gives a negative row when no client has that name.
        const int row = clients->grid()->model()->findRow(u"客户名称"_s, u"宏达二厂"_s);
        QVERIFY(row >= 0);
        clickCell(clients->grid(), row, u"客户名称"_s);
        QTest::mouseClick(clients->chooseButton(), Qt::LeftButton);
        // The field holds the client number although the choice was made by name.
        QCOMPARE(w->partyEdit()->idStr(), u"KH002"_s);
        // The picker took the focus, so the reminder window is activated again before keys go to
        // it.
        QVERIFY(activate(w));
        w->partyEdit()->setFocus();
        QTest::keyClick(w->partyEdit(), Qt::Key_Return);
        // Only KH002's item meets both the party and the 45-day ageing.
        QCOMPARE(grid->model()->rowCount(), 1);
        QTest::keyClick(w->partyEdit(), Qt::Key_Delete);
        QVERIFY(w->partyEdit()->idStr().isEmpty());

        // The delivery note's display does not exist yet: said so.
        doubleClickCell(grid, 0, u"客户名称"_s);
        // Double-clicking a row gives this notice instead of opening the document.
        QCOMPARE(t.prompts().last(), u"该单据的显示窗口还没有提供, 暂时不能查看!"_s);

        // Exported with the title, the dates, the titles in row 4, the rows from row 5.
        const QString path = t.tempDir() + u"/reminder.xlsx"_s;
        // The queued path answers the export's file dialog, so no dialog waits for a user.
        t.prompts().fileAnswers.enqueue(path);
        QVERIFY(activate(w));
        QTest::mouseClick(w->button(u"导出"_s), Qt::LeftButton);
        const ResultOf<SheetTable> sheet = readSheet(path);
        QVERIFY2(sheet, qPrintable(sheet.message() + t.prompts().texts().join(u'|')));
        const SheetTable& s = sheet.value();
        QCOMPARE(s.text(0, 2), u"(未完成应收款明细表)"_s);
        // The period runs from 2026-06-16 to today, 180 days, with the separator in the cell
        // between them.
        QCOMPARE((QStringList{s.text(1, 1), s.text(1, 2), s.text(1, 3)}),
                 (QStringList{u"2026-06-16"_s, u"--至--"_s, u"2026-12-13"_s}));
        QCOMPARE(s.text(3, 0), u"单据日期"_s);
        QCOMPARE(s.text(3, 3), u"客户订单号"_s);
        QCOMPARE(s.text(3, 7), u"金额合计"_s);
        // Four heading rows plus one data row: the grid still holds the single KH002 item from the
        // last query, since clearing the party did not run a new one.
        QCOMPARE(s.rowCount(), 4 + 1);
        QCOMPARE(s.text(4, 2), u"18SG20261001001"_s); // the rows of the last query
    }
};

TARVIK_TEST_MAIN(TestHandOverWindows)
#include "tst_hand_over_windows.moc"
