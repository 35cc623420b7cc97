/*
 * Collects the test classes and child modes that each test file registers through static
 * initialisers before main(), then dispatches on the command line. A registered child-mode option
 * anywhere in the arguments turns the run into that child program. Otherwise the named class, or
 * every class, runs under QtTest. Both registries are function-local statics, so registration
 * works whatever order the files' statics initialise in.
 */
#include "support/TestMain.h"

#include "plant/Modules.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QMap>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tarvik::test {

namespace {

struct TestClass {
    QByteArray sourceFile;
    TestFactory make;
};

// Filled by the static registrations of the program's test files, before main().
QMap<QString, TestClass>& testClasses() {
    static QMap<QString, TestClass> classes;
    return classes;
}

QMap<QByteArray, ChildMode>& childModes() {
    static QMap<QByteArray, ChildMode> modes;
    return modes;
}

// A duplicate name aborts the program before any test runs, since a second insert would replace
// the first entry.
[[noreturn]] void refuse(const char* what, const QString& name) {
    std::fprintf(stderr, "%s registered twice: %s\n", what, qPrintable(name));
    std::abort();
}

} // namespace

bool registerTestClass(const char* sourceFile, TestFactory make) {
    // The key is the file name without its path or extensions, so
    // tests/warehouse/tst_goods_issues.cpp registers as tst_goods_issues.
    const QString name = QFileInfo(QString::fromUtf8(sourceFile)).completeBaseName();
    if (testClasses().contains(name)) refuse("test class", name);
    testClasses().insert(name, {QByteArray(sourceFile), make});
    return true;
}

bool registerChildMode(const char* option, ChildMode run) {
    if (childModes().contains(option)) refuse("child mode", QString::fromUtf8(option));
    childModes().insert(option, run);
    return true;
}

} // namespace tarvik::test

int main(int argc, char** argv) {
    using namespace tarvik::test;
    tarvik::registerPlantModules();
    for (int i = 1; i < argc; ++i) {
        // The first argument that matches a registered option wins. The child gets the arguments
        // from that option on, with no GUI application and no test run.
        if (const ChildMode run = childModes().value(argv[i])) {
            QCoreApplication app(argc, argv);
            return run(QCoreApplication::arguments().mid(i));
        }
    }

    QApplication app(argc, argv);
    app.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei")));
    QStringList args = QCoreApplication::arguments();
    QStringList names = testClasses().keys();
    if (args.size() > 1 && !args[1].startsWith(u'-')) {
        if (!testClasses().contains(args[1])) {
            std::fprintf(stderr, "no test class %s here; this program holds: %s\n", qPrintable(args[1]),
                         qPrintable(names.join(u", ")));
            return 2;
        }
        // The class name is taken out of the arguments so that QtTest does not read it as a test
        // function.
        names = {args.takeAt(1)};
    }
    // Checked only after the class name is validated, so a wrong name still fails with code 2,
    // while a run without a server exits 0.
    if (!testBackendAvailable()) {
        std::printf("SKIP: no PostgreSQL server for this run (TARVIK_PG_PORT unset)\n");
        return 0;
    }
    int failed = 0;
    for (const QString& name : names) {
        const TestClass& c = testClasses()[name];
        QTest::setMainSourcePath(c.sourceFile.constData());
        const std::unique_ptr<QObject> test = c.make();
        // Failures add up across classes and are capped at 127, keeping the sum inside the byte
        // that an exit status carries.
        failed = std::min(failed + QTest::qExec(test.get(), args), 127);
    }
    return failed;
}
