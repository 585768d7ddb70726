// The Series tab's tests run its real widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/Environment.h"

int main(int argc, char** argv) {
    if (!Platform::GetEnv("QT_QPA_PLATFORM")) Platform::SetEnv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
