/*
 * Exercises the dictionary service, which takes the category as an argument on each create,
 * modify, remove and lookup call. Refused saves come back as messages and leave the stored values
 * as they were. Uniqueness and rights are checked for the acting user's organisation, and the test
 * switches users through the test database.
 */
#include "basic/Dictionary.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

class TestDictionary : public QObject {
    Q_OBJECT
private slots:
    // The category travels with every call: the same service keeps colours,
    // then units, and each value lands under the category it was saved for.
    void categoryPerCall() {
        TestDb t;
        DictionaryService s(t.ctx());
        const auto red = s.create(u"颜色信息设置"_s, u"大红"_s);
        QVERIFY(red.isOk());
        // A successful create also shows a prompt, which the test database records.
        QCOMPARE(t.prompts().last(), u"数据信息保存成功!"_s);
        QVERIFY(s.create(u"计量单位设置"_s, u"公斤"_s).isOk());
        QCOMPARE(s.names(u"颜色信息设置"_s), QStringList{u"大红"_s});
        QCOMPARE(s.names(u"计量单位设置"_s), QStringList{u"公斤"_s});
        // An entry of one category cannot be changed under another.
        QVERIFY(!s.modify(u"计量单位设置"_s, red.value(), u"米"_s).isOk());
        QCOMPARE(s.names(u"颜色信息设置"_s), QStringList{u"大红"_s});
        QVERIFY(s.modify(u"颜色信息设置"_s, red.value(), u"正红"_s).isOk());
        QCOMPARE(s.names(u"颜色信息设置"_s), QStringList{u"正红"_s});
        QVERIFY(s.remove(u"颜色信息设置"_s, red.value()).isOk());
        QVERIFY(s.names(u"颜色信息设置"_s).isEmpty());
    }

    // Each row gives a category, a name and the refusal message expected once the colour 黑 is
    // already stored.
    void refusals_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // A name of only spaces counts as empty.
        QTest::newRow("empty value") << u"颜色信息设置"_s << u"  "_s << u"请项目名称, 这是必填项!"_s;
        QTest::newRow("value twice") << u"颜色信息设置"_s << u"黑"_s << u"该项目名称已经设置过, 无需复设置!"_s;
        QTest::newRow("not a kept category") << u"生产工序设置"_s << u"印刷"_s << u"“生产工序设置”不是可以维护的数据字典类别！"_s;
        // An unknown category, even one holding quotes and comment marks, is refused, and the
        // message quotes the category back exactly as it was given.
        QTest::newRow("unknown category") << u"x' OR 1=1 --"_s << u"黑"_s << u"“x' OR 1=1 --”不是可以维护的数据字典类别！"_s;
    }
    void refusals() {
        QFETCH(QString, category);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestDb t;
        DictionaryService s(t.ctx());
        QVERIFY(s.create(u"颜色信息设置"_s, u"黑"_s).isOk());
        QCOMPARE(s.create(category, name).message(), message);
        // After each refusal the colour category still holds only the one value stored first.
        QCOMPARE(s.names(u"颜色信息设置"_s), QStringList{u"黑"_s});
    }

    void sameValueInTwoOrganisations() {
        TestDb t;
        // The second user belongs to another organisation and holds a right only on the colour
        // window.
        t.addUser(u"190001"_s, u"分厂"_s, {{u"颜色信息设置"_s, u"*"_s}});
        DictionaryService s(t.ctx());
        QVERIFY(s.create(u"颜色信息设置"_s, u"黑"_s).isOk());
        t.actAs(u"190001"_s);
        // The name is free in this user's organisation even though another organisation already
        // stores it.
        QVERIFY(s.checkName(u"颜色信息设置"_s, u"黑"_s).isOk());
        QVERIFY(s.create(u"颜色信息设置"_s, u"黑"_s).isOk());
        // Two rows now exist, yet the list shows one, so listing covers only the acting user's
        // organisation.
        QCOMPARE(s.list(u"颜色信息设置"_s).size(), 1);
        // Without the right of that category's window nothing is kept.
        QCOMPARE(s.create(u"计量单位设置"_s, u"米"_s).message(), u"您没有被授权使用本功能，谢谢使用本系统！"_s);
    }
};

TARVIK_TEST_MAIN(TestDictionary)
#include "tst_basic_dictionary.moc"
