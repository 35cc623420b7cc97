/*
 * Checks roundTo, which rounds a double to a given number of decimals, half to even, judged on its
 * first 15 significant decimal digits rather than its binary value. It also checks isZeroQty and
 * qtyEqual, which compare quantities after rounding. The rows cover ties that binary doubles hide,
 * carries, negative halves, values below every digit and values beyond 15 digits.
 */
#include "core/Rounding.h"
#include "support/TestMain.h"

using namespace tarvik;

class TestRounding : public QObject {
    Q_OBJECT
private slots:
    void roundsHalfToEvenOnTheDecimalValue_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        QTest::newRow("2.675 is 2.675, not 2.67499") << 2.675 << 2 << 2.68;
        QTest::newRow("0.125 to even") << 0.125 << 2 << 0.12;
        QTest::newRow("0.135 to even") << 0.135 << 2 << 0.14;
        // 1.0005 to three places is an exact tie, and the even digit 0 is kept, giving 1.0.
        QTest::newRow("1.0005 qty") << 1.0005 << 3 << 1.0;
        QTest::newRow("1.00051 qty") << 1.00051 << 3 << 1.001;
        QTest::newRow("negative half") << -2.5 << 0 << -2.0;
        // 9.9995 ties, and rounding up to the even digit carries all the way to 10.0.
        QTest::newRow("carry over") << 9.9995 << 3 << 10.0;
        QTest::newRow("tiny float noise is zero") << (0.1 + 0.2 - 0.3) << 3 << 0.0;
        QTest::newRow("already short") << 12.5 << 2 << 12.5;
        QTest::newRow("large") << 123456789.125 << 2 << 123456789.12;
        // Ties decided on the first 15 significant digits, not on binary noise.
        QTest::newRow("0.35 x 165 x 1.05 is 60.6375") << 0.35 * 165 * 1.05 << 3 << 60.638;
        QTest::newRow("-0.35 x 165 x 1.05") << -(0.35 * 165 * 1.05) << 3 << -60.638;
        // At 15 digits this is 86.6745, a tie, so the even 4 stays, while the 70.9155 row rounds
        // up to 6.
        QTest::newRow("12000 bags of BOPP is 86.6745")
            << 12000 * 0.0125 * 1.03 * 0.55 * 1.02 << 3 << 86.674;
        QTest::newRow("12000 bags of CPP is 70.9155")
            << 12000 * 0.0125 * 1.03 * 0.45 * 1.02 << 3 << 70.916;
        QTest::newRow("0.1 + 0.2 at 16 digits") << (0.1 + 0.2) << 3 << 0.3;
        QTest::newRow("loss rate 0.0425") << 0.0425 << 3 << 0.042;
        QTest::newRow("loss rate 0.0435") << 0.0435 << 3 << 0.044;
        QTest::newRow("BOM quantity to 6") << 0.3141593 << 6 << 0.314159;
        QTest::newRow("sheet quantity to 8") << 0.123456789 << 8 << 0.12345679;
        QTest::newRow("below every digit") << 4e-20 << 3 << 0.0;
        // 1.5e17 already has more than 15 integer digits, so no decimal place is changed.
        QTest::newRow("above 15 digits untouched") << 1.5e17 << 2 << 1.5e17;
        QTest::newRow("nothing to round: its 15 digits") << (0.1 + 0.2) << 15 << 0.3;
        QTest::newRow("half below the last place") << 0.0005 << 3 << 0.0;
        QTest::newRow("more than half below it") << 0.00051 << 3 << 0.001;
    }
    void roundsHalfToEvenOnTheDecimalValue() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(roundTo(value, decimals), expected);
    }
    void quantitiesCompareAfterRounding() {
        QVERIFY(isZeroQty(0.1 + 0.2 - 0.3));
        // A quantity of 0.001 is not zero, so the comparison keeps at least three decimals.
        QVERIFY(!isZeroQty(0.001));
        QVERIFY(qtyEqual(0.1 + 0.2, 0.3));
        // Rounding a small negative value to zero must not leave a negative zero.
        QVERIFY(std::signbit(roundTo(-0.0001, 3)) == false);
    }
};

TARVIK_TEST_MAIN(TestRounding)
#include "tst_rounding.moc"
