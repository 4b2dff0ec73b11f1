#pragma once

#include "UiSetup.h"

#include <QApplication>
#include <QTest>

// The main function of a widget test executable: one test class under the
// Japanese user interface. Qt Test reads the command line, so naming a test
// function runs that one alone.
#define QB_TEST_MAIN(TestClass)                                                                              \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        QApplication app(argc, argv);                                                                        \
        UiSetup::setUpJapaneseUi(app);                                                                       \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
