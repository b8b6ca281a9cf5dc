// The Qt tests run on the offscreen platform with one screen of 1024 x 768
// (offscreen.json) unless QT_QPA_PLATFORM says otherwise; the test thread is
// the Qt thread, and the program side of each test runs on a thread of its
// own (qt_fixture.h).
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <string>

#include "platform/qt/gui_thread.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    const std::string platform = std::string("offscreen:configfile=") + SKD_QT_SCREEN;
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 0);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    gui_thread_open();
    const int rc = RUN_ALL_TESTS();
    gui_thread_close();
    return rc;
}
