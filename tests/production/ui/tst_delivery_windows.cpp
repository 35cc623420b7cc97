/*
 * Drives the production delivery windows through their widgets against a seeded test database:
 * note entry with order and material lines, the eight-line limit, the zero-amount question, the
 * due-date reminder and its opening at login, change and deletion from the list, read-only display
 * with export, and the finished-goods query. The helpers in the anonymous namespace seed the
 * plant, add approved orders and stock receipts, open a new note for the plant's client, and fill
 * its lines through the pickers that a double-click opens. Each test builds its own TestDb and
 * host, so no database or window state passes from one test to the next. Prompts are answered and
 * checked through t.prompts(), whose queued answers must be set before the click that asks.
 */
#include "basic/ui/BasicUiTest.h"
#include "core/CnDigits.h"
#include "core/Dates.h"
#include "core/sheet/SheetReader.h"
#include "production/OrderTestPlant.h"
#include "production/ui/DeliveryWindows.h"
#include "production/ui/OrderWindows.h"
#include "shell/LoginWindow.h"
#include "shell/MainWindow.h"
#include "support/GridInput.h"
#include "support/PdfText.h"
#include "support/PreviewInput.h"
#include "support/Shots.h"
#include "support/TestMain.h"
#include "warehouse/GoodsReceipts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QRadioButton>

namespace tarvik {
// Puts the production windows into the given registry; Host and reminderAtLogin use it so those
// windows can be opened by their keys.
void registerProductionWindows(WindowRegistry&);
} // namespace tarvik

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// The name searched for in the client picker and compared with lookup text; the client's number is
// checked separately against kOrderClient.
const QString kClientName = u"东方食品有限公司"_s;

// A basic host whose registry also holds the production windows, so host.open finds the delivery
// keys.
struct Host : BasicHost {
    explicit Host(AppContext& ctx) : BasicHost(ctx) { registerProductionWindows(registry()); }
};

// An approved order of the plant's client for a product, due on `due`.
QString addOrder(TestDb& t, const QString& product, double quantity, double price, const QDate& due) {
    ProductionOrder o = plantOrder(product, quantity, false, t.ctx().today());
    o.price = price;
    o.due = due;
    const ResultOf<QString> saved = ProductionOrderService(t.ctx()).create(o);
    // An empty string marks a failed create; enterDelivery checks for it, while Delivering passes
    // it on unchecked.
    return saved ? saved.value() : QString();
}

// Finished goods put into stock at a unit cost.
void receive(TestDb& t, const QString& product, double quantity, double price) {
    GoodsReceipt r;
    r.date = t.ctx().today();
    // The type code and warehouse are passed as they stand; quantity and price set the stock and
    // its cost, e.g. 800 at 0.52 is the 416.00 stock cost goodsInfo checks.
    r.typeCode = u"105"_s;
    r.refNo = u"成品入库"_s;
    r.partyName = u"制袋车间"_s;
    r.payment = u"即结"_s;
    ReceiptLine l;
    l.warehouse = u"1801"_s;
    l.material = product;
    l.unit = u"个"_s;
    l.quantity = quantity;
    l.price = price;
    r.lines << l;
    const ResultOf<QString> saved = GoodsReceiptService(t.ctx()).save(r);
    // QVERIFY2 returns only from this helper, so on a failed save the failure is recorded but the
    // calling test carries on.
    QVERIFY2(saved.status().isOk(), qPrintable(saved.message()));
}

// The plant with orders approved as they are entered.
void seed(TestDb& t) {
    seedOrderPlant(t.db());
    setOrderApproval(t.db(), false);
}

void shot(QWidget* w, const QString& name) {
    // A fixed size before each shot gives every saved screenshot the same dimensions.
    w->resize(1280, 560);
    saveShot(w, name);
}

// Picks the client in the client picker a double-click on the lookup opens.
bool pickClient(Host& host, QWidget* window, LookupEdit* edit) {
    QTest::mouseDClick(edit, Qt::LeftButton);
    // The double-click is what opens the picker; host.picker returns it by key, or null if it did
    // not open.
    PickerWindow* p = host.picker(u"Pub_ListClientForm"_s);
    if (!p) return false;
    doubleClickCell(p->grid(), p->grid()->model()->findRow(u"客户名称"_s, kClientName), u"客户名称"_s);
    // activate brings the calling window back after the pick; success also requires the lookup to
    // show the picked name.
    return activate(window) && edit->text() == kClientName;
}

// Opens the entry window and a new note for the client.
DeliveryWindow* newNote(Host& host) {
    // Null comes back if either the open or the client pick fails, so callers QVERIFY the result.
    auto* w = host.open<DeliveryWindow>(u"Pro_EnterSendGoodsForm"_s, u"送货单录入"_s);
    if (!w) return nullptr;
    click(w, u"新建"_s);
    return pickClient(host, w, w->clientEdit()) ? w : nullptr;
}

// Double-clicks the lines and picks the rows of the picker that opens (orders or materials).
void addLines(Host& host, DeliveryWindow* w, const QString& pickerKind, const QString& column,
              const QStringList& values) {
    // A double-click on the grid's empty area, not on a row, opens the picker: the order picker
    // normally, the material picker once withoutOrderBox is checked.
    doubleClickEmptyArea(w->detail());
    PickerWindow* p = host.picker(pickerKind);
    QVERIFY(p);
    for (const QString& v : values) {
        // Each value is looked up in the given column, so a repeated value, as in eightLines' nine
        // Q rows, double-clicks the same picker row again.
        const int row = p->grid()->model()->findRow(column, v);
        QVERIFY2(row >= 0, qPrintable(v));
        doubleClickCell(p->grid(), row, column);
    }
    // Returns focus to the entry window so later clicks and typing reach it.
    activate(w);
}

// An order of 500 of P with 800 in stock, and a new note in the entry
// window holding the order's line.
struct Delivering {
    // Declared first so the database outlives host and w, which are destroyed before it in reverse
    // order.
    TestDb t;
    QString order;
    // Built in the constructor body after seeding, hence held by pointer.
    std::unique_ptr<Host> host;
    // Stays null when the note could not be opened; every test using Delivering checks it.
    DeliveryWindow* w = nullptr;

    Delivering() {
        seed(t);
        order = addOrder(t, u"P"_s, 500, 0.38, t.ctx().today().addDays(5));
        // The 800 received exceed the 500 to deliver, unlike the red line in enterDelivery.
        receive(t, u"P"_s, 800, 0.52);
        host = std::make_unique<Host>(t.ctx());
        w = newNote(*host);
        // The order picker is searched by 生产单号 for the single order just added.
        if (w) addLines(*host, w, u"Pro_ListProductNoteForm"_s, u"生产单号"_s, {order});
    }
};

// A window another window opened.
template <class W> W* opened(std::function<bool(W*)> which = {}) {
    // Returns the first visible top-level widget of type W that passes the optional filter; when
    // two of one type are open, a filter on mode tells them apart.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<W*>(top); w && w->isVisible() && (!which || which(w))) return w;
    return nullptr;
}

// Counts the rows a query in the test database returns.
int rowCount(TestDb& t, const QString& sql, const QVariantList& values = {}) { return count(t.db(), sql, values); }

} // namespace

// Each slot is one QtTest case; zeroAmount runs once for each row of zeroAmount_data.
class TestDeliveryWindows : public QObject {
    Q_OBJECT
private slots:
    // A new user's delivery: 新建, the client, a double-click on the lines
    // opens the client's open orders, two are chosen; the one beyond the
    // stock shows red and is removed with Delete; quantity and price typed,
    // 保存 stores the note with its issue and receivable; each layout prints it.
    void enterDelivery() {
        TestDb t;
        seed(t);
        const QString bags = addOrder(t, u"P"_s, 500, 0.38, t.ctx().today().addDays(10));
        const QString peel = addOrder(t, u"Q"_s, 100, 0.5, t.ctx().today().addDays(10));
        QVERIFY(!bags.isEmpty() && !peel.isEmpty());
        receive(t, u"P"_s, 800, 0.52);
        receive(t, u"Q"_s, 40, 0.3);
        Host host(t.ctx());
        auto* w = host.open<DeliveryWindow>(u"Pro_EnterSendGoodsForm"_s, u"送货单录入"_s);
        QVERIFY(w);
        click(w, u"新建"_s);
        QVERIFY(w->isNew());
        // A new note always issues its stock: the box is checked and cannot be cleared.
        QVERIFY(w->issueBox()->isChecked());
        QVERIFY(!w->issueBox()->isEnabled());
        // The deliverer defaults to the logged-in operator, the payment to 待付.
        QCOMPARE(qobject_cast<QLineEdit*>(w->field(u"送货人"_s))->text(), t.ctx().operatorName());
        const auto* payment = qobject_cast<QComboBox*>(w->field(u"支付方式"_s));
        QCOMPARE(payment->currentText(), u"待付"_s);

        // Lines before a client: the window asks for one.
        t.prompts().clear();
        // Without a client the double-click brings a prompt instead of a picker, so no lines are
        // added.
        doubleClickEmptyArea(w->detail());
        QVERIFY2(t.prompts().saidText(u"请先选择对应的客户信息, 然后再选单进行送货!"_s),
                 qPrintable(t.prompts().texts().join(u'|')));
        QCOMPARE(w->detail()->model()->rowCount(), 0);

        QVERIFY(pickClient(host, w, w->clientEdit()));
        // The lookup holds the name as text and the client number as idStr.
        QCOMPARE(w->clientEdit()->idStr(), kOrderClient);

        addLines(host, w, u"Pro_ListProductNoteForm"_s, u"生产单号"_s, {bags, peel});
        DataGrid* grid = w->detail();
        QCOMPARE(column(grid, u"生产单号"_s), (QStringList{bags, peel}));
        // The quantity to deliver starts at the order's 500, and the stock column shows the 800
        // received.
        QCOMPARE(grid->model()->value(0, u"送货数量"_s).toDouble(), 500.0);
        QCOMPARE(grid->model()->value(0, u"库存数量"_s).toDouble(), 800.0);
        // Chosen again, an order is refused.
        t.prompts().clear();
        // Picking bags again is refused with a prompt, and the grid keeps its two rows.
        addLines(host, w, u"Pro_ListProductNoteForm"_s, u"生产单号"_s, {bags});
        QCOMPARE(t.prompts().last(), u"该份单已经选择过, 请选择其他的生产单!"_s);
        QCOMPARE(grid->model()->rowCount(), 2);

        // 100 to deliver, 40 in stock: red.
        const auto textColour = [grid](int row) {
            // Reads column 0's foreground; row 1 is the peel order, 100 to deliver against 40 in
            // stock.
            return grid->model()->data(grid->model()->index(row, 0), Qt::ForegroundRole).value<QBrush>().color();
        };
        QCOMPARE(textColour(1), QColor(Qt::red));
        QVERIFY(textColour(0) != QColor(Qt::red));
        // Typing replaces row 0's defaults; 备注 is typed so the stored value can be checked after
        // 保存.
        typeIntoCell(grid, 0, u"送货数量"_s, u"300"_s);
        typeIntoCell(grid, 0, u"送货单价"_s, u"0.85"_s);
        typeIntoCell(grid, 0, u"总重量"_s, u"12.5"_s);
        typeIntoCell(grid, 0, u"备注"_s, u"3"_s);
        QCOMPARE(grid->footerText(u"金额合计"_s), u"305.00"_s); // 255.00 + 100 × 0.5
        shot(w, u"delivery-entry"_s);

        // Clicking a cell selects the red row so that Delete removes it, leaving row 0's 300 ×
        // 0.85 in the footer.
        clickCell(grid, 1, u"物料名称"_s);
        QTest::keyClick(grid->view(), Qt::Key_Delete);
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->footerText(u"金额合计"_s), u"255.00"_s);

        t.prompts().clear();
        click(w, u"保存"_s);
        // The saved message shows that the save went through; on failure the joined prompts show
        // what was said instead.
        QVERIFY2(t.prompts().saidText(DeliveryService::savedMessage()), qPrintable(t.prompts().texts().join(u'|')));
        QVERIFY(!w->isNew());
        const QString number = w->documentNo();
        QVERIFY(number.startsWith(u"18SG"_s));
        QCOMPARE(t.db().scalar(u"SELECT 客户编号 FROM Pro_生产送货单主表 WHERE 送货单号 = ?"_s, {number}).toString(),
                 kOrderClient);
        QCOMPARE(t.db().scalar(u"SELECT 金额合计 FROM Pro_生产送货单主表 WHERE 送货单号 = ?"_s, {number}).toDouble(), 255.0);
        // One save writes the header, the detail line, the order's delivered 300 of 500, and one
        // receivable of 255.
        QCOMPARE(rowCount(t, u"SELECT COUNT(*) FROM Pro_生产送货单子表 WHERE 送货单号 = ? AND 生产单号 = ? AND 送货数量 = 300 "
                             u"AND 备注 = '3'"_s, {number, bags}),
                 1);
        QCOMPARE(t.db().scalar(u"SELECT 已送数量 FROM Pro_生产单主表 WHERE 生产单号 = ?"_s, {bags}).toDouble(), 300.0);
        QCOMPARE(rowCount(t, u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 对应单号 = ? AND 单据金额 = 255"_s, {number}), 1);

        // Every layout prints the stored note from the preview to a PDF;
        // those with prices carry the total in capitals.
        for (const QString& choice : DeliveryService::printChoices()) {
            // Each layout is chosen through its own widget, and chosenLayout must then report the
            // same name.
            QTest::mouseClick(w->printChoice(choice), Qt::LeftButton);
            QCOMPARE(w->chosenLayout(), choice);
            const QString pdf = t.tempDir() + u"/"_s + choice + u".pdf"_s;
            // The file answer and the PDF save are set up before 打印, so they are ready when the
            // print opens its preview.
            t.prompts().fileAnswers.enqueue(pdf);
            savePreviewAsPdf();
            click(w, u"打印"_s);
            const QString text = pdfText(pdf);
            QVERIFY2(text.contains(u"茶叶自立袋"_s), qPrintable(choice + t.prompts().texts().join(u'|')));
            QVERIFY2(text.contains(number), qPrintable(choice));
            // Only these two layouts carry prices; on every other layout the capital amount must
            // be absent.
            const bool priced = choice == u"通用送货单"_s || choice == u"送货单格式1"_s;
            QCOMPARE(text.contains(cnCapitalAmount(255).remove(u' ')), priced);
            // When TARVIK_SHOTS_DIR is set, each PDF is also copied there beside the screenshots.
            if (const QString dir = qEnvironmentVariable("TARVIK_SHOTS_DIR"); !dir.isEmpty())
                QFile::copy(pdf, dir + u"/delivery-"_s + choice + u".pdf"_s);
        }
    }

    // A note prints at most 8 lines: the 9th is refused at 保存, and with it
    // removed the note is stored.
    void eightLines() {
        TestDb t;
        seed(t);
        receive(t, u"Q"_s, 100, 0.3);
        Host host(t.ctx());
        DeliveryWindow* w = newNote(host);
        QVERIFY(w);
        // Without an order, lines come from the material picker instead of the order picker.
        QTest::mouseClick(w->withoutOrderBox(), Qt::LeftButton);
        QVERIFY(w->withoutOrderBox()->isChecked());
        addLines(host, w, u"Pub_ListMaterialInfoForm"_s, u"物料编号"_s, QStringList(9, u"Q"_s));
        DataGrid* grid = w->detail();
        QCOMPARE(grid->model()->rowCount(), 9);
        QCOMPARE(grid->model()->value(0, u"送货单价"_s).toDouble(), 0.38); // the material's 参考销价
        // A quantity on every line gives each a nonzero amount, so the zero-amount question does
        // not come before the limit.
        for (int r = 0; r < 9; ++r) typeIntoCell(grid, r, u"送货数量"_s, u"2"_s);

        t.prompts().clear();
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"送货单打印格式不能多于8行,若超过8行请分成两张送货单！"_s);
        QVERIFY(w->isNew());
        // The refusal stores nothing: no header row exists.
        QCOMPARE(rowCount(t, u"SELECT COUNT(*) FROM Pro_生产送货单主表"_s), 0);

        // Removing the ninth row, index 8, leaves exactly eight, which 保存 accepts.
        clickCell(grid, 8, u"物料名称"_s);
        QTest::keyClick(grid->view(), Qt::Key_Delete);
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), DeliveryService::savedMessage());
        QCOMPARE(rowCount(t, u"SELECT COUNT(*) FROM Pro_生产送货单子表 WHERE 送货单号 = ?"_s, {w->documentNo()}), 8);
    }

    // A line without an amount is questioned at 保存: No keeps the note
    // open and stores nothing; Yes stores it.
    void zeroAmount_data() {
        // answer goes to the confirmation; stored is the header row count expected afterwards.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("stored");
        QTest::newRow("no") << false << 0;
        QTest::newRow("yes") << true << 1;
    }
    void zeroAmount() {
        QFETCH(bool, answer);
        QFETCH(int, stored);
        Delivering d;
        TestDb& t = d.t;
        DeliveryWindow* w = d.w;
        QVERIFY(w);
        // A price of 0 makes the line's amount 500 × 0 = 0, which brings the question.
        typeIntoCell(w->detail(), 0, u"送货单价"_s, u"0"_s);
        t.prompts().clear();
        // The queued answer is taken by the first confirmation that 保存 asks.
        t.prompts().confirmAnswers.enqueue(answer);
        click(w, u"保存"_s);
        QVERIFY(!t.prompts().said.isEmpty());
        QCOMPARE(t.prompts().said.first().text, u"有物料的金额为零,真的吗?"_s);
        QCOMPARE(t.prompts().said.first().caption, u"系统提示"_s);
        // Only Yes stores the note, leaves new mode and books all 500 against the order; No leaves
        // the delivered quantity at 0.
        QCOMPARE(w->isNew(), !answer);
        QCOMPARE(rowCount(t, u"SELECT COUNT(*) FROM Pro_生产送货单主表"_s), stored);
        QCOMPARE(t.db().scalar(u"SELECT 已送数量 FROM Pro_生产单主表 WHERE 生产单号 = ?"_s, {d.order}).toDouble(),
                 answer ? 500.0 : 0.0);
    }

    // Today 2026-12-13: orders due by today + 3 are listed: yesterday's red on yellow, today's
    // as the grid paints, later ones black on light green.
    void reminder() {
        TestDb t;
        seed(t);
        QStringList orders;
        // Due on the 12th, 13th, 16th and 17th: with today the 13th, the window ends at 13 + 3 =
        // 16, so the 17th is left out.
        for (int day : {12, 13, 16, 17}) orders << addOrder(t, u"P"_s, 100, 0.38, QDate(2026, 12, day));
        Host host(t.ctx());
        auto* w = host.open<DeliveryReminderWindow>(u"Pro_AlterSendGoodForm"_s, u"订单交货提醒"_s);
        QVERIFY(w);
        DataGrid* grid = w->result();
        // Rows follow the order they were added, which is also due order: yesterday's, today's,
        // the 16th's.
        QCOMPARE(column(grid, u"生产单号"_s), orders.mid(0, 3));
        const auto colours = [grid](int row) {
            const QModelIndex at = grid->model()->index(row, 0);
            return std::pair{grid->model()->data(at, Qt::ForegroundRole).value<QBrush>().color(),
                             grid->model()->data(at, Qt::BackgroundRole).value<QBrush>().color()};
        };
        QCOMPARE(colours(0), std::pair(QColor(Qt::red), QColor(Qt::yellow)));
        const QModelIndex todays = grid->model()->index(1, 0);
        // Today's row sets neither role, so the grid's own colours apply.
        QVERIFY(!grid->model()->data(todays, Qt::ForegroundRole).isValid());
        QVERIFY(!grid->model()->data(todays, Qt::BackgroundRole).isValid());
        QCOMPARE(colours(2), std::pair(QColor(Qt::black), QColor(0x90, 0xEE, 0x90)));
        shot(w, u"reminder"_s);

        // 查看 shows the order.
        clickCell(grid, 1, u"生产单号"_s);
        click(w, u"查看"_s);
        QVERIFY(opened<OrderDisplayWindow>());

        // Completed, orders leave the list at 刷新.
        t.db().exec(u"UPDATE Pro_生产单主表 SET 完成标志 = 1 WHERE 生产单号 = ?"_s, {orders[0]});
        QVERIFY(activate(w));
        click(w, u"刷新"_s);
        QCOMPARE(column(grid, u"生产单号"_s), orders.mid(1, 2));
        // With every order complete the list is empty, and 查看 prompts instead of opening a window.
        t.db().exec(u"UPDATE Pro_生产单主表 SET 完成标志 = 1"_s);
        click(w, u"刷新"_s);
        t.prompts().clear();
        click(w, u"查看"_s);
        QCOMPARE(t.prompts().last(), u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s);
    }

    // At login, an approved order due within three days opens the reminder.
    void reminderAtLogin() {
        TestDb t;
        seed(t);
        const QString order = addOrder(t, u"P"_s, 100, 0.38, t.ctx().today().addDays(1));
        // A fresh Session leaves no one logged in, so the main window starts at its login window.
        t.session() = Session{};
        // Host is not used here; the main window gets its own registry with the forms, basic and
        // production windows.
        WindowRegistry registry;
        registerFormsWindows(registry);
        registerBasicWindows(registry);
        registerProductionWindows(registry);
        MainWindow main(t.ctx(), registry);
        QVERIFY(activate(&main));
        LoginWindow* login = main.loginWindow();
        QVERIFY(login);
        // The number is typed and looked up before the password is entered and the button clicked.
        login->numberEdit()->setText(u"180001"_s);
        login->lookupName();
        login->passwordEdit()->setText(u"802613"_s);
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
        // The reminder opens on its own after login, so QTRY_VERIFY waits until it appears.
        QTRY_VERIFY(main.findWindow(u"Pro_AlterSendGoodForm"_s));
        auto* w = qobject_cast<DeliveryReminderWindow*>(main.findWindow(u"Pro_AlterSendGoodForm"_s));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"订单交货提醒"_s);
        // The only order is due tomorrow, within three days, so it is the single row.
        QCOMPARE(column(w->result(), u"生产单号"_s), QStringList{order});
    }

    // 送货单修改: 修改 opens the note, a changed quantity is stored and the
    // list shows it; a note with money received is neither changed nor
    // deleted; 删除 takes an unpaid note and its receivables.
    void modifyAndDelete() {
        Delivering d;
        TestDb& t = d.t;
        Host& host = *d.host;
        DeliveryWindow* entry = d.w;
        QVERIFY(entry);
        // The note is stored at 300 × 0.85 = 255 before the list opens.
        typeIntoCell(entry->detail(), 0, u"送货数量"_s, u"300"_s);
        typeIntoCell(entry->detail(), 0, u"送货单价"_s, u"0.85"_s);
        click(entry, u"保存"_s);
        const QString number = entry->documentNo();
        QCOMPARE(t.prompts().last(), DeliveryService::savedMessage());

        auto* list = host.open<DeliveryListWindow>(u"Pro_ListSendGoodsEditFrom"_s, u"送货单修改"_s);
        QVERIFY(list);
        // The 修改 list's range starts three days back, the 查询 list's one day back.
        QCOMPARE(list->criteria()->from(), t.ctx().today().addDays(-3));
        QCOMPARE(column(list->result(), u"送货单号"_s), QStringList{number});

        t.prompts().clear();
        click(list, u"修改"_s);
        // The first prompt is the question whether to change the chosen note.
        QCOMPARE(t.prompts().said.value(0).text, u"真的要修改选中的送货单吗？"_s);
        // The entry window is still open, so the edit window is found by its Edit mode.
        DeliveryWindow* edit =
            opened<DeliveryWindow>([](DeliveryWindow* d) { return d->mode() == DeliveryWindow::Mode::Edit; });
        QVERIFY(edit);
        QVERIFY(activate(edit));
        QCOMPARE(edit->detail()->model()->value(0, u"送货数量"_s).toDouble(), 300.0);
        typeIntoCell(edit->detail(), 0, u"送货数量"_s, u"280"_s);
        click(edit, u"保存"_s);
        QCOMPARE(t.prompts().last(), DeliveryService::modifiedMessage());
        // 280 × 0.85 = 238 is stored as the new total, and the list row shows 280.
        QCOMPARE(t.db().scalar(u"SELECT 金额合计 FROM Pro_生产送货单主表 WHERE 送货单号 = ?"_s, {number}).toDouble(), 238.0);
        QCOMPARE(list->result()->model()->value(0, u"送货数量"_s).toDouble(), 280.0);
        // A second 保存 with nothing changed is refused as already saved.
        click(edit, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"本送货单已保存过！"_s);

        // Money received on it: both refused as the service says.
        t.db().exec(u"UPDATE Cas_应收款信息表 SET 已收金额 = 100 WHERE 对应单号 = ?"_s, {number});
        QVERIFY(activate(list));
        t.prompts().clear();
        click(list, u"删除"_s);
        QCOMPARE(t.prompts().said.value(0).text, u"真的要删除选中的送货单吗？"_s);
        // Two prompts, the question and the refusal, and the note stays stored.
        QCOMPARE(t.prompts().said.size(), 2);
        QCOMPARE(rowCount(t, u"SELECT COUNT(*) FROM Pro_生产送货单主表"_s), 1);

        // With 已收金额 back at 0, 删除 removes the header, its receivables and the list row.
        t.db().exec(u"UPDATE Cas_应收款信息表 SET 已收金额 = 0 WHERE 对应单号 = ?"_s, {number});
        t.prompts().clear();
        click(list, u"删除"_s);
        QCOMPARE(rowCount(t, u"SELECT COUNT(*) FROM Pro_生产送货单主表"_s), 0);
        QCOMPARE(rowCount(t, u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 对应单号 = ?"_s, {number}), 0);
        QCOMPARE(list->result()->model()->rowCount(), 0);
        t.prompts().clear();
        // With no row left, 删除 prompts instead of deleting.
        click(list, u"删除"_s);
        QCOMPARE(t.prompts().last(), u"没有可以删除的送货单, 请查询清楚!"_s);
    }

    // 送货单查询: 查看 shows the note read-only in the display window.
    void findAndShow() {
        Delivering d;
        TestDb& t = d.t;
        Host& host = *d.host;
        DeliveryWindow* entry = d.w;
        QVERIFY(entry);
        // The order's line is saved unchanged, as Delivering left it.
        click(entry, u"保存"_s);
        const QString number = entry->documentNo();

        auto* find = host.open<DeliveryListWindow>(u"Pro_FindSendGoodsForm"_s, u"送货单查询"_s);
        QVERIFY(find);
        QCOMPARE(find->criteria()->from(), t.ctx().today().addDays(-1));
        QCOMPARE(column(find->result(), u"送货单号"_s), QStringList{number});
        click(find, u"查看"_s);
        // Show mode tells the display apart from the entry window that is still open.
        DeliveryWindow* shown =
            opened<DeliveryWindow>([](DeliveryWindow* d) { return d->mode() == DeliveryWindow::Mode::Show; });
        QVERIFY(shown);
        QCOMPARE(shown->documentNo(), number);
        QCOMPARE(shown->clientEdit()->text(), kClientName);
        QCOMPARE(column(shown->detail(), u"生产单号"_s), QStringList{d.order});
        // Read-only: the model takes no edits and there is no 保存 button.
        QVERIFY(shown->detail()->model()->isReadOnly());
        QVERIFY(!shown->button(u"保存"_s));

        const QString path = t.tempDir() + u"/deliveries.xlsx"_s;
        // The export's file question is answered with this path.
        t.prompts().fileAnswers.enqueue(path);
        QVERIFY(activate(find));
        click(find, u"导出"_s);
        const ResultOf<SheetTable> sheet = readSheet(path);
        QVERIFY2(sheet, qPrintable(sheet.message() + t.prompts().texts().join(u'|')));
        // The sheet carries its title in row 0, the range from yesterday to today in row 2, the
        // header in row 4, and the note from row 5.
        QCOMPARE(sheet.value().text(0, 2), u"(送货统计明细表)"_s);
        QCOMPARE((QStringList{sheet.value().text(2, 0), sheet.value().text(2, 1), sheet.value().text(2, 2)}),
                 (QStringList{u"2026-12-12"_s, u"--至--"_s, u"2026-12-13"_s}));
        QCOMPARE(sheet.value().text(4, 0), u"送货单号"_s);
        QCOMPARE(sheet.value().text(5, 0), number);
        // The export also writes an entry in the operation log.
        QVERIFY(t.db().exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = '送货统计明细表!'"_s));
    }

    // 成品信息查询: the chosen client's products with their stock (none: empty),
    // all clients' without a choice; 导出 is titled with the client.
    void goodsInfo() {
        TestDb t;
        seed(t);
        receive(t, u"P"_s, 800, 0.52);
        // Both products are given to the order client, so choosing that client lists P and Q.
        t.db().exec(u"UPDATE Bas_物料信息表 SET 客户编号 = ? WHERE 物料编号 IN ('P', 'Q')"_s, {kOrderClient});
        Host host(t.ctx());
        auto* w = host.open<GoodsInfoWindow>(u"Pro_FindGoodsInfoForm"_s, u"成品信息查询"_s);
        QVERIFY(w);
        QVERIFY(pickClient(host, w, w->clientEdit()));
        // Return in the lookup runs the query.
        QTest::mouseClick(w->clientEdit(), Qt::LeftButton);
        QTest::keyClick(w->clientEdit(), Qt::Key_Return);
        DataGrid* grid = w->result();
        QCOMPARE(column(grid, u"物料编号"_s), (QStringList{u"P"_s, u"Q"_s}));
        QCOMPARE(grid->model()->value(0, u"实有库存"_s).toDouble(), 800.0);
        // Q had no stock received, so its stock is null rather than 0.
        QVERIFY(grid->model()->value(1, u"实有库存"_s).isNull());
        // The stock cost is 800 × 0.52 = 416.00, all of it from P.
        QCOMPARE(grid->footerText(u"库存成本"_s), u"416.00"_s);

        const QString path = t.tempDir() + u"/goods.xlsx"_s;
        t.prompts().fileAnswers.enqueue(path);
        click(w, u"导出"_s);
        const ResultOf<SheetTable> sheet = readSheet(path);
        QVERIFY2(sheet, qPrintable(sheet.message() + t.prompts().texts().join(u'|')));
        // The sheet's title joins the client name with 成品清单, and the export is logged.
        QCOMPARE(sheet.value().text(1, 0), kClientName + u" 成品清单"_s);
        QVERIFY(t.db().exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = '导出客户成品清单'"_s));
    }
};

// Builds the program's entry point for this test class.
TARVIK_TEST_MAIN(TestDeliveryWindows)
#include "tst_delivery_windows.moc"
