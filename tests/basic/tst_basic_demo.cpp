/*
 * Seeds the demo plant's master data through the services inside one transaction, commits it, and
 * then counts rows per table to confirm the base that other domains' demo documents build on. Each
 * count is read with a scalar query on the test database after the commit, so all the counts see
 * the same committed state.
 */
#include "basic/Dictionary.h"
#include "core/DemoPlant.h"
#include "core/Transaction.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

class TestBasicDemo : public QObject {
    Q_OBJECT
private slots:
    // The demo plant's master data goes through the services and holds
    // what the other domains' demo documents build on.
    void demoPlant() {
        TestDb t;
        DemoContext demo{t.ctx()};
        Transaction tx(t.db());
        seedBasicDemo(demo);
        tx.commit();
        const auto n = [&](const QString& sql) { return t.db().scalar(sql).toInt(); };
        QCOMPARE(n(u"SELECT COUNT(*) FROM Bas_仓库信息表 WHERE 机构编号 = '18'"_s), 4);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Bas_仓库信息表 WHERE 默认标志 = 1"_s), 1);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Bas_物料信息表 WHERE 机构编号 = '18'"_s), 50);
        // The joined count equals the material count, so every demo material names a warehouse
        // that exists.
        QCOMPARE(n(u"SELECT COUNT(*) FROM Bas_物料信息表 m JOIN Bas_仓库信息表 w ON w.仓库编号 = m.仓库编号"_s), 50);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Bas_客户信息表"_s), 20);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Bas_供应商信息表"_s), 10);
        QCOMPARE(n(u"SELECT COUNT(*) FROM Cas_日记帐表 WHERE 机构编号 = '18'"_s), 2);
        DictionaryService dict(t.ctx());
        // Every menu and read-only dictionary category must hold at least one entry, and the
        // failing category's name is printed.
        for (const QString& c : DictionaryService::menuCategories() + DictionaryService::readOnlyCategories())
            QVERIFY2(!dict.list(c).isEmpty(), qPrintable(c));
        QCOMPARE(t.session().organName, u"佛山市顺德区恒泰软包装有限公司"_s);
    }
};

TARVIK_TEST_MAIN(TestBasicDemo)
#include "tst_basic_demo.moc"
