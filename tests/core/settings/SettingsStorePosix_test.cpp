// The settings file on what only POSIX systems have: links, devices, and the
// XDG folders that choose where the file lives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "core/settings/EnvVar.h"
#include "core/text/TempDir.h"
#include "settings/SettingsStore.h"

using namespace Settings;

namespace {

constexpr std::u16string_view kKey = u"Software\\Tolvex\\Brelvantor\\Settings";

class SettingsStorePosixTest : public ::testing::Test {
  protected:
    CTempDir dir;
    std::filesystem::path file = dir / "config" / "brelvantor.settings";
    CSettingsStore store{file};
};

}  // namespace

TEST_F(SettingsStorePosixTest, APathThatIsNoRegularFileKeepsTheSettingsInMemory) {
    // A folder, or a link to a device: setting it aside and writing a file in
    // its place would destroy it. The values live in memory instead, and the
    // user is told once.
    std::filesystem::create_directories(file.parent_path());
    const auto device = dir / "null";
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    std::vector<std::filesystem::path> targets{dir / "folder"};
    std::filesystem::create_directory(targets[0]);
    if (haveDevice) targets.push_back(device);
    for (const auto& target : targets) {
        SCOPED_TRACE(target.string());
        std::filesystem::remove(file);
        std::filesystem::create_symlink(target, file);
        CSettingsStore linked{file};
        auto key = linked.OpenKey(kKey, true);
        ASSERT_TRUE(key);
        EXPECT_TRUE(key->WriteDword(u"GridCheck", 3));
        EXPECT_EQ(key->ReadDword(u"GridCheck"), 3u);
        const auto notices = linked.TakeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].kind, SStoreNotice::EKind::Unusable);
        EXPECT_TRUE(linked.TakeNotices().empty());
        EXPECT_TRUE(std::filesystem::is_symlink(file));
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".damaged"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(targets[0]));
    if (haveDevice) {
        EXPECT_TRUE(std::filesystem::is_character_file(device));
    }
}

TEST_F(SettingsStorePosixTest, ALinkedFileStaysLinked) {
    const auto real = dir / "elsewhere" / "real.settings";
    std::filesystem::create_directories(real.parent_path());
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::create_symlink(real, file);
    auto key = store.OpenKey(kKey, true);
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->WriteDword(u"GridCheck", 5));
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_NE(CTempDir::Read(real).find("\"GridCheck\"=dword:00000005"), std::string::npos);
}

TEST(SettingsStorePath, EnvironmentChoosesTheFile) {
    CEnvVar home("HOME", "/home/anna");
    {
        CEnvVar explicitFile("BRELVANTOR_SETTINGS", "/srv/lab/brelvantor.settings");
        CEnvVar xdg("XDG_CONFIG_HOME", "/etc/xdg-anna");
        EXPECT_EQ(CSettingsStore::DefaultFilePath(), "/srv/lab/brelvantor.settings");
    }
    CEnvVar noExplicitFile("BRELVANTOR_SETTINGS", nullptr);
    {
        CEnvVar xdg("XDG_CONFIG_HOME", "/etc/xdg-anna");
        EXPECT_EQ(CSettingsStore::DefaultFilePath(), "/etc/xdg-anna/Tolvex/brelvantor.settings");
    }
    {
        CEnvVar xdg("XDG_CONFIG_HOME", "relative/is/ignored");
        EXPECT_EQ(CSettingsStore::DefaultFilePath(), "/home/anna/.config/Tolvex/brelvantor.settings");
    }
    CEnvVar noXdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(CSettingsStore::DefaultFilePath(), "/home/anna/.config/Tolvex/brelvantor.settings");
}
