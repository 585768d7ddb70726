#include "text/FileReplace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "TempDir.h"
#include "platform/SystemError.h"

namespace fs = std::filesystem;

namespace {

// Everything in `folder` but the names given: what a writer left behind.
std::vector<std::string> Leftovers(const fs::path& folder, std::initializer_list<std::string> expected) {
    std::vector<std::string> extra;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) extra.push_back(name);
    }
    return extra;
}

}  // namespace

TEST(FileReplace, ReadOnlyFilesAndFoldersAreRefusedAndLeftAsTheyWere) {
    CTempDir dir;
    const fs::path readOnly = dir.Write("kept.txt", "the user's own");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(dir / "folder");
    EXPECT_EQ(Text::ReplaceFile(readOnly, "new"), Platform::kSysAccessDenied);
    EXPECT_EQ(Text::ReplaceFile(dir / "folder", "new"), Platform::kSysIsFolder);
    // A file where a folder belongs: the path leads nowhere.
    EXPECT_TRUE(Platform::IsNotFoundError(Text::ReplaceFile(dir / "kept.txt" / "below", "new")));
    EXPECT_EQ(CTempDir::Read(readOnly), "the user's own");
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_TRUE(Leftovers(dir.Path(), {"kept.txt", "folder"}).empty());
}
