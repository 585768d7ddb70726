// Saving never loses the old file, never hides a failure, and a file that was
// not read completely never becomes the target of a save.
#include <gtest/gtest.h>

#include <set>

#include "DocTestSupport.h"
#include "doc/DocStrings.h"
#include "text/Encoding.h"
#include "text/StringTable.h"

using namespace DocTest;
using Text::MsgResult;

namespace {

std::set<fs::path> Listing(const fs::path& folder) {
    std::set<fs::path> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
}

// Gives the new message a text so that its filling can be checked.
class CSaveTextScope {
  public:
    CSaveTextScope() {
        Text::SetLanguageOverrides(std::make_shared<Text::LanguageTexts>(
            Text::LanguageTexts{{Doc::kIdProjectSaveFailed, u"Could not save \"%s\": %s"}}));
    }
    ~CSaveTextScope() { Text::SetLanguageOverrides(nullptr); }
};

}  // namespace

class Saving : public DocFixture {
  protected:
    CScriptedPrompt prompt;
    CHammerDoc doc{prompt};

    void SetUp() override {
        DocFixture::SetUp();
        doc.WorkingData().AppendSeries(MakeSeries({30, 31}));
        doc.SetModified();
    }
};

TEST_F(Saving, FailuresAreShownAndChangeNothing) {
    CSaveTextScope text;
    WriteFile(PathOf("plain"), Bytes{'x'});
    fs::create_directories(PathOf("folder") / "inside");

    struct TCase {
        const char* what;
        fs::path target;
    };
    WriteFile(PathOf("handed-in.zvh"), Bytes{'o', 'l', 'd'});
    fs::permissions(PathOf("handed-in.zvh"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const TCase cases[] = {
        {"the parent is a plain file", PathOf("plain") / "site.zvh"},
        {"the target is a folder", PathOf("folder")},
        // A rename would replace it in a writable folder; its mode says no.
        {"a read-only file", PathOf("handed-in.zvh")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        prompt.shown.clear();
        const std::set<fs::path> before = Listing(m_dir);
        EXPECT_FALSE(doc.SaveProject(c.target));
        EXPECT_TRUE(doc.IsModified());
        ASSERT_EQ(prompt.ShownIds(), std::vector<unsigned>{Doc::kIdProjectSaveFailed});
        const Text::SMessage& msg = prompt.shown[0];
        EXPECT_EQ(msg.icon, Text::MsgIcon::Error);
        EXPECT_EQ(msg.captionId, Doc::kIdErrorCaption);
        const std::u16string prefix = u"Could not save \"" + Text::FromUtf8(c.target.string()) + u"\": ";
        EXPECT_EQ(msg.text.substr(0, prefix.size()), prefix);
        EXPECT_GT(msg.text.size(), prefix.size());  // the system's reason follows
        EXPECT_EQ(Listing(m_dir), before);
    }
    EXPECT_EQ(ReadFile(PathOf("plain")), Bytes{'x'});
    EXPECT_TRUE(fs::is_directory(PathOf("folder") / "inside"));
    EXPECT_EQ(ReadFile(PathOf("handed-in.zvh")), (Bytes{'o', 'l', 'd'}));
}

TEST_F(Saving, ADataErrorHalfwayKeepsTheOldFile) {
    const fs::path target = PathOf("site.zvh");
    ASSERT_TRUE(doc.SaveProject(target));
    const Bytes old = ReadFile(target);
    doc.WorkingData().SetName(0, std::u16string(70000, u'x'));  // more than a string can hold
    EXPECT_FALSE(doc.SaveProject(target));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(prompt.ShownIds(), std::vector<unsigned>{Doc::kIdProjectSaveFailed});
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(Listing(m_dir), std::set<fs::path>{"site.zvh"});
}

TEST_F(Saving, SaveAsTakesThePathOnlyWhenTheSaveWorked) {
    WriteFile(PathOf("plain"), Bytes{'x'});
    prompt.files = {PathOf("plain") / "new.zvh"};
    EXPECT_FALSE(doc.SaveAs());
    EXPECT_TRUE(doc.GetPath().empty());
    prompt.files = {PathOf("new.zvh")};
    EXPECT_TRUE(doc.SaveAs());
    EXPECT_EQ(doc.GetPath(), PathOf("new.zvh"));
    EXPECT_FALSE(doc.IsModified());
    prompt.files = {std::nullopt};
    EXPECT_FALSE(doc.SaveAs());  // cancelled
}

TEST_F(Saving, CloseKeepsTheProjectWhenTheRequestedSaveFails) {
    WriteFile(PathOf("plain"), Bytes{'x'});
    prompt.answers = {MsgResult::Yes};
    prompt.files = {PathOf("plain") / "new.zvh"};
    EXPECT_FALSE(doc.CloseProject());
    EXPECT_EQ(prompt.ShownIds(), (std::vector<unsigned>{Doc::kIdSaveChanges, Doc::kIdProjectSaveFailed}));
    EXPECT_EQ(doc.WorkingData().GetCount(), 1);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(Saving, AFileThatFailedToLoadIsNeverSavedOver) {
    ASSERT_TRUE(doc.SaveProject(PathOf("full.zvh")));
    Bytes cut = ReadFile(PathOf("full.zvh"));
    cut.resize(cut.size() - 3);  // into the curve count
    WriteFile(PathOf("cut.zvh"), cut);

    prompt.shown.clear();
    EXPECT_FALSE(doc.OpenProject(PathOf("cut.zvh")));
    EXPECT_EQ(prompt.ShownIds(), std::vector<unsigned>{Doc::kIdReadError});
    EXPECT_EQ(doc.WorkingData().GetCount(), 1);  // what was read is shown
    EXPECT_TRUE(doc.GetPath().empty());
    doc.SetModified();
    prompt.files = {std::nullopt};
    EXPECT_FALSE(doc.Save());  // asks for a file instead of overwriting cut.zvh
    EXPECT_TRUE(prompt.files.empty());
    EXPECT_EQ(ReadFile(PathOf("cut.zvh")), cut);
}
