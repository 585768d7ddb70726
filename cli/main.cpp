// brelvantor-cli: the headless jobs of Brelvantor for scripts and labs.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "ArgParser.h"
#include "BrelvantorVersion.h"
#include "CliApp.h"
#include "CliOutput.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "platform/Console.h"
#include "platform/UserFolders.h"
#include "settings/ProgramHelp.h"
#include "text/FileReplace.h"

namespace {

struct SCommand {
    const char* name;
    int (*run)(CCliApp&, Args);
    const Text::HelpBlocks& (*help)();
    const char* summary;
};

constexpr SCommand kCommands[] = {
    {"ports", CmdPorts, HelpPorts, "list the serial port table"},
    {"identify", CmdIdentify, HelpIdentify, "identify the hammer"},
    {"download", CmdDownload, HelpDownload, "download every series into a project file"},
    {"delete-all", CmdDeleteAll, HelpDeleteAll, "delete every series on the hammer"},
    {"show", CmdShow, HelpShow, "print a project's series table"},
    {"export", CmdExport, HelpExport, "export a project as text, CSV or JSON"},
    {"summary", CmdSummary, HelpSummary, "print the summary of a project's series"},
    {"info", CmdInfo, HelpInfo, "show or change a project's report information"},
    {"curves", CmdCurves, HelpCurves,
     "list, show, create, fit and delete custom curves of the local library"},
    {"slots", CmdSlots, HelpSlots, "show, fill and empty the hammer's curve slots C1 to C3"},
    {"stats", CmdStats, HelpStats, "read and write the hammer's custom statistics"},
    {"update", CmdUpdate, HelpUpdate,
     "look for a newer version of this program on the update server, download it"},
    {"firmware", CmdFirmware, HelpFirmware, "look for newer firmware of the hammer on the update server"},
    {"version", CmdVersion, HelpVersion, "print the program version"},
};

const Text::SHelpBlock kAbout = Text::Paragraph(
    "The headless jobs of Brelvantor: download from a Talvenbrecker hammer, keep projects, export and "
    "summarise them, and manage curves and statistics.");
const Text::SHelpBlock kPorts = Text::Paragraph(
    "Hammer commands take --port P: a port number of the port table, a device path, or IP:HOST:PORT for a "
    "hammer behind a serial-to-network bridge; without it the existing serial ports are scanned and the "
    "first hammer that answers is used. Messages go to standard error, results to standard output; both "
    "follow the language module chosen in the settings.");

std::string MainHelp() {
    std::vector<Text::SHelpItem> commands;
    for (const SCommand& c : kCommands) commands.push_back({c.name, c.summary});
    return Text::HelpText(
               {Text::Usage({"brelvantor-cli COMMAND [OPTIONS]"}), kAbout, Text::Heading("Commands"),
                Text::List(commands),
                Text::Paragraph("Run 'brelvantor-cli COMMAND --help' for the options of a command."), kPorts,
                Text::Heading("Environment"), Text::List(Settings::EnvironmentHelp(Settings::kCliProgram))}) +
           "\n" + ExitCodeHelp();
}

// The man page: the same texts as --help, every command's in full.
std::string ManPage() {
    Text::HelpBlocks commands;
    for (const SCommand& c : kCommands) {
        commands.push_back(Text::Subsection(c.name));
        for (const Text::SHelpBlock& block : c.help()) commands.push_back(block);
    }
    const Text::SManPage page{
        "brelvantor-cli",
        "headless downloads, exports, summaries and curves of the Talvenbrecker hammer",
        BRELVANTOR_VERSION_TEXT,
        BRELVANTOR_RELEASE_DATE,
        {
            {"SYNOPSIS",
             {Text::Usage({"brelvantor-cli COMMAND [OPTIONS] [ARGUMENTS]", "brelvantor-cli COMMAND --help",
                           "brelvantor-cli --help"})}},
            {"DESCRIPTION", {kAbout, kPorts}},
            {"COMMANDS", commands},
            {"EXIT STATUS", {Text::List(ExitCodeItems())}},
            {"ENVIRONMENT", {Text::List(Settings::EnvironmentHelp(Settings::kCliProgram))}},
            {"FILES",
             {Text::List(Settings::FilesHelp(Settings::kCliProgram)),
              Text::Paragraph("Nothing is logged unless asked: download --log FILE writes every byte "
                              "exchanged with the hammer as readable hex, --raw FILE keeps the download "
                              "reply as it came; send both to support with a description of the fault.")}},
            {"EXAMPLES",
             {Text::Paragraph(
                  "Download a hammer on the first USB serial port, look at the series and export them:"),
              Text::Literal({"export BRELVANTOR_PORTS=\"1=/dev/ttyACM0\"", "brelvantor-cli identify --port 1",
                             "brelvantor-cli download --port 1 -o today.zvh --export today.txt",
                             "brelvantor-cli show today.zvh", "brelvantor-cli summary today.zvh --median",
                             "brelvantor-cli export today.zvh --format csv -o today.csv"}),
              Text::Paragraph("Fill in the report information and fit a curve to the lab's cores:"),
              Text::Literal({"brelvantor-cli info today.zvh --set client=\"City of Bulach\" \\",
                             "    --set standard=\"EN 12504-2\"",
                             "brelvantor-cli curves fit cores.csv --kind poly2 --unit mpa \\",
                             "    --name LAB1 --hammer N --save"}),
              Text::Paragraph(
                  "A nightly download in a script, which tells the failures apart by the exit status:"),
              Text::Literal({"brelvantor-cli download -o \"site-$(date +%F).zvh\"", "case $? in", "  0) ;;",
                             "  6) echo \"no hammer connected\" ;;",
                             "  9) echo \"the hammer holds no series\" ;;",
                             "  *) echo \"download failed\" ;;", "esac"}),
              Text::Paragraph("Try it without a hammer, with the simulated one:"),
              Text::Literal({"brelvantor-sim --state new-format-L --link /tmp/hammer &",
                             "BRELVANTOR_PORTS=1=/tmp/hammer brelvantor-cli download -o demo.zvh"})}},
            {"SEE ALSO",
             {Text::Paragraph("brelvantor(1), brelvantor-sim(1); the user manual "
                              "/usr/share/brelvantor/BRELVANTOR_ENU.pdf (German: BRELVANTOR_DEU.pdf).")}},
        }};
    return Text::ManPageRoff(page);
}

}  // namespace

int main(int argc, char** argv) {
    Text::FailWritesBeyondFileSizeLimit();
    Platform::PrepareConsole();
    const std::vector<std::string> args = Platform::CommandLineArguments(argc, argv);
    if (args.empty()) {
        Cli::Err(MainHelp());
        return kExitUsage;
    }
    const std::string& command = args[0];
    // For the build, which makes the man page of the same texts as --help.
    if (command == "--man") {
        Cli::Out(ManPage());
        return kExitOk;
    }
    if (command == "-h" || command == "--help" || command == "help") {
        Cli::Out(MainHelp());
        return kExitOk;
    }
    const SCommand* found = nullptr;
    for (const SCommand& c : kCommands)
        if (command == c.name || (command == "--version" && std::string(c.name) == "version")) found = &c;
    if (found == nullptr) {
        Cli::Err("brelvantor-cli: unknown command '" + command + "'\nTry 'brelvantor-cli --help'.\n");
        return kExitUsage;
    }

    try {
        CCliApp app(Platform::ProgramFile(argc > 0 ? argv[0] : nullptr));
        if (!app.Start()) {
            Cli::Err("brelvantor-cli: the stream layer could not be started\n");
            return kExitInternal;
        }
        const int exit = found->run(app, Args(args).subspan(1));
        std::fflush(stdout);
        return exit;
    } catch (const std::exception& e) {
        Cli::Err(std::string("brelvantor-cli: internal error: ") + e.what() + "\n");
        return kExitInternal;
    } catch (...) {
        Cli::Err("brelvantor-cli: internal error\n");
        return kExitInternal;
    }
}
