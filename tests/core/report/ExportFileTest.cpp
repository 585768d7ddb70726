// The export file writer: encoding, replacing, and failures reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "ReportTestSupport.h"
#include "core/text/TempDir.h"
#include "platform/SystemError.h"
#include "report/ExportFile.h"

namespace {

namespace fs = std::filesystem;
using Report::WriteExportFile;
using ReportTest::DecodeExportFile;
using ReportTest::ReadBytes;

// Names in the folder, so a test can see that nothing was left beside the target.
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ExportFile, EncodingIsLittleEndianAfterTheByteOrderMark) {
    EXPECT_EQ(std::string("\xFF\xFE", 2), Report::EncodeExportFile(u""));
    EXPECT_EQ(std::string("\xFF\xFE"
                          "A\0\t\0\xB2\0\xAC\x20\x3D\xD8\x00\xDE",
                          14),
              Report::EncodeExportFile(u"A\t\u00B2\u20AC\U0001F600"));
}

TEST(ExportFile, RoundTrip) {
    CTempDir dir;
    const std::u16string text = u"Impact counter\tName\t\r\n17\tW\u00E4nd \U0001F600\t12.5\t";
    const auto file = dir / "out.txt";
    const Report::TExportFileResult r = WriteExportFile(file, text);
    ASSERT_TRUE(r) << r.reason;
    EXPECT_EQ(0, r.errorNumber);
    EXPECT_EQ(text, DecodeExportFile(ReadBytes(file)));
    EXPECT_EQ(std::vector<std::string>{"out.txt"}, Entries(dir.Path()));
}

TEST(ExportFile, EmptyTextGivesAFileHoldingOnlyTheByteOrderMark) {
    CTempDir dir;
    ASSERT_TRUE(WriteExportFile(dir / "empty.txt", u""));
    EXPECT_EQ(std::string("\xFF\xFE"), ReadBytes(dir / "empty.txt"));
}

TEST(ExportFile, FailuresAreReportedWithTheSystemsReason) {
    CTempDir dir;
    fs::create_directories(dir / "folder" / "inside");  // a folder that is not empty
    const auto plainFile = dir.Write("plain", "x");
    const std::vector<std::string> before = Entries(dir.Path());

    // A path that leads nowhere is "not found" in the system's own terms
    // (Windows also says which part is missing).
    const auto notFound = [](int error) { return Platform::IsNotFoundError(error); };
    const auto is = [](int expected) { return [expected](int error) { return error == expected; }; };
    struct SCase {
        const char* what;
        fs::path target;
        std::function<bool(int)> expected;
    };
    const SCase cases[] = {
        {"missing folder", dir / "missing" / "out.txt", notFound},
        {"a file in place of the folder", plainFile / "out.txt", notFound},
        {"a folder in place of the file", dir / "folder", is(Platform::kSysIsFolder)},
        {"no name at all", fs::path(), is(Platform::kSysInvalid)},
        {"a folder path", dir.Path() / "", is(Platform::kSysInvalid)},
    };
    for (const auto& c : cases) {
        const Report::TExportFileResult r = WriteExportFile(c.target, u"text");
        EXPECT_FALSE(r) << c.what;
        EXPECT_TRUE(c.expected(r.errorNumber)) << c.what << ": " << r.errorNumber << " " << r.reason;
        EXPECT_FALSE(r.reason.empty()) << c.what;
    }
    // Nothing created or left behind, the folder and the file untouched.
    EXPECT_EQ(before, Entries(dir.Path()));
    EXPECT_TRUE(fs::is_directory(dir / "folder" / "inside"));
    EXPECT_EQ("x", ReadBytes(plainFile));
}

}  // namespace
