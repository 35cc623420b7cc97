/*
 * Exercises the services behind the main shell against a TestDb, which provides a Database, a
 * clock, a context and a session. Covered are document numbers from nextNoteNo, or from a
 * WriteBatch that draws its number along with its writes; rights checks; login and password
 * storage; favourite buttons; memos; the operation log; nested transactions; batched writes and
 * keyed reads; and the delivery reminder. Numbered saves follow one order: open a Transaction,
 * create a WriteBatch on the same database, call drawNumber, add the writes that use the number,
 * then call commitNumbered with the transaction, which returns the stored number or a refusal.
 */
#include "core/BatchSql.h"
#include "core/Login.h"
#include "core/NoteNumbers.h"
#include "core/Passwords.h"
#include "core/Rights.h"
#include "core/Transaction.h"
#include "core/Workflow.h"
#include "support/TestMain.h"

#include <QThread>
#include <atomic>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// A document table of the tests' own, numbered like every document table.
const NoteKind kPlan{.prefix = u"PD"_s, .table = u"Tst_计划单表"_s, .column = u"计划编号"_s};
// kPreview shares kPlan's table and column, so numbers of both prefixes compete in one column.
const NoteKind kPreview{.prefix = u"PP"_s, .table = u"Tst_计划单表"_s, .column = u"计划编号"_s};

// A number is two organisation characters, a two-letter prefix, eight date digits and a
// three-digit serial: 15 in all. UNIQUE makes a repeated number fail its insert, which the
// failing-write and concurrency tests rely on.
void createPlanTable(Database& db) {
    db.exec(u"CREATE TABLE Tst_计划单表 (计划编号 "_s + db.dialect().numberTextType(15) +
            u" NOT NULL UNIQUE, 机构编号 VARCHAR(2) NOT NULL)"_s);
}

void storeNumber(Database& db, const QString& no) {
    // The organisation column takes the number's first two characters.
    db.exec(u"INSERT INTO Tst_计划单表 (计划编号, 机构编号) VALUES (?, ?)"_s, {no, no.left(2)});
}

} // namespace

class TestShellServices : public QObject {
    Q_OBJECT
private slots:
    void documentNumbers_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected"); // a number, or the start of a refusal
        QTest::newRow("first of the organisation") << QStringList{} << u"PD"_s << u"18PD20261213001"_s;
        // The serial follows the highest of the day: with 003 and 004 stored, the next is 005.
        QTest::newRow("next after the highest") << QStringList{u"18PD20261213003"_s, u"18PD20261213004"_s} << u"PD"_s
                                                << u"18PD20261213005"_s;
        QTest::newRow("restarts on a new day") << QStringList{u"18PD20261212009"_s} << u"PD"_s << u"18PD20261213001"_s;
        QTest::newRow("other organisations do not count")
            << QStringList{u"19PD20261213007"_s} << u"PD"_s << u"18PD20261213001"_s;
        QTest::newRow("two prefixes share the column")
            << QStringList{u"18PD20261213002"_s} << u"PP"_s << u"18PP20261213003"_s;
        // Compared as text, the PP number sorts above the PD one, because P follows D. Its serial
        // 005 therefore gives 006 for PD, a number already stored, so the save half of the test
        // returns early for this row.
        QTest::newRow("highest as text, whatever the prefix")
            << QStringList{u"18PD20261213006"_s, u"18PP20261213005"_s} << u"PD"_s << u"18PD20261213006"_s;
        QTest::newRow("the 999th of a day") << QStringList{u"18PD20261213998"_s} << u"PD"_s << u"18PD20261213999"_s;
        // Serial 999 has no successor, so the draw is refused.
        QTest::newRow("no 1000th") << QStringList{u"18PD20261213999"_s} << u"PD"_s << u"今天的单据编号已经用到999"_s;
        // A number of today whose serial is not all digits is refused, and the message quotes it.
        QTest::newRow("odd number of today") << QStringList{u"18PD20261213X1"_s} << u"PD"_s << u"单据编号“18PD20261213X1”"_s;
    }
    void documentNumbers() {
        QFETCH(QStringList, stored);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        TestDb t;
        Database& db = t.db();
        createPlanTable(db);
        for (const QString& no : stored) storeNumber(db, no);
        const NoteKind& kind = prefix == u"PD"_s ? kPlan : kPreview;
        // Drawn numbers start with the organisation code 18; refusal messages start otherwise.
        const bool drawn = expected.startsWith(u"18"_s);
        {
            // The transaction ends without a commit, so whatever the draw did is rolled back
            // before the save below.
            Transaction tx(db);
            const auto r = nextNoteNo(db, u"18"_s, kind, t.clock().today());
            if (drawn) {
                QVERIFY2(r.isOk(), qPrintable(r.message()));
                QCOMPARE(r.value(), expected);
            } else {
                QVERIFY(!r.isOk());
                QVERIFY2(r.message().startsWith(expected), qPrintable(r.message()));
            }
        }

        // A save that draws its number together with its writes (on
        // PostgreSQL in the statement that writes it) gets the same number,
        // or the same refusal with nothing written.
        if (stored.contains(expected)) return; // a table made up to show the rule: that number is taken
        // The difference in statementCount counts only the statements this save sends.
        const quint64 sentBefore = db.statementCount();
        Transaction save(db);
        WriteBatch batch(db);
        // The returned text goes into the insert and the log line, and commitNumbered returns the
        // number actually stored.
        const QString no = batch.drawNumber(kind, u"18"_s, t.clock().today());
        batch.add(u"INSERT INTO Tst_计划单表 (计划编号, 机构编号) VALUES (?, ?)"_s, {no, u"18"_s});
        addWorkflow(t.ctx(), u"计划单"_s + no + u"已保存"_s, batch);
        const auto saved = batch.commitNumbered(save);
        const quint64 sent = db.statementCount() - sentBefore;
        // commitNumbered ends the save transaction whether the save is stored or refused.
        QCOMPARE(db.transactionDepth(), 0);
        if (drawn) {
            QVERIFY2(saved.isOk(), qPrintable(saved.message()));
            QCOMPARE(saved.value(), expected);
            QVERIFY(db.exists(u"SELECT 1 FROM Tst_计划单表 WHERE 计划编号 = ?"_s, {expected}));
            QCOMPARE(db.scalar(u"SELECT 操作内容 FROM Sys_操作流水表"_s).toString(), u"计划单"_s + expected + u"已保存"_s);
            // PostgreSQL: begin, then the lock, the number, the two writes,
            // the answer and the commit in one go (the usual way also reads
            // the highest number).
            if (db.isPostgres()) QCOMPARE(sent, quint64(7));
        } else {
            QVERIFY(!saved.isOk());
            QVERIFY2(saved.message().startsWith(expected), qPrintable(saved.message()));
            // A refused save leaves only the seeded rows and no log line.
            QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Tst_计划单表"_s).toInt(), stored.size());
            QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Sys_操作流水表"_s).toInt(), 0);
        }
    }

    // A write that fails among those sent with the commit: nothing of the
    // save stays, the connection is usable and the next save gets the number.
    void numberedSaveWithAFailingWriteLeavesNothing() {
        TestDb t;
        Database& db = t.db();
        createPlanTable(db);
        storeNumber(db, u"18PD20261213001"_s);
        storeNumber(db, u"18PD20261212001"_s);
        // Each save inserts its drawn number plus a second row; a second row whose number is
        // already stored breaks UNIQUE.
        const auto saveWith = [&](const QString& other) {
            Transaction save(db);
            WriteBatch batch(db);
            const QString no = batch.drawNumber(kPlan, u"18"_s, t.clock().today());
            batch.add(u"INSERT INTO Tst_计划单表 (计划编号, 机构编号) VALUES (?, ?)"_s, {no, u"18"_s});
            batch.add(u"INSERT INTO Tst_计划单表 (计划编号, 机构编号) VALUES (?, ?)"_s, {other, u"17"_s});
            return batch.commitNumbered(save);
        };
        // The failing write makes commitNumbered throw DbError, not return a refusal. The
        // transaction is closed and only the two seeded rows remain.
        QVERIFY_THROWS_EXCEPTION(DbError, saveWith(u"18PD20261212001"_s)); // already stored
        QCOMPARE(db.transactionDepth(), 0);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Tst_计划单表"_s).toInt(), 2);
        const auto saved = saveWith(u"17PD20261213001"_s);
        QVERIFY2(saved.isOk(), qPrintable(saved.message()));
        // The failed save stored nothing, so the next draw follows today's seeded 001 with 002.
        // The count is then 2 seeded plus 2 inserted, 4.
        QCOMPARE(saved.value(), u"18PD20261213002"_s);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Tst_计划单表"_s).toInt(), 4);
    }

    void fixedKindsNameTheirTables() {
        // noteKind finds a fixed kind by its prefix and returns null for an unknown one.
        QCOMPARE(noteKind(u"IL"_s)->table, u"Lib_入库单主表"_s);
        QCOMPARE(noteKind(u"PP"_s)->column, noteKind(u"PD"_s)->column);
        QVERIFY(noteKind(u"XX"_s) == nullptr);
        // Given a prefix text with no kind, nextNoteNo refuses. The connection comes from a TestDb
        // that lives only for this statement.
        QVERIFY(!nextNoteNo(*std::make_unique<TestDb>()->openAnother(), u"18"_s, u"XX"_s, QDate(2026, 1, 1)).isOk());
    }

    // Several workstations saving documents of one kind at once: every save
    // draws its number inside its transaction, so none is drawn twice and
    // the race leaves no gap.
    // More shapes of save than a connection keeps prepared: the later ones
    // are sent unprepared and land the same.
    void numberedSavesOfManyShapes() {
        TestDb t;
        Database& db = t.db();
        createPlanTable(db);
        // Save n adds n rows for organisation 19 in one multi-row insert, so each of the 80 saves
        // sends a statement of a different shape. Each also stores one number for 18, so save n
        // gets serial n.
        for (int n = 1; n <= 80; ++n) {
            Transaction save(db);
            WriteBatch batch(db);
            const QString no = batch.drawNumber(kPlan, u"18"_s, t.clock().today());
            QList<QVariantList> rows;
            for (int i = 0; i < n; ++i) rows.append({u"19X%1-%2"_s.arg(n).arg(i), u"19"_s});
            batch.addRows(u"INSERT INTO Tst_计划单表 (计划编号, 机构编号) VALUES "_s, u"(?, ?)"_s, rows);
            batch.add(u"INSERT INTO Tst_计划单表 (计划编号, 机构编号) VALUES (?, ?)"_s, {no, u"18"_s});
            const auto saved = batch.commitNumbered(save);
            QVERIFY2(saved.isOk(), qPrintable(saved.message()));
            QCOMPARE(saved.value(), composeNoteNo(u"18"_s, u"PD"_s, t.clock().today(), n));
        }
        // The organisation-19 rows total 1 + 2 + … + 80 = 3240.
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Tst_计划单表 WHERE 机构编号 = '19'"_s).toInt(), 80 * 81 / 2);
    }

    // The server drops the workstation just before a save sends its writes
    // and commit together: the save reports the lost connection and nothing
    // of it is stored.
    void lostConnectionDuringANumberedSave() {
        TestDb t;
        Database& db = t.db();
        if (!db.isPostgres()) QSKIP("only a connection to a server can be lost");
        createPlanTable(db);
        // The second connection ends the first one's server process, then does the final count,
        // because the first connection is gone.
        auto other = t.openAnother();
        const QVariant pid = db.scalar(u"SELECT pg_backend_pid()"_s);
        Transaction save(db);
        WriteBatch batch(db);
        const QString no = batch.drawNumber(kPlan, u"18"_s, t.clock().today());
        batch.add(u"INSERT INTO Tst_计划单表 (计划编号, 机构编号) VALUES (?, ?)"_s, {no, u"18"_s});
        // The connection is cut after the draw and the write are queued but before anything is
        // sent, so the loss hits the combined send in commitNumbered.
        QVERIFY(other->scalar(u"SELECT pg_terminate_backend(CAST(? AS INTEGER), 5000)"_s, {pid}).toBool());
        try {
            batch.commitNumbered(save);
            QFAIL("a save on a lost connection reported success");
        } catch (const DbError& e) {
            QVERIFY(e.connectionLost());
            QVERIFY2(e.message().startsWith(u"与数据库的连接已断开"_s), qPrintable(e.message()));
        }
        QCOMPARE(other->scalar(u"SELECT COUNT(*) FROM Tst_计划单表"_s).toInt(), 0);
    }

    void concurrentWritersGetDistinctNumbers_data() {
        QTest::addColumn<bool>("withWrites");
        QTest::newRow("number drawn first") << false;
        QTest::newRow("number drawn with the writes") << true;
    }
    void concurrentWritersGetDistinctNumbers() {
        QFETCH(bool, withWrites);
        TestDb t;
        createPlanTable(t.db());
        // Four writers times 25 saves should give serials 1 to 100 with no repeats and no gaps.
        const int writers = 4, perWriter = 25;
        std::atomic<int> failures{0};
        QList<QThread*> threads;
        for (int w = 0; w < writers; ++w) {
            // Each thread opens its own connection. A DbError stops that writer, prints a warning
            // and counts as one failure.
            threads << QThread::create([&t, &failures, withWrites] {
                try {
                    auto db = t.openAnother();
                    for (int i = 0; i < perWriter; ++i) {
                        Transaction tx(*db);
                        if (withWrites) {
                            WriteBatch batch(*db);
                            // A fixed date makes every writer draw for the same day, and the final
                            // check composes numbers for that day.
                            const QString no = batch.drawNumber(kPlan, u"18"_s, QDate(2026, 12, 13));
                            batch.add(u"INSERT INTO Tst_计划单表 (计划编号, 机构编号) VALUES (?, ?)"_s, {no, u"18"_s});
                            // A refusal is turned into DbError so it is counted as a failure.
                            if (const auto saved = batch.commitNumbered(tx); !saved.isOk())
                                throw DbError(saved.message());
                            continue;
                        }
                        // In this mode the number is drawn first, then inserted and committed
                        // within the same transaction.
                        const auto no = nextNoteNo(*db, u"18"_s, kPlan, QDate(2026, 12, 13));
                        if (!no.isOk()) throw DbError(no.message());
                        storeNumber(*db, no.value());
                        tx.commit();
                    }
                } catch (const DbError& e) {
                    qWarning() << e.message();
                    ++failures;
                }
            });
        }
        for (QThread* th : threads) th->start();
        for (QThread* th : threads) {
            th->wait();
            delete th;
        }
        QCOMPARE(failures.load(), 0);
        Query q(t.db(), u"SELECT 计划编号 FROM Tst_计划单表 ORDER BY 计划编号"_s);
        q.exec();
        // Read in text order, the numbers must be exactly serials 1, 2, 3 …; any repeat or gap
        // breaks the match.
        int expected = 1;
        while (q.next()) QCOMPARE(q.text(0), composeNoteNo(u"18"_s, u"PD"_s, QDate(2026, 12, 13), expected++));
        QCOMPARE(expected - 1, writers * perWriter);
    }

    void rightsGate_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("granted");
        // An empty right asks only whether the user may open the function.
        QTest::newRow("open the function") << u"入库单录入"_s << QString() << true;
        QTest::newRow("granted button") << u"入库单录入"_s << u"打印"_s << true;
        // The button caption is trimmed before it is matched.
        QTest::newRow("button caption with blanks") << u"入库单录入"_s << u" 打印 "_s << true;
        QTest::newRow("button not granted") << u"入库单录入"_s << u"新建"_s << false;
        QTest::newRow("function not granted") << u"出库单录入"_s << QString() << false;
        // Text that is not a right name is refused rather than matched.
        QTest::newRow("not a right column") << u"入库单录入"_s << u"1=1 OR 新建"_s << false;
        QTest::newRow("quote in the function") << u"入库单录入' OR '1'='1"_s << QString() << false;
    }
    void rightsGate() {
        QFETCH(QString, function);
        QFETCH(QString, right);
        QFETCH(bool, granted);
        TestDb t;
        // The user holds one right, 打印, on one function; every other case in the table must be
        // refused.
        t.addUser(u"190001"_s, u"张三"_s, {{u"入库单录入"_s, u"打印"_s}});
        t.actAs(u"190001"_s);
        QCOMPARE(hasRight(t.db(), u"190001"_s, function, right), granted);
        const Result r = requireRight(t.ctx(), function, right);
        QCOMPARE(r.isOk(), granted);
        if (!granted) QCOMPARE(r.message(), u"您没有被授权使用本功能，谢谢使用本系统！"_s);
        // An empty user number has no right even to a function that another user holds.
        QVERIFY(!hasRight(t.db(), QString(), u"入库单录入"_s));
    }

    void login_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: success
        QTest::newRow("right password") << u"190001"_s << u"Secret9"_s << QString();
        // A wrong-case password and an unknown user number get the same message.
        QTest::newRow("letter case matters") << u"190001"_s << u"secret9"_s << u"您所输入的登录密码错误!请重新输入!!"_s;
        QTest::newRow("unknown number") << u"190009"_s << u"Secret9"_s << u"您所输入的登录密码错误!请重新输入!!"_s;
        // A number of blanks is trimmed to empty, which gets the prompt to enter a number.
        QTest::newRow("empty number") << u"  "_s << u"Secret9"_s << u"请输入登录服务系统的用户编号!"_s;
        QTest::newRow("quote in the number") << u"19' OR '1'='1"_s << u"x"_s << u"您所输入的登录密码错误!请重新输入!!"_s;
    }
    void login() {
        QFETCH(QString, number);
        QFETCH(QString, password);
        QFETCH(QString, message);
        TestDb t;
        // The organisation code expected after login is the first two characters of the user
        // number.
        t.addUser(u"190001"_s, u"李四"_s, {}, u"Secret9"_s);
        const Result r = tarvik::login(t.ctx(), number, password);
        QCOMPARE(r.message(), message);
        if (message.isEmpty()) {
            QCOMPARE(t.session().userNo, u"190001"_s);
            QCOMPARE(t.session().userName, u"李四"_s);
            QCOMPARE(t.session().organCode, u"19"_s);
            QCOMPARE(t.session().loginDate, QDate(2026, 12, 13));
        } else {
            // A failed login leaves the session TestDb set up before it, for user 180001 of
            // organisation 18.
            QCOMPARE(t.session().userNo, u"180001"_s); // the previous login stays
            QCOMPARE(t.session().organCode, u"18"_s);
        }
    }

    void oldScrambledPasswordIsReplacedByAHash() {
        TestDb t;
        t.addUser(u"190002"_s, u"王五"_s);
        // The password is stored in the scrambled form. A login with the wrong case fails, a
        // correct one succeeds and stores a hash in its place, and the hash then works for the
        // next login.
        t.db().exec(u"UPDATE Sys_用户信息表 SET 用户密码 = ? WHERE 用户编号 = ?"_s, {encodePassword(u"Ab密1"_s), u"190002"_s});
        QVERIFY(!tarvik::login(t.ctx(), u"190002"_s, u"ab密1"_s).isOk());
        QVERIFY(tarvik::login(t.ctx(), u"190002"_s, u"Ab密1"_s).isOk());
        const QString stored = t.db().scalar(u"SELECT 用户密码 FROM Sys_用户信息表 WHERE 用户编号 = '190002'"_s).toString();
        QVERIFY(isPasswordHash(stored));
        QVERIFY(tarvik::login(t.ctx(), u"190002"_s, u"Ab密1"_s).isOk());
    }

    void lowerCaseNumberIsReadAsUpperCase() {
        TestDb t;
        t.addUser(u"AB0001"_s, u"赵六"_s);
        // The user number is upper-cased before lookup. lookupUserName also trims blanks and gives
        // no value for an unknown user.
        QVERIFY(tarvik::login(t.ctx(), u"ab0001"_s, u"802613"_s).isOk());
        QCOMPARE(t.session().organCode, u"AB"_s);
        QCOMPARE(lookupUserName(t.db(), u" AB0001 "_s).value_or(QString()), u"赵六"_s);
        QVERIFY(!lookupUserName(t.db(), u"ZZ0001"_s).has_value());
    }

    void scrambleIsTheOldForm() {
        // Each GBK byte XOR the byte length; applying it twice gives the text back.
        QCOMPARE(encodePasswordBytes(u"abc"_s), QByteArray("ba`")); // 0x61^3, 0x62^3, 0x63^3
        QCOMPARE(encodePasswordBytes(u"中"_s), QByteArray("\xD4\xD2")); // GBK D6 D0, each ^ 2
        // Empty text gives no bytes.
        QCOMPARE(encodePasswordBytes(QString()), QByteArray());
    }

    void favouriteButtons_data() {
        QTest::addColumn<QStringList>("functions");
        QTest::addColumn<QStringList>("captions");
        // There are nine slots. With no favourites every slot reads 未设置; with some favourites, the
        // slots after them read 未定义 instead.
        const QString n = u"未设置"_s, u = u"未定义"_s;
        QTest::newRow("none") << QStringList{} << QStringList{n, n, n, n, n, n, n, n, n};
        QTest::newRow("three") << QStringList{u"入库单录入"_s, u"用户管理"_s, u"修改密码"_s}
                               << QStringList{u"入库单录入"_s, u"用户管理"_s, u"修改密码"_s, u, u, u, u, u, u};
    }
    void favouriteButtons() {
        QFETCH(QStringList, functions);
        QFETCH(QStringList, captions);
        TestDb t;
        for (const QString& f : functions)
            t.db().exec(u"INSERT INTO Sys_喜爱功能表 (用户编号, 功能名称) VALUES (?, ?)"_s, {u"180001"_s, f});
        QCOMPARE(favouriteButtonCaptions(favouriteFunctions(t.db(), u"180001"_s)), captions);
    }

    void memosAreTheOpenOnesOfTheOrganisationNewestFirst() {
        TestDb t;
        // Each row is subject, done flag, organisation. 二 is done and 三 belongs to 19, so 一 and 四
        // remain, the later insert first.
        const QVariantList rows[] = {{u"一"_s, 0, u"18"_s}, {u"二"_s, 1, u"18"_s}, {u"三"_s, 0, u"19"_s}, {u"四"_s, 0, u"18"_s}};
        for (const QVariantList& r : rows)
            t.db().exec(u"INSERT INTO Sys_备忘录表 (主题, 完成标志, 机构编号) VALUES (?, ?, ?)"_s, r);
        const QList<Memo> memos = openMemos(t.db(), u"18"_s);
        QCOMPARE(memos.size(), 2);
        QCOMPARE(memos[0].subject, u"四"_s);
        QCOMPARE(memos[1].subject, u"一"_s);
    }

    void operationLogLineAndRollback() {
        TestDb t;
        // Outside a transaction, the line is written at once; the one inside the uncommitted
        // transaction is rolled back. The remaining row carries the test clock's time,
        // organisation 18 and the operator name.
        addWorkflow(t.ctx(), u"新建入库单, 单号: 18IL20261213001"_s);
        {
            Transaction tx(t.db());
            addWorkflow(t.ctx(), u"不会留下"_s);
            // no commit: the guard rolls back
        }
        Query q(t.db(), u"SELECT 发生时间, 操作内容, 机构编号, 操作员 FROM Sys_操作流水表"_s);
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.dateTime(u"发生时间"_s), QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        QCOMPARE(q.text(u"操作内容"_s), u"新建入库单, 单号: 18IL20261213001"_s);
        QCOMPARE(q.text(u"机构编号"_s), u"18"_s);
        QCOMPARE(q.text(u"操作员"_s), u"管理员"_s);
        QVERIFY(!q.next());
    }

    void nestedTransactionsUseSavepoints() {
        TestDb t;
        Transaction outer(t.db());
        addWorkflow(t.ctx(), u"外层"_s);
        {
            // The inner guard ends without a commit and rolls back only to its savepoint, so the
            // outer line survives the outer commit.
            Transaction inner(t.db());
            addWorkflow(t.ctx(), u"内层"_s);
        }
        outer.commit();
        QCOMPARE(t.db().scalar(u"SELECT COUNT(*) FROM Sys_操作流水表"_s).toInt(), 1);
        QCOMPARE(t.db().transactionDepth(), 0);
    }

    // Writes sent together land exactly as if sent one by one: rows in every
    // chunk size, an update beside the inserts, a batch too large for one
    // statement; keys are read back in chunks, duplicates and all.
    void batchedWritesAndKeyedReads() {
        TestDb t;
        Database& db = t.db();
        createPlanTable(db);
        storeNumber(db, u"18PD20261213001"_s);
        QList<QVariantList> rows;
        // Serials 002 to 100, padded to three digits, give 99 rows. Together with the update
        // moving 001 to 19, organisation 18 ends with 99.
        for (int i = 2; i <= 100; ++i) rows.append({u"18PD20261213%1"_s.arg(i, 3, 10, QLatin1Char('0')), u"18"_s});
        WriteBatch batch(db);
        batch.add(u"UPDATE Tst_计划单表 SET 机构编号 = ? WHERE 计划编号 = ?"_s, {u"19"_s, u"18PD20261213001"_s});
        batch.addRows(u"INSERT INTO Tst_计划单表 (计划编号, 机构编号) VALUES "_s, u"(?, ?)"_s, rows);
        addWorkflow(t.ctx(), u"批量"_s, batch);
        // Nothing is sent until run(), so only the seeded row is there.
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Tst_计划单表"_s).toInt(), 1); // nothing sent yet
        batch.run();
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Tst_计划单表 WHERE 机构编号 = '18'"_s).toInt(), 99);
        QCOMPARE(db.scalar(u"SELECT 机构编号 FROM Tst_计划单表 WHERE 计划编号 = '18PD20261213001'"_s).toString(), u"19"_s);
        QCOMPARE(db.scalar(u"SELECT 操作内容 FROM Sys_操作流水表"_s).toString(), u"批量"_s);

        // 80,000 values: more than one statement may carry
        QList<QVariantList> many;
        for (int i = 0; i < 40000; ++i) many.append({u"20PD%1"_s.arg(i, 11, 10, QLatin1Char('0')), u"20"_s});
        batch.addRows(u"INSERT INTO Tst_计划单表 (计划编号, 机构编号) VALUES "_s, u"(?, ?)"_s, many);
        // run() sends the 40,000 rows in as many statements as they need, and every row lands.
        batch.run();
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Tst_计划单表 WHERE 机构编号 = '20'"_s).toInt(), 40000);

        QStringList keys;
        for (int i = 0; i < 70; ++i) keys << u"20PD%1"_s.arg(i * 3, 11, 10, QLatin1Char('0'));
        // Seventy distinct keys, every third stored number, plus a repeated key and one that is
        // not stored. {keys} is filled in chunks, and removing duplicates leaves exactly the 70
        // stored rows.
        keys << keys.first() << u"不存在"_s;
        QStringList found;
        selectByKeys(db, u"SELECT 计划编号 FROM Tst_计划单表 WHERE 机构编号 = ? AND 计划编号 IN ({keys})"_s, {u"20"_s}, keys,
                     [&](Query& q) { found << q.text(0); });
        found.removeDuplicates();
        QCOMPARE(found.size(), 70);
    }

    void deliveryReminderNeedsTheRight() {
        TestDb t;
        t.addUser(u"190001"_s, u"甲"_s, {{u"订单交货提醒"_s, u"新建"_s}});
        t.actAs(u"190001"_s);
        // A right on the reminder without 全查 gives no reminder.
        QVERIFY(!deliveryReminderDue(t.ctx()));
    }

    // One order of the user's organisation decides: due today + 3 (at any
    // hour) is found; later, unapproved, finished, another organisation's or
    // a user without 全查 are not.
    void deliveryReminderFindsOrdersDue_data() {
        QTest::addColumn<int>("dueInDays");
        QTest::addColumn<QString>("organ");
        QTest::addColumn<int>("passed");
        QTest::addColumn<int>("finished");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("due");
        QTest::newRow("due today + 3") << 3 << u"19"_s << 1 << 0 << u"*"_s << true;
        QTest::newRow("overdue") << -5 << u"19"_s << 1 << 0 << u"*"_s << true;
        QTest::newRow("due today + 4") << 4 << u"19"_s << 1 << 0 << u"*"_s << false;
        QTest::newRow("unapproved") << 1 << u"19"_s << 0 << 0 << u"*"_s << false;
        QTest::newRow("finished") << 1 << u"19"_s << 1 << 1 << u"*"_s << false;
        QTest::newRow("another organisation's") << 1 << u"18"_s << 1 << 0 << u"*"_s << false;
        QTest::newRow("no 全查") << 1 << u"19"_s << 1 << 0 << u"新建,修改,删除,打印,导出"_s << false;
    }
    void deliveryReminderFindsOrdersDue() {
        QFETCH(int, dueInDays);
        QFETCH(QString, organ);
        QFETCH(int, passed);
        QFETCH(int, finished);
        QFETCH(QString, right);
        QFETCH(bool, due);
        TestDb t;
        t.addUser(u"190001"_s, u"甲"_s, {{u"订单交货提醒"_s, right}});
        t.actAs(u"190001"_s);
        // The due time is late in the day, so an order due on the third day must still count
        // however the time compares.
        const QDateTime at(t.ctx().today().addDays(dueInDays), QTime(17, 30));
        // The user's organisation is 19. Only the row whose organisation is 18 puts the order
        // elsewhere.
        t.db().exec(u"INSERT INTO Pro_生产单主表 (生产单号, 机构编号, 交货日期, 通过标志, 完成标志, 订单数量) "
                    u"VALUES (?, ?, ?, ?, ?, 100)"_s,
                    {organ + u"PN20261201001"_s, organ, at, passed, finished});
        QCOMPARE(deliveryReminderDue(t.ctx()), due);
    }
};

TARVIK_TEST_MAIN(TestShellServices)
#include "tst_shell_services.moc"
