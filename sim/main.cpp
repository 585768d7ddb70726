// brelvantor-sim: a simulated hammer on a pseudo-terminal.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "BrelvantorVersion.h"
#include "SimFaults.h"
#include "SimHammer.h"
#include "SimPty.h"
#include "SimWire.h"
#include "StateFiles.h"
#include "StateJson.h"
#include "settings/InstallLayout.h"
#include "settings/ProgramHelp.h"
#include "text/HelpPage.h"

namespace {

Sim::CSimPty* g_Pty = nullptr;
Sim::CSimPty* g_Beside = nullptr;  // the terminal served beside a TCP line

extern "C" void OnSignal(int) {
    if (g_Pty) g_Pty->RequestStop();
    if (g_Beside) g_Beside->RequestStop();
}

const Text::SHelpBlock kUsage = Text::Usage({"brelvantor-sim [OPTIONS]"});

const Text::SHelpBlock kAbout = Text::Paragraph(
    "Simulates a Talvenbrecker hammer on a pseudo-terminal. The first line written to standard output is the "
    "path of the terminal; open it like a serial port (for example with BRELVANTOR_PORTS=\"1=/dev/pts/7\"). "
    "The simulator answers the hammer's requests until it is ended with Ctrl+C or SIGTERM, and keeps serving "
    "when the program closes the port and opens it again.");

const Text::SHelpBlock kOptions = Text::List({
    {"--state FILE",
     "the hammer's state: identity, format, series, curve slots, custom statistics, clock (JSON). FILE may "
     "also name one of the example hammers that come with the program, such as new-format-L or old-format-N; "
     "they are installed in share/brelvantor/states/ next to the program's bin folder "
     "(/usr/share/brelvantor/states/ from the package) and lie in sim/states/ of the source"},
    {"--format old|new", "without --state: an empty hammer of this format (default new)"},
    {"--dump FILE",
     "write the state back as JSON on exit, with what the hammer was sent: clock, curve slots, statistics, "
     "deletions, link-off"},
    {"--link PATH", "make PATH a symbolic link to the terminal (removed on exit)"},
    {"--tcp HOST:PORT",
     "serve on TCP instead of a terminal, as a hammer behind a serial-to-network bridge (port 0: any free "
     "port); the line printed is then IP:HOST:PORT"},
    {"--pty",
     "with --tcp: serve on a terminal too (one hammer, two lines); its path is printed first, then "
     "IP:HOST:PORT"},
    {"--line-rate N",
     "send at most N bytes per second (3840 is a 38400 baud line); default: as fast as the terminal takes "
     "them"},
    {"--fault KIND[=N]", "inject a fault (repeatable); the kinds are listed below"},
    {"--print-size", "print the size of the download reply for the state and exit"},
    {"-v, --verbose", "describe every request on standard error"},
    {"-h, --help", "this text"},
    {"--version", "the program's version"},
});

Text::SHelpBlock FaultList() {
    std::vector<Text::SHelpItem> items;
    for (const Sim::SFaultDoc& fault : Sim::FaultKinds()) items.push_back({fault.kind, fault.meaning});
    return Text::List(std::move(items));
}

const Text::SHelpBlock kFaultScope = Text::Paragraph(
    "Reply faults (cut, stall) apply to every reply to an application request (0xD1), crc to the download.");
const Text::SHelpBlock kDeviceErrors = Text::Paragraph(
    "Device error codes: 0xF3 unknown request, 0xF4 request of the wrong length or form for this hammer's "
    "format; 0xF0 answers the resynchronisation frame.");
const Text::SHelpBlock kExample =
    Text::Literal({"brelvantor-sim --state new-format-L --link /tmp/hammer \\",
                   "               --dump /tmp/hammer-after.json --line-rate 3840"});

void PrintHelp() {
    std::fputs(Text::HelpText({kUsage, kAbout, Text::Heading("Options"), kOptions, Text::Heading("Faults"),
                               FaultList(), kFaultScope, kDeviceErrors, Text::Heading("Example"), kExample})
                   .c_str(),
               stdout);
}

// For the build, which makes the man page of the same texts as --help.
void PrintManPage() {
    const Text::SManPage page{
        "brelvantor-sim",
        "a simulated Talvenbrecker hammer on a pseudo-terminal",
        BRELVANTOR_VERSION_TEXT,
        BRELVANTOR_RELEASE_DATE,
        {
            {"SYNOPSIS", {kUsage}},
            {"DESCRIPTION",
             {kAbout,
              Text::Paragraph("It lets the desktop program, brelvantor-cli and their tests be tried "
                              "without a hammer, and injects faults a real line or hammer may show."),
              kDeviceErrors}},
            {"OPTIONS", {kOptions}},
            {"FAULTS",
             {Text::Paragraph("--fault KIND[=N] takes one of these kinds; N replaces the default."),
              FaultList(), kFaultScope}},
            {"EXIT STATUS",
             {Text::List({{"0", "ended by a signal after serving, or --print-size, --help or --version"},
                          {"1",
                           "the state file cannot be read, the terminal or TCP port cannot be opened, "
                           "or the --dump file cannot be written"},
                          {"2", "bad arguments"}})}},
            {"FILES", {Text::List(Settings::FilesHelp(Settings::kSimProgram))}},
            {"EXAMPLES",
             {Text::Paragraph("A hammer with series on a stable path, and a download from it:"),
              Text::Literal({"brelvantor-sim --state new-format-L --link /tmp/hammer &",
                             "BRELVANTOR_PORTS=1=/tmp/hammer brelvantor-cli download -o demo.zvh"}),
              Text::Paragraph("A hammer behind a network bridge whose replies break off:"),
              Text::Literal({"brelvantor-sim --state old-format-N --tcp 127.0.0.1:4001 \\",
                             "    --fault cut=40", "brelvantor-cli identify --port IP:127.0.0.1:4001"}),
              Text::Paragraph("Paced like a real line, with what the hammer was sent written back:"),
              kExample}},
            {"SEE ALSO", {Text::Paragraph("brelvantor(1), brelvantor-cli(1).")}},
        }};
    std::fputs(Text::ManPageRoff(page).c_str(), stdout);
}

// The example hammers: in the program's data folder, beside the program in
// the build folder.
std::filesystem::path ExampleStates() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return Settings::ProgramDataFolder(self) / "states";
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "brelvantor-sim: %s\nTry 'brelvantor-sim --help'.\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string statePath, dumpPath, format = "new";
    Sim::CSimPty::SOptions options;
    Sim::SSimFaults faults;
    bool printSize = false;
    bool keepPty = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "-h" || arg == "--help") {
            PrintHelp();
            return 0;
        } else if (arg == "--man") {
            PrintManPage();
            return 0;
        } else if (arg == "--version") {
            std::printf("brelvantor-sim %s\n", BRELVANTOR_VERSION_TEXT);
            return 0;
        } else if (arg == "--state") {
            if (!value(statePath)) return Usage("--state needs a file");
        } else if (arg == "--dump") {
            if (!value(dumpPath)) return Usage("--dump needs a file");
        } else if (arg == "--tcp") {
            if (!value(options.TcpAddress)) return Usage("--tcp needs HOST:PORT");
        } else if (arg == "--pty") {
            keepPty = true;
        } else if (arg == "--link") {
            if (!value(options.LinkPath)) return Usage("--link needs a path");
        } else if (arg == "--format") {
            if (!value(format) || (format != "old" && format != "new"))
                return Usage("--format is old or new");
        } else if (arg == "--line-rate") {
            char* end = nullptr;
            if (!value(v)) return Usage("--line-rate needs a number");
            const unsigned long rate = std::strtoul(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || rate > 100000000) return Usage("bad --line-rate: " + v);
            options.LineRate = static_cast<std::uint32_t>(rate);
        } else if (arg == "--fault") {
            std::string error;
            if (!value(v)) return Usage("--fault needs a kind");
            if (!Sim::ParseFault(v, faults, error)) return Usage(error);
        } else if (arg == "--print-size") {
            printSize = true;
        } else if (arg == "-v" || arg == "--verbose") {
            options.Verbose = true;
        } else {
            return Usage("unknown option " + arg);
        }
    }

    Sim::SSimState state = Sim::DefaultState(format == "new");
    const std::filesystem::path examples = ExampleStates();
    if (!statePath.empty()) {
        std::string error;
        if (!Sim::LoadStateFile(Sim::FindStateFile(statePath, examples).string(), state, error)) {
            std::fprintf(stderr, "brelvantor-sim: %s\n", error.c_str());
            return 1;
        }
    }
    Sim::CSimHammer hammer(state, faults);
    if (printSize) {
        std::printf("%zu\n", hammer.BuildDownloadReply().size());
        return 0;
    }

    if (keepPty && options.TcpAddress.empty()) return Usage("--pty goes with --tcp");
    // Beside a TCP line the terminal serves the same hammer on a thread of its
    // own; the hammer takes one request at a time from either.
    Sim::CSimPty::SOptions besideOptions = options;
    besideOptions.TcpAddress.clear();
    if (keepPty) options.LinkPath.clear();  // --link names the terminal
    Sim::CSimPty beside(hammer, besideOptions);
    std::string error;
    if (keepPty && !beside.Start(error)) {
        std::fprintf(stderr, "brelvantor-sim: %s\n", error.c_str());
        return 1;
    }
    Sim::CSimPty pty(hammer, options);
    if (!pty.Open(error)) {
        std::fprintf(stderr, "brelvantor-sim: %s\n", error.c_str());
        return 1;
    }
    g_Pty = &pty;
    if (keepPty) g_Beside = &beside;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    if (keepPty) std::printf("%s\n", beside.SlavePath().c_str());
    std::printf("%s\n", pty.SlavePath().c_str());
    std::fflush(stdout);
    const std::string lines = keepPty ? beside.SlavePath() + " and " + pty.SlavePath() : pty.SlavePath();
    const std::string& link = keepPty ? besideOptions.LinkPath : options.LinkPath;
    std::fprintf(stderr, "brelvantor-sim: %s-format hammer \"%s\", %zu series, serving on %s%s%s\n",
                 state.NewFormat ? "new" : "old", state.Identity.DeviceType.c_str(), state.Series.size(),
                 lines.c_str(), link.empty() ? "" : " linked as ", link.c_str());
    if (statePath.empty()) {
        // A first try without a state downloads nothing: say where hammers with series are.
        std::string names;
        for (const std::string& name : Sim::ExampleStateNames(examples))
            names += (names.empty() ? "" : ", ") + name;
        if (!names.empty())
            std::fprintf(stderr, "brelvantor-sim: example hammers for --state NAME: %s (in %s)\n",
                         names.c_str(), examples.c_str());
    }

    pty.Run();
    g_Pty = nullptr;
    beside.Stop();
    g_Beside = nullptr;

    int rc = 0;
    if (!dumpPath.empty()) {
        if (!Sim::SaveStateFile(dumpPath, hammer.GetState(), error)) {
            std::fprintf(stderr, "brelvantor-sim: %s\n", error.c_str());
            rc = 1;
        }
    }
    return rc;
}
