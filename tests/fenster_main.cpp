// The window's tests run in-process; without a display they use Qt's
// offscreen platform, and the application is the program's own, so failures
// reach the same error box as in the program.

#include <gtest/gtest.h>

#include <QByteArray>

#include "anwendung.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TAnwendung anwendung(argc, argv);
    return RUN_ALL_TESTS();
}
