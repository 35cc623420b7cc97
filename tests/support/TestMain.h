#pragma once

#include "support/TestDb.h"

#include <QApplication>
#include <QFont>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <cstdio>
#include <memory>

// A test program holds the test classes of one module (tst_warehouse holds
// every tests/warehouse/**/tst_*.cpp). Each file registers its class under the
// file's name; the program runs the class named by its first argument
// (`tst_warehouse tst_goods_receipts [QtTest options]`), or every class when
// none is named. main() (support/TestMain.cpp) makes the offscreen application
// with the document font and skips cleanly when the run's backend has no server.
namespace tarvik::test {

using TestFactory = std::unique_ptr<QObject> (*)();
// A program that a test starts again as a child of itself: when `option`
// is on the command line, run(the arguments from `option` on) is the whole
// program, with a QCoreApplication and no test run.
using ChildMode = int (*)(const QStringList& args);

bool registerTestClass(const char* sourceFile, TestFactory make);
bool registerChildMode(const char* option, ChildMode run);

} // namespace tarvik::test

#define TARVIK_TEST_MAIN(TestObject)                                                                           \
    namespace {                                                                                                \
    [[maybe_unused]] const bool tarvikTestRegistered = ::tarvik::test::registerTestClass(                     \
        __FILE__, []() -> std::unique_ptr<QObject> { return std::make_unique<TestObject>(); });              \
    }

#define TARVIK_TEST_CHILD_MODE(option, run)                                                                    \
    namespace {                                                                                                \
    [[maybe_unused]] const bool tarvikChildModeRegistered = ::tarvik::test::registerChildMode(option, run);   \
    }
