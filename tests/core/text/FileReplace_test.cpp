#include "text/FileReplace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "TempDir.h"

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
    struct Case {
        fs::path target;
        int error;
    };
    const Case cases[] = {
        {readOnly, EACCES}, {dir / "folder", EISDIR}, {dir / "kept.txt" / "below", ENOTDIR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.string());
        EXPECT_EQ(Text::ReplaceFile(c.target, "new"), c.error);
    }
    EXPECT_EQ(CTempDir::Read(readOnly), "the user's own");
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_TRUE(Leftovers(dir.Path(), {"kept.txt", "folder"}).empty());
}
