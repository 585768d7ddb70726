// The desktop program's answers without a display, run as its own process.
#include "BrelvantorVersion.h"
#include "GuiTestSupport.h"
#include "cli/ProcessSupport.h"
#include "core/settings/EnvVar.h"

namespace {

using namespace GuiTest;

// Over ssh and in scripts there is no display: help, version and wrong
// arguments are answered all the same, before the window system is asked for,
// and nothing is opened or written.
TEST_F(CGuiTest, HelpVersionAndWrongArgumentsNeedNoDisplay) {
    const CEnvVar noX("DISPLAY", nullptr);
    const CEnvVar noWayland("WAYLAND_DISPLAY", nullptr);
    const CEnvVar noPlatform("QT_QPA_PLATFORM", nullptr);
    const fs::path settings = m_dir / "untouched.settings";
    struct SCase {
        std::vector<std::string> arguments;
        int exitCode;
        const char* out;  // the beginning of standard output
        const char* err;  // part of standard error
    };
    const std::string version = "brelvantor " BRELVANTOR_VERSION_TEXT "\n";
    const SCase cases[] = {
        {{"--version"}, 0, version.c_str(), ""},
        {{"-Energy", "site.zvh", "--version"}, 0, version.c_str(), ""},
        {{"--help"}, 0, "Usage: brelvantor [-Energy] [PROJECT.zvh]", ""},
        {{"-h", "site.zvh"}, 0, "Usage: brelvantor", ""},
        {{"--tab", "diagram", "site.zvh"}, 2, "", "--tab takes series or summary"},
    };
    for (const SCase& c : cases) {
        const CliTest::SRun run =
            CliTest::Run(BRELVANTOR_GUI_PROGRAM, c.arguments, {{"BRELVANTOR_SETTINGS", settings.string()}});
        const std::string what = c.arguments.front() + " ...";
        EXPECT_EQ(c.exitCode, run.exitCode) << what << ": " << run.err;
        EXPECT_EQ(0u, run.out.rfind(c.out, 0)) << what << ": " << run.out;
        EXPECT_NE(std::string::npos, run.err.find(c.err)) << what << ": " << run.err;
    }
    EXPECT_FALSE(fs::exists(settings));
}

}  // namespace
