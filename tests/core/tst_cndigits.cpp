/*
 * Checks cnCapitalAmount, which spells a yuan amount in capital Chinese numerals with 元, 角 and 分
 * units. A data table pairs each amount with its exact expected text. It covers zero, zeros inside
 * and between four-digit groups, the 万, 亿 and 万亿 groups, the sign and rounding to the fen. A
 * second test shows that NaN, infinity and 1e18 give an empty string.
 */
#include "core/CnDigits.h"
#include "support/TestMain.h"

#include <limits>

using namespace tarvik;
using namespace Qt::StringLiterals;

class TestCnDigits : public QObject {
    Q_OBJECT
private slots:
    void writesCapitalFigures_data() {
        QTest::addColumn<double>("yuan");
        QTest::addColumn<QString>("expected");
        // zero, yuan only, jiao and fen
        QTest::newRow("zero") << 0.0 << u"零元整"_s;
        // With no yuan part and no 角, the text starts at 分, and no 整 follows it.
        QTest::newRow("fen only: no yuan part") << 0.05 << u"伍分"_s;
        QTest::newRow("jiao only") << 0.5 << u"伍角整"_s;
        QTest::newRow("jiao ends with 整") << 10.10 << u"壹拾元壹角整"_s;
        QTest::newRow("ten keeps its 壹") << 16.0 << u"壹拾陆元整"_s;
        QTest::newRow("zero jiao before fen") << 12.05 << u"壹拾贰元零伍分"_s;
        QTest::newRow("zero yuan digit before jiao") << 1680.32 << u"壹仟陆佰捌拾元叁角贰分"_s;
        // The 0 角 before 1 分 is read as 零, as in 12.05.
        QTest::newRow("group of zeros then fen") << 100000.01 << u"壹拾万元零壹分"_s;
        // zeros inside the whole part
        QTest::newRow("zero inside a group") << 1409.50 << u"壹仟肆佰零玖元伍角整"_s;
        QTest::newRow("run of zeros is one 零") << 6007.14 << u"陆仟零柒元壹角肆分"_s;
        // In 1001000 the groups are 100 and 1000. The lower group starts with a nonzero digit, so
        // no 零 comes between 万 and 壹仟.
        QTest::newRow("group end zeros unread") << 1001000.50 << u"壹佰万壹仟元伍角整"_s;
        // In 1000010 the lower group 0010 starts with zeros, so 零 comes before 壹拾.
        QTest::newRow("group starting with zeros") << 1000010.0 << u"壹佰万零壹拾元整"_s;
        // In 100000000 + 1000 the 万 group is all zeros: it is read as one 零, and no 万 is written.
        QTest::newRow("whole zero group between") << 100001000.0 << u"壹亿零壹仟元整"_s;
        QTest::newRow("亿 and a lone yuan") << 10000000001.0 << u"壹佰亿零壹元整"_s;
        QTest::newRow("one 亿") << 100000000.0 << u"壹亿元整"_s;
        QTest::newRow("万亿") << 1e12 << u"壹万亿元整"_s;
        QTest::newRow("万亿 with all places")
            << 1234567890123.45 << u"壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁元肆角伍分"_s;
        // sign
        QTest::newRow("negative") << -1250.8 << u"负壹仟贰佰伍拾元捌角整"_s;
        // -0.004 rounds to 0.00, and a zero amount is written without 负.
        QTest::newRow("negative rounding to zero has no sign") << -0.004 << u"零元整"_s;
        // Rounding to the fen is the house rule (half to even on the decimal
        // value), the same as the figures printed beside the capitals.
        QTest::newRow("half fen to even, down") << 0.125 << u"壹角贰分"_s;
        QTest::newRow("half fen to even, up") << 0.135 << u"壹角肆分"_s;
        // The double nearest 2.675 is slightly below it, yet the fen rounds up to 8, because the
        // decimal value decides.
        QTest::newRow("decimal value, not binary") << 2.675 << u"贰元陆角捌分"_s;
        // 9.999 rounds to 10.00, and the carry reaches the tens place.
        QTest::newRow("rounding carries into yuan") << 9.999 << u"壹拾元整"_s;
        QTest::newRow("binary noise of a sum") << (0.1 + 0.2) << u"叁角整"_s;
    }
    void writesCapitalFigures() {
        QFETCH(double, yuan);
        QFETCH(QString, expected);
        QCOMPARE(cnCapitalAmount(yuan), expected);
    }

    void unwritableAmountsGiveEmptyText() {
        QVERIFY(cnCapitalAmount(std::numeric_limits<double>::quiet_NaN()).isEmpty());
        QVERIFY(cnCapitalAmount(std::numeric_limits<double>::infinity()).isEmpty());
        QVERIFY(cnCapitalAmount(1e18).isEmpty());
    }
};

TARVIK_TEST_MAIN(TestCnDigits)
#include "tst_cndigits.moc"
