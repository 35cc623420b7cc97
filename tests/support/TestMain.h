#pragma once

#include "support/TestDb.h"

#include <QApplication>
#include <QFont>
#include <QTest>
#include <cstdio>

// main() of a test program: an offscreen application with the document
// font, and a clean skip when the run's backend has no server.
#define TARVIK_TEST_MAIN(TestObject)                                                                           \
    int main(int argc, char** argv) {                                                                          \
        QApplication app(argc, argv);                                                                          \
        app.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei")));                                            \
        if (!tarvik::test::testBackendAvailable()) {                                                           \
            std::printf("SKIP: no PostgreSQL server for this run (TARVIK_PG_PORT unset)\n");                   \
            return 0;                                                                                          \
        }                                                                                                      \
        TestObject tc;                                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                                  \
    }
