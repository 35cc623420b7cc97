// Bills of materials: saving (rounding, blank lines, part roles, loops), the
// explosion every other module uses, the find list's search, stored loops
// and two workstations closing a loop between them.
//
// The test program doubles as a workstation: started with
//   --bom <parent> <component> sqlite <file> | postgresql <host> <port> <user> <database>
// it saves the BOM parent → component (quantity 1) as the modification
// window does and exits 0 when saved, 3 when refused.

#include "admin/LedgerCheck.h"
#include "basic/Bom.h"
#include "core/DbError.h"
#include "support/TestMain.h"
#include "support/Workstation.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Child-process entry: the arguments are "--bom", the parent, the component and the connection,
// which starts at index 3. It returns 2 for bad usage and 1 on a database error.
int runBomWorkstation(const QStringList& args) {
    const std::optional<ConnectionSettings> c = connectionFromArgs(args, 3);
    if (args.size() < 4 || !c) {
        std::fprintf(stderr, "usage: --bom <parent> <component> <connection>\n");
        return 2;
    }
    try {
        // The workstation runs on a fixed date, so both child processes see the same day.
        Workstation ws(*c, QDate(2026, 12, 13));
        BomLine l;
        l.component = args.at(2);
        l.quantity = 1;
        // The save goes through the edit caption, as the modification window does. A refused
        // Result becomes exit code 3, which the parent test checks for.
        const Result r = BomService(ws.ctx()).save(BomService::editCaption(), args.at(1), {l});
        return r ? 0 : 3;
    } catch (const DbError& e) {
        std::fprintf(stderr, "database error: %s [%s]\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
}

void material(Database& db, const QString& no, const QString& desc, const QString& unit = u"公斤"_s) {
    // Stock unit equals unit, the description is free text and the organisation is 18.
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 机构编号) VALUES (?, ?, '', ?, ?, '18')"_s,
            {no, desc, unit, unit});
}

// A BOM row written directly, as data from elsewhere would be.
void bomRow(Database& db, const QString& parent, const QString& child, double q, double loss = 0,
            const QString& part = {}) {
    // Goes round BomService, so rows with loops or unrounded values can be stored.
    db.exec(u"INSERT INTO Bas_物料BOM表 (机构编号, 物料编号, 子物料号, 数量, 损耗率, 部件名称) VALUES ('18', ?, ?, ?, ?, ?)"_s,
            {parent, child, q, loss, part});
}

void stock(Database& db, const QString& organ, const QString& material, double q) {
    // The warehouse number is the organisation plus "01"; two rows for one material add up in
    // stock.
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存) VALUES (?, ?, ?, ?)"_s,
            {organ, organ + u"01"_s, material, q});
}

BomLine line(const QString& component, double q, double loss = 0) {
    BomLine l;
    l.component = component;
    l.quantity = q;
    l.lossRate = loss;
    return l;
}

// Runs a scalar SQL query and returns its result as an int.
int count(Database& db, const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toInt(); }

// The demo bag: bag → laminated film (→ BOPP, CPP, adhesive → hardener),
// zipper, and the adhesive once more straight under the bag.
struct Bag {
    TestDb t;
    Bag() {
        Database& db = t.db();
        material(db, u"BAG"_s, u"自立拉链袋"_s, u"个"_s);
        material(db, u"FILM"_s, u"复合膜"_s);
        material(db, u"BOPP"_s, u"BOPP膜"_s);
        material(db, u"CPP"_s, u"CPP膜"_s);
        material(db, u"GLUE"_s, u"聚氨酯胶"_s);
        material(db, u"HARD"_s, u"固化剂"_s);
        material(db, u"ZIP"_s, u"拉链"_s, u"米"_s);
        // Rows are inserted in the order that 序号 follows, so FILM, ZIP and GLUE come in that order
        // under BAG.
        bomRow(db, u"BAG"_s, u"FILM"_s, 0.0125, 0.03, u"袋身"_s);
        bomRow(db, u"BAG"_s, u"ZIP"_s, 0.22, 0, u"拉链"_s);
        bomRow(db, u"BAG"_s, u"GLUE"_s, 0.001, 0);
        bomRow(db, u"FILM"_s, u"BOPP"_s, 0.55, 0.02, u"印刷膜"_s);
        bomRow(db, u"FILM"_s, u"CPP"_s, 0.45, 0.02, u"热封膜"_s);
        bomRow(db, u"FILM"_s, u"GLUE"_s, 0.04, 0);
        bomRow(db, u"GLUE"_s, u"HARD"_s, 0.2, 0);
        // Organisation 18 holds 30 + 20 = 50 of BOPP; the 999 in organisation 19 must not be
        // counted.
        stock(db, u"18"_s, u"BOPP"_s, 30);
        stock(db, u"18"_s, u"BOPP"_s, 20);
        stock(db, u"19"_s, u"BOPP"_s, 999);
    }
};

QStringList bomOf(Database& db, const QString& parent) {
    QStringList out;
    Query q(db, u"SELECT 子物料号, 数量, 损耗率, 部件名称 FROM Bas_物料BOM表 WHERE 物料编号 = ? ORDER BY 序号"_s);
    q.bind(parent).exec();
    while (q.next())
        out << u"%1 %2 %3 %4"_s.arg(q.text(0)).arg(q.num(1), 0, 'g', 15).arg(q.num(2), 0, 'g', 15).arg(q.text(3));
    return out;
}

} // namespace

// Registers runBomWorkstation for the --bom arguments, which twoWorkstationsCloseNoLoop starts as
// child processes.
TARVIK_TEST_CHILD_MODE("--bom", runBomWorkstation)

class TestBom : public QObject {
    Q_OBJECT
private slots:
    // 12,000 bags: every path in 序号 order, each need rounded once.
    void explodesEveryPath_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("material");
        QTest::addColumn<int>("depth");
        QTest::addColumn<double>("need");
        QTest::addColumn<QString>("partName");
        // Worked needs for 12000 bags: FILM = 12000 × 0.0125 × 1.03 = 154.5; BOPP = 154.5 × 0.55 ×
        // 1.02 = 86.6745, which becomes 86.674; CPP = 154.5 × 0.45 × 1.02 = 70.9155, which becomes
        // 70.916.
        QTest::newRow("film") << 0 << u"FILM"_s << 1 << 154.5 << u"袋身"_s;
        QTest::newRow("BOPP, 86.6745 to even") << 1 << u"BOPP"_s << 2 << 86.674 << u"印刷膜"_s;
        QTest::newRow("CPP, 70.9155 up") << 2 << u"CPP"_s << 2 << 70.916 << u"热封膜"_s;
        // No loss rate: GLUE = 154.5 × 0.04 = 6.18 and its HARD = 6.18 × 0.2 = 1.236, while under
        // the bag GLUE = 12000 × 0.001 = 12 and HARD = 2.4.
        QTest::newRow("adhesive of the film") << 3 << u"GLUE"_s << 2 << 6.18 << QString();
        QTest::newRow("its hardener") << 4 << u"HARD"_s << 3 << 1.236 << QString();
        QTest::newRow("zipper") << 5 << u"ZIP"_s << 1 << 2640.0 << u"拉链"_s;
        QTest::newRow("adhesive under the bag too") << 6 << u"GLUE"_s << 1 << 12.0 << QString();
        QTest::newRow("and its hardener again") << 7 << u"HARD"_s << 2 << 2.4 << QString();
    }
    void explodesEveryPath() {
        QFETCH(int, index);
        QFETCH(QString, material);
        QFETCH(int, depth);
        QFETCH(double, need);
        QFETCH(QString, partName);
        Bag b;
        BomService s(b.t.ctx());
        const quint64 before = b.t.db().statementCount();
        // The statement counter is read before and after, so the count covers only this explode
        // call.
        const BomExplosion nodes = s.explode(u"BAG"_s, 12000);
        QCOMPARE(nodes.size(), 8);
        // one statement per level (three levels and the empty one below),
        // none per line
        QCOMPARE(s.lastStatements(), 3);
        QCOMPARE(b.t.db().statementCount() - before, quint64(3));
        const BomNode& n = nodes.at(index);
        QCOMPARE(n.row->material, material);
        QCOMPARE(n.depth, depth);
        QCOMPARE(n.need, need);
        QCOMPARE(n.row->partName, partName);
        QVERIFY(!n.loop);
        // Each node's parentIndex points at a node exactly one level higher, or is negative for
        // top-level nodes.
        if (n.parentIndex >= 0) QCOMPARE(nodes.at(n.parentIndex).depth, depth - 1);
        if (material == u"BOPP"_s) {
            // Only organisation 18's two stock rows are summed.
            QCOMPARE(n.row->stock, 50.0); // organisation 18's rows only
            QCOMPARE(n.row->unit, u"公斤"_s);
            QCOMPARE(n.row->description, u"BOPP膜"_s);
            QCOMPARE(n.row->quantity, 0.55);
            QCOMPARE(n.row->lossRate, 0.02);
            // The node text is the quantity, the unit, then the number in 【】 and the description.
            QCOMPARE(BomService::nodeText(n), u"0.55 公斤 --【BOPP】BOPP膜"_s);
        }
    }

    // Saved values are rounded: 数量 to 6 decimals, 损耗率 to 3, half to even.
    void savesRounded_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("loss");
        QTest::addColumn<QString>("stored");
        // Worked rounding: 0.0425 goes to 0.042 and 0.0435 to 0.044, because half goes to the even
        // digit; 0.3141593 is cut to 6 decimals, 0.314159.
        QTest::newRow("0.3141593") << 0.3141593 << 0.0425 << u"FILM 0.314159 0.042 袋身"_s;
        QTest::newRow("0.2718281") << 0.2718281 << 0.0435 << u"FILM 0.271828 0.044 袋身"_s;
    }
    void savesRounded() {
        QFETCH(double, quantity);
        QFETCH(double, loss);
        QFETCH(QString, stored);
        Bag b;
        BomService s(b.t.ctx());
        // Insert's blank line is skipped; the part role stays with its component.
        const Result r = s.save(BomService::editCaption(), u"BAG"_s, {line(u"FILM"_s, quantity, loss), BomLine{}});
        QVERIFY2(r, qPrintable(r.message()));
        QCOMPARE(bomOf(b.t.db(), u"BAG"_s), QStringList{stored});
        QVERIFY(b.t.prompts().saidText(u"数据信息保存成功!"_s));
        // A successful save writes exactly one log row starting with 修改物料BOM信息.
        QCOMPARE(count(b.t.db(), u"SELECT COUNT(*) FROM Sys_操作流水表 WHERE 操作内容 LIKE '修改物料BOM信息%'"_s), 1);
    }

    // Refused saves write nothing: the BOM, the log and the other rows stay.
    void refusals_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QStringList>("components");
        QTest::addColumn<QString>("message");
        const QString edit = BomService::editCaption();
        // With no lines, or only blank lines, nothing is left to save.
        QTest::newRow("every line deleted") << edit << u"BAG"_s << QStringList{} << u"请输入构成物料的信息然后再进行保存!"_s;
        QTest::newRow("only a blank line") << edit << u"BAG"_s << QStringList{u""_s}
                                           << u"请输入构成物料的信息然后再进行保存!"_s;
        QTest::newRow("no parent") << edit << u""_s << QStringList{u"ZIP"_s} << u"请选择要设置的物料信息, 这是必填项!"_s;
        QTest::newRow("P→P") << edit << u"FILM"_s << QStringList{u"BOPP"_s, u"FILM"_s}
                             << u"物料BOM不能循环: FILM → FILM, 请修改后再保存!"_s;
        // BAG → GLUE → HARD already exists, so HARD → BAG would close a loop; the message names
        // the path back to HARD.
        QTest::newRow("P→L→F→P") << edit << u"HARD"_s << QStringList{u"ZIP"_s, u"BAG"_s}
                                 << u"物料BOM不能循环: HARD → BAG → GLUE → HARD, 请修改后再保存!"_s;
        // The view caption may not save at all, whatever the lines.
        QTest::newRow("view window") << BomService::viewCaption() << u"BAG"_s << QStringList{u"ZIP"_s}
                                     << u"你没有新建或修改BOM表, 不能保存!"_s;
        QTest::newRow("unknown component") << edit << u"BAG"_s << QStringList{u"NONE"_s}
                                           << u"物料: NONE 不存在, 请重新选择!"_s;
    }
    void refusals() {
        QFETCH(QString, function);
        QFETCH(QString, parent);
        QFETCH(QStringList, components);
        QFETCH(QString, message);
        Bag b;
        Database& db = b.t.db();
        // The table's total row count and this parent's rows are read first, to show that a
        // refusal changed nothing anywhere.
        const int rows = count(db, u"SELECT COUNT(*) FROM Bas_物料BOM表"_s);
        const QStringList before = bomOf(db, parent);
        QList<BomLine> lines;
        for (const QString& c : components) lines << line(c, 1);
        const Result r = BomService(b.t.ctx()).save(function, parent, lines);
        QVERIFY(!r);
        QCOMPARE(r.message(), message);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Bas_物料BOM表"_s), rows);
        QCOMPARE(bomOf(db, parent), before);
        // The fixture writes no log rows, so 0 means the refusal logged nothing.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Sys_操作流水表"_s), 0);
    }

    // A loop written directly stops at the material already on the path,
    // marked, and the books check reports it.
    void storedLoopStops() {
        Bag b;
        Database& db = b.t.db();
        // HARD → FILM closes FILM → GLUE → HARD → FILM.
        bomRow(db, u"HARD"_s, u"FILM"_s, 1);
        BomService s(b.t.ctx());
        const BomExplosion nodes = s.explode(u"BAG"_s, 1);
        QList<BomNode> loops;
        for (const BomNode& n : nodes)
            if (n.loop) loops << n;
        // FILM → GLUE → HARD → FILM under the film, and under the bag's own glue
        // GLUE → HARD → FILM → GLUE.
        QCOMPARE(loops.size(), 2);
        QCOMPARE(loops.at(0).row->material, u"FILM"_s);
        QCOMPARE(loops.at(1).row->material, u"GLUE"_s);
        QVERIFY(BomService::nodeText(loops.at(0)).endsWith(u"(循环引用, 不再展开)"_s));
        const QStringList loopsFound = checkLedger(db).violations.filter(u"物料BOM循环"_s);
        // The check reports the cycle once, starting from FILM, although the explosion met it
        // twice.
        QCOMPARE(loopsFound, QStringList{u"物料BOM循环：FILM → GLUE → HARD → FILM"_s});
    }

    // The part role stays with its component when a window rewrites the BOM;
    // a role the caller gives wins.
    void carriesPartNames() {
        Bag b;
        BomService s(b.t.ctx());
        QList<BomLine> lines = s.components(u"FILM"_s);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).partName, u"印刷膜"_s);
        for (BomLine& l : lines) l.partName.clear();
        // The order becomes CPP, GLUE, BOPP, and CPP is given a new role; the saved rows follow
        // this list order.
        lines.move(0, 2);
        lines[0].partName = u"内层"_s;
        QVERIFY(s.save(BomService::editCaption(), u"FILM"_s, lines));
        QCOMPARE(bomOf(b.t.db(), u"FILM"_s),
                 (QStringList{u"CPP 0.45 0.02 内层"_s, u"GLUE 0.04 0 "_s, u"BOPP 0.55 0.02 印刷膜"_s}));
    }

    // The new-BOM window asks first, replaces rows of every organisation and
    // logs; "删除" removes the BOM.
    void setupAndRemove() {
        Bag b;
        Database& db = b.t.db();
        // All of BAG's rows are moved to organisation 19, to show that the setup save replaces
        // rows of every organisation.
        db.exec(u"UPDATE Bas_物料BOM表 SET 机构编号 = '19' WHERE 物料编号 = 'BAG'"_s);
        BomService s(b.t.ctx());
        b.t.prompts().confirmAnswers.enqueue(false);
        // The answer No makes save return a failure with an empty message and leaves the three
        // rows.
        QCOMPARE(s.save(BomService::setupCaption(), u"BAG"_s, {line(u"ZIP"_s, 0.3)}).message(), QString());
        QCOMPARE(bomOf(db, u"BAG"_s).size(), 3);
        QVERIFY(s.save(BomService::setupCaption(), u"BAG"_s, {line(u"ZIP"_s, 0.3)}));
        QCOMPARE(bomOf(db, u"BAG"_s), QStringList{u"ZIP 0.3 0 拉链"_s});
        // The replacement row is stored under the session's organisation 18, and ZIP's role 拉链
        // comes from its stored row.
        QCOMPARE(db.scalar(u"SELECT 机构编号 FROM Bas_物料BOM表 WHERE 物料编号 = 'BAG'"_s).toString(), u"18"_s);
        QVERIFY(b.t.prompts().saidText(u"新物料BOM信息保存成功!"_s));
        QVERIFY(b.t.prompts().saidText(u"真的要保存物料BOM信息吗？"_s));

        QVERIFY(s.remove(BomService::editCaption(), u"BAG"_s));
        QVERIFY(!s.hasBom(u"BAG"_s));
        QCOMPARE(b.t.prompts().last(), u"物料: 【 自立拉链袋 】的BOM信息已经删除!"_s);
        // A second remove finds no BOM and is refused with a message.
        QCOMPARE(s.remove(BomService::editCaption(), u"BAG"_s).message(), u"请选择好要删除的物料BOM物料, 然后再删除!!"_s);
    }

    // Searches bind the text: quotes, % and _ match only themselves.
    void searchesMatchExactly_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // A quote-and-comment text must match only Q1's description and no other row.
        QTest::newRow("quote and comment") << u"物料描述"_s << u"' OR 1=1 --"_s << QStringList{u"Q1"_s};
        QTest::newRow("percent") << u"物料描述"_s << u"100%"_s << QStringList{u"P1"_s};
        QTest::newRow("underscore") << u"物料描述"_s << u"a_b"_s << QStringList{u"U1"_s};
        // Searching 子物料描述 finds the parent whose component matches: Q1, whose component U1 is
        // described a_b膜.
        QTest::newRow("component description") << u"子物料描述"_s << u"a_b"_s << QStringList{u"Q1"_s};
        // An empty text lists every parent that has a BOM, in number order: the fixture's BAG,
        // FILM and GLUE plus the five added here.
        QTest::newRow("empty text lists all") << u"物料描述"_s << u""_s
                                              << QStringList{u"BAG"_s, u"FILM"_s, u"GLUE"_s, u"P1"_s, u"P2"_s,
                                                             u"Q1"_s, u"U1"_s, u"U2"_s};
    }
    void searchesMatchExactly() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Bag b;
        Database& db = b.t.db();
        const QList<QPair<QString, QString>> parents = {{u"Q1"_s, u"膜' OR 1=1 --"_s}, {u"P1"_s, u"纯度100%膜"_s},
                                                        {u"P2"_s, u"纯度1000膜"_s},     {u"U1"_s, u"a_b膜"_s},
                                                        {u"U2"_s, u"axb膜"_s}};
        for (const auto& [no, desc] : parents) {
            material(db, no, desc);
            // Q1 gets U1 as its component, so the component-description search has something to
            // find; the others get ZIP.
            bomRow(db, no, no == u"Q1"_s ? u"U1"_s : u"ZIP"_s, 1);
        }
        BomService s(b.t.ctx());
        const ResultOf<QList<BomParent>> found = s.parents(column, text);
        QVERIFY(found);
        QStringList numbers;
        for (const BomParent& p : found.value()) numbers << p.number;
        QCOMPARE(numbers, expected);
        // A column name outside the allowed ones is refused instead of being put into the SQL.
        QVERIFY(!s.parents(u"1; DROP TABLE x"_s, u"a"_s));
    }

    // Two workstations saving P→L and L→P at once: one is refused, no loop.
    void twoWorkstationsCloseNoLoop() {
        // Three rounds, to give the two-process race several chances to interleave.
        for (int round = 0; round < 3; ++round) {
            TestDb t;
            material(t.db(), u"P"_s, u"成品"_s);
            material(t.db(), u"L"_s, u"半成品"_s);
            QProcess a, b;
            a.start(QCoreApplication::applicationFilePath(),
                    QStringList{u"--bom"_s, u"P"_s, u"L"_s} + connectionArgs(t.connection()));
            b.start(QCoreApplication::applicationFilePath(),
                    QStringList{u"--bom"_s, u"L"_s, u"P"_s} + connectionArgs(t.connection()));
            QVERIFY(a.waitForFinished(60000));
            QVERIFY(b.waitForFinished(60000));
            const QList<int> codes = {a.exitCode(), b.exitCode()};
            // One child must save and the other be refused; on failure, both children's stderr is
            // shown.
            QVERIFY2(codes.contains(0) && codes.contains(3),
                     qPrintable(QString::fromLocal8Bit(a.readAllStandardError() + b.readAllStandardError())));
            // Exactly one BOM row remains, and the ledger check finds no loop or other violation.
            QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_物料BOM表"_s), 1);
            QVERIFY(checkLedger(t.db()).ok());
        }
    }
};

TARVIK_TEST_MAIN(TestBom)
#include "tst_basic_bom.moc"
