/*
 * Tests EmployeeService: numbers are made of a department code and a six-digit sequence, and
 * moving an employee renumbers the record together with its detail tables and production progress
 * rows. The tests also cover refused saves that write nothing, queries by column and by leaving
 * state, and the team lists for the picker. Every slot uses its own TestDb. Rows are written
 * through the service or, where a number has to be fixed in advance, straight into the tables.
 */
#include "core/DemoPlant.h"
#include "staff/Employees.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace tarvik {
// Declared here so that demoTeams can run it after seedBasicDemo has laid down the basic demo
// data.
void seedEmployeeDemo(DemoContext& demo);
} // namespace tarvik

namespace {

// Every employee made here is a piece worker born on 1990-05-01. The team is empty unless one is
// given; set returns the employee, so calls chain.
Employee person(const QString& name, const QString& department, const QString& team = {}) {
    Employee e;
    e.name = name;
    e.department = department;
    e.set(u"班别名称"_s, team).set(u"职务"_s, u"计件工"_s).set(u"出生日期"_s, QDate(1990, 5, 1));
    return e;
}

// A progress row for order PN1 with ten good pieces, which ties the employee number to production
// data.
void storeProgress(Database& db, const QString& employee) {
    db.exec(u"INSERT INTO Pro_生产进度表 (生产单号, 员工编号, 员工姓名, 合格数量, 机构编号) VALUES ('PN1', ?, 'x', 10, '18')"_s,
            {employee});
}

// Runs a single-value query and reads it as an int, so a COUNT(*) gives its number.
int countOf(Database& db, const QString& sql, const QVariantList& values) { return db.scalar(sql, values).toInt(); }

} // namespace

class TestEmployees : public QObject {
    Q_OBJECT
private slots:
    // Numbers by department; moving to another department renumbers the
    // record, its details and its progress entries in one save.
    void numbersAndMoves() {
        TestDb t;
        EmployeeService s(t.ctx());
        Employee first = person(u"王一"_s, u"0203"_s);
        first.photo = QByteArray("\xFF\xD8jpeg", 6);
        // The first number in department 0203 is 0203000001: the department code followed by a
        // six-digit sequence starting at 1.
        QCOMPARE(s.create(first).value(), u"0203000001"_s);
        EmployeeDetails details;
        details[u"HR_员工家庭成员子表"_s] = {{{u"姓名"_s, u"王父"_s}, {u"关系"_s, u"父亲"_s}}};
        details[u"HR_员工受教育子表"_s] = {
            {{u"开始日期"_s, QDate(2008, 9, 1)}, {u"学校名称"_s, u"二中"_s}, {u"毕业标志"_s, true}}};
        // Details are keyed by table name; each table holds a list of rows, and each row maps
        // column names to values.
        QCOMPARE(s.create(person(u"王二"_s, u"0203"_s), details).value(), u"0203000002"_s);
        QVERIFY(t.prompts().texts().isEmpty());
        QCOMPARE(s.find(u"0203000001"_s)->photo, first.photo);
        QCOMPARE(s.find(u"0203000001"_s)->value(u"出生日期"_s).toDate(), QDate(1990, 5, 1));

        // A number already at sequence 4 in 0301, so the move below must follow the highest
        // number: 0301000004 gives 0301000005.
        t.db().exec(u"INSERT INTO HR_员工信息表 (员工编号, 员工姓名, 部门编号, 机构编号) VALUES ('0301000004', '李四', '0301', '18')"_s);
        storeProgress(t.db(), u"0203000002"_s);
        // Both employees have progress rows, so the move must carry over only the moved employee's
        // row and leave 0203000001's.
        storeProgress(t.db(), u"0203000001"_s);
        Employee moved = *s.find(u"0203000002"_s);
        moved.department = u"0301"_s;
        QCOMPARE(s.modify(u"0203000002"_s, moved).value(), u"0301000005"_s);

        QVERIFY(!s.find(u"0203000002"_s));
        QCOMPARE(s.find(u"0301000005"_s)->name, u"王二"_s);
        QCOMPARE(s.details(u"HR_员工家庭成员子表"_s, u"0301000005"_s).value(0).value(u"关系"_s).toString(), u"父亲"_s);
        const QVariantMap school = s.details(u"HR_员工受教育子表"_s, u"0301000005"_s).value(0);
        QCOMPARE(school.value(u"开始日期"_s).toDate(), QDate(2008, 9, 1));
        QVERIFY(school.value(u"毕业标志"_s).toBool());
        QVERIFY(s.details(u"HR_员工家庭成员子表"_s, u"0203000002"_s).isEmpty());
        QCOMPARE(countOf(t.db(), u"SELECT COUNT(*) FROM Pro_生产进度表 WHERE 员工编号 = ?"_s, {u"0301000005"_s}), 1);
        QCOMPARE(countOf(t.db(), u"SELECT COUNT(*) FROM Pro_生产进度表 WHERE 员工编号 = ?"_s, {u"0203000001"_s}), 1);
        QVERIFY(t.db().exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = ?"_s, {u"修改员工信息, 员工编号: 0301000005"_s}));
        QVERIFY(t.db().exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = ?"_s,
                              {u"录入员工信息, 员工编号: 0203000001 员工姓名: 王一"_s}));

        // Deleting removes the details; the number its progress entries still
        // carry is never given again.
        t.prompts().confirmAnswers.enqueue(true);
        QVERIFY(s.remove(u"0301000005"_s));
        QCOMPARE(countOf(t.db(), u"SELECT COUNT(*) FROM HR_员工家庭成员子表 WHERE 员工编号 = ?"_s, {u"0301000005"_s}), 0);
        // 0301000005 was deleted, yet the next number proposed is 0301000006.
        QCOMPARE(s.proposeNumber(u"0301"_s).value(), u"0301000006"_s);
        QCOMPARE(s.create(person(u"赵六"_s, u"0301"_s)).value(), u"0301000006"_s);
    }

    void refusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("message");
        // A name of a single space counts as no name.
        QTest::newRow("no name") << u" "_s << u"0203"_s << u"请填入员工名称, 这是必填项!"_s;
        QTest::newRow("no department") << u"孙七"_s << u""_s << u"请选择员工所属部门编号, 这是必填项!"_s;
        QTest::newRow("namesake") << u"王一"_s << u"0203"_s
                                  << u"该员工已经设置过, 若是同名同姓请特别处理以作区别!"_s;
    }
    // Refused saves write nothing; the name is checked again inside the save.
    void refusals() {
        QFETCH(QString, name);
        QFETCH(QString, department);
        QFETCH(QString, message);
        TestDb t;
        EmployeeService s(t.ctx());
        // This existing 王一 is what the namesake row collides with.
        QVERIFY(s.create(person(u"王一"_s, u"0203"_s)));
        const ResultOf<QString> r = s.create(person(name, department));
        QVERIFY(!r);
        QCOMPARE(r.status().message(), message);
        // Whichever check refuses, only the first employee remains.
        QCOMPARE(s.list().size(), 1);
        // A modification keeps its own name but not another's.
        QVERIFY(s.create(person(u"王二"_s, u"0203"_s)));
        Employee e = *s.find(u"0203000002"_s);
        // Saving an employee under its own unchanged name passes the duplicate check.
        QVERIFY(s.modify(e.number, e));
        e.name = u"王一"_s;
        QCOMPARE(s.modify(e.number, e).status().message(), u"该员工已经设置过, 若是同名同姓请特别处理以作区别!"_s);
    }

    // The query: in service or left, a column containing a text taken
    // literally, the department by name; the picker's teams and members.
    void queryAndPickerLists() {
        TestDb t;
        EmployeeService s(t.ctx());
        t.db().exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('0203', '印刷车间', '18')"_s);
        for (const QString& team : {u"夜班"_s, u"白班"_s})
            t.db().exec(u"INSERT INTO Bas_数据字典表 (项目, 名称, 机构编号) VALUES ('员工班别设置', ?, '18')"_s, {team});
        QVERIFY(s.create(person(u"周%甲"_s, u"0203"_s, u"白班"_s)));
        QVERIFY(s.create(person(u"吴乙"_s, u"0203"_s, u"白班"_s)));
        Employee gone = person(u"郑丙"_s, u"0203"_s, u"夜班"_s);
        gone.set(u"离职标志"_s, true);
        QVERIFY(s.create(gone));

        // false lists the two employees in service; true lists only the one who left.
        QCOMPARE(s.query(false).value().size(), 2);
        const auto left = s.query(true).value();
        QCOMPARE(left.size(), 1);
        // The department column shows the name from the department table, not the code 0203.
        QCOMPARE(left.at(0).at(EmployeeService::queryColumns().indexOf(u"部门名称"_s)).toString(), u"印刷车间"_s);
        // % is matched as a character, so only 周%甲 is found, not every name.
        QCOMPARE(s.query(false, u"员工姓名"_s, u"%"_s).value().value(0).value(1).toString(), u"周%甲"_s);
        QCOMPARE(s.query(false, u"员工姓名"_s, u"%"_s).value().size(), 1);
        // A partial department name finds both employees still in service.
        QCOMPARE(s.query(false, u"部门名称"_s, u"印刷"_s).value().size(), 2);
        // A column text that is not a plain column name makes the query fail instead of returning
        // rows.
        QVERIFY(!s.query(false, u"1=1 OR 员工姓名"_s, u"x"_s));

        QCOMPARE(s.teams(), (QStringList{u"夜班"_s, u"白班"_s}));
        const auto members = s.teamMembers(u"白班"_s);
        QCOMPARE(members.size(), 2);
        QCOMPARE(members.at(0).at(1).toString(), u"吴乙"_s); // by name
        QCOMPARE(members.at(0).at(2).toString(), u"计件工"_s);
        QVERIFY(s.teamMembers(u"白班"_s, u"夜班"_s).isEmpty());
    }

    // The demo plant has employees in every work team.
    void demoTeams() {
        TestDb t;
        DemoContext demo{t.ctx()};
        seedBasicDemo(demo);
        seedEmployeeDemo(demo);
        EmployeeService s(t.ctx());
        QVERIFY(!s.teams().isEmpty());
        // Each team the demo data defines must list at least one member.
        for (const QString& team : s.teams()) QVERIFY2(!s.teamMembers(team).isEmpty(), qPrintable(team));
        QVERIFY(!s.query(true).value().isEmpty());
    }
};

TARVIK_TEST_MAIN(TestEmployees)
#include "tst_staff_employees.moc"
