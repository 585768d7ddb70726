// The export file writer on what only POSIX systems have: file modes, links,
// and a file size limit that makes a write fail half-way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "ReportTestSupport.h"
#include "core/text/TempDir.h"
#include "report/ExportFile.h"

namespace {

namespace fs = std::filesystem;
using Report::WriteExportFile;
using ReportTest::DecodeExportFile;
using ReportTest::ReadBytes;

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs in a child process: a file size limit makes the write itself fail
// half-way, as a full disk would.
bool WriteUnderSizeLimit(const fs::path& file) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    const Report::TExportFileResult r = WriteExportFile(file, std::u16string(5000, u'x'));
    return !r && r.errorNumber == EFBIG && !r.reason.empty();
}

TEST(ExportFile, ReplacesAnOldFileKeepingItsPermissions) {
    CTempDir dir;
    const auto file = dir.Write("old.txt", "old contents that are longer than the new ones");
    ASSERT_EQ(0, ::chmod(file.c_str(), 0640));
    ASSERT_TRUE(WriteExportFile(file, u"new"));
    EXPECT_EQ(u"new", DecodeExportFile(ReadBytes(file)));
    struct stat st {};
    ASSERT_EQ(0, ::stat(file.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_EQ(std::vector<std::string>{"old.txt"}, Entries(dir.Path()));
}

TEST(ExportFile, ALinkStaysALinkAndItsFileIsReplaced) {
    CTempDir dir;
    fs::create_directories(dir / "real");
    const auto real = dir.Write("real/data.txt", "old");
    fs::create_symlink(fs::path("real") / "data.txt", dir / "link.txt");
    ASSERT_TRUE(WriteExportFile(dir / "link.txt", u"through the link"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(u"through the link", DecodeExportFile(ReadBytes(real)));
}

TEST(ExportFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    CTempDir dir;
    const auto file = dir.Write("old.txt", "the user's old export");
    EXPECT_EXIT(std::exit(WriteUnderSizeLimit(file) ? 0 : 1), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ("the user's old export", ReadBytes(file));
    EXPECT_EQ(std::vector<std::string>{"old.txt"}, Entries(dir.Path()));
}

}  // namespace
