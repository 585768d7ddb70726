// The commands that talk to a hammer's series: ports, identify, download,
// delete-all; and version.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "ArgParser.h"
#include "BrelvantorVersion.h"
#include "CliApp.h"
#include "CliHammerSession.h"
#include "CliOutput.h"
#include "CliStrings.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "ProgressBar.h"
#include "TextTable.h"
#include "device/HexTrafficLog.h"
#include "device/PortTable.h"
#include "device/SeriesDecoder.h"
#include "doc/HammerDoc.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"
#include "report/ExportFile.h"
#include "report/SeriesTable.h"
#include "settings/AppSettings.h"
#include "text/Encoding.h"
#include "text/FileReplace.h"
#include "text/FileVersionInfo.h"
#include "text/StringTable.h"
#include "tools/HammerCommands.h"
#include "tools/ToolStrings.h"

namespace {

// The port option shared by identify, download and delete-all; like the other options here that
// take a value, it sets the third field, which the flags energy and yes leave false.
constexpr SOption kPortOption{"port", 'p', true};

// Fills the path and a reason text into the kIdFileNotWritten message and shows it as an error
// through the app's prompt.
void ShowFileNotWritten(CCliApp& app, const std::string& path, const std::string& reason) {
    Tools::ShowToolText(app.Prompt(), kIdFileNotWritten,
                        Tools::FormatToolString(kIdFileNotWritten, path, reason), Text::MsgIcon::Error);
}

// A file the command will write, checked before the hammer is touched: a
// download that cannot be saved is a download for nothing.
bool CanBeWritten(CCliApp& app, const std::string& file) {
    const std::filesystem::path target = Text::FollowLinks(Platform::PathFromUtf8(file));
    const std::filesystem::path folder = target.parent_path();
    std::error_code ec;
    // A bare file name has an empty parent and passes this check as it stands. Any other parent
    // must be an existing directory, else the refusal code is kSysNotFound. is_directory gets an
    // error_code, so a failed lookup counts as "not a directory" instead of throwing. For example,
    // 'out/p.zvh' with no folder 'out' is refused, while 'p.zvh' goes on to the route check.
    int refused = folder.empty() || std::filesystem::is_directory(folder, ec) ? 0 : Platform::kSysNotFound;
    Text::EWriteRoute route = Text::EWriteRoute::Replace;
    // ChooseWriteRoute runs only when the folder passed. Any nonzero code, from either step, is
    // turned into the shown reason by DescribeErrno.
    if (refused == 0) refused = Text::ChooseWriteRoute(target, route);
    if (refused == 0) return true;
    ShowFileNotWritten(app, file, Text::DescribeErrno(refused));
    return false;
}

// Returns 0 when there are no positionals, so the caller's `if (rc)` falls through. Otherwise it
// returns the usage error naming the first extra argument; for example, 'ports foo' gives
// "unexpected argument 'foo'".
int NoArguments(const CArgParser& parser, const char* command) {
    if (parser.Positionals().empty()) return kExitOk;
    return UsageError(command, "unexpected argument '" + parser.Positionals().front() + "'");
}

// A refusal and an unknown format keep their own exit codes. Every other device code counts as a
// communication failure.
int DownloadFailureExit(int code) {
    switch (code) {
        case Device::kDownloadRefused:
            return kExitRefused;
        case Device::kDownloadUnknownFormat:
            return kExitUnknownFormat;
        default:
            return kExitCommFailed;
    }
}

}  // namespace

// The help is built on the first call and the same object is returned after that; each Help
// function in these files works the same way.
const Text::HelpBlocks& HelpPorts() {
    static const Text::HelpBlocks help = {
        Text::Usage({"brelvantor-cli ports"}),
        Text::Paragraph(
            "Lists the serial port table: each port number with its device path and whether that device "
            "exists now. The table comes from BRELVANTOR_PORTS, else from the settings value SerialPorts, "
            "else from the existing /dev/ttyACM*, /dev/ttyUSB* and /dev/ttyS* numbered from 1.")};
    return help;
}

int CmdPorts(CCliApp& app, Args args) {
    (void)app;
    const Text::HelpBlocks& help = HelpPorts();
    CArgParser parser;
    int exit = 0;
    if (!ParseCommandArgs(parser, args, {}, "ports", help, exit)) return exit;
    if (const int rc = NoArguments(parser, "ports")) return rc;

    const Device::CPortTable table = Device::CPortTable::Current();
    CTextTable out({Tools::LoadToolString(kIdLabelPort), Tools::LoadToolString(kIdLabelDevicePath),
                    Tools::LoadToolString(kIdLabelExists)});
    for (const auto& entry : table.Entries()) {
        // Each port is shown as COM followed by its number, so entry 3 shows as COM3, next to its
        // UTF-8 device path.
        out.AddRow({Text::Widen("COM" + std::to_string(entry.Number)), Text::FromUtf8(entry.Path),
                    Tools::LoadToolString(table.Exists(entry.Number) ? kIdYes : kIdNo)});
    }
    Cli::Out(out.Render());
    return kExitOk;
}

const Text::HelpBlocks& HelpIdentify() {
    static const Text::HelpBlocks help = {
        Text::Usage({"brelvantor-cli identify [--port P]"}),
        Text::Paragraph("Identifies the hammer and prints its device type, serial number, versions, hardware "
                        "revision and signature, and the port it answered on."),
        Text::Heading("Options"),
        Text::List({{"-p, --port P", "port number, device path or IP:host:port (default: scan)"}})};
    return help;
}

int CmdIdentify(CCliApp& app, Args args) {
    const Text::HelpBlocks& help = HelpIdentify();
    static const SOption options[] = {kPortOption};
    CArgParser parser;
    int exit = 0;
    if (!ParseCommandArgs(parser, args, options, "identify", help, exit)) return exit;
    if (const int rc = NoArguments(parser, "identify")) return rc;

    // ConnectOrFail returns 0 once connected, or the exit code to give up with. link.Hammer() is
    // used only after it returned 0.
    CCliHammerSession link(app.Prompt());
    if (const int rc = ConnectOrFail(link, parser, "identify")) return rc;
    std::string text = Cli::TerminalText(link.Hammer()->GetInfoText());
    // A line break is added only when the info text is non-empty and lacks a final one, so the
    // port line starts on its own line.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += Cli::TerminalText(Tools::FormatToolString(kIdPortLine, link.PortText())) + "\n";
    Cli::Out(text);
    return kExitOk;
}

const Text::HelpBlocks& HelpDownload() {
    static const Text::HelpBlocks help = {
        Text::Usage({"brelvantor-cli download -o PROJECT [--port P] [--export TEXTFILE] [--raw FILE] [--log "
                     "FILE] [--energy]"}),
        Text::Paragraph("Downloads every series of the hammer into a new project file: sets the hammer's "
                        "clock, registers the curves of its slots C1 to C3 with the local curve library, "
                        "downloads (with a progress bar when standard error is a terminal) and saves the "
                        "project. The project file is written only when series came; an existing file is "
                        "replaced as a whole or not at all. The series stay on the hammer."),
        Text::Heading("Options"),
        Text::List({{"-o, --output PROJECT", "the project file (.zvh) to write"},
                    {"-p, --port P", "port number, device path or IP:host:port (default: scan)"},
                    {"--export FILE", "also write the table export text (UTF-16) of the series"},
                    {"--energy", "with the energy column in the export"},
                    {"--raw FILE",
                     "keep the download reply bytes as they came, for support (written whenever the hammer "
                     "sent a reply)"},
                    {"--log FILE", "write every byte exchanged with the hammer as readable hex"}})};
    return help;
}

int CmdDownload(CCliApp& app, Args args) {
    const Text::HelpBlocks& help = HelpDownload();
    static const SOption options[] = {kPortOption,      {"output", 'o', true}, {"export", 0, true},
                                      {"raw", 0, true}, {"log", 0, true},      {"energy", 0, false}};
    CArgParser parser;
    int exit = 0;
    if (!ParseCommandArgs(parser, args, options, "download", help, exit)) return exit;
    if (const int rc = NoArguments(parser, "download")) return rc;
    const std::string output = parser.Value("output").value_or("");
    if (output.empty()) return UsageError("download", "the project file (-o PROJECT) is missing");
    std::vector<SNamedFile> outputs;
    // Every named output is checked before any connection is made, and the first one that fails
    // ends the command with kExitWriteFailed. Each file is recorded under the option spelling used
    // in messages: '-o', '--export', '--raw' or '--log'.
    for (const char* name : {"output", "export", "raw", "log"}) {
        const auto file = parser.Value(name);
        if (!file) continue;
        if (!CanBeWritten(app, *file)) return kExitWriteFailed;
        outputs.push_back({name == std::string("output") ? "-o" : std::string("--") + name, *file});
    }
    // Two outputs in one file would leave only the last one written.
    if (const int rc = SameFileError("download", outputs)) return rc;

    // logFile is declared before log, and both before link. On return the session is destroyed
    // first, then the hex log, then the stream that was handed to it.
    std::ofstream logFile;
    std::unique_ptr<Device::CHexTrafficLog> log;
    if (const auto logPath = parser.Value("log")) {
        // The log grows while the hammer talks, so it is written in place.
        logFile.open(Platform::PathFromUtf8(*logPath), std::ios::binary | std::ios::trunc);
        if (!logFile) {
            ShowFileNotWritten(app, *logPath, std::strerror(errno));
            return kExitWriteFailed;
        }
        log = std::make_unique<Device::CHexTrafficLog>(logFile);
    }

    CHammerDoc doc(app.Prompt());
    doc.SetEnergyDisplay(parser.Has("energy"));
    CCliHammerSession link(app.Prompt(), log.get());
    if (const int rc = ConnectOrFail(link, parser, "download")) return rc;

    CProgressBar bar(Tools::LoadToolString(kIdPleaseWait));
    // Registers bar.Finish to run before the prompt's output, so a message printed during the
    // download does not land inside the bar's line. The bar is finished again right after the
    // download.
    app.Prompt().SetBeforeOutput([&bar] { bar.Finish(); });
    const Tools::TDownloadOutcome outcome =
        Tools::DownloadAllSeries(*link.Hammer(), doc, app.Prompt(), &bar, std::time(nullptr));
    bar.Finish();

    int result = kExitOk;
    // The reply bytes matter most when the download could not be read.
    if (const auto rawPath = parser.Value("raw"); rawPath && link.Hammer()->HasReply()) {
        const auto& reply = link.Hammer()->Reply();
        if (const int error = Text::ReplaceFile(
                Platform::PathFromUtf8(*rawPath),
                std::string_view(reinterpret_cast<const char*>(reply.data()), reply.size()))) {
            ShowFileNotWritten(app, *rawPath, Text::DescribeErrno(error));
            result = kExitWriteFailed;
        }
    }
    if (outcome.disconnect) link.Disconnect();

    // Every result except SeriesTaken returns before the save, so no project file is written
    // without series. Only ClockNotSet and DownloadFailed show a message here.
    switch (outcome.result) {
        case Tools::EDownloadResult::ClockNotSet:
            Tools::ShowToolMessage(app.Prompt(), kIdClockNotSet, Text::MsgIcon::Error);
            return kExitCommFailed;
        case Tools::EDownloadResult::NoDownloadSupport:
            return kExitNotSupported;
        case Tools::EDownloadResult::SlotsUnreadable:
        case Tools::EDownloadResult::IdentificationUnreadable:
            return kExitCommFailed;
        case Tools::EDownloadResult::DownloadFailed:
            Tools::ShowToolText(app.Prompt(), kIdDownloadCode,
                                Tools::FormatToolString(kIdDownloadCode, outcome.code), Text::MsgIcon::Error);
            return DownloadFailureExit(outcome.code);
        case Tools::EDownloadResult::NoSeries:
            return kExitNoSeries;
        case Tools::EDownloadResult::SeriesTaken:
            break;
    }

    // The document shows its own message when the project cannot be saved.
    if (!doc.SaveProject(Platform::PathFromUtf8(output))) return kExitWriteFailed;
    Tools::ShowToolText(app.Prompt(), kIdDownloaded,
                        Tools::FormatToolString(kIdDownloaded, outcome.seriesCount, output),
                        Text::MsgIcon::Information);
    // The export is written only after the project was saved. A failed export leaves the saved
    // project in place and makes the exit code kExitWriteFailed, as a failed raw write does.
    if (const auto exportPath = parser.Value("export")) {
        const Report::CSeriesTable table(
            {.energyDisplay = doc.IsEnergyDisplay(), .dtFormat = app.DtFormat()});
        const Report::TExportFileResult written =
            Report::WriteExportFile(Platform::PathFromUtf8(*exportPath), table.ExportText(doc.WorkingData()));
        if (!written) {
            Tools::ShowToolText(app.Prompt(), kIdExportNotWritten,
                                Text::FormatString(kIdExportNotWritten, *exportPath, written.reason),
                                Text::MsgIcon::Error);
            result = kExitWriteFailed;
        }
    }
    return result;
}

const Text::HelpBlocks& HelpDeleteAll() {
    static const Text::HelpBlocks help = {
        Text::Usage({"brelvantor-cli delete-all [--port P] [--yes]"}),
        Text::Paragraph(
            "Deletes every series on the hammer. Asks first on a terminal; without a terminal nothing is "
            "deleted unless --yes is given. Download the series first: they cannot be brought back."),
        Text::Heading("Options"),
        Text::List({{"-p, --port P", "port number, device path or IP:host:port (default: scan)"},
                    {"-y, --yes", "delete without asking"}})};
    return help;
}

int CmdDeleteAll(CCliApp& app, Args args) {
    const Text::HelpBlocks& help = HelpDeleteAll();
    static const SOption options[] = {kPortOption, {"yes", 'y', false}};
    CArgParser parser;
    int exit = 0;
    if (!ParseCommandArgs(parser, args, options, "delete-all", help, exit)) return exit;
    if (const int rc = NoArguments(parser, "delete-all")) return rc;

    CCliHammerSession link(app.Prompt());
    if (const int rc = ConnectOrFail(link, parser, "delete-all")) {
        // When the connection fails for any reason other than a usage error, a "not connected"
        // warning is shown as well. A usage error returns its code without it.
        if (rc != kExitUsage)
            Text::ShowMessageId(app.Prompt(), Tools::kIdNotConnected, Text::MsgIcon::Warning);
        return rc;
    }
    // --yes is set on the prompt before the delete starts, so the prompt assumes yes for any
    // question DeleteAllSeriesOnHammer asks.
    app.Prompt().SetAssumeYes(parser.Has("yes"));
    // Only a declined delete falls through to the code below. A failed delete exits with
    // kExitRefused.
    switch (Tools::DeleteAllSeriesOnHammer(*link.Hammer(), app.Prompt())) {
        case Tools::EDeleteResult::Deleted:
            return kExitOk;
        case Tools::EDeleteResult::Failed:
            return kExitRefused;
        case Tools::EDeleteResult::Declined:
            break;
    }
    // The warning appears only when the question went unanswered. An explicit no exits with the
    // same code and no message.
    if (app.Prompt().QuestionUnanswered())
        Tools::ShowToolMessage(app.Prompt(), kIdNotConfirmed, Text::MsgIcon::Warning);
    return kExitNotConfirmed;
}

const Text::HelpBlocks& HelpVersion() {
    static const Text::HelpBlocks help = {
        Text::Usage({"brelvantor-cli version"}),
        Text::Paragraph(
            "Prints the program's version, and the language module in use when the settings select one.")};
    return help;
}

int CmdVersion(CCliApp& app, Args args) {
    const Text::HelpBlocks& help = HelpVersion();
    CArgParser parser;
    int exit = 0;
    if (!ParseCommandArgs(parser, args, {}, "version", help, exit)) return exit;
    if (const int rc = NoArguments(parser, "version")) return rc;
    // BRELVANTOR_VERSION_TEXT has to expand to a string literal, because it is joined to its
    // neighbours by literal concatenation.
    std::string text = "brelvantor-cli " BRELVANTOR_VERSION_TEXT "\n";
    const Settings::CAppSettings& settings = app.AppSettings();
    // The second line appears only with a loaded module. It gives the module's InternalName and
    // file version from its version resource, then its file name in brackets.
    if (settings.IsLanguageModuleLoaded()) {
        const Text::CFileVersionInfo& info = settings.ResourceVersionInfo();
        text += Cli::Utf8(info.Get(u"InternalName")) + " " + Cli::Utf8(info.FileVersion().ToText()) + " (" +
                Cli::Utf8(settings.LanguageFile()) + ")\n";
    }
    Cli::Out(text);
    return kExitOk;
}
