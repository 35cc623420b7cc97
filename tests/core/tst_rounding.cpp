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
        QTest::newRow("1.0005 qty") << 1.0005 << 3 << 1.0;
        QTest::newRow("1.00051 qty") << 1.00051 << 3 << 1.001;
        QTest::newRow("negative half") << -2.5 << 0 << -2.0;
        QTest::newRow("carry over") << 9.9995 << 3 << 10.0;
        QTest::newRow("tiny float noise is zero") << (0.1 + 0.2 - 0.3) << 3 << 0.0;
        QTest::newRow("already short") << 12.5 << 2 << 12.5;
        QTest::newRow("large") << 123456789.125 << 2 << 123456789.12;
    }
    void roundsHalfToEvenOnTheDecimalValue() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(roundTo(value, decimals), expected);
    }
    void quantitiesCompareAfterRounding() {
        QVERIFY(isZeroQty(0.1 + 0.2 - 0.3));
        QVERIFY(!isZeroQty(0.001));
        QVERIFY(qtyEqual(0.1 + 0.2, 0.3));
        QVERIFY(std::signbit(roundTo(-0.0001, 3)) == false);
    }
};

TARVIK_TEST_MAIN(TestRounding)
#include "tst_rounding.moc"
