/*
 * Exercises the form framework on small windows of the tests' own. ColourWindow is a master-data
 * window over Tst_颜色表 for the current organisation. NoteWindow is a document window whose detail
 * grid recomputes each line's amount. ColourPicker is a table picker that Host opens once and
 * hands back to whichever window asks for it. Tests drive the windows through press(), key clicks
 * and emitted signals, and read the outcome from mode(), focus, the database and the prompts
 * recorded by TestDb.
 */
#include "core/NoteNumbers.h"
#include "core/Rounding.h"
#include "core/Transaction.h"
#include "core/Workflow.h"
#include "core/sheet/SheetReader.h"
#include "forms/DataGrid.h"
#include "forms/DocumentWindow.h"
#include "core/FieldCheck.h"
#include "forms/Export.h"
#include "forms/FieldEdit.h"
#include "forms/LookupEdit.h"
#include "forms/MasterDataWindow.h"
#include "forms/PickerWindow.h"
#include "support/TestMain.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// A small master file of the tests' own: colours with a number and a name.
void createColours(Database& db) {
    // 编号 is unique, so inserting a duplicate number makes the insert fail. 机构编号 ties each row to
    // an organisation.
    db.exec(u"CREATE TABLE Tst_颜色表 (编号 VARCHAR(4) NOT NULL UNIQUE, 名称 VARCHAR(20) NOT NULL, 机构编号 VARCHAR(2))"_s);
}

// Supplies the table-specific hooks that MasterDataWindow calls as its buttons change mode. The
// two edits are public so tests can type into them.
class ColourWindow : public MasterDataWindow {
public:
    explicit ColourWindow(AppContext& ctx) : MasterDataWindow(ctx) {
        setWindowTitle(u"颜色信息设置"_s);
        number = new QLineEdit(inputArea());
        name = new QLineEdit(inputArea());
        auto* l = new QHBoxLayout(inputArea());
        l->addWidget(number);
        l->addWidget(name);
        // registerField ties a column name to its edit, so a failed Result naming 名称 puts the
        // focus on the name edit, as the save-check test expects.
        registerField(u"编号"_s, number);
        registerField(u"名称"_s, name);
        list()->setColumns({GridColumn::text(u"编号"_s), GridColumn::text(u"名称"_s)});
        addStandardButtons();
        loadList();
    }
    QLineEdit* number;
    QLineEdit* name;

protected:
    void loadList() override {
        // Lists only rows of the session's organisation. Rows with another 机构编号 stay in the table
        // but never reach the grid.
        auto q = std::make_unique<Query>(ctx().db(), u"SELECT 编号, 名称 FROM Tst_颜色表 WHERE 机构编号 = ? ORDER BY 编号"_s);
        q->bind(ctx().organCode()).exec();
        // The query is moved into the source, which keeps it alive while the model fetches rows
        // from it.
        list()->model()->setSource(querySource(std::move(q)));
    }
    void clearInputs() override {
        number->clear();
        name->clear();
    }
    void beginNew() override {
        // Counts every row of any organisation and proposes the next number, zero-padded to at
        // least two digits: 0 rows give 01, 9 give 10, and 123 give 124.
        const int n = ctx().db().scalar(u"SELECT COUNT(*) FROM Tst_颜色表"_s).toInt();
        number->setText(u"%1"_s.arg(n + 1, 2, 10, QLatin1Char('0')));
    }
    void showRow(int row) override {
        number->setText(list()->model()->value(row, u"编号"_s).toString());
        name->setText(list()->model()->value(row, u"名称"_s).toString());
    }
    QWidget* firstInput() const override { return name; }
    Result save(bool isNew) {
        // This check runs before any transaction, so a blank name writes nothing. The field name
        // 名称 is what moves the focus to the edit.
        if (name->text().trimmed().isEmpty()) return Result::fail(u"请输入颜色名称!"_s, u"名称"_s);
        // The write and its workflow entry share one transaction. The duplicate-number test
        // expects Sys_操作流水表 to stay empty when the insert fails before commit.
        Transaction tx(ctx().db());
        if (isNew)
            ctx().db().exec(u"INSERT INTO Tst_颜色表 (编号, 名称, 机构编号) VALUES (?, ?, ?)"_s,
                            {number->text(), name->text(), ctx().organCode()});
        else
            ctx().db().exec(u"UPDATE Tst_颜色表 SET 名称 = ? WHERE 编号 = ?"_s, {name->text(), number->text()});
        addWorkflow(ctx(), u"颜色 "_s + name->text());
        tx.commit();
        return Result::ok();
    }
    Result saveNew() override { return save(true); }
    Result saveModified(int) override { return save(false); }
    // Deletes by the number shown in the given list row and reports success.
    Result deleteRow(int row) override {
        ctx().db().exec(u"DELETE FROM Tst_颜色表 WHERE 编号 = ?"_s, {list()->model()->value(row, u"编号"_s)});
        return Result::ok();
    }
};

// A small document: lines of material, quantity, price and amount.
class NoteWindow : public DocumentWindow {
public:
    explicit NoteWindow(AppContext& ctx) : DocumentWindow(ctx) {
        setWindowTitle(u"入库单录入"_s);
        remark = new QLineEdit(headerArea());
        (new QHBoxLayout(headerArea()))->addWidget(remark);
        registerField(u"备注"_s, remark);
        // The columns passed true as the fourth argument, 数量 and 金额, are the ones whose footers
        // the tests read as sums. 金额 is not editable, because recalc fills it.
        detail()->setColumns({GridColumn::text(u"物料"_s).setEditable(),
                              GridColumn::number(u"数量"_s, {}, u"0.###"_s, true).setEditable(),
                              GridColumn::number(u"单价"_s, {}, u"0.00"_s).setEditable(),
                              GridColumn::number(u"金额"_s, {}, u"0.00"_s, true)});
        // Called with the edited row; the column name is ignored. It overwrites that row's amount
        // with roundMoney(数量 × 单价): 2 × 1.005 gives 2.01 and 3 × 10 gives 30.00, so the footer
        // shows 32.01.
        detail()->model()->setRecalc([](RowModel& m, int row, const QString&) {
            m.setValue(row, u"金额"_s, roundMoney(m.value(row, u"数量"_s).toDouble() * m.value(row, u"单价"_s).toDouble()));
        });
        addStandardButtons();
    }
    QLineEdit* remark;
    // Counts the saves that passed both checks; tests read it to see whether saveDocument got that
    // far.
    int saves = 0;

protected:
    void clearHeader() override { remark->clear(); }
    QString previewNumber() override { return u"预览号"_s; }
    ResultOf<QString> saveDocument() override {
        RowModel* m = detail()->model();
        // Every line is checked for a zero quantity before the remark is checked, so a zero line
        // is reported even when the remark is also empty.
        for (int r = 0; r < m->rowCount(); ++r)
            if (isZeroQty(m->value(r, u"数量"_s).toDouble())) return Result::fail(u"有一种物料的数量为零! 请修改!"_s);
        // Naming 备注 sends the focus to the remark edit.
        if (remark->text().isEmpty()) return Result::fail(u"请输入备注!"_s, u"备注"_s);
        ++saves;
        // A fixed number. Once the save succeeds, the window shows it in place of 预览号.
        return u"18TS20261213001"_s;
    }
};

class ColourPicker : public TablePicker {
public:
    explicit ColourPicker(AppContext& ctx)
        : TablePicker(ctx, [] {
              TablePickerSetup s;
              s.caption = u"颜色列表"_s;
              s.table = u"Tst_颜色表"_s;
              s.columns = {GridColumn::text(u"编号"_s), GridColumn::text(u"名称"_s)};
              // The search box is matched against 名称; the search test expects %, _ and quotes in
              // it to match literally.
              s.searchColumns = {{u"名称"_s, u"名称"_s}};
              s.orderBy = u"编号"_s;
              // Only these captions are accepted as openPicker tags. A choice made under any other
              // tag reaches no edit.
              s.knownTags = {u"颜色信息设置"_s, u"入库单录入"_s};
              return s;
          }()) {}
};

// Opens windows for other windows, as the main window does.
class Host : public WindowHost {
public:
    explicit Host(AppContext& ctx) : m_ctx(ctx) {}
    // Every request, whatever its kind, returns the one picker while it lives, retitled with the
    // caption. A new picker is made only after the old one is deleted.
    FunctionWindow* openWindow(const QString& kind, const QString& caption) override {
        if (!picker) picker = new ColourPicker(m_ctx);
        (void)kind;
        picker->setWindowTitle(caption);
        picker->show();
        return picker;
    }
    // QPointer becomes null when the picker is deleted; tests use this to see it close after a
    // single-edit choice.
    QPointer<ColourPicker> picker;

private:
    AppContext& m_ctx;
};

// Reads the first value of a one-value query, such as SELECT COUNT(*), as an int.
int rows(Database& db, const QString& sql) { return db.scalar(sql).toInt(); }

// Shows a window and makes it the active one, so that its shortcuts and focus work.
void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace

class TestDataWindows : public QObject {
    Q_OBJECT
private slots:
    // Walks the modes browse, new, browse, modify, browse. The input area is enabled only while
    // editing, a second new or a modify during new is refused with its prompt, and Ctrl+S saves
    // like the 保存 button.
    void masterWindowModesAndSave() {
        TestDb t;
        createColours(t.db());
        ColourWindow w(t.ctx());
        showActive(w);
        QVERIFY(!w.inputArea()->isEnabled());
        w.press(u"新建"_s);
        QCOMPARE(w.mode(), MasterDataWindow::Mode::New);
        // The table is empty, so beginNew proposes 01.
        QCOMPARE(w.number->text(), u"01"_s);
        QVERIFY(w.inputArea()->isEnabled());
        w.press(u"新建"_s);
        QCOMPARE(t.prompts().last(), u"您已经新建了一条记录，还没有保存，请先保存该录入再进行新建！"_s);
        w.press(u"修改"_s);
        QCOMPARE(t.prompts().last(), u"您已经新建了一条记录，还没有保存，请先保存该录入再进行修改！"_s);
        // a check failure: message, focus on the field, nothing written, still in new mode
        w.press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"请输入颜色名称!"_s);
        QCOMPARE(w.focusWidget(), w.name);
        QCOMPARE(rows(t.db(), u"SELECT COUNT(*) FROM Tst_颜色表"_s), 0);
        QCOMPARE(w.mode(), MasterDataWindow::Mode::New);
        w.name->setText(u"大红"_s);
        // Ctrl+S reaches the save because showActive made the window active.
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompts().last(), u"新建信息保存成功!"_s);
        QCOMPARE(w.mode(), MasterDataWindow::Mode::Browse);
        QVERIFY(!w.inputArea()->isEnabled());
        QCOMPARE(w.list()->model()->rowCount(), 1);
        // modify the row, then cancel clears
        w.press(u"修改"_s);
        QCOMPARE(w.mode(), MasterDataWindow::Mode::Modify);
        QCOMPARE(w.name->text(), u"大红"_s);
        w.press(u"新建"_s);
        QCOMPARE(t.prompts().last(), u"您正在修改一条记录，请先保存修改或取消修改后再进行新建！"_s);
        w.name->setText(u"深红"_s);
        w.press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"修改的信息保存成功!"_s);
        QCOMPARE(t.db().scalar(u"SELECT 名称 FROM Tst_颜色表"_s).toString(), u"深红"_s);
        // double-click in new mode refuses, outside it shows the row
        w.press(u"新建"_s);
        // Emitting rowActivated acts as a double-click on row 0.
        emit w.list()->rowActivated(0);
        QCOMPARE(t.prompts().last(), u"您已经新建了一条记录，还没有保存，请先保存！"_s);
        w.press(u"取消"_s);
        QVERIFY(w.name->text().isEmpty());
        emit w.list()->rowActivated(0);
        QCOMPARE(w.name->text(), u"深红"_s);
        QCOMPARE(w.mode(), MasterDataWindow::Mode::Browse);
    }

    void deleteAsksAndTheGateComesFirst() {
        TestDb t;
        createColours(t.db());
        t.db().exec(u"INSERT INTO Tst_颜色表 VALUES ('01', '白', '18'), ('02', '黑', '18')"_s);
        // This user may only modify colours, not delete or create them.
        t.addUser(u"180002"_s, u"甲"_s, {{u"颜色信息设置"_s, u"修改"_s}});
        ColourWindow w(t.ctx());
        showActive(w);
        // The window was built before the user switch, so rights are checked at each press, not
        // when the window opens.
        t.actAs(u"180002"_s);
        w.press(u"删除"_s);
        QCOMPARE(t.prompts().last(), u"您没有被授权使用本功能，谢谢使用本系统！"_s);
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier); // Ctrl+N passes the gate too
        QCOMPARE(w.mode(), MasterDataWindow::Mode::Browse);
        t.actAs(u"180001"_s);
        // The first confirm is answered No and the second Yes; the two deletes below use one
        // answer each.
        t.prompts().confirmAnswers << false << true;
        w.press(u"删除"_s);
        QCOMPARE(t.prompts().said.last().kind, ScriptedPrompts::Kind::Confirm);
        QCOMPARE(t.prompts().last(), u"真的要删除选中的记录吗？"_s);
        // Still two rows, because the No answer kept the row.
        QCOMPARE(rows(t.db(), u"SELECT COUNT(*) FROM Tst_颜色表"_s), 2);
        w.list()->view()->setFocus();
        QTest::keyClick(w.list()->view(), Qt::Key_Delete); // Delete in the list presses 删除
        // The Yes answer removed one row.
        QCOMPARE(rows(t.db(), u"SELECT COUNT(*) FROM Tst_颜色表"_s), 1);
        t.db().exec(u"DELETE FROM Tst_颜色表"_s);
        // Re-queries so the grid sees the emptied table.
        w.reloadList();
        w.press(u"删除"_s);
        QCOMPARE(t.prompts().last(), u"没有可以删除的记录, 请重新选择!"_s);
    }

    void databaseErrorKeepsTheMode() {
        TestDb t;
        createColours(t.db());
        t.db().exec(u"INSERT INTO Tst_颜色表 VALUES ('01', '白', '18')"_s);
        ColourWindow w(t.ctx());
        showActive(w);
        w.press(u"新建"_s);
        w.number->setText(u"01"_s); // taken: the unique index refuses it
        w.name->setText(u"灰"_s);
        w.press(u"保存"_s);
        // The failed insert is shown as an error prompt and the window stays in new mode, so
        // changing the number and saving again succeeds.
        QCOMPARE(t.prompts().said.last().kind, ScriptedPrompts::Kind::Error);
        QCOMPARE(w.mode(), MasterDataWindow::Mode::New);
        QCOMPARE(rows(t.db(), u"SELECT COUNT(*) FROM Sys_操作流水表"_s), 0); // rolled back whole
        w.number->setText(u"02"_s);
        w.press(u"保存"_s);
        QCOMPARE(rows(t.db(), u"SELECT COUNT(*) FROM Tst_颜色表"_s), 2);
    }

    void serviceThatAsksAndNotifiesIsNotEchoed() {
        TestDb t;
        createColours(t.db());
        t.db().exec(u"INSERT INTO Tst_颜色表 VALUES ('01', '白', '18')"_s);
        // The service asks its own question; an empty failure is the user's No.
        class ServiceColours : public ColourWindow {
        public:
            using ColourWindow::ColourWindow;
            // What the service's delete reports: an empty failure is a silent No, a failure with
            // text is a refusal to show, and ok lets the base delete run.
            Result answer = Result::fail({});
            Result deleteRow(int row) override { return answer ? ColourWindow::deleteRow(row) : answer; }
        };
        ServiceColours w(t.ctx());
        // In service-prompt mode the window asks no confirm and shows no success notice of its
        // own. Only a failure's non-empty message is shown.
        w.setServicePrompts(true);
        w.press(u"删除"_s);
        // An empty failure message produces no prompt at all.
        QVERIFY(t.prompts().said.isEmpty());
        w.answer = Result::fail(u"该颜色已经被使用，不能删除!"_s);
        w.press(u"删除"_s);
        QCOMPARE(t.prompts().texts(), QStringList{u"该颜色已经被使用，不能删除!"_s});
        w.answer = Result::ok();
        w.press(u"删除"_s);
        QCOMPARE(rows(t.db(), u"SELECT COUNT(*) FROM Tst_颜色表"_s), 0);
        t.prompts().clear();
        w.press(u"新建"_s);
        w.name->setText(u"黑"_s);
        w.press(u"保存"_s);
        QVERIFY(t.prompts().said.isEmpty()); // the service's notice only
        QCOMPARE(rows(t.db(), u"SELECT COUNT(*) FROM Tst_颜色表"_s), 1);
    }

    // setUsageHint sets the hint line, hovering a standard button replaces it with that button's
    // help, and Return in an input moves the focus to the next input.
    void hintsAndEnterNavigation() {
        TestDb t;
        createColours(t.db());
        ColourWindow w(t.ctx());
        showActive(w);
        w.setUsageHint(u"输入颜色"_s);
        QCOMPARE(w.hintText(), u"输入颜色"_s);
        QEvent enter(QEvent::Enter);
        // Sending an Enter event imitates the mouse entering the 保存 button.
        QCoreApplication::sendEvent(w.button(u"保存"_s), &enter);
        QCOMPARE(w.hintText(), u"按下本钮将会保存记录，按CTRL+S也可以保存！"_s);
        w.press(u"新建"_s);
        w.number->setFocus();
        QTest::keyClick(w.number, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.name);
    }

    void exportIsReadBackInTheGridsOrder() {
        TestDb t;
        createColours(t.db());
        t.db().exec(u"INSERT INTO Tst_颜色表 VALUES ('01', '白', '18'), ('02', '黑', '18'), ('03', '100%红', '18')"_s);
        ColourWindow w(t.ctx());
        QCOMPARE(w.list()->rowsInViewOrder(), (QList<int>{0, 1, 2})); // as read until a title is clicked
        // Sorting the view by 编号, descending, must reorder the export, although the model's rows
        // stay in query order.
        w.list()->view()->sortByColumn(0, Qt::DescendingOrder);
        const QString path = t.tempDir() + u"/colours.xlsx"_s;
        // The headings fill sheet rows 0 to 2, with the function name in row 1. The column titles
        // are in row 3, and the data rows 4 to 6 follow view order: 03, 02, 01.
        QVERIFY(writeGrid(path, *w.list(), standardHeadings(t.ctx(), u"颜色信息设置"_s)).isOk());
        const auto sheet = readSheet(path);
        QVERIFY2(sheet.isOk(), qPrintable(sheet.message()));
        const QList<QStringList>& r = sheet.value().rows;
        QCOMPARE(r[1][0], u"颜色信息设置"_s);
        QCOMPARE(r[3], (QStringList{u"编号"_s, u"名称"_s}));
        QCOMPARE(r[4], (QStringList{u"03"_s, u"100%红"_s}));
        QCOMPARE(r[6], (QStringList{u"01"_s, u"白"_s}));
        // nothing queried: the window's message
        w.list()->model()->clear();
        w.press(u"导出"_s);
        QCOMPARE(t.prompts().last(), u"请先进行查询，再导出Excel电子表格。"_s);
    }

    // An export says where it put the file, and says so when no program opens it.
    void exportSaysWhereTheFileIs_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << true;
        QTest::newRow("no spreadsheet program") << false;
    }
    void exportSaysWhereTheFileIs() {
        QFETCH(bool, opens);
        TestDb t;
        createColours(t.db());
        t.db().exec(u"INSERT INTO Tst_颜色表 VALUES ('01', '白', '18')"_s);
        ColourWindow w(t.ctx());
        showActive(w);
        const QString path = t.tempDir() + u"/颜色.xlsx"_s;
        // The queued path is returned as the save-file dialog's choice, and openSucceeds decides
        // whether opening the file with a program works.
        t.prompts().fileAnswers.enqueue(path);
        t.prompts().openSucceeds = opens;
        QTest::mouseClick(w.button(u"导出"_s), Qt::LeftButton);
        QVERIFY(readSheet(path).isOk());
        // The window tries to open the file in both cases.
        QCOMPARE(t.prompts().opened, QStringList{path});
        const QString name = QDir::toNativeSeparators(path);
        QStringList said{u"导出完成，已保存到文件："_s + name};
        // When no program opens the file, a second message repeats where it is.
        if (!opens) said << u"导出的文件已保存在“"_s + name + u"”，但没有找到可以打开它的电子表格程序。"_s;
        QCOMPARE(t.prompts().texts(), said);
        // The completion message is a notice, not an error.
        QCOMPARE(t.prompts().said.first().kind, ScriptedPrompts::Kind::Notice);
    }

    // Dates go out as spreadsheet dates, as the backend returned them (text
    // on SQLite, date-times on PostgreSQL), with the time only where the
    // column shows one; flags as the grid shows them.
    void exportWritesDatesAsDates() {
        TestDb t;
        const SqlDialect& d = t.db().dialect();
        t.db().exec(u"CREATE TABLE Tst_单据表 (单号 VARCHAR(15), 日期 "_s + d.dateTimeType() + u", 时间 "_s +
                    d.dateTimeType() + u", 数量 "_s + d.doubleType() + u", 审批标志 SMALLINT)"_s);
        t.db().exec(u"INSERT INTO Tst_单据表 VALUES (?, ?, ?, ?, 1)"_s,
                    {u"18PO20261213001"_s, QDateTime(QDate(2026, 12, 13), QTime(0, 0)),
                     QDateTime(QDate(2026, 12, 13), QTime(9, 30)), 2.5});
        // A bare grid with no window. The time column shows hours and minutes, and the date column
        // uses its default date format.
        DataGrid grid;
        GridColumn time = GridColumn::date(u"时间"_s);
        time.format = u"yyyy-MM-dd HH:mm"_s;
        grid.setColumns({GridColumn::text(u"单号"_s), GridColumn::date(u"日期"_s), time,
                         GridColumn::number(u"数量"_s), GridColumn::flag(u"审批标志"_s)});
        auto q = std::make_unique<Query>(t.db(), u"SELECT 单号, 日期, 时间, 数量, 审批标志 FROM Tst_单据表"_s);
        q->exec();
        grid.model()->setSource(querySource(std::move(q)));
        const QString path = t.tempDir() + u"/单据.xlsx"_s;
        QVERIFY(writeGrid(path, grid, {}).isOk());
        const auto sheet = readSheet(path);
        QVERIFY2(sheet.isOk(), qPrintable(sheet.message()));
        // Row 1 of the sheet is the inserted record; row 0 holds the column titles.
        const QVariantList row = sheet.value().values.value(1);
        QCOMPARE(row.value(0), QVariant(u"18PO20261213001"_s));
        // The date column exports only a date and drops the midnight time, while the time column
        // keeps 9:30 because its format shows a time.
        QCOMPARE(row.value(1), QVariant(QDate(2026, 12, 13)));
        QCOMPARE(row.value(2), QVariant(QDateTime(QDate(2026, 12, 13), QTime(9, 30))));
        QCOMPARE(row.value(3), QVariant(2.5));
        // The approval flag 1 is exported as the grid shows it, 是.
        QCOMPARE(row.value(4), QVariant(u"是"_s));
        // rows holds the cell texts, so the date reads 2026-12-13.
        QCOMPARE(sheet.value().rows[1][1], u"2026-12-13"_s);
    }

    void documentWindowLinesSumsAndSave() {
        TestDb t;
        NoteWindow w(t.ctx());
        showActive(w);
        // Before 新建 there is no document to save, and the detail grid is read-only.
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(t.prompts().last(), u"请新建一张新单再保存!"_s);
        QVERIFY(w.detail()->model()->isReadOnly());
        w.press(u"新建"_s);
        // previewNumber fills the number until the save returns the real one.
        QCOMPARE(w.documentNo(), u"预览号"_s);
        RowModel* m = w.detail()->model();
        for (const auto& [qty, price] : {std::pair{2.0, 1.005}, std::pair{3.0, 10.0}}) {
            // appendRow fills only the 物料 cell. Quantity and price are then set through the model,
            // as an edit would set them.
            const int r = m->appendRow({u"膜"_s});
            QVERIFY(m->setData(m->index(r, 1), qty, Qt::EditRole));
            QVERIFY(m->setData(m->index(r, 2), price, Qt::EditRole));
        }
        // The number column refuses non-numeric text, leaving row 0's quantity at 2.
        QVERIFY(!m->setData(m->index(0, 1), u"abc"_s, Qt::EditRole)); // not a number
        // 2 × 1.005 rounds to 2.01 through roundMoney.
        QCOMPARE(m->value(0, u"金额"_s).toDouble(), 2.01);
        QCOMPARE(w.detail()->footerText(u"金额"_s), u"32.01"_s);
        // The quantities 2 + 3 are shown with the 0.### format as 5.
        QCOMPARE(w.detail()->footerText(u"数量"_s), u"5"_s);
        w.press(u"新建"_s);
        QCOMPARE(t.prompts().last(), u"您已经新建了一份单,还没有保存, 请先进行保存再进行新建!"_s);
        // a zero line stops the save
        const int zero = m->appendRow({u"胶"_s, 0.0});
        w.press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"有一种物料的数量为零! 请修改!"_s);
        QCOMPARE(w.saves, 0);
        w.detail()->selectRow(zero);
        w.detail()->view()->setFocus();
        // In new mode, Delete in the grid removes the selected line, leaving the two priced lines.
        QTest::keyClick(w.detail()->view(), Qt::Key_Delete);
        QCOMPARE(m->rowCount(), 2);
        w.press(u"保存"_s);
        QCOMPARE(t.prompts().last(), u"请输入备注!"_s);
        QCOMPARE(w.focusWidget(), w.remark);
        w.remark->setText(u"试"_s);
        // Both checks pass now: saves becomes 1, and the returned number replaces 预览号.
        w.press(u"保存"_s);
        QCOMPARE(w.saves, 1);
        QCOMPARE(w.documentNo(), u"18TS20261213001"_s);
        QCOMPARE(t.prompts().last(), u"新建的信息保存成功!"_s);
        QVERIFY(!w.isNew());
        // After the save the window is back in browse mode, and the lines are read-only again.
        QVERIFY(m->isReadOnly());
        // browse mode: Delete in the grid does nothing
        QTest::keyClick(w.detail()->view(), Qt::Key_Delete);
        QCOMPARE(m->rowCount(), 2);
    }

    void textLongerThanItsColumnIsRefusedNotCut() {
        TestDb t;
        createColours(t.db());
        ColourWindow w(t.ctx());
        // The edit takes its width from the 用户姓名 column of Sys_用户信息表 (12 characters) and registers
        // itself on the window under the given field name.
        auto* name = new FieldEdit(&w, u"Sys_用户信息表"_s, u"用户姓名"_s, u"用户姓名"_s, w.inputArea());
        QCOMPARE(name->fieldWidth(), 12);
        QCOMPARE(w.field(u"用户姓名"_s), name);
        name->setFocus();
        name->insert(u"一二三四五六七八九十"_s); // as if typed
        // 10 + 3 = 13 is more than 12, so none of the insert is kept, and the hint says why.
        name->insert(u"甲乙丙"_s); // 13 characters: the whole paste is refused
        QCOMPARE(name->text(), u"一二三四五六七八九十"_s);
        QCOMPARE(w.hintText(), u"“用户姓名”最多只能输入12个字，请修改！"_s);
        // 10 + 2 = 12 fits exactly.
        name->insert(u"甲乙"_s);
        QCOMPARE(name->text().size(), 12);
        // the same rule at save, for text that came another way
        const Result r = checkText(u"Sys_用户信息表"_s, u"用户姓名"_s, u"一二三四五六七八九十甲乙丙"_s, u"用户姓名"_s);
        QCOMPARE(r.message(), u"“用户姓名”最多只能输入12个字，请修改！"_s);
        QCOMPARE(r.field(), u"用户姓名"_s);
        // Only the length is checked, so quotes and SQL text within 12 characters pass.
        QVERIFY(checkText(u"Sys_用户信息表"_s, u"用户姓名"_s, u"' OR 1=1 --"_s, u"用户姓名"_s).isOk());
        // Text made only of spaces fails with the custom empty message passed last.
        QCOMPARE(checkText(u"Sys_用户信息表"_s, u"用户姓名"_s, u"  "_s, u"用户姓名"_s, u"请输入用户姓名!"_s).message(),
                 u"请输入用户姓名!"_s);
    }

    void lookupEditHoldsTheKey() {
        LookupEdit e;
        e.setIdStr(u"1801"_s);
        // Setting the same key again causes no further repaint.
        e.setIdStr(u"1801"_s);
        QCOMPARE(e.repaintCount(), 1);
        e.setText(u"原料仓"_s);
        // empty() clears both the key and the shown text.
        e.empty();
        QVERIFY(e.idStr().isEmpty() && e.text().isEmpty());
        QVERIFY(e.isReadOnly());
    }

    void pickerReturnsToTheCallerByTag() {
        TestDb t;
        createColours(t.db());
        t.db().exec(u"INSERT INTO Tst_颜色表 VALUES ('01', '白', '18'), ('02', '黑', '18'), ('03', '黄', '19')"_s);
        Host host(t.ctx());
        auto* first = new ColourWindow(t.ctx());
        first->setHost(&host);
        auto* edit = new LookupEdit(first);
        ColourWindow second(t.ctx());
        second.setHost(&host);
        auto* edit2 = new LookupEdit(&second);

        // into(edit, 编号, 名称) makes a choice put the row's 编号 in the edit's key and its 名称 in the
        // edit's text.
        PickerWindow* p = first->openPicker(u"Pub_ListColourForm"_s, u"颜色信息设置"_s,
                                            DataWindow::into(edit, u"编号"_s, u"名称"_s));
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), u"颜色信息设置"_s);
        // Two rows, because 黄 belongs to organisation 19 and is not listed.
        QCOMPARE(p->grid()->model()->rowCount(), 2); // the organisation's rows only
        // a second caller replaces the first one's tag and target
        second.openPicker(u"Pub_ListColourForm"_s, u"颜色信息设置"_s, DataWindow::into(edit2, u"编号"_s, u"名称"_s));
        p->grid()->selectRow(1);
        // Row 1 is 黑, numbered 02.
        p->choose();
        QCOMPARE(edit2->idStr(), u"02"_s);
        QCOMPARE(edit2->text(), u"黑"_s);
        QVERIFY(edit->idStr().isEmpty());
        QTRY_VERIFY(!host.picker); // a single-edit picker closes after the choice

        // the caller closed meanwhile: nothing changes, the picker stays
        PickerWindow* again = first->openPicker(u"Pub_ListColourForm"_s, u"颜色信息设置"_s,
                                                DataWindow::into(edit, u"编号"_s, u"名称"_s));
        delete first;
        // again is a fresh picker, since the previous one was deleted after its choice, and its
        // caller is now gone.
        again->choose();
        QVERIFY(host.picker);
        // an unknown tag changes nothing
        second.openPicker(u"Pub_ListColourForm"_s, u"别的窗口"_s, DataWindow::into(edit2, u"编号"_s, u"名称"_s));
        edit2->empty();
        again->choose();
        QVERIFY(edit2->idStr().isEmpty());
    }

    void documentPickerStaysOpenAndRefusesDuplicates() {
        TestDb t;
        createColours(t.db());
        t.db().exec(u"INSERT INTO Tst_颜色表 VALUES ('01', '白', '18')"_s);
        Host host(t.ctx());
        NoteWindow w(t.ctx());
        w.setHost(&host);
        w.press(u"新建"_s);
        // Called once per choice with the picker's rows and the chosen row. A failure with text is
        // shown as a prompt, and no line is added.
        auto addLine = [&w](const RowModel& rows, int row) {
            RowModel* lines = w.detail()->model();
            if (lines->findRow(u"物料"_s, rows.value(row, u"名称"_s)) >= 0)
                return Result::fail(u"该物料已经选择，不能重复选择!"_s);
            lines->appendRow({rows.value(row, u"名称"_s), 1.0, 0.0});
            return Result::ok();
        };
        // The true flag keeps the picker open after each choice, so several lines can be picked.
        PickerWindow* p = w.openPicker(u"Pub_ListColourForm"_s, u"入库单录入"_s, addLine, true);
        p->choose();
        // The second choice takes the same current row, 白, so addLine refuses it as a duplicate.
        p->choose();
        QCOMPARE(w.detail()->model()->rowCount(), 1);
        QCOMPARE(t.prompts().last(), u"该物料已经选择，不能重复选择!"_s);
        QVERIFY(host.picker && host.picker->isVisible());
    }

    // The search texts contain LIKE wildcards and SQL quoting, each of which must match only rows
    // holding those characters literally: 100% must not find 1000红, and a_b must not find axb.
    void searchesFindExactlyTheTextTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("quote and comment") << u"' OR 1=1 --"_s << QStringList{u"x' OR 1=1 --"_s};
        QTest::newRow("percent") << u"100%"_s << QStringList{u"100%红"_s};
        QTest::newRow("underscore") << u"a_b"_s << QStringList{u"a_b"_s};
        QTest::newRow("empty lists all") << QString() << QStringList{u"1000红"_s, u"100%红"_s, u"a_b"_s, u"axb"_s, u"x' OR 1=1 --"_s};
    }
    void searchesFindExactlyTheTextTyped() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        TestDb t;
        createColours(t.db());
        int n = 0;
        // The numbers 1 to 5 follow this list, and the empty search expects the names in the same
        // order.
        for (const QString& name : {u"1000红"_s, u"100%红"_s, u"a_b"_s, u"axb"_s, u"x' OR 1=1 --"_s})
            t.db().exec(u"INSERT INTO Tst_颜色表 VALUES (?, ?, '18')"_s, {QString::number(++n), name});
        ColourPicker p(t.ctx());
        p.searchBox()->setText(text);
        p.query();
        QStringList names;
        for (int r = 0; r < p.grid()->model()->rowCount(); ++r) names << p.grid()->model()->value(r, u"名称"_s).toString();
        QCOMPARE(names, found);
    }

    void longListsFetchAsTheyScroll() {
        TestDb t;
        createColours(t.db());
        // The 1000 inserts run in a single transaction.
        Transaction tx(t.db());
        for (int i = 0; i < 1000; ++i)
            t.db().exec(u"INSERT INTO Tst_颜色表 VALUES (?, ?, '18')"_s, {QString::number(i), u"色"_s + QString::number(i)});
        tx.commit();
        ColourWindow w(t.ctx());
        // The list loads only a first batch, with more rows left to fetch.
        QVERIFY(w.list()->model()->rowCount() < 1000);
        QVERIFY(w.list()->model()->canFetchMore({}));
        // Asking for the rows in view order fetches the rest.
        QCOMPARE(w.list()->rowsInViewOrder().size(), 1000);
        // findNext finds the row with 色999 and makes it the current row.
        QVERIFY(w.list()->findNext(u"色999"_s));
        QCOMPARE(w.list()->model()->value(w.list()->currentRow(), u"名称"_s).toString(), u"色999"_s);
    }
};

TARVIK_TEST_MAIN(TestDataWindows)
#include "tst_data_windows.moc"
