// Processes and product routings: required and unique process numbers and
// names checked again in the save, organisation scoping, routings saved
// unchanged, a second routing refused, searches and refusals.

#include "basic/Processes.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Returns the first column of the query as an int.
int count(Database& db, const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toInt(); }

// Each material goes into organisation 18; the bar code and client are optional and stored empty
// when left out.
void material(Database& db, const QString& no, const QString& desc, const QString& barcode = {},
              const QString& client = {}) {
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 条形码, 客户编号, 机构编号) VALUES (?, ?, ?, ?, '18')"_s,
            {no, desc, barcode, client});
}

// Processes 01…03 in organisation 18 (and 19's own "03"), two products.
struct Plant {
    // Each test builds its own Plant, so every test starts from this same data set.
    TestDb t;
    Plant() {
        Database& db = t.db();
        // The processes are created out of code order (02, 01, 03) through the service, so the
        // lists below show that results are sorted by code.
        const QList<ProcessRecord> ps = {{u"02"_s, u"印刷"_s, u"凹版印刷"_s, 0.05, {}},
                                         {u"01"_s, u"吹膜"_s, u"吹膜"_s, 0.02, {}},
                                         {u"03"_s, u"制袋"_s, u"三边封"_s, 0.012, {}}};
        ProcessService s(t.ctx());
        for (const ProcessRecord& p : ps) s.create(p);
        // Inserted directly so organisation 19 has its own "03", with the name 分切 and a rate of
        // 0.3.
        db.exec(u"INSERT INTO Bas_工序信息表 (工序编号, 工序名称, 工序内容, 工序单价, 机构编号) "
                u"VALUES ('03', '分切', '分切', 0.3, '19')"_s);
        // B1 is tied to client C1, whose name holds "100%", and has bar code 690001; the client
        // and bar code searches below rely on this.
        db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('C1', '100%食品厂', '18')"_s);
        material(db, u"B1"_s, u"自立袋a_b"_s, u"690001"_s, u"C1"_s);
        material(db, u"B2"_s, u"自立袋axb"_s);
        material(db, u"B3"_s, u"膜' OR 1=1 --"_s);
        // Cleared so each test sees only the prompts its own calls produce.
        t.prompts().clear();
    }
    QString process(const QString& organ, const QString& code, const QString& column) {
        // The column is one of the fixed names the tests pass.
        return t.db()
            .scalar(u"SELECT "_s + column + u" FROM Bas_工序信息表 WHERE 机构编号 = ? AND 工序编号 = ?"_s, {organ, code})
            .toString();
    }
    // Formats each row as "code content rate factor" in 序号 order. Null columns print as empty text
    // or 0, so a row stored with only a code and a rate of 0.3 reads "03  0.3 0".
    QStringList routingRows(const QString& organ, const QString& product) {
        QStringList out;
        Query q(t.db(), u"SELECT 工序编号, 加工内容, 加工单价, 系数 FROM Bas_产品工序表 WHERE 机构编号 = ? AND 物料编号 = ? "
                        u"ORDER BY 序号"_s);
        q.bind(organ).bind(product).exec();
        while (q.next()) out << u"%1 %2 %3 %4"_s.arg(q.text(0), q.text(1)).arg(q.num(2)).arg(q.num(3));
        return out;
    }
};

} // namespace

class TestProcesses : public QObject {
    Q_OBJECT
private slots:
    void processesOfTheOrganisation() {
        Plant p;
        ProcessService s(p.t.ctx());
        QStringList codes;
        for (const ProcessRecord& r : s.list()) codes << r.code;
        QCOMPARE(codes, (QStringList{u"01"_s, u"02"_s, u"03"_s}));
        // 18 modifies its "03": 19's "03" is untouched.
        QVERIFY(s.modify({u"03"_s, u"制袋"_s, u"中封袋"_s, 0.015, {}}));
        QCOMPARE(p.process(u"18"_s, u"03"_s, u"工序内容"_s), u"中封袋"_s);
        QCOMPARE(p.process(u"19"_s, u"03"_s, u"工序内容"_s), u"分切"_s);
        // An exact double comparison, which holds because the stored value is read back unchanged.
        QVERIFY(s.find(u"03"_s)->rate == 0.015);
        // "分切" is 19's name: 18 may use it too.
        QVERIFY(s.create({u"04"_s, u"分切"_s, {}, 0.1, {}}));
        QVERIFY(p.t.prompts().saidText(u"数据信息保存成功!"_s));
        QVERIFY(s.remove(u"04"_s));
        QCOMPARE(p.process(u"19"_s, u"03"_s, u"工序名称"_s), u"分切"_s);
        // After 04 is removed both pickers return organisation 18's three processes only.
        QCOMPARE(s.pickForProduct().size(), 3);
        QCOMPARE(s.pickForOrder().size(), 3);
    }

    // Refused saves write nothing, each with its message and field.
    void processRefusals_data() {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // A number of one space counts as empty, so numbers are trimmed before the required check.
        QTest::newRow("empty number") << true << u" "_s << u"覆膜"_s << u"请输入工序编号, 这是必填项!"_s << u"工序编号"_s;
        QTest::newRow("number taken") << true << u"02"_s << u"覆膜"_s << u"工序编号: 02已经设置过, 不能重复设置!"_s
                                      << u"工序编号"_s;
        QTest::newRow("name taken") << true << u"05"_s << u"印刷"_s << u"工序: 印刷已经设置过, 无需重复设置!"_s
                                    << u"工序名称"_s;
        // The create and modify texts for an empty name differ, and each is compared character for
        // character.
        QTest::newRow("empty name") << true << u"05"_s << u""_s << u"请项目名称, 这是必填项!"_s << u"工序名称"_s;
        QTest::newRow("modify: empty name") << false << u"02"_s << u""_s << u"请输入项目名称, 这是必填项!"_s
                                            << u"工序名称"_s;
        QTest::newRow("modify: another's name") << false << u"02"_s << u"吹膜"_s
                                                << u"工序: 吹膜已经设置过, 无需重复设置!"_s << u"工序名称"_s;
        // 09 exists only in organisation 19, so modify finds no record of 18 and names no field.
        QTest::newRow("modify: 19's number only") << false << u"09"_s << u"覆膜"_s
                                                  << u"没有可以修改的记录, 请先录入资料然后再进行修改!"_s << QString();
    }
    void processRefusals() {
        QFETCH(bool, isNew);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, field);
        Plant p;
        Database& db = p.t.db();
        db.exec(u"INSERT INTO Bas_工序信息表 (工序编号, 工序名称, 机构编号) VALUES ('09', '覆膜', '19')"_s);
        // Table and log counts are taken before the save and compared after it, so a refusal that
        // wrote or logged anything fails the test.
        const int rows = count(db, u"SELECT COUNT(*) FROM Bas_工序信息表"_s);
        const int log = count(db, u"SELECT COUNT(*) FROM Sys_操作流水表"_s);
        ProcessService s(p.t.ctx());
        const ProcessRecord r{code, name, u"内容"_s, 1, {}};
        const Result result = isNew ? s.create(r) : s.modify(r);
        QCOMPARE(result.message(), message);
        QCOMPARE(result.field(), field);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Bas_工序信息表"_s), rows);
        // No row holds the record's content, so a refused save changes no existing row either.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Bas_工序信息表 WHERE 工序内容 = '内容'"_s), 0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Sys_操作流水表"_s), log);
    }

    // "新建" starts from every process; saved unchanged it gives one row per
    // process in grid order with 加工单价 = 工序单价. A second "新建" is
    // refused; "修改" replaces the rows in the new order; 19's stay.
    void routingSavedUnchanged() {
        Plant p;
        Database& db = p.t.db();
        // Organisation 19's routing of the same product, which none of the calls below may touch.
        db.exec(u"INSERT INTO Bas_产品工序表 (机构编号, 物料编号, 工序编号, 加工单价) VALUES ('19', 'B1', '03', 0.3)"_s);
        RoutingService s(p.t.ctx());
        // prefill returns every process of 18 in code order, so index 1 is 02 印刷.
        QList<RoutingStep> steps = s.prefill();
        QCOMPARE(steps.size(), 3);
        QCOMPARE(steps.at(1).name, u"印刷"_s);
        QVERIFY(s.create(u"B1"_s, steps));
        // 加工内容 takes each process's 工序内容 and 加工单价 its 工序单价; the factor is 1.
        QCOMPARE(p.routingRows(u"18"_s, u"B1"_s),
                 (QStringList{u"01 吹膜 0.02 1"_s, u"02 凹版印刷 0.05 1"_s, u"03 三边封 0.012 1"_s}));
        QVERIFY(p.t.prompts().saidText(u"新建产品工序信息保存成功!"_s));

        const Result again = s.create(u"B1"_s, steps);
        // The refusal points the user to 修改, and the three saved rows stay as they were.
        QVERIFY(again.message().contains(u"修改"_s));
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Bas_产品工序表 WHERE 机构编号 = '18'"_s), 3);

        steps = s.routing(u"B1"_s);
        QCOMPARE(steps.at(2).name, u"制袋"_s);
        // [01, 02, 03] becomes [03, 01, 02] after the move, then [03, 01] after removeLast; only
        // step 03 gets the new rate and factor.
        steps.move(2, 0);
        steps.removeLast();
        steps[0].rate = 0.013;
        steps[0].factor = 1.5;
        steps << RoutingStep{}; // a blank row is skipped
        QVERIFY(s.modify(u"B1"_s, steps));
        QCOMPARE(p.routingRows(u"18"_s, u"B1"_s), (QStringList{u"03 三边封 0.013 1.5"_s, u"01 吹膜 0.02 1"_s}));
        QCOMPARE(p.routingRows(u"19"_s, u"B1"_s), QStringList{u"03  0.3 0"_s});
        // The product's own rate, 0.013, is returned instead of the process rate of 0.012.
        QCOMPARE(ProcessService(p.t.ctx()).pickForProduct(u"B1"_s).first().rate, 0.013);

        // Removes only organisation 18's rows; 19's single row of B1 is left.
        QVERIFY(s.remove(u"B1"_s));
        QVERIFY(p.routingRows(u"18"_s, u"B1"_s).isEmpty());
        QCOMPARE(p.routingRows(u"19"_s, u"B1"_s).size(), 1);
    }

    void routingRefusals_data() {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("message");
        // The message for a missing product differs between create and modify.
        QTest::newRow("new: no product") << true << u""_s << QStringList{u"01"_s}
                                         << u"产品名称为必填项，请双击选择相应的产品名称再进行保存！"_s;
        QTest::newRow("new: no process") << true << u"B2"_s << QStringList{u""_s}
                                         << u"请选择对应的工序，然后填入相关内容再进行保存！"_s;
        QTest::newRow("modify: no product") << false << u""_s << QStringList{u"01"_s}
                                            << u"该项为必填项，请填入相关内容再进行保存！"_s;
        // Modify is given no steps at all, while create gets one step with an empty code; each has
        // its own message.
        QTest::newRow("modify: no process") << false << u"B2"_s << QStringList{}
                                            << u"请选择对应的工序信息，然后填入相关内容再进行保存！"_s;
        // 09 belongs to organisation 19, so organisation 18 cannot use it in a routing.
        QTest::newRow("another organisation's process") << true << u"B2"_s << QStringList{u"01"_s, u"09"_s}
                                                        << u"工序编号: 09 不存在, 请重新选择!"_s;
    }
    void routingRefusals() {
        QFETCH(bool, isNew);
        QFETCH(QString, product);
        QFETCH(QStringList, codes);
        QFETCH(QString, message);
        Plant p;
        Database& db = p.t.db();
        db.exec(u"INSERT INTO Bas_工序信息表 (工序编号, 工序名称, 机构编号) VALUES ('09', '覆膜', '19')"_s);
        // B2's existing routing of 18, which must read "02  0 0" after every refusal.
        db.exec(u"INSERT INTO Bas_产品工序表 (机构编号, 物料编号, 工序编号) VALUES ('18', 'B2', '02')"_s);
        const int log = count(db, u"SELECT COUNT(*) FROM Sys_操作流水表"_s);
        QList<RoutingStep> steps;
        // Only the process code varies between steps; the other members are the same for every
        // row.
        for (const QString& c : codes) steps << RoutingStep{c, {}, {}, 1, 1, {}};
        RoutingService s(p.t.ctx());
        const Result r = isNew ? s.create(product, steps) : s.modify(product, steps);
        QCOMPARE(r.message(), message);
        QCOMPARE(p.routingRows(u"18"_s, u"B2"_s), QStringList{u"02  0 0"_s});
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Sys_操作流水表"_s), log);
    }

    void productSearch_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("quote and comment") << u"物料描述"_s << u"' OR 1=1 --"_s << QStringList{u"B3"_s};
        QTest::newRow("underscore") << u"物料描述"_s << u"a_b"_s << QStringList{u"B1"_s};
        QTest::newRow("client 100%") << u"客户名称"_s << u"100%"_s << QStringList{u"B1"_s};
        QTest::newRow("client 1000") << u"客户名称"_s << u"1000"_s << QStringList{};
        // The bar code 690001 contains 6900.
        QTest::newRow("bar code") << u"条形码"_s << u"6900"_s << QStringList{u"B1"_s};
        // Empty text returns every routed product of organisation 18.
        QTest::newRow("all") << u"物料描述"_s << u""_s << QStringList{u"B1"_s, u"B2"_s, u"B3"_s};
    }
    void productSearch() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Plant p;
        RoutingService s(p.t.ctx());
        // Each product gets a one-step routing so that it counts as routed.
        for (const QString& no : {u"B1"_s, u"B2"_s, u"B3"_s})
            QVERIFY(s.create(no, {RoutingStep{u"01"_s, {}, {}, 1, 1, {}}}));
        // 19's routing of a product is not 18's.
        p.t.db().exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 机构编号) VALUES ('B9', 'a_b 19', '19')"_s);
        p.t.db().exec(u"INSERT INTO Bas_产品工序表 (机构编号, 物料编号, 工序编号) VALUES ('19', 'B9', '03')"_s);
        const ResultOf<QList<RoutedProduct>> found = s.products(column, text);
        QVERIFY(found);
        QStringList numbers;
        for (const RoutedProduct& r : found.value()) numbers << r.number;
        // Sorted so the comparison does not depend on the order products returns.
        numbers.sort();
        QCOMPARE(numbers, expected);
    }
};

TARVIK_TEST_MAIN(TestProcesses)
#include "tst_basic_processes.moc"
