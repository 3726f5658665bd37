#pragma once

#include "app/application.h"

#include <QTest>

// QTEST_MAIN for the tests that need the program's own application object
// (its title, Qt's Russian texts, the standard error box) instead of a
// plain QApplication.
#define APPLICATION_TEST_MAIN(TestClass)                                                                               \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        app::Application application(argc, argv);                                                                      \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
