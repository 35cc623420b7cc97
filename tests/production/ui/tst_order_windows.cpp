/*
 * Exercises the production order windows (entry, edit, review and display) and the printouts of
 * ProductionOrderService against one seeded client, product, BOM, routing and process sheet. seed
 * puts the reference data in the database, and storedOrder saves a 2,400-bag order through the
 * service for the slots that start from a stored order. The slots open windows through a Host, or
 * through the open functions with a Caller as opener, then drive them with mouse, keys and
 * input-method events. They check header texts, grids, prompts and stored columns through
 * headerValue. printed turns rendered reports into PDF text, so the printout checks are plain
 * substring searches.
 */
#include "basic/ui/BasicUiTest.h"
#include "core/report/Renderer.h"
#include "forms/DocumentForm.h"
#include "production/ProductionOrders.h"
#include "production/ui/OrderWindows.h"
#include "production/ui/ProcessDataPages.h"
#include "staff/ui/QualityWindows.h"
#include "support/GridInput.h"
#include "support/PdfText.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTableView>

namespace tarvik {
// Both registries are filled by Host; the staff windows are there for the quality query that F1 on
// the client opens.
void registerProductionWindows(WindowRegistry&);
void registerStaffWindows(WindowRegistry&);
} // namespace tarvik

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// The product the orders are for; its BOM lists kFilm and kInk.
const QString kBag = u"1810100001"_s;    // the product
// The only material with stock (5000), so its material row is not marked short.
const QString kFilm = u"1820100001"_s;   // in stock
const QString kInk = u"1820100002"_s;    // none in stock: a short row
// Set as the session's organisation name in printouts; the dispatch sheet and schedule must print
// it.
const QString kOrgan = u"塔维克软包装有限公司"_s;

// A client with a bag, its process sheet, routing and BOM; stock of one of
// its two materials; an outside processor.
void seed(Database& db) {
    // Warehouse 1801 is the default one, and every material below is kept in it.
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 默认标志, 盘点标志, 机构编号) VALUES ('1801', '原料仓', 1, 0, '18')"_s);
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('KH001', 'Huanan Foods', '18')"_s);
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES ('P01', 'Dongguan Bags', '18')"_s);
    // All three materials belong to client KH001, so the product picker offers exactly these. Only
    // kBag has a price, 0.35, shown as the order's unit price.
    for (const auto& [no, desc, code, price] : {std::tuple{kBag, u"三边封自立袋"_s, u"69BAG"_s, 0.35},
                                                std::tuple{kFilm, u"BOPP光膜"_s, u"69FILM"_s, 0.0},
                                                std::tuple{kInk, u"油墨"_s, u"69INK"_s, 0.0}})
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 仓库编号, 条形码, 参考销价, 客户编号, 机构编号) "
                u"VALUES (?, ?, '200*300', '个', '个', '1801', ?, ?, 'KH001', '18')"_s,
                {no, desc, code, price});
    // Another client's product: the order's product picker does not offer it.
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 仓库编号, 条形码, 参考销价, 客户编号, 机构编号) "
            u"VALUES ('1801099', '他人袋', '100*100', '个', '个', '1801', '69OTHER', 0.1, 'KH002', '18')"_s);
    // Film per bag is 0.38 with 3.5% loss. For 1200 bags: 1200 × 0.38 × 1.035 = 471.96, the 需要数量
    // enterOrder expects; 2400 bags give 943.92.
    db.exec(u"INSERT INTO Bas_物料BOM表 (机构编号, 物料编号, 子物料号, 数量, 损耗率, 部件名称) VALUES ('18', ?, ?, 0.38, 0.035, '印刷基材1')"_s,
            {kBag, kFilm});
    db.exec(u"INSERT INTO Bas_物料BOM表 (机构编号, 物料编号, 子物料号, 数量, 损耗率, 部件名称) VALUES ('18', ?, ?, 0.0275, 0.03, '辅料')"_s,
            {kBag, kInk});
    // Stock only for the film: 5000 covers 943.92, while the ink has no stock row at all.
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 在产库存) VALUES ('18', '1801', ?, 5000, 0)"_s,
            {kFilm});
    db.exec(u"INSERT INTO Bas_工序信息表 (工序编号, 工序名称, 工序内容, 工序单价, 机构编号) VALUES ('01', '印刷', '凹版印刷', 0.02, '18')"_s);
    // The product's routing: process 01 with content 八色印刷, which the display, the dispatch sheet
    // and the whole printout show.
    db.exec(u"INSERT INTO Bas_产品工序表 (机构编号, 物料编号, 工序编号, 加工内容, 加工单价) VALUES ('18', ?, '01', '八色印刷', 0.025)"_s,
            {kBag});
    // These process-sheet values come back through productFill into the entry window's 材质 editor
    // and the printouts.
    db.exec(u"INSERT INTO Bas_产品工艺子表 (物料编号, 机构编号, 材质, 吹膜厚度, 版号, 复合方式, 分切_包装要求, 制袋类型) "
            u"VALUES (?, '18', 'BOPP/CPP', '0.05', 'A-12', '干式复合', '纸箱', '三边封')"_s,
            {kBag});
}

// Registers the production windows and the staff windows.
struct Host : BasicHost {
    explicit Host(AppContext& ctx) : BasicHost(ctx) {
        registerProductionWindows(registry());
        registerStaffWindows(registry());
    }
};

// Pictures of a window's pages for looking at by eye, when TARVIK_SHOTS_DIR is set.
void shoot(OrderWindowBase* w, const QString& name, const QList<int>& pages) {
    const QString dir = qEnvironmentVariable("TARVIK_SHOTS_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    // The page shown before the shots is restored, so the test continues on the page it left.
    const int current = w->pages()->currentIndex();
    for (int i : pages) {
        w->pages()->setCurrentIndex(i);
        QCoreApplication::processEvents();
        // Page numbers are one-based in the name: page 0 of "order-entry" goes to
        // order-entry-1.png.
        w->grab().save(u"%1/%2-%3.png"_s.arg(dir, name).arg(i + 1));
    }
    w->pages()->setCurrentIndex(current);
}

// An order of 2,400 bags as the entry window would store it.
QString storedOrder(TestDb& t, bool outsourced = false, bool withProcesses = true) {
    // Builds an order from productFill as the entry window would and saves it with create.
    ProductionOrderService svc(t.ctx());
    const std::optional<ProductFill> fill = svc.productFill(kBag);
    // An empty number signals failure; each caller checks it with QVERIFY before going on.
    if (!fill) return {};
    ProductionOrder o;
    o.date = t.ctx().today();
    o.due = o.date.addDays(10);
    o.client = u"KH001"_s;
    o.clientName = u"Huanan Foods"_s;
    o.product = kBag;
    o.productName = fill->name;
    o.productSize = fill->size;
    o.productBarcode = fill->barcode;
    o.unit = fill->unit;
    o.quantity = 2400;
    o.price = 0.35;
    o.maker = t.ctx().operatorName();
    o.process = fill->process;
    // These process texts are not in the seeded sheet; the whole printout must show both of them.
    o.process.setText(u"每卷净重"_s, u"12.5"_s);
    o.process.setText(u"印刷注意事项"_s, u"对色以样袋为准"_s);
    o.materialText = o.process.text(u"材质"_s);
    // The materials come from exploding the BOM for 2400 bags, giving 943.92 of film.
    o.materials = svc.explode(kBag, o.quantity);
    // Without processes the order cannot be printed as a dispatch sheet, which printouts checks.
    if (withProcesses) o.processes = fill->routing;
    o.outsourced = outsourced;
    // An outsourced order carries processor P01 and a price of 0.012, which the printout shows as
    // 0.0120.
    if (outsourced) {
        o.processor = u"P01"_s;
        o.processorName = u"Dongguan Bags"_s;
        o.outsourcePrice = 0.012;
    }
    const ResultOf<QString> saved = svc.create(o);
    return saved ? saved.value() : QString();
}

QString headerValue(TestDb& t, const QString& number, const QString& column) {
    // The column name goes in through arg because identifiers cannot be bound; the number is
    // bound.
    return t.db().scalar(u"SELECT %1 FROM Pro_生产单主表 WHERE 生产单号 = ?"_s.arg(column), {number}).toString();
}

QString printed(TestDb& t, const ResultOf<RenderedReport>& out, const QString& name) {
    // A refusal is returned as text with its message, so a failing substring check shows why
    // nothing was printed.
    if (!out) return u"refused: "_s + out.message();
    const QString path = t.tempDir() + u"/"_s + name + u".pdf"_s;
    // An empty string on a failed write makes each later contains check fail.
    if (!writePdf(out.value(), path)) return {};
    if (const QString dir = qEnvironmentVariable("TARVIK_SHOTS_DIR"); !dir.isEmpty())
        QFile::copy(path, dir + u"/order-"_s + name + u".pdf"_s);
    // The PDF is reread as text, so the checks see what the renderer actually put on the page.
    return pdfText(path);
}

// Types into an input as the user does: Latin text by keys, Chinese as the
// input method commits it; Enter leaves the input.
void typeInto(QLineEdit* e, const QString& text) {
    // The click focuses the input, and selectAll makes the typed text replace what was there.
    QTest::mouseClick(e, Qt::LeftButton);
    e->selectAll();
    bool latin = true;
    // Text is Latin only if every character is below 128; "客户's 要求" is not, so it is committed
    // whole.
    for (QChar c : text) latin = latin && c.unicode() < 128;
    if (latin) {
        QTest::keyClicks(e, text);
    } else {
        // A commit event with no preedit text inserts the string at once, the way an input method
        // delivers finished Chinese text.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(e, &commit);
    }
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

// Each slot seeds its own TestDb, so the orders stored in one slot are not seen by another.
class TestOrderWindows : public QObject {
    Q_OBJECT
private slots:
    // A new user enters an order: client and product through the pickers, the
    // quantity typed explodes the BOM, the row without stock is red on yellow,
    // 保存 stores it and shows its number.
    void enterOrder() {
        TestDb t;
        seed(t.db());
        Host host(t.ctx());
        auto* w = host.open<OrderEntryWindow>(u"Pro_EnterProductNoteForm"_s, u"生产订单录入"_s);
        QVERIFY(w);
        // Saving before 新建 only prompts; nothing is pending yet.
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"您并没有新建生产单, 无需进行保存操作!"_s);
        click(w, u"新建"_s);
        QVERIFY(w->hasPendingEntry());
        QCOMPARE(w->header()->text(u"制单员"_s), t.ctx().operatorName());
        LookupEdit* client = w->header()->lookup(u"客户名称"_s);
        // A double-click on the lookup opens the client picker, and choose takes the row matching
        // "Huanan".
        QTest::mouseDClick(client, Qt::LeftButton);
        choose(host, u"Pub_ListClientForm"_s, u"Huanan"_s);
        QCOMPARE(client->idStr(), u"KH001"_s);
        // F1 on the client: its quality records, in the quality query.
        QTest::keyClick(client, Qt::Key_F1);
        QualityFindWindow* quality = nullptr;
        // The last QualityFindWindow among the top-level windows is kept; the check below needs
        // one to exist.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* q = qobject_cast<QualityFindWindow*>(top)) quality = q;
        QVERIFY(quality);
        QCOMPARE(quality->windowTitle(), u"质量信息查询"_s);
        // The query is opened with its criteria set to the client name column and the client's
        // text.
        QCOMPARE(quality->criteria()->column(), u"客户名称"_s);
        QCOMPARE(quality->criteria()->text(), client->text());
        // The quality query took the focus; the entry window must be active again before typing.
        QVERIFY(activate(w));
        // The quantity first: the product picked after it brings its materials.
        QLineEdit* quantity = w->header()->lineEdit(u"订单数量"_s);
        typeInto(quantity, u"1200"_s);
        // With no product yet, the typed quantity explodes nothing.
        QCOMPARE(w->materialGrid()->model()->rowCount(), 0);
        QTest::mouseDClick(w->header()->lookup(u"产品名称"_s), Qt::LeftButton);
        QVERIFY(host.picker(u"Pub_ListMaterialInfoForm"_s));
        // The picker lists the client's three materials; 1801099 belongs to KH002 and is left out.
        QCOMPARE(column(host.picker(u"Pub_ListMaterialInfoForm"_s)->grid(), u"物料编号"_s),
                 (QStringList{kBag, kFilm, kInk}));
        // Chosen by barcode 69BAG, which fills the code, the price, the process sheet, the routing
        // and the exploded BOM.
        choose(host, u"Pub_ListMaterialInfoForm"_s, u"69BAG"_s);
        QCOMPARE(w->header()->code(u"产品名称"_s), kBag);
        // The price is shown with five decimals: 0.35 becomes "0.35000".
        QCOMPARE(w->header()->text(u"单价"_s), u"0.35000"_s);
        QCOMPARE(qobject_cast<QLineEdit*>(w->pages()->editor(u"材质"_s))->text(), u"BOPP/CPP"_s);
        QCOMPARE(column(w->processGrid(), u"工序编号"_s), QStringList{u"01"_s});
        QCOMPARE(column(w->materialGrid(), u"物料编号"_s), (QStringList{kFilm, kInk}));
        QCOMPARE(w->materialGrid()->model()->value(0, u"需要数量"_s).toDouble(), 471.96);
        // Retyping the quantity explodes again: still two rows, not four, with the film doubled to
        // 943.92.
        typeInto(quantity, u"2400"_s);
        QCOMPARE(column(w->materialGrid(), u"物料编号"_s), (QStringList{kFilm, kInk}));
        QCOMPARE(w->materialGrid()->model()->value(0, u"需要数量"_s).toDouble(), 943.92);

        // The row without stock: red background, yellow text; the first two columns stay in view.
        DataGrid* grid = w->materialGrid();
        // The selection highlight would cover the cell colour; processEvents repaints the view
        // before the grab.
        grid->view()->clearSelection();
        QCoreApplication::processEvents();
        const QImage image = grid->view()->viewport()->grab().toImage();
        const auto background = [&](int row) {
            // The pixel is taken three pixels inside the top-left corner of the 差额 cell, clear of
            // the grid lines.
            const QRect cell = grid->view()->visualRect(grid->view()->model()->index(row, grid->model()->columnIndex(u"差额"_s)));
            return QColor(image.pixel(cell.left() + 3, cell.top() + 3));
        };
        // Row 1 is the ink, which has no stock; row 0 is the film, whose 5000 in stock covers
        // 943.92.
        QCOMPARE(background(1), QColor(Qt::red));
        QVERIFY(background(0) != QColor(Qt::red));
        QTableView* frozen = w->frozenMaterialColumns();
        QVERIFY(frozen->isVisible() && !frozen->isColumnHidden(0) && !frozen->isColumnHidden(1));
        // The frozen view shows only the leading columns; 规格型号 stays in the scrolling grid.
        QVERIFY(frozen->isColumnHidden(grid->model()->columnIndex(u"规格型号"_s)));
        QVERIFY(w->hintText().startsWith(u"双击表格可弹出物料选择窗口"_s));
        shoot(w, u"order-entry"_s, {0, 1, 3});

        // A picture: a double-click on 图一 loads the chosen JPG.
        const QString jpg = t.tempDir() + u"/bag.jpg"_s;
        // A small green JPG is written to the temp dir, and its path is queued as the answer to
        // the file dialog.
        QImage sample(64, 48, QImage::Format_RGB32);
        sample.fill(Qt::darkGreen);
        QVERIFY(sample.save(jpg, "JPG"));
        t.prompts().fileAnswers << jpg;
        // The pictures sit on the page after the process page.
        w->pages()->setCurrentIndex(OrderWindowBase::kProcessPage + 1);
        QTest::mouseDClick(w->picture(0), Qt::LeftButton);
        QVERIFY(!w->picture(0)->pixmap().isNull());

        click(w, u"保存"_s);
        // On failure all prompts are joined with | in the message, so the cause shows in the log.
        QVERIFY2(t.prompts().saidText(ProductionOrderService::savedMessage()), qPrintable(t.prompts().texts().join(u"|"_s)));
        const QString number = w->header()->text(u"生产单号"_s);
        // The picture is stored as bytes in 图一 of the picture table under the new number.
        QVERIFY(!t.db().scalar(u"SELECT 图一 FROM Pro_生产单图片子表 WHERE 生产单号 = ?"_s, {number}).toByteArray().isEmpty());
        QVERIFY(number.startsWith(u"18PN20261213"_s));
        QCOMPARE(headerValue(t, number, u"物料编号"_s), kBag);
        QCOMPARE(headerValue(t, number, u"客户编号"_s), u"KH001"_s);
        // One stored material row for each BOM child.
        QCOMPARE(t.db().scalar(u"SELECT COUNT(*) FROM Pro_生产单物料子表 WHERE 生产单号 = ?"_s, {number}).toInt(), 2);
        QVERIFY(!w->hasPendingEntry());

        // 旧单: the client's earlier order copied under the new number.
        click(w, u"新建"_s);
        // After 新建 the client is empty, so 旧单 refuses until a client is picked.
        click(w, u"旧单"_s);
        QCOMPARE(t.prompts().last(), u"请选择选择客户名称，然后再进行拉旧单！"_s);
        QTest::mouseDClick(client, Qt::LeftButton);
        choose(host, u"Pub_ListClientForm"_s, u"Huanan"_s);
        click(w, u"旧单"_s);
        PickerWindow* old = host.picker(u"Pro_ListProductNoteForm"_s);
        QVERIFY(old);
        // The old-order picker lists only this client's earlier order, the one just saved.
        QCOMPARE(column(old->grid(), u"生产单号"_s), QStringList{number});
        QTest::mouseClick(old->chooseButton(), Qt::LeftButton);
        QCOMPARE(w->header()->code(u"产品名称"_s), kBag);
        QCOMPARE(w->header()->text(u"订单数量"_s), u"2400"_s);
        QCOMPARE(column(w->materialGrid(), u"物料编号"_s), (QStringList{kFilm, kInk}));
        // The copy gets a fresh number instead of the old one.
        QVERIFY(w->header()->text(u"生产单号"_s) != number);
        // Cancelling drops the pending copy without storing it.
        click(w, u"取消"_s);
        QVERIFY(!w->hasPendingEntry());
    }

    // The edit window saves a stored order and tells its opener.
    void editSaves() {
        TestDb t;
        seed(t.db());
        // Sets the 生产单审批 switch in Sys_业务流程控制表 for organisation 18 before the order is stored.
        t.db().exec(u"UPDATE Sys_业务流程控制表 SET 生产单审批 = 1 WHERE 机构编号 = '18'"_s);
        const QString number = storedOrder(t);
        QVERIFY(!number.isEmpty());
        Host host(t.ctx());
        // The Caller with the 生产订单修改 caption is the opener; the callback records the number it is
        // told about.
        Caller list(t.ctx(), u"生产订单修改"_s);
        list.setHost(&host);
        QString changed;
        auto* w = qobject_cast<OrderEntryWindow*>(openOrderForEdit(list, number, [&](const QString& n) { changed = n; }));
        QVERIFY(w);
        QVERIFY(activate(w));
        QCOMPARE(w->header()->text(u"生产单号"_s), number);
        QCOMPARE(column(w->materialGrid(), u"物料编号"_s), (QStringList{kFilm, kInk}));
        // A field showing a bare zero is emptied when the user enters it.
        QCOMPARE(w->header()->text(u"生产米数"_s), u"0"_s);
        // Clicking into the field clears its "0", so typing does not append to it.
        QTest::mouseClick(w->header()->lineEdit(u"生产米数"_s), Qt::LeftButton);
        QCOMPARE(w->header()->text(u"生产米数"_s), QString());
        typeInto(w->header()->lineEdit(u"备注"_s), u"加急"_s);
        // Ctrl+S saves while the focus is still in a field.
        QTest::keyClick(w->header()->lineEdit(u"备注"_s), Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(t.prompts().saidText(ProductionOrderService::modifiedMessage()), qPrintable(t.prompts().texts().join(u"|"_s)));
        // The opener's callback received the saved order's number.
        QCOMPARE(changed, number);
        QCOMPARE(headerValue(t, number, u"备注"_s), u"加急"_s);
        QVERIFY(!w->hasPendingEntry());
    }

    // Review: rejecting without a remark is refused and the window stays;
    // with a remark, or passing, the order is reviewed.
    void review_data() {
        // Each row runs review once: "pass" ticks the pass box, "reject" saves first without a
        // remark.
        QTest::addColumn<bool>("pass");
        QTest::newRow("pass") << true;
        QTest::newRow("reject") << false;
    }
    void review() {
        QFETCH(bool, pass);
        TestDb t;
        seed(t.db());
        t.db().exec(u"UPDATE Sys_业务流程控制表 SET 生产单审批 = 1 WHERE 机构编号 = '18'"_s);
        const QString number = storedOrder(t);
        QVERIFY(!number.isEmpty());
        // A stored order starts unreviewed.
        QCOMPARE(headerValue(t, number, u"审批标志"_s).toInt(), 0);
        Host host(t.ctx());
        Caller list(t.ctx(), u"生产单审批"_s);
        list.setHost(&host);
        int changes = 0;
        // The callback counts how often the opener is told of a change; exactly one save must
        // report it.
        auto* w = qobject_cast<OrderReviewWindow*>(openOrderReview(list, number, [&](const QString&) { ++changes; }));
        QVERIFY(w);
        QVERIFY(activate(w));
        QCOMPARE(w->windowTitle(), u"生产单审批"_s);
        QCOMPARE(w->header()->text(u"生产单号"_s), number);
        // The review shows the order read-only.
        QVERIFY(w->header()->lineEdit(u"订单数量"_s)->isReadOnly());
        // "部分" fits the seed: the film has stock and the ink has none.
        QCOMPARE(w->availabilityEdit()->text(), u"部分"_s);
        shoot(w, u"order-review"_s, {0});
        if (!pass) {
            // Rejecting without a remark is refused: the window stays open and the order stays
            // unreviewed.
            click(w, u"保存"_s);
            QCOMPARE(t.prompts().last(), u"您选择不通过本生产单, 请填写审批意见, 以便业务员进行修改!"_s);
            QVERIFY(w->isVisible());
            QCOMPARE(headerValue(t, number, u"审批标志"_s).toInt(), 0);
            // The remark mixes Latin and Chinese, so typeInto commits it through the input method.
            typeInto(w->remarkEdit(), u"客户's 要求"_s);
        } else {
            QTest::mouseClick(w->passBox(), Qt::LeftButton);
        }
        // The window may be deleted when it closes; the QPointer then turns null instead of
        // dangling.
        QPointer<OrderReviewWindow> alive(w);
        click(w, u"保存"_s);
        QVERIFY2(t.prompts().saidText(ProductionOrderService::reviewedMessage()), qPrintable(t.prompts().texts().join(u"|"_s)));
        QCOMPARE(changes, 1);
        // Rejecting still marks the order reviewed; only 通过标志 and the remark differ between the
        // rows.
        QCOMPARE(headerValue(t, number, u"审批标志"_s).toInt(), 1);
        QCOMPARE(headerValue(t, number, u"通过标志"_s).toInt(), pass ? 1 : 0);
        QCOMPARE(headerValue(t, number, u"审批意见"_s), pass ? QString() : u"客户's 要求"_s);
        // Closing may happen after the save returns, so the check waits until the window is gone
        // or hidden.
        QTRY_VERIFY(!alive || !alive->isVisible());
    }

    // The display hides the unit price when its opener says so; as
    // "派工单打印" it opens on the processes with the hint.
    void display() {
        TestDb t;
        seed(t.db());
        const QString number = storedOrder(t);
        QVERIFY(!number.isEmpty());
        // 1000 of the film is marked as issued, so the display must show that column and its
        // value.
        t.db().exec(u"UPDATE Pro_生产单物料子表 SET 已领数量 = 1000 WHERE 生产单号 = ? AND 物料编号 = ?"_s, {number, kFilm});
        Host host(t.ctx());
        Caller query(t.ctx(), u"生产单查询"_s);
        query.setHost(&host);
        // The last argument false hides the unit price.
        auto* w = qobject_cast<OrderDisplayWindow*>(openOrderDisplay(query, number, u"生产单查询"_s, false));
        QVERIFY(w);
        QVERIFY(activate(w));
        QVERIFY(!w->header()->widget(u"单价"_s)->isVisible());
        QVERIFY(w->header()->widget(u"订单数量"_s)->isVisible());
        QCOMPARE(w->materialGrid()->model()->value(0, u"已领数量"_s).toDouble(), 1000.0);
        QVERIFY(!w->materialGrid()->view()->isColumnHidden(w->materialGrid()->model()->columnIndex(u"已领数量"_s)));
        QVERIFY(!w->processGrid()->view()->isColumnHidden(w->processGrid()->model()->columnIndex(u"已完成数量"_s)));
        shoot(w, u"order-display"_s, {0, 3});
        // Opening the same number again reuses the window instead of making a second one, and true
        // shows the price.
        auto* shown = qobject_cast<OrderDisplayWindow*>(openOrderDisplay(query, number, u"生产订单查询"_s, true));
        QCOMPARE(shown, w);
        QVERIFY(w->header()->widget(u"单价"_s)->isVisible());
        // As 派工单打印 the window switches to the process page and shows the dispatch hint.
        openOrderDisplay(query, number, u"派工单打印"_s, false);
        QCOMPARE(w->pages()->currentIndex(), OrderWindowBase::kProcessPage);
        QCOMPARE(w->hintText(), u"请选择相应的工序，然后打印该工序的派工单."_s);
        // An unknown number opens nothing and returns null.
        QVERIFY(!openOrderDisplay(query, u"18PN20261213999"_s, u"生产单查询"_s, false));
    }

    // The printouts: the whole order with its process data, the outsourced
    // order, the dispatch sheet (refused without processes), the schedule.
    void printouts() {
        TestDb t;
        seed(t.db());
        // The organisation name set here is printed on the dispatch sheet and the schedule.
        t.session().organName = kOrgan;
        ProductionOrderService svc(t.ctx());
        const QString number = storedOrder(t);
        QVERIFY(!number.isEmpty());
        // The checks include 943.920, the film need for 2400 bags printed with three decimals.
        const QString whole = printed(t, svc.print(u"生产单查询"_s, number, u"生产工艺总表"_s), u"whole"_s);
        for (const QString& s : {u"生产工艺总表"_s, number, u"HuananFoods"_s, u"三边封自立袋"_s, u"BOPP光膜"_s, u"943.920"_s,
                                 u"油墨"_s, u"印刷基材1"_s, u"印刷"_s, u"八色印刷"_s, u"BOPP/CPP"_s, u"A-12"_s, u"干式复合"_s,
                                 u"三边封"_s, u"12.5"_s, u"对色以样袋为准"_s})
            QVERIFY2(whole.contains(s), qPrintable(s + u" in "_s + whole));

        // Every layout of "打印单据选择" prints the order.
        for (const QString& choice : ProductionOrderService::printChoices()) {
            const QString text = printed(t, svc.print(u"生产单查询"_s, number, choice), choice);
            QVERIFY2(text.contains(number) && text.contains(u"三边封自立袋"_s), qPrintable(choice + u": "_s + text));
        }

        const QString outsourced = storedOrder(t, true);
        const QString out = printed(t, svc.print(u"生产单查询"_s, outsourced, u"生产工艺总表"_s), u"outsourced"_s);
        for (const QString& s : {u"委外生产单"_s, outsourced, u"DongguanBags"_s, u"0.0120"_s})
            QVERIFY2(out.contains(s), qPrintable(s + u" in "_s + out));

        const QString dispatch = printed(t, svc.printDispatch(u"派工单打印"_s, number), u"dispatch"_s);
        for (const QString& s : {kOrgan, u"派工单"_s, number, u"八色印刷"_s})
            QVERIFY2(dispatch.contains(s), qPrintable(s + u" in "_s + dispatch));
        // Stored without processes, so the dispatch print must refuse with a message instead of
        // rendering.
        const QString bare = storedOrder(t, false, false);
        const ResultOf<RenderedReport> refused = svc.printDispatch(u"派工单打印"_s, bare);
        QVERIFY(!refused);
        QCOMPARE(refused.message(), u"没有输入工序内容，不能打印派工单！"_s);

        // A schedule row is built by hand; its fields, with 2400 printed as "2,400", must appear
        // on the schedule.
        ScheduleRow row;
        row.number = number;
        row.scheduleNo = u"PC-0001"_s;
        row.scheduleDate = t.ctx().today();
        row.team = u"印刷一班"_s;
        row.machine = u"8色机"_s;
        row.productName = u"三边封自立袋"_s;
        row.quantity = 2400;
        const QString schedule = printed(t, svc.printSchedule({row}), u"schedule"_s);
        for (const QString& s : {kOrgan, u"生产排期表"_s, u"PC-0001"_s, number, u"印刷一班"_s, u"8色机"_s, u"2,400"_s})
            QVERIFY2(schedule.contains(s), qPrintable(s + u" in "_s + schedule));
        // Printing the schedule also records the action in Sys_操作流水表.
        QVERIFY(t.db().exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = '打印生产排期表'"_s));
    }
};

TARVIK_TEST_MAIN(TestOrderWindows)
#include "tst_order_windows.moc"
