// The GUI tests run their windows on the offscreen platform: no display needed.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>

#include "platform/Environment.h"

namespace {
void SetUnlessSet(const char* name, const std::string& value) {
    if (!Platform::GetEnv(name)) Platform::SetEnv(name, value);
}
}  // namespace

int main(int argc, char** argv) {
    SetUnlessSet("QT_QPA_PLATFORM", "offscreen");
    // The window's update check at start must not reach out of the machine:
    // nobody listens on this port, so it ends at once.
    SetUnlessSet("BRELVANTOR_UPDATE_SERVER", "ftp://nobody:none@127.0.0.1:1/");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
