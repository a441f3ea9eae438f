#include "TestDatabase.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

// Every suite runs inside a QApplication on the offscreen platform, against its
// own clone of the template database.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TestDatabase::instance();
    return RUN_ALL_TESTS();
}
