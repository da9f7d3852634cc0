// main() for tests that need a Firebird server: without one the test says why and is counted as
// skipped (exit code 77), never as passed.
#pragma once

#include "fixture/firebird_server.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>

// Generates the main() of a server test, to be used once at file scope after the test class. The
// application object comes first, so it exists during the server probe and the whole test run. If
// the probe finds no server, its reason goes to stderr and main returns 77 before the test object
// is constructed, so initTestCase never runs. Otherwise it prints which server is being tested and
// returns the result of qExec, which is 0 only when no test failed. AppClass must be constructible
// from argc and argv.
#define VONDAL_SERVER_TEST_MAIN(TestClass, AppClass)                                                                   \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        AppClass app(argc, argv);                                                                                      \
        QString reason;                                                                                                \
        if (!vondal::fixture::FirebirdServer::available(&reason)) {                                                    \
            std::fprintf(stderr, "SKIP: %s\n", qPrintable(reason));                                                    \
            return 77;                                                                                                 \
        }                                                                                                              \
        std::fprintf(stderr, "against %s\n",                                                                           \
                     qPrintable(vondal::fixture::serverName(vondal::fixture::testedServer())));                        \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
