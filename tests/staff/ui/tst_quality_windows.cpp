// Quality records as the quality clerk works them: entry with the party that
// follows 来料质量 and an attached report, the query in its two variants
// opening the edit and display windows, and deletion.
//
// With TARVIK_SHOTS (or TARVIK_SHOTS_DIR) set to a folder, the entry and
// display windows are saved there as pictures.

#include "basic/ui/BasicUiTest.h"
#include "core/Settings.h"
#include "core/sheet/SheetReader.h"
#include "staff/Quality.h"
#include "staff/ui/QualityWindows.h"
#include "support/GridInput.h"
#include "support/Shots.h"
#include "support/TestMain.h"
#include "support/WindowTestHost.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace tarvik {
void registerStaffWindows(WindowRegistry&);
} // namespace tarvik

namespace {

struct Host : WindowTestHost {
    explicit Host(AppContext& ctx) : WindowTestHost(ctx, {registerFormsWindows, registerBasicWindows, registerStaffWindows}) {}
    // A window as its menu item opens it, made the active one.
    template <class W> W* menu(const QString& kind, const QString& caption) {
        auto* w = qobject_cast<W*>(openWindow(kind, caption));
        [&] {
            QVERIFY(w);
            w->applyMenuPreset(caption);
            QVERIFY(activate(w));
        }();
        return w;
    }
};

// A complaint of 甲 (open, with a report), an adjustment of 乙 (closed) and
// incoming material of 丁供应商, all dated three days ago.
QHash<QString, qint64> seed(TestDb& t) {
    QualityService s(t.ctx());
    QHash<QString, qint64> keys;
    const auto add = [&](const QString& name, QualityRecord r) {
        r.date = t.ctx().today().addDays(-3);
        r.description = u"描述"_s + name;
        const ResultOf<qint64> k = s.create(r);
        QVERIFY2(k, qPrintable(k.message()));
        if (k) keys.insert(name, k.value());
    };
    QualityRecord a;
    a.client = u"甲"_s;
    a.product = u"BOPP膜"_s;
    a.complaint = true;
    a.fileName = u"检测报告.doc"_s;
    a.attachment = QByteArray("REPORT");
    add(u"A"_s, a);
    QualityRecord b;
    b.client = u"乙"_s;
    b.adjustment = b.closed = true;
    add(u"B"_s, b);
    QualityRecord d;
    d.provider = u"丁供应商"_s;
    d.incoming = true;
    add(u"D"_s, d);
    return keys;
}

QCheckBox* criteriaBox(QualityFindWindow* w, const QString& caption) {
    for (QCheckBox* box : w->criteriaArea()->findChildren<QCheckBox*>())
        if (box->text() == caption) return box;
    return nullptr;
}

QStringList column(DataGrid* grid, const QString& name) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->value(r, name).toString();
    return out;
}

bool columnShown(DataGrid* grid, const QString& name) {
    return !grid->view()->isColumnHidden(grid->model()->columnIndex(name));
}

} // namespace

class TestQualityWindows : public QObject {
    Q_OBJECT
private slots:
    // A new user enters an incoming-material case: 保存 before 新建 is
    // refused; ticking 来料质量 swaps the customer for the provider (emptying
    // the customer typed); a double-click attaches the report; 保存 stores it
    // all and leaves the fields shown but closed.
    void enterRecord() {
        TestDb t;
        Host host(t.ctx());
        auto* w = host.menu<QualityWindow>(u"CRM_EnterQuesionForm"_s, u"质量信息录入"_s);
        QVERIFY(w);
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"您并没有新建质量信息记录, 无需进行保存操作!"_s);
        click(w, u"新建"_s);
        QVERIFY(w->hasPendingEntry());
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), u"请输入描述分析!"_s);
        QVERIFY(w->hasPendingEntry());
        LookupEdit* client = w->header()->lookup(u"客户名称"_s);
        LookupEdit* provider = w->header()->lookup(u"供应商名称"_s);
        QVERIFY(client->isVisible() && !provider->isVisible());
        typeChinese(client, u"华南彩印"_s);
        QTest::mouseClick(w->kindBox(u"来料质量："_s), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!client->isVisible() && provider->isVisible());
        QCOMPARE(client->text(), QString());
        typeChinese(provider, u"丁供应商"_s);
        typeChinese(w->header()->lookup(u"物料名称"_s), u"PE'膜"_s);
        typeChinese(w->header()->widget(u"描述分析"_s), u"来料厚度不均"_s);
        QTest::mouseClick(w->kindBox(u"质量投诉："_s), Qt::LeftButton, {}, QPoint(5, 5));

        const QString report = t.tempDir() + u"/来料检测.xls"_s;
        QFile f(report);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("SHEET");
        f.close();
        t.prompts().fileAnswers.enqueue(report);
        QTest::mouseDClick(w->attachmentEdit(), Qt::LeftButton);
        QCOMPARE(w->attachmentEdit()->text(), u"来料检测.xls"_s);

        click(w, u"新建"_s);
        QCOMPARE(t.prompts().last(), u"您已经新建还没有保存, 请先进行保存!"_s);
        click(w, u"保存"_s);
        QCOMPARE(t.prompts().last(), QualityService::savedMessage());
        QVERIFY(!w->hasPendingEntry());
        QVERIFY(!w->header()->lookup(u"物料名称"_s)->isEnabled());
        QCOMPARE(provider->text(), u"丁供应商"_s);
        saveShot(w, u"quality-entry"_s);

        Query q(t.db(), u"SELECT 客户名称, 供应商名称, 产品图号, 描述分析, 质量投诉, 来料质量, 完成标志, 文件编号, "
                        u"相关文件, 订单数量, 日期 FROM CRM_质量跟踪表"_s);
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.text(u"客户名称"_s), QString());
        QCOMPARE(q.text(u"供应商名称"_s), u"丁供应商"_s);
        QCOMPARE(q.text(u"产品图号"_s), u"PE'膜"_s);
        QCOMPARE(q.text(u"描述分析"_s), u"来料厚度不均"_s);
        QVERIFY(q.flag(u"质量投诉"_s) && q.flag(u"来料质量"_s) && !q.flag(u"完成标志"_s));
        QCOMPARE(q.text(u"文件编号"_s), u"来料检测.xls"_s);
        QCOMPARE(q.blob(u"相关文件"_s), QByteArray("SHEET"));
        QCOMPARE(q.text(u"订单数量"_s), u"0"_s);
        QCOMPARE(q.dateTime(u"日期"_s).date(), t.ctx().today());
        QVERIFY(!q.next());

        // 新建 again: a fresh record, 来料质量 kept.
        click(w, u"新建"_s);
        QCOMPARE(provider->text(), QString());
        QVERIFY(w->kindBox(u"来料质量："_s)->isChecked());
        QVERIFY(!w->kindBox(u"质量投诉："_s)->isChecked());
        QCOMPARE(w->attachmentEdit()->text(), QString());
    }

    // "质量信息修改": 修改 in place of 查看; the criteria's 来料质量 lists
    // only incoming material and shows the provider column; a closed case
    // cannot be deleted but can be changed; an open one is deleted.
    void changeAndDelete() {
        TestDb t;
        const QHash<QString, qint64> keys = seed(t);
        Host host(t.ctx());
        auto* w = host.menu<QualityFindWindow>(u"CRM_FindQuesionForm"_s, u"质量信息修改"_s);
        QVERIFY(w);
        QVERIFY(!w->button(u"查看"_s)->isVisible());
        QVERIFY(w->button(u"修改"_s)->isVisible());
        // It opens with the last month's records; a product nobody has lists none.
        QCOMPARE(w->result()->model()->rowCount(), 2);
        typeChinese(w->criteria()->textEdit(), u"无此产品"_s);
        click(w, u"查询"_s);
        click(w, u"修改"_s);
        QCOMPARE(t.prompts().last(), u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s);
        QTest::keyClick(w->criteria()->textEdit(), Qt::Key_Delete);
        click(w, u"查询"_s);
        QCOMPARE(column(w->result(), u"客户名称"_s), (QStringList{u"甲"_s, u"乙"_s}));
        QVERIFY(columnShown(w->result(), u"客户名称"_s) && !columnShown(w->result(), u"供应商名称"_s));

        QTest::mouseClick(criteriaBox(w, u"来料质量："_s), Qt::LeftButton, {}, QPoint(5, 5));
        click(w, u"查询"_s);
        QCOMPARE(column(w->result(), u"供应商名称"_s), QStringList{u"丁供应商"_s});
        QVERIFY(!columnShown(w->result(), u"客户名称"_s) && columnShown(w->result(), u"供应商名称"_s));
        QTest::mouseClick(criteriaBox(w, u"来料质量："_s), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(w->completionButton(u"已完成"_s), Qt::LeftButton, {}, QPoint(5, 5));
        click(w, u"查询"_s);
        QCOMPARE(column(w->result(), u"客户名称"_s), QStringList{u"乙"_s});

        // The closed case stays.
        clickCell(w->result(), 0, u"客户名称"_s);
        click(w, u"删除"_s);
        QVERIFY(t.prompts().saidText(u"真的要删除选中的质量信息吗？"_s));
        QCOMPARE(t.prompts().last(), u"该质量信息已完成, 不能删除该质量信息!"_s);
        QVERIFY(QualityService(t.ctx()).load(keys[u"B"_s]));

        // ... but is changed in the edit window.
        click(w, u"修改"_s);
        auto* edit = host.window<QualityWindow>(u"CRM_EditQuesionForm"_s);
        QVERIFY(edit);
        QVERIFY(activate(edit));
        QCOMPARE(edit->header()->text(u"客户名称"_s), u"乙"_s);
        QVERIFY(edit->kindBox(u"完成标志："_s)->isChecked());
        // No report attached: F5 opens nothing and says nothing.
        const qsizetype said = t.prompts().said.size();
        QTest::keyClick(edit->attachmentEdit(), Qt::Key_F5);
        QCOMPARE(t.prompts().said.size(), said);
        QVERIFY(t.prompts().opened.isEmpty());
        auto* result = qobject_cast<QPlainTextEdit*>(edit->header()->widget(u"处理结果"_s));
        QTest::mouseClick(result->viewport(), Qt::LeftButton);
        typeChinese(result, u"已更换热封刀"_s);
        click(edit, u"保存"_s);
        QCOMPARE(t.prompts().last(), QualityService::modifiedMessage());
        QCOMPARE(QualityService(t.ctx()).load(keys[u"B"_s])->result, u"已更换热封刀"_s);
        QCOMPARE(QualityService(t.ctx()).load(keys[u"B"_s])->client, u"乙"_s);

        // The open complaint goes.
        QVERIFY(activate(w));
        QTest::mouseClick(w->completionButton(u"未完成"_s), Qt::LeftButton, {}, QPoint(5, 5));
        click(w, u"查询"_s);
        QCOMPARE(column(w->result(), u"客户名称"_s), QStringList{u"甲"_s});
        clickCell(w->result(), 0, u"客户名称"_s);
        click(w, u"删除"_s);
        QVERIFY(!QualityService(t.ctx()).load(keys[u"A"_s]));
        QCOMPARE(w->result()->model()->rowCount(), 0);
        click(w, u"删除"_s);
        QCOMPARE(t.prompts().last(), u"没有可以删除的质量信息, 请查询清楚!"_s);
    }

    // "质量信息查询": the list exports under its headings; a double-click
    // on a row opens the display, whose button
    // (and F5) writes the report into the attachment folder and opens it.
    void showRecord() {
        TestDb t;
        seed(t);
        const QString folder = t.tempDir() + u"/TempFile"_s;
        t.settings().setValue(u"Files"_s, u"TempFolder"_s, folder);
        Host host(t.ctx());
        auto* w = host.menu<QualityFindWindow>(u"CRM_FindQuesionForm"_s, u"质量信息查询"_s);
        QVERIFY(w);
        QVERIFY(w->button(u"查看"_s)->isVisible());
        QVERIFY(!w->button(u"修改"_s)->isVisible());
        typeChinese(w->criteria()->textEdit(), u"BOPP"_s);
        click(w, u"查询"_s);
        QCOMPARE(column(w->result(), u"客户名称"_s), QStringList{u"甲"_s});

        // Exported under the title, the dates and the condition.
        const QString path = t.tempDir() + u"/quality.xlsx"_s;
        t.prompts().fileAnswers.enqueue(path);
        click(w, u"导出"_s);
        const ResultOf<SheetTable> sheet = readSheet(path);
        QVERIFY2(sheet, qPrintable(sheet.message() + t.prompts().texts().join(u'|')));
        const SheetTable& s = sheet.value();
        QCOMPARE(s.text(1, 2), u"(质量情况表)"_s);
        QCOMPARE((QStringList{s.text(2, 0), s.text(2, 2)}), (QStringList{u"2026-11-13"_s, u"2026-12-13"_s}));
        QCOMPARE((QStringList{s.text(3, 0), s.text(3, 2)}), (QStringList{u"物料名称"_s, u"BOPP"_s}));
        QCOMPARE((QStringList{s.text(4, 0), s.text(4, 1), s.text(4, 2)}),
                 (QStringList{u"日期"_s, u"客户名称"_s, u"物料名称"_s}));
        QCOMPARE((QStringList{s.text(5, 1), s.text(5, 2)}), (QStringList{u"甲"_s, u"BOPP膜"_s}));

        doubleClickCell(w->result(), 0, u"客户名称"_s);
        auto* show = host.window<QualityWindow>(u"CRM_ShowQuesionForm"_s);
        QVERIFY(show);
        QVERIFY(activate(show));
        QCOMPARE(show->header()->text(u"物料名称"_s), u"BOPP膜"_s);
        QCOMPARE(show->attachmentEdit()->text(), u"检测报告.doc"_s);
        QVERIFY(show->header()->lookup(u"客户名称"_s)->isVisible());
        QVERIFY(!show->header()->lookup(u"供应商名称"_s)->isVisible());
        saveShot(show, u"quality-record"_s);
        QTest::mouseClick(show->header()->button(u"检测报告或相关文档"_s), Qt::LeftButton);
        QCOMPARE(t.prompts().opened, (QStringList{path, folder + u"/检测报告.doc"_s}));
        QFile f(folder + u"/检测报告.doc"_s);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("REPORT"));
    }
};

TARVIK_TEST_MAIN(TestQualityWindows)
#include "tst_quality_windows.moc"
