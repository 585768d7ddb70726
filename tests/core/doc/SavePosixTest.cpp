// Saving onto what only POSIX systems have: file modes, links, FIFOs and
// devices, and folders another user may not write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <future>
#include <set>

#include "DocTestSupport.h"
#include "doc/DocStrings.h"
#include "support/Unprivileged.h"
#include "text/Encoding.h"

using namespace DocTest;

namespace {

std::set<fs::path> Listing(const fs::path& folder) {
    std::set<fs::path> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
}

}  // namespace

class SavingPosix : public DocFixture {
  protected:
    CScriptedPrompt prompt;
    CHammerDoc doc{prompt};

    void SetUp() override {
        DocFixture::SetUp();
        doc.WorkingData().AppendSeries(MakeSeries({30, 31}));
        doc.SetModified();
    }
};

TEST_F(SavingPosix, AReadOnlyFolderIsReportedAndKeepsItsFile) {
    fs::create_directories(PathOf("readonly"));
    WriteFile(PathOf("readonly") / "site.zvh", Bytes{'o', 'l', 'd'});
    ASSERT_EQ(::chmod(PathOf("readonly").c_str(), 0555), 0);
    TestSupport::RunUnprivileged(m_dir, [&] {
        EXPECT_FALSE(doc.SaveProject(PathOf("readonly") / "site.zvh"));
        EXPECT_EQ(prompt.ShownIds(), std::vector<unsigned>{Doc::kIdProjectSaveFailed});
        EXPECT_EQ(ReadFile(PathOf("readonly") / "site.zvh"), (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(Listing(PathOf("readonly")), std::set<fs::path>{"site.zvh"});
    });
}

TEST_F(SavingPosix, ReplacesTheFileAndKeepsItsPermissions) {
    const fs::path target = PathOf("site.zvh");
    WriteFile(target, Bytes{'o', 'l', 'd'});
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(doc.SaveProject(target));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_GT(fs::file_size(target), 100u);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Listing(m_dir), (std::set<fs::path>{"site.zvh"}));

    // Through a symbolic link: the link stays, its target gets the data.
    fs::create_symlink(target, PathOf("link.zvh"));
    doc.WorkingData().AppendSeries(MakeSeries({40}));
    ASSERT_TRUE(doc.SaveProject(PathOf("link.zvh")));
    EXPECT_TRUE(fs::is_symlink(PathOf("link.zvh")));
    CScriptedPrompt p;
    CHammerDoc loaded(p);
    ASSERT_TRUE(loaded.OpenProject(target));
    EXPECT_EQ(loaded.WorkingData().GetCount(), 2);
}

TEST_F(SavingPosix, AFifoOrDeviceGetsTheProjectAndStaysWhatItIs) {
    const fs::path fifo = PathOf("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto reader = std::async(std::launch::async, [&] { return ReadFile(fifo); });
    ASSERT_TRUE(doc.SaveProject(fifo))
        << (prompt.shown.empty() ? std::string() : Text::ToUtf8(prompt.shown[0].text));
    const Bytes piped = reader.get();
    EXPECT_TRUE(fs::is_fifo(fifo));
    ASSERT_TRUE(doc.SaveProject(PathOf("plain.zvh")));
    EXPECT_EQ(piped, ReadFile(PathOf("plain.zvh")));

    const fs::path device = PathOf("null");
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return;
    EXPECT_TRUE(doc.SaveProject(device));
    EXPECT_TRUE(fs::is_character_file(device));
    EXPECT_EQ(Listing(m_dir), (std::set<fs::path>{"pipe", "plain.zvh", "null"}));
}
