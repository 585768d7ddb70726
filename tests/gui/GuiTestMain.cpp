// The GUI tests run their windows on the offscreen platform: no display needed.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The window's update check at start must not reach out of the machine:
    // nobody listens on this port, so it ends at once.
    setenv("BRELVANTOR_UPDATE_SERVER", "ftp://nobody:none@127.0.0.1:1/", 0);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
