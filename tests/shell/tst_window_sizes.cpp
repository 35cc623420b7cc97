// The child windows of the frame as a user meets them on a 1440×900 screen:
// where and how large they open, what they remember per user, and how their
// lists read (whole numbers and dates, 是/否 flags, filled at once).

#include "forms/DataGrid.h"
#include "forms/DocumentWindow.h"
#include "forms/PickerWindow.h"
#include "forms/WindowRegistry.h"
#include "purchasing/PurchaseOrders.h"
#include "shell/MainWindow.h"
#include "shell/WidgetPrompts.h"
#include "support/GridInput.h"
#include "support/TestMain.h"
#include "warehouse/GoodsReceipts.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// A provider name long enough that any field or grid column too narrow for it would cut it; the
// tests below compare shown text against it.
const QString kProvider = u"华东塑胶原料有限公司上海浦东新区分公司"_s;

// Materials, a provider with a long name, two orders of two lines with wide
// amounts, and a receipt three days old.
void seed(TestDb& t) {
    Database& db = t.db();
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES ('P01', ?, '18')"_s, {kProvider});
    // Both materials serve twice: as rows of the material table and as the two lines of each
    // order. The first one's long description and specification test the material picker's widths.
    const QList<QStringList> materials = {{u"1810100001"_s, u"BOPP印刷膜（高透明双面电晕）"_s, u"0.025*1040mm"_s},
                                          {u"1810100002"_s, u"PE热封膜"_s, u"0.05*600"_s}};
    // Each material gets a reference price with four decimals (13.4567), the unit 公斤, and
    // warehouse 1801, which is inserted just above.
    for (const QStringList& m : materials)
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 参考销价, 仓库编号, 机构编号) "
                u"VALUES (?, ?, ?, '公斤', '公斤', 13.4567, '1801', '18')"_s,
                {m[0], m[1], m[2]});
    PurchaseOrderService orders(t.ctx());
    // Two orders, each with both materials. At 123456.789 × 13.4567 a line comes to about
    // 1,661,321, a seven-digit amount that a narrow column would cut.
    for (int i = 0; i < 2; ++i) {
        PurchaseOrder o;
        o.provider = u"P01"_s;
        o.providerName = kProvider;
        // Dated today, so both orders fall inside the default range that the purchase order query
        // opens with.
        o.date = t.ctx().today();
        o.arrivalDate = t.ctx().today().addDays(5);
        o.settlement = u"待付"_s;
        for (const QStringList& m : materials) {
            PurchaseLine l;
            l.material = m[0];
            l.description = m[1];
            l.unit = u"公斤"_s;
            l.quantity = 123456.789;
            l.price = 13.4567;
            o.lines << l;
        }
        // create yields the new order number. On failure, QVERIFY2 records the message and leaves
        // seed at once, so the receipt below is not written.
        const ResultOf<QString> no = orders.create(o);
        QVERIFY2(no, qPrintable(no.message()));
    }
    GoodsReceipt r;
    // Three days back, so the receipt lies inside the receipt query's default span while its date
    // still differs from today.
    r.date = t.ctx().today().addDays(-3);
    r.typeCode = u"105"_s;
    r.refNo = u"手工"_s;
    r.partyName = kProvider;
    r.partyCode = u"P01"_s;
    r.payment = u"即结"_s;
    ReceiptLine l;
    l.material = u"1810100002"_s;
    l.unit = u"公斤"_s;
    l.quantity = 2500;
    l.price = 8.75;
    r.lines << l;
    // The service is built on the same context as the orders. save yields the receipt number or a
    // failure message.
    const ResultOf<QString> no = GoodsReceiptService(t.ctx()).save(r);
    QVERIFY2(no, qPrintable(no.message()));
}

// The program's frame at 1440×900 with every window, the administrator logged in.
struct Frame {
    // Owns the database that seed fills; every window in this frame reads it through t.ctx().
    TestDb t;
    // Filled by registerAllWindows before main is built, because MainWindow takes it at
    // construction.
    WindowRegistry registry;
    // Held by pointer so the window is built only after seed and the registry are ready.
    std::unique_ptr<MainWindow> main;

    // seed runs first so query windows that fill themselves on opening find rows. showNormal
    // before resize keeps the frame from being maximised, so the 1440×900 size holds whatever the
    // screen. Waiting for exposure and then processing events lets layouts settle before any
    // geometry is read.
    Frame() {
        seed(t);
        registerAllWindows(registry);
        main = std::make_unique<MainWindow>(t.ctx(), registry);
        main->afterLogin();
        main->show();
        main->showNormal();
        main->resize(1440, 900);
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QCoreApplication::processEvents();
    }
    // A function window's parent is the MDI subwindow holding it; this yields null for a window
    // shown outside the area.
    QMdiSubWindow* frameOf(QWidget* w) const { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }
    // Opens a window by its caption and casts it to W. The result is null when openFunction
    // returns nothing or a window of another type.
    template <class W = FunctionWindow> W* open(const QString& caption) {
        return qobject_cast<W*>(main->openFunction(caption));
    }
};

// The cells, footers and titles a grid cuts ("column: text"): numbers and
// dates never; texts only in a column already wide (they elide at the end).
QStringList cutCells(const DataGrid* g) {
    QStringList out;
    const QTableView* v = g->view();
    const QFontMetrics fm = v->fontMetrics();
    const QList<GridColumn>& cols = g->model()->columns();
    for (int c = 0; c < cols.size(); ++c) {
        if (v->isColumnHidden(c)) continue;
        // Cells get six pixels less than the column for padding; titles below get four.
        const int room = v->columnWidth(c) - 6;
        // Numeric or formatted columns, and any column under 300 px, must show every cell in full.
        // A plain text column 320 px wide has only its footer and title checked, because its texts
        // may elide.
        const bool whole = cols[c].numeric || !cols[c].format.isEmpty() || v->columnWidth(c) < 300;
        // The footer is always measured, even when the column's cells are not.
        QStringList texts{g->footerText(cols[c].name)};
        if (whole)
            for (int r = 0; r < g->model()->rowCount(); ++r) texts << v->model()->index(r, c).data().toString();
        const QString title = g->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // Titles are measured with the header's own font, which may differ from the cells' font.
        if (v->horizontalHeader()->fontMetrics().horizontalAdvance(title) > v->columnWidth(c) - 4) out << title;
        for (const QString& text : texts)
            if (fm.horizontalAdvance(text) > room) out << cols[c].name + u": "_s + text;
    }
    return out;
}

// A window shows every column of its grids, or fills the frame's area to its right edge.
bool showsItsColumns(const Frame& f, FunctionWindow* w) {
    QMdiSubWindow* sub = f.frameOf(w);
    // The right edge reaching the viewport's last pixel column counts as filling the area. For a
    // viewport 1400 wide, that means right() ≥ 1399.
    const bool bounded = sub->geometry().right() >= f.main->mdiArea()->viewport()->width() - 1;
    for (const DataGrid* g : w->findChildren<DataGrid*>())
        if (g->isVisible() && g->width() < g->neededWidth() && !bounded) return false;
    return true;
}

void shoot(const Frame& f, const QString& name) {
    // Without the variable nothing is written, so ordinary runs leave no files.
    const QString dir = qEnvironmentVariable("TARVIK_SHOTS_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    // Processing events first lets pending repaints land before the frame is grabbed.
    QCoreApplication::processEvents();
    // Grabs the whole main window, so every open subwindow appears, saved as name.png in the
    // chosen folder.
    f.main->grab().save(dir + u'/' + name + u".png"_s);
}

} // namespace

// Each slot builds its own Frame, so every test starts from freshly seeded data and a fresh login.
class TestWindowSizes : public QObject {
    Q_OBJECT
private slots:
    // Ten windows open cascaded, each at its own place, inside the area and
    // wide enough for its columns.
    void tenWindowsCascadeWithinTheArea() {
        Frame f;
        const QStringList captions = {u"采购单录入"_s, u"采购单修改"_s, u"采购单查询"_s, u"采购单审批"_s, u"入库单录入"_s,
                                      u"入库单查询"_s, u"供应商管理"_s, u"客户信息管理"_s, u"物料信息设置"_s, u"操作流水查询"_s};
        QList<QPoint> places;
        // The viewport rectangle, in the same coordinates as each subwindow's geometry.
        const QRect area = f.main->mdiArea()->viewport()->rect();
        for (const QString& caption : captions) {
            FunctionWindow* w = f.open(caption);
            QVERIFY2(w, qPrintable(caption));
            QMdiSubWindow* sub = f.frameOf(w);
            // No two windows may share a top-left corner; a repeated position would mean one
            // window opened on top of another.
            QVERIFY2(!places.contains(sub->pos()), qPrintable(caption));
            places << sub->pos();
            // The whole frame of the window, not just its corner, must lie inside the area.
            QVERIFY2(area.contains(sub->geometry()), qPrintable(caption));
            QVERIFY2(showsItsColumns(f, w), qPrintable(caption));
        }
    }

    // A window opens again at the size its user left it, with the column
    // widths the user gave; another user gets the window's own size.
    void sizeAndColumnWidthsAreKeptPerUser() {
        Frame f;
        auto* w = f.open<QueryWindow>(u"采购单查询"_s);
        QMdiSubWindow* sub = f.frameOf(w);
        // Kept to check that a second user gets the window's own size, untouched by the first
        // user's changes.
        const QSize opened = sub->size();
        sub->resize(900, 480);
        // the user drags the right border of the first column's title 40 pixels to the right
        QHeaderView* header = w->result()->view()->horizontalHeader();
        const int before = header->sectionSize(0);
        // The last pixel of the first section, halfway down the header: the point where a press
        // starts a resize.
        const QPoint border(header->sectionViewportPosition(0) + before - 1, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, border);
        // A move carrying the held left button, sent straight to the header's viewport, so the
        // header treats it as a drag and resizes the section.
        QMouseEvent drag(QEvent::MouseMove, border + QPoint(40, 0), header->viewport()->mapToGlobal(border + QPoint(40, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(header->viewport(), &drag);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, border + QPoint(40, 0));
        // Confirms the drag really widened the column before the remembered width is checked.
        QCOMPARE(header->sectionSize(0), before + 40);
        // Closing is what the reopen below relies on to have stored the size and widths.
        sub->close();
        QCoreApplication::processEvents();

        w = f.open<QueryWindow>(u"采购单查询"_s);
        QCOMPARE(f.frameOf(w)->size(), QSize(900, 480));
        QCOMPARE(w->result()->view()->columnWidth(0), before + 40);
        f.frameOf(w)->close();
        QCoreApplication::processEvents();

        // The new user may use only this one window, which is enough to open it.
        f.t.addUser(u"180002"_s, u"李四"_s, {{u"采购单查询"_s, u"*"_s}});
        f.t.actAs(u"180002"_s);
        w = f.open<QueryWindow>(u"采购单查询"_s);
        // The other user gets the size the window first opened at, not 900×480.
        QCOMPARE(f.frameOf(w)->size(), opened);
        QCOMPARE(w->result()->view()->columnWidth(0), before);
    }

    // Every query window opens with the rows of its default criteria.
    void queryWindowsOpenFilled_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        // Each row names a query window, a column, and the text its first row must show with the
        // default criteria.
        QTest::newRow("receipts of the last ten days") << u"入库单查询"_s << u"交库单位"_s << kProvider;
        QTest::newRow("operation log of the last five days") << u"操作流水查询"_s << u"操作员"_s << u"管理员"_s;
        QTest::newRow("purchase orders of the last month") << u"采购单查询"_s << u"供应商名称"_s << kProvider;
    }
    void queryWindowsOpenFilled() {
        QFETCH(QString, caption);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        Frame f;
        auto* w = f.open<QueryWindow>(caption);
        QVERIFY(w);
        QVERIFY(w->result()->model()->rowCount() > 0);
        // A column missing from the model would give a negative index, which the next check
        // rejects.
        const int c = w->result()->model()->columnIndex(column);
        QVERIFY(c >= 0);
        QCOMPARE(w->result()->view()->model()->index(0, c).data().toString(), expected);
        // Query results must also show whole numbers and dates, with nothing cut.
        QVERIFY(cutCells(w->result()).isEmpty());
    }

    // Flags read 是 or 否, never 1 or 0.
    void flagsReadYesOrNo() {
        Frame f;
        auto* w = f.open<QueryWindow>(u"采购单查询"_s);
        // The view's model is read because 是 and 否 are what the view shows; the grid's own model
        // may hold other values.
        const QAbstractItemModel* shown = w->result()->view()->model();
        for (const QString& flag : {u"审批标志"_s, u"入库标志"_s, u"完成标志"_s}) {
            const int c = w->result()->model()->columnIndex(flag);
            for (int r = 0; r < shown->rowCount(); ++r)
                QVERIFY2(QStringList({u"是"_s, u"否"_s}).contains(shown->index(r, c).data().toString()), qPrintable(flag));
        }
    }

    // Enter on a confirmation answers 否.
    void enterOnAQuestionAnswersNo() {
        QWidget parent;
        WidgetPrompts prompts(&parent);
        QString defaultText;
        // The zero-delay timer fires inside confirm's modal loop, once the message box is showing.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no modal box, defaultText stays empty and the comparison below fails.
            if (!box) return;
            // Records the default button before pressing Return, since Return activates that
            // button.
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        // confirm must come back false, the 否 answer, when the user just presses Return.
        QVERIFY(!prompts.confirm(u"真的要删除选中的记录吗？"_s));
        QCOMPARE(defaultText, u"否"_s);
    }

    // The screens a buyer and a storekeeper work with show whole numbers,
    // dates and totals. TARVIK_SHOTS_DIR=dir keeps them as pictures.
    void documentScreensShowWholeNumbers() {
        Frame f;
        auto* order = f.open<DocumentWindow>(u"采购单录入"_s);
        // 新建 starts an empty order, so the fields and detail grid below can take input.
        QTest::mouseClick(order->button(u"新建"_s), Qt::LeftButton);
        // Double-clicking the provider field opens the provider picker, which is then looked up by
        // its object name.
        QTest::mouseDClick(order->findChild<QLineEdit*>(u"供应商名称"_s), Qt::LeftButton);
        auto* providers = qobject_cast<PickerWindow*>(f.main->findWindow(u"Pub_ListProviderForm"_s));
        QVERIFY(providers);
        // Double-clicking the first cell of row 0 picks the only seeded provider into the order.
        doubleClickCell(providers->grid(), 0, providers->grid()->model()->columns().first().name);
        QCOMPARE(order->findChild<QLineEdit*>(u"供应商名称"_s)->text(), kProvider);
        // A cursor at 0 keeps the start of the long name in view rather than its end.
        QCOMPARE(order->findChild<QLineEdit*>(u"供应商名称"_s)->cursorPosition(), 0); // shown from its beginning
        // Double-clicking empty space in the detail grid opens the material picker.
        doubleClickEmptyArea(order->detail());
        auto* picker = qobject_cast<PickerWindow*>(f.main->findWindow(u"Pub_ListMaterialInfoForm"_s));
        QVERIFY(picker);
        QVERIFY(cutCells(picker->grid()).isEmpty());
        // The picker stays open between picks, so two double-clicks add both materials as two
        // lines.
        for (int row = 0; row < 2; ++row) doubleClickCell(picker->grid(), row, u"物料编号"_s);
        QCOMPARE(order->detail()->model()->rowCount(), 2);
        picker->closeWindow();
        typeIntoCell(order->detail(), 0, u"采购数量"_s, u"123456.789"_s);
        typeIntoCell(order->detail(), 1, u"采购数量"_s, u"98765.432"_s);
        // Row 1's total must pass a million, a seven-digit figure that the detail grid has to show
        // uncut.
        QVERIFY(order->detail()->model()->value(1, u"金额合计"_s).toDouble() > 1e6);
        // The pickers took the front; the order is made active again before its grid is measured.
        f.main->mdiArea()->setActiveSubWindow(f.frameOf(order));
        QVERIFY2(cutCells(order->detail()).isEmpty(), qPrintable(cutCells(order->detail()).join(u" | "_s)));
        QVERIFY(showsItsColumns(f, order));
        const QLabel* number = order->numberLabel();
        // The order number label must be wide enough for its whole text.
        QVERIFY(number->fontMetrics().horizontalAdvance(number->text()) <= number->width());
        shoot(f, u"采购单录入"_s);

        auto* list = f.open<QueryWindow>(u"采购单查询"_s);
        // Exactly the two seeded orders: the order being entered above was never saved.
        QCOMPARE(list->result()->model()->rowCount(), 2);
        QVERIFY2(cutCells(list->result()).isEmpty(), qPrintable(cutCells(list->result()).join(u" | "_s)));
        QVERIFY(showsItsColumns(f, list));
        shoot(f, u"采购单查询"_s);

        auto* receipt = f.open<DocumentWindow>(u"入库单录入"_s);
        QTest::mouseClick(receipt->button(u"新建"_s), Qt::LeftButton);
        auto* type = receipt->findChild<QComboBox*>(u"入库类型"_s);
        // The receipt type is chosen by its shown text, not by its position in the list.
        type->setCurrentIndex(type->findText(u"采购入库"_s));
        QVERIFY(showsItsColumns(f, receipt));
        shoot(f, u"入库单录入"_s);
        // The button next to the reference number opens the list of purchase orders.
        QTest::mouseClick(receipt->findChild<QToolButton*>(u"对应单号按钮"_s), Qt::LeftButton);
        auto* orders = qobject_cast<PickerWindow*>(f.main->findWindow(u"Pub_ListPurchasNoteForm"_s));
        QVERIFY(orders);
        QVERIFY(orders->grid()->model()->rowCount() > 0);
        QVERIFY2(cutCells(orders->grid()).isEmpty(), qPrintable(cutCells(orders->grid()).join(u" | "_s)));
        QVERIFY(showsItsColumns(f, orders));
        shoot(f, u"入库单录入-采购单列表"_s);
        // Picking the first order fills the receipt's lines from that order.
        doubleClickCell(orders->grid(), 0, orders->grid()->model()->columns().first().name);
        QVERIFY(receipt->detail()->model()->rowCount() > 0);
        f.main->mdiArea()->setActiveSubWindow(f.frameOf(receipt));
        QVERIFY2(cutCells(receipt->detail()).isEmpty(), qPrintable(cutCells(receipt->detail()).join(u" | "_s)));
        shoot(f, u"入库单录入-两行"_s);
    }
};

TARVIK_TEST_MAIN(TestWindowSizes)
#include "tst_window_sizes.moc"
