// The return windows as a user works them: entry with the pickers, the
// printout from the preview, the query with its display and export.

#include "basic/ui/BasicUiTest.h"
#include "core/sheet/SheetReader.h"
#include "production/CustomerReturns.h"
#include "production/OrderTestPlant.h"
#include "production/ui/ReturnWindows.h"
#include "support/GridInput.h"
#include "support/PdfText.h"
#include "support/WindowTestHost.h"
#include "support/PreviewInput.h"
#include "support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QTimer>
#include <QToolBar>

namespace tarvik {
// Called by Host, so the return entry and query windows can be opened by form name.
void registerProductionWindows(WindowRegistry&);
} // namespace tarvik

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

struct Host : BasicHost {
    explicit Host(AppContext& ctx) : BasicHost(ctx) { registerProductionWindows(registry()); }
};

// A display window is told apart from the entry window by having no 保存 button. Returns the first
// visible one among the top-level widgets, or null.
ReturnWindow* openDisplay() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<ReturnWindow*>(w); r && r->isVisible() && r->button(u"保存"_s) == nullptr) return r;
    return nullptr;
}

// Two returns of the client: 3 P at 12.40 with 2 Q at 10.5, and 1 Q at 4.
void storeReturns(TestDb& t) {
    // Each inner list is one return, given as material, quantity and price per line. Both returns
    // go to the order plant's client with the context's today as their date.
    CustomerReturnService s(t.ctx());
    for (const QList<std::tuple<QString, double, double>>& lines :
         {QList<std::tuple<QString, double, double>>{{u"P"_s, 3, 12.4}, {u"Q"_s, 2, 10.5}},
          QList<std::tuple<QString, double, double>>{{u"Q"_s, 1, 4}}}) {
        CustomerReturn r;
        r.date = t.ctx().today();
        r.clientCode = kOrderClient;
        r.reason = u"封口不牢"_s;
        for (const auto& [m, q, p] : lines) {
            ReturnLine l;
            l.material = m;
            l.unit = u"个"_s;
            l.quantity = q;
            l.price = p;
            r.lines << l;
        }
        // QVERIFY returns only from this helper, so the calling test goes on to its own checks.
        QVERIFY(s.save(r));
    }
}

} // namespace

class TestReturnWindows : public QObject {
    Q_OBJECT
private slots:
    // A return entered as a user enters it, saved, then printed from the
    // preview to a PDF.
    void enteringAndPrintingAReturn() {
        TestDb t;
        seedOrderPlant(t.db());
        Host host(t.ctx());
        auto* w = host.open<ReturnWindow>(u"Pro_EnterExitProductForm"_s, u"退货单录入"_s);
        QVERIFY(w);
        // Saving with nothing new is refused with a prompt.
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"您没有新建退货单, 无需进行保存!"_s);

        // Ctrl+N starts a new return: the number is assigned at once, focus goes to the customer,
        // and the operator and a zero amount are filled in.
        QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(w->isNew());
        QCOMPARE(w->documentNo(), u"18EP20261213001"_s);
        auto* client = w->findChild<LookupEdit*>(u"客户名称"_s);
        QCOMPARE(QApplication::focusWidget(), client);
        QCOMPARE(w->findChild<QLineEdit*>(u"填单人"_s)->text(), t.ctx().operatorName());
        QCOMPARE(w->findChild<QLineEdit*>(u"退货金额"_s)->text(), u"0.00"_s);
        // A second 新建 while one is open is refused. A save without a customer is refused too and
        // puts focus back on the customer.
        click(w, u"新建"_s);
        QCOMPARE(t.prompts().last(), u"您已经新建了一条记录, 请先完成该记录后再进行新建!"_s);
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"请选择对应的退货单位, 然后再进行保存!"_s);
        QCOMPARE(QApplication::focusWidget(), client);

        // The customer from its picker; the reason and the handler typed.
        QTest::mouseDClick(client, Qt::LeftButton);
        // Double-clicking the customer field opens the client picker; the test takes the cell in
        // its first row and first column.
        PickerWindow* clients = host.picker(u"Pub_ListClientForm"_s);
        QVERIFY(clients);
        doubleClickCell(clients->grid(), 0, clients->grid()->model()->columns().value(0).name);
        QCOMPARE(client->idStr(), kOrderClient);
        QCOMPARE(client->text(), u"东方食品有限公司"_s);
        QVERIFY(activate(w));
        typeChinese(w->findChild<QLineEdit*>(u"退货原因"_s), u"封口不牢"_s);
        typeChinese(w->findChild<QLineEdit*>(u"经手人"_s), u"李明"_s);

        // Lines from the material picker, which closes with the line taken;
        // a material chosen twice is refused and the picker stays.
        const auto pick = [&](const QString& material) {
            // Each call brings the entry window back, opens the material picker from an empty part
            // of the lines grid and double-clicks the row of the wanted material.
            QVERIFY(activate(w));
            doubleClickEmptyArea(w->detail());
            PickerWindow* picker = host.picker(u"Pub_ListMaterialInfoForm"_s);
            QVERIFY(picker && picker->isVisible());
            doubleClickCell(picker->grid(), picker->grid()->model()->findRow(u"物料编号"_s, material), u"物料编号"_s);
        };
        RowModel* lines = w->detail()->model();
        pick(u"P"_s);
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(lines->value(0, u"物料描述"_s).toString(), u"茶叶自立袋"_s);
        QCOMPARE(lines->value(0, u"单位"_s).toString(), u"个"_s);
        // Taking a new material adds one line and hides the picker.
        QVERIFY(!host.picker(u"Pub_ListMaterialInfoForm"_s)->isVisible());
        // Picking P again is refused with a prompt. It adds no line and leaves the picker open, so
        // Q is taken from that same picker directly.
        pick(u"P"_s);
        QCOMPARE(t.prompts().last(), u"该种物料已经被选择, 不能重复选择!"_s);
        QCOMPARE(lines->rowCount(), 1);
        PickerWindow* materials = host.picker(u"Pub_ListMaterialInfoForm"_s);
        QVERIFY(materials->isVisible());
        doubleClickCell(materials->grid(), materials->grid()->model()->findRow(u"物料编号"_s, u"Q"_s), u"物料编号"_s);
        QCOMPARE(lines->rowCount(), 2);
        QVERIFY(!materials->isVisible());

        QVERIFY(activate(w));
        click(w, u"保存"_s);
        // A save with lines but no quantities is refused.
        QCOMPARE(t.prompts().last(), u"请选择退货物料和输入退货数量, 再进行保存!"_s);
        typeIntoCell(w->detail(), 0, u"退货数量"_s, u"3"_s);
        typeIntoCell(w->detail(), 0, u"单价"_s, u"12.40"_s);
        typeIntoCell(w->detail(), 1, u"退货数量"_s, u"2"_s);
        typeIntoCell(w->detail(), 1, u"单价"_s, u"10.5"_s);
        typeIntoCell(w->detail(), 1, u"备注"_s, u"2box"_s);
        QCOMPARE(lines->value(0, u"金额合计"_s).toDouble(), 37.2);
        QCOMPARE(w->findChild<QLineEdit*>(u"退货金额"_s)->text(), u"58.20"_s);
        QCOMPARE(w->detail()->footerText(u"金额合计"_s), u"58.20"_s);

        QVERIFY(activate(w));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        // isNew turns false only when the save went through; if it did not, the failure message
        // lists the prompts shown.
        QVERIFY2(!w->isNew(), qPrintable(t.prompts().texts().join(u'|')));
        QCOMPARE(t.prompts().last(), u"退货单录入成功! 并同时产生应收货款负数记录!"_s);
        Database& db = t.db();
        Query h(db, u"SELECT 退货单号, 客户编号, 退货原因, 经手人, 录入员, 退货金额 FROM Sel_退货单主表"_s);
        h.exec();
        QVERIFY(h.next());
        QCOMPARE((QStringList{h.text(0), h.text(1), h.text(2), h.text(3), h.text(4)}),
                 (QStringList{u"18EP20261213001"_s, kOrderClient, u"封口不牢"_s, u"李明"_s, t.ctx().operatorName()}));
        QCOMPARE(h.num(5), 58.2);
        QCOMPARE(db.scalar(u"SELECT 备注 FROM Sel_退货单子表 WHERE 物料编号 = 'Q'"_s).toString(), u"2box"_s);
        // The save also books the amount as a negative receivable against the return number, so
        // the sum is -58.2.
        QCOMPARE(db.scalar(u"SELECT SUM(单据金额) FROM Cas_应收款信息表 WHERE 对应单号 = '18EP20261213001'"_s).toDouble(),
                 -58.2);

        // Printed from the preview to a PDF.
        const QString pdf = t.tempDir() + u"/return.pdf"_s;
        // The queued file answer together with savePreviewAsPdf makes 打印 write the preview to this
        // PDF.
        t.prompts().fileAnswers.enqueue(pdf);
        test::savePreviewAsPdf();
        click(w, u"打印"_s);
        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), qPrintable(t.prompts().texts().join(u'|')));
        // When TARVIK_SHOTS_DIR is set, the PDF and a picture of the entry window are also kept
        // there.
        if (const QString dir = qEnvironmentVariable("TARVIK_SHOTS_DIR"); !dir.isEmpty()) {
            QFile::copy(pdf, dir + u"/return.pdf"_s);
            w->grab().save(dir + u"/return-entry.png"_s);
        }
        // The PDF must carry the number, the customer, both materials, both line amounts, the
        // total and the total written out in words.
        for (const QString& p : {u"18EP20261213001"_s, u"东方食品有限公司"_s, u"茶叶自立袋"_s, u"陈皮三边封袋"_s,
                                 u"37.20"_s, u"21.00"_s, u"58.20"_s, u"伍拾捌元贰角整"_s})
            QVERIFY2(text.contains(p), qPrintable(p + u" in "_s + text));

        // 撤消 abandons an open return.
        QVERIFY(activate(w));
        // 撤消 on a new return with one line clears the lines and ends the new state, and the table
        // still holds only the first return.
        click(w, u"新建"_s);
        pick(u"P"_s);
        click(w, u"撤消"_s);
        QVERIFY(!w->isNew());
        QCOMPARE(lines->rowCount(), 0);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Sel_退货单主表"_s).toInt(), 1);
    }

    // The query lists the lines of the last 30 days, narrows them by a
    // criterion, opens the display on a double-click and exports the list.
    void queryDisplayAndExport() {
        TestDb t;
        seedOrderPlant(t.db());
        storeReturns(t);
        Host host(t.ctx());
        auto* w = host.open<QueryWindow>(u"Sel_FindExitProductForm"_s, u"退货单查询"_s);
        QVERIFY(w);
        DataGrid* grid = w->result();
        // The two stored returns have three lines in all. The footer sums quantities 3 + 2 + 1 = 6
        // and amounts 37.20 + 21.00 + 4.00 = 62.20.
        QCOMPARE(grid->model()->rowCount(), 3);
        // The start date defaults to 30 days before the context's today.
        QCOMPARE(w->findChild<QDateEdit*>(u"日期(起)"_s)->date(), QDate(2026, 11, 13));
        QCOMPARE(grid->footerText(u"退货数量"_s), u"6"_s);
        QCOMPARE(grid->footerText(u"金额合计"_s), u"62.20"_s);

        auto* criteria = w->findChild<QComboBox*>(u"条件类别"_s);
        // The criterion is chosen with the Down key, as a user would choose it. The loop stops at
        // the last entry, so an absent 物料编号 fails the next check instead of looping forever.
        criteria->setFocus();
        while (criteria->currentText() != u"物料编号"_s && criteria->currentIndex() < criteria->count() - 1)
            QTest::keyClick(criteria, Qt::Key_Down);
        QCOMPARE(criteria->currentText(), u"物料编号"_s);
        auto* text = w->findChild<QLineEdit*>(u"查询条件"_s);
        QTest::keyClicks(text, u"Q"_s);
        QTest::keyClick(text, Qt::Key_Return);
        // Material Q is on one line of each return, so two lines remain, in return-number order.
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(column(grid, u"退货单号"_s), (QStringList{u"18EP20261213001"_s, u"18EP20261213002"_s}));

        // Double-clicking the second line opens the display for that line's return, the second
        // one.
        doubleClickCell(grid, 1, u"退货单号"_s);
        ReturnWindow* shown = openDisplay();
        QVERIFY(shown);
        QCOMPARE(shown->documentNo(), u"18EP20261213002"_s);
        QCOMPARE(shown->findChild<LookupEdit*>(u"客户名称"_s)->text(), u"东方食品有限公司"_s);
        QCOMPARE(shown->findChild<QLineEdit*>(u"退货金额"_s)->text(), u"4.00"_s);
        QCOMPARE(shown->detail()->model()->rowCount(), 1);
        // The display has its header disabled and no 保存 button, but it keeps 打印.
        QVERIFY(!shown->headerArea()->isEnabled());
        QVERIFY(shown->button(u"打印"_s));
        if (const QString dir = qEnvironmentVariable("TARVIK_SHOTS_DIR"); !dir.isEmpty()) {
            shown->grab().save(dir + u"/return-show.png"_s);
            w->grab().save(dir + u"/return-find.png"_s);
        }

        const QString path = t.tempDir() + u"/returns.xlsx"_s;
        t.prompts().fileAnswers.enqueue(path);
        QVERIFY(activate(w));
        QTest::mouseClick(w->button(u"导出"_s), Qt::LeftButton);
        const ResultOf<SheetTable> sheet = readSheet(path);
        QVERIFY2(sheet, qPrintable(sheet.message() + t.prompts().texts().join(u'|')));
        const SheetTable& s = sheet.value();
        // The title is in row 0, and the criterion sits in row 1 as name, colon and value. The
        // period is in row 2, the headers in row 4 and the data from row 5.
        QCOMPARE(s.text(0, 2), u"(退货统计明细表)"_s);
        QCOMPARE((QStringList{s.text(1, 0), s.text(1, 1).trimmed(), s.text(1, 2)}),
                 (QStringList{u"物料编号"_s, u":"_s, u"Q"_s}));
        QCOMPARE((QStringList{s.text(2, 0), s.text(2, 1), s.text(2, 2)}),
                 (QStringList{u"2026-11-13"_s, u"--至--"_s, u"2026-12-13"_s}));
        QCOMPARE(s.text(4, 0), u"退货单号"_s);
        QCOMPARE(s.text(4, 5), u"退货数量"_s);
        // Five rows of title and headers, plus the two filtered lines.
        QCOMPARE(s.rowCount(), 5 + 2);
        QCOMPARE(s.text(5, 0), u"18EP20261213001"_s);
        // The export is also recorded in the operation log.
        QVERIFY(t.db().exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = '导出退货统计明细表!'"_s));
    }
};

TARVIK_TEST_MAIN(TestReturnWindows)
#include "tst_return_windows.moc"
