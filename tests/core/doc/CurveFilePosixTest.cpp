// Curve library cases that rest on POSIX file systems: names that differ only in
// case, FIFOs, and the XDG data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "DocTestSupport.h"
#include "doc/CurveLibrary.h"

using namespace DocTest;

class CurveFilesPosix : public DocFixture {
  protected:
    CScriptedPrompt prompt;
};

TEST_F(CurveFilesPosix, LibraryTakesOnlyReadableLowerCaseZvcFiles) {
    fs::create_directories(m_curves / "folder.zvc");
    fs::copy_file(FixturePath("curve_v2.zvc"), m_curves / "a.zvc");
    fs::copy_file(FixturePath("curve_v1.zvc"), m_curves / "A.ZVC");
    fs::copy_file(FixturePath("curve_v0.zvc"), m_curves / "b.Zvc");
    fs::copy_file(FixturePath("curve_v0.zvc"), m_curves / "c.zvc.txt");
    fs::copy_file(FixturePath("project_v3.zvh"), m_curves / "project.zvc");  // another first string
    Bytes cut = ReadFile(FixturePath("curve_v2.zvc"));
    cut.pop_back();  // no flags byte
    WriteFile(m_curves / "short.zvc", cut);
    ASSERT_EQ(::mkfifo((m_curves / "pipe.zvc").c_str(), 0600), 0);  // would block a reader

    Doc::CCurveLibrary library(prompt);
    EXPECT_EQ(library.Load(), 1);
    EXPECT_EQ(library.Curves()[0].Name8(), "Curve10chr");
    EXPECT_EQ(library.FileOf(0), m_curves / "a.zvc");
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(CurveFilesPosix, FolderChoice) {
    const fs::path portable = m_dir / "portable";
    fs::create_directories(portable);
    const fs::path xdg = m_dir / "xdg";
    struct TCase {
        const char* what;
        std::optional<std::string> env;
        fs::path program;
        std::optional<std::string> xdgHome;
        fs::path expected;
    };
    const TCase cases[] = {
        {"the variable wins", (m_dir / "env").string(), portable / "brelvantor", xdg.string(), m_dir / "env"},
        {"beside a program in a writable folder", std::nullopt, portable / "brelvantor", xdg.string(),
         portable / "CustomCurves"},
        {"an installed program: the user's data folder", std::nullopt, m_dir / "missing" / "brelvantor",
         xdg.string(), xdg / "Tolvex" / "Brelvantor" / "CustomCurves"},
        {"no program path", std::nullopt, fs::path(), xdg.string(),
         xdg / "Tolvex" / "Brelvantor" / "CustomCurves"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        CEnvScope env("BRELVANTOR_CURVES", c.env);
        CEnvScope data("XDG_DATA_HOME", c.xdgHome);
        Doc::CCurveLibrary::SetProgramPath(c.program);
        EXPECT_EQ(Doc::CCurveLibrary::CurveFolder(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
    {
        CEnvScope env("BRELVANTOR_CURVES", std::nullopt);
        CEnvScope data("XDG_DATA_HOME", std::nullopt);
        CEnvScope home("HOME", (m_dir / "home").string());
        Doc::CCurveLibrary::SetProgramPath(fs::path());
        EXPECT_EQ(Doc::CCurveLibrary::CurveFolder(),
                  m_dir / "home" / ".local" / "share" / "Tolvex" / "Brelvantor" / "CustomCurves");
    }
    Doc::CCurveLibrary::SetProgramPath(fs::path());
}
