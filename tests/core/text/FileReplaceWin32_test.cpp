// Windows' own rules for a safe replace: NUL and other devices are written
// into, never replaced; a read-only file is refused; a file another program
// holds open stays as it was and the failure says it is in use.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h makes ReplaceFile a macro for its own ReplaceFileA; here it means ours.
#undef ReplaceFile

#include <algorithm>

#include "TempDir.h"
#include "platform/FileSystem.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"
#include "text/FileReplace.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(Platform::FileNameUtf8(entry.path()));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileReplaceWindows, NulIsWrittenIntoNeverReplaced) {
    CTempDir dir;
    for (const fs::path& target : {fs::path("NUL"), dir / "NUL"}) {
        SCOPED_TRACE(Platform::PathToUtf8(target));
        EXPECT_EQ(Platform::QueryFile(target).kind, Platform::EFileKind::Device);
        EXPECT_EQ(Text::ReplaceFile(target, "export bytes"), 0);
        Text::CFileReplacement regularOnly(target, 0600, /*regularOnly=*/true);
        EXPECT_FALSE(regularOnly.Open());
        EXPECT_EQ(regularOnly.Error(), Platform::kSysInvalid);
    }
    EXPECT_TRUE(Names(dir.Path()).empty());
}

TEST(FileReplaceWindows, AReadOnlyFileIsRefusedAndKept) {
    CTempDir dir;
    const fs::path target = dir.Write("handed-in.txt", "old");
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(Text::ReplaceFile(target, "new"), 0);
    EXPECT_EQ(CTempDir::Read(target), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"handed-in.txt"});
}

TEST(FileReplaceWindows, AFileHeldOpenElsewhereIsKeptAndReportedInUse) {
    CTempDir dir;
    const fs::path target = dir.Write("open.txt", "old");
    // Another program reading the file without letting it be deleted or
    // renamed, as most editors and viewers open files.
    HANDLE held = ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const int error = Text::ReplaceFile(target, "new");
    ::CloseHandle(held);
    EXPECT_EQ(error, Platform::kSysSharing) << Text::DescribeErrno(error);
    EXPECT_EQ(CTempDir::Read(target), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"open.txt"});

    // Once it is closed the replace goes through, byte for byte ("\n" stays "\n").
    EXPECT_EQ(Text::ReplaceFile(target, "new\nlines\r\n"), 0);
    EXPECT_EQ(CTempDir::Read(target), "new\nlines\r\n");
}

TEST(FileReplaceWindows, OutputNamedLikeItsInputIsTheSameFile) {
    CTempDir dir;
    const fs::path file = dir.Write(
        "Br\xC3\xBC"
        "cke.zvh",
        "x");
    EXPECT_TRUE(Text::IsSameFile(file, dir.Path() / "." /
                                           Platform::PathFromUtf8("BR\xC3\x9C"
                                                                  "CKE.ZVH")));
    EXPECT_FALSE(Text::IsSameFile(file, dir / "other.zvh"));
}

}  // namespace
