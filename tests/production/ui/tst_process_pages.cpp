/*
 * Drives ProcessDataPages with real mouse and key events and checks what record() returns. A Host
 * window puts the widget's product part above its tab pages. Host::field looks an editor up by key
 * and first makes its tab current, so the test works on the page a user would see. The tests cover
 * typed fields, a computed total, radio and check flags, and read-only groups that keep the values
 * given to setRecord. They also cover the pickRequested and applyPick round trip.
 */
#include "production/ui/ProcessDataPages.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// The pages in a window as an order window shows them: page 1 part beside
// the process tabs.
struct Host {
    // Both the product part and the pages end up children of this window, through the layout or
    // the constructor, so they go when the Host goes.
    QWidget window;
    ProcessDataPages* pages;
    explicit Host(ProcessCopy copy) {
        auto* layout = new QVBoxLayout(&window);
        pages = new ProcessDataPages(copy, &window);
        // The product part is a widget of its own, outside the tabs, so it is added to the layout
        // and shown explicitly.
        layout->addWidget(pages->productPart());
        pages->productPart()->show();
        layout->addWidget(pages);
        window.resize(1000, 900);
        window.show();
    }
    // Gives null when the key has no editor or the editor is not a W. Otherwise the tab holding
    // the editor is made current before the editor is returned.
    template <class W> W* field(const QString& key) {
        W* w = qobject_cast<W*>(pages->editor(key));
        if (QWidget* tab = w ? tabOf(w) : nullptr) pages->setCurrentWidget(tab);
        return w;
    }
    // Gives null for editors in the product part, which sits in no tab; field then leaves the
    // current tab as it is.
    QWidget* tabOf(QWidget* w) {
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(w)) return pages->widget(i);
        return nullptr;
    }
};

// The click gives the widget focus before the keys are sent, as a user's would.
void type(QWidget* w, const QString& text) {
    QTest::mouseClick(w, Qt::LeftButton);
    QTest::keyClicks(w, text);
}

} // namespace

class TestProcessPages : public QObject {
    Q_OBJECT
private slots:
    void typedFieldsReadBackByTheRecord() {
        Host h(ProcessCopy::Order);
        QCOMPARE(h.pages->tabText(0), u"吹膜、印刷工艺"_s);
        QCOMPARE(h.pages->tabText(1), u"复合、分切、制袋工艺"_s);

        type(h.field<QLineEdit>(u"版号"_s), u"B-101"_s);
        type(h.field<QLineEdit>(u"每卷净重"_s), u"12.5"_s);
        type(h.field<QLineEdit>(u"生产卷数"_s), u"4"_s);
        // 12.5 × 4 = 50, shown with three decimals as 50.000 without the total ever being typed.
        QCOMPARE(h.field<QLineEdit>(u"合计净重"_s)->text(), u"50.000"_s);
        // Clicking 单张 is expected to leave the other option, 筒膜, unset in the record.
        QTest::mouseClick(h.field<QRadioButton>(u"吹膜类型_单张"_s), Qt::LeftButton);
        type(h.field<QLineEdit>(u"切袋_补片规格"_s), u"R-30"_s);
        QTest::mouseClick(h.field<QCheckBox>(u"风琴"_s), Qt::LeftButton);
        type(h.field<QPlainTextEdit>(u"切袋_备注"_s), u"double seal"_s);
        QTest::mouseClick(h.field<QCheckBox>(u"复合"_s), Qt::LeftButton);

        const ProcessData r = h.pages->record();
        QCOMPARE(r.text(u"版号"_s), u"B-101"_s);
        QCOMPARE(r.text(u"每卷净重"_s), u"12.5"_s);
        QCOMPARE(r.text(u"合计净重"_s), u"50.000"_s);
        QVERIFY(r.flag(u"吹膜类型_单张"_s));
        QVERIFY(!r.flag(u"吹膜类型_筒膜"_s));
        QCOMPARE(r.text(u"切袋_补片规格"_s), u"R-30"_s);
        QVERIFY(r.flag(u"风琴"_s));
        QCOMPARE(r.text(u"切袋_备注"_s), u"double seal"_s);
        QVERIFY(r.flag(u"复合"_s));
        // 印刷 was never clicked, so its flag reads false while 复合 reads true.
        QVERIFY(!r.flag(u"印刷"_s));

        // Leaving the field shows the number as its format says.
        QTest::keyClick(h.field<QLineEdit>(u"每卷净重"_s), Qt::Key_Return);
        // Before Return the record holds the text as typed, 12.5; after it, the formatted 12.500.
        QCOMPARE(h.pages->record().text(u"每卷净重"_s), u"12.500"_s);
    }

    void readOnlyGroupTakesNoInput() {
        Host h(ProcessCopy::Sheet);
        // The Sheet copy has no editor for 生产卷数, so editor gives null.
        QVERIFY(!h.pages->editor(u"生产卷数"_s)); // the order's alone
        ProcessData shown;
        shown.setText(u"切袋_手抽距"_s, u"K5"_s);
        shown.setText(u"印刷机号"_s, u"P3"_s);
        // These stored values are what the locked field must still read after the typing and
        // clicking below.
        h.pages->setRecord(shown);
        h.pages->setGroupEditable(u"制袋工艺"_s, false);
        type(h.field<QLineEdit>(u"切袋_手抽距"_s), u"X"_s);
        QTest::mouseClick(h.field<QCheckBox>(u"提把手"_s), Qt::LeftButton);
        // 分切_宽度 belongs to another group, so locking 制袋工艺 must leave it editable.
        type(h.field<QLineEdit>(u"分切_宽度"_s), u"600"_s); // another group stays editable
        const ProcessData r = h.pages->record();
        QCOMPARE(r.text(u"切袋_手抽距"_s), u"K5"_s);
        QVERIFY(!r.flag(u"提把手"_s));
        QCOMPARE(r.text(u"分切_宽度"_s), u"600"_s);
        QCOMPARE(r.text(u"印刷机号"_s), u"P3"_s); // shown nowhere, kept
    }

    void doubleClickAsksForAPickAndAppends() {
        Host h(ProcessCopy::Sheet);
        // The test reads the signal's argument 0 as the field key and argument 2 as the picker
        // category; argument 1 is not checked.
        QSignalSpy spy(h.pages, &ProcessDataPages::pickRequested);
        auto* material = h.field<QLineEdit>(u"材质"_s);
        type(material, u"PET"_s);
        QTest::mouseDClick(material, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), u"材质"_s);
        QCOMPARE(spy.at(0).at(2).toString(), u"材料信息设置"_s);
        // For 材质 a pick is appended after a space to what was typed, giving PET CPP.
        h.pages->applyPick(u"材质"_s, u"CPP"_s);
        QCOMPARE(material->text(), u"PET CPP"_s);
        // For 复合方式 a second pick replaces the first instead of appending to it.
        h.pages->applyPick(u"复合方式"_s, u"干复"_s); // replacing
        h.pages->applyPick(u"复合方式"_s, u"无溶剂"_s);
        QCOMPARE(h.pages->record().text(u"复合方式"_s), u"无溶剂"_s);
    }
};

TARVIK_TEST_MAIN(TestProcessPages)
#include "tst_process_pages.moc"
