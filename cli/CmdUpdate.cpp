// update check | update download | firmware check: the update server from the
// command line, with the same rules as the desktop program.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "ArgParser.h"
#include "CliApp.h"
#include "CliHammerSession.h"
#include "CliOutput.h"
#include "CliStrings.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "JsonText.h"
#include "ProgressBar.h"
#include "TextTable.h"
#include "device/Contents.h"
#include "device/Identity.h"
#include "platform/Utf8Path.h"
#include "text/Encoding.h"
#include "text/FileVersionInfo.h"
#include "text/StringTable.h"
#include "tools/ToolStrings.h"
#include "update/TrustedKeys.h"
#include "update/UpdateChecks.h"
#include "update/UpdateServer.h"
#include "update/UpdateServerSession.h"
#include "update/UpdateStrings.h"

namespace {

constexpr unsigned kIdNewestOnServer = 62905;
constexpr unsigned kIdNothingNewer = 62906;
constexpr unsigned kIdDownloadedTo = 62907;
constexpr unsigned kIdLabelDeviceCode = 62908;
constexpr unsigned kIdLabelInstalledFirmware = 62909;
constexpr unsigned kIdLabelInstalledOs = 62910;
constexpr unsigned kIdLabelNewestFirmware = 62911;
constexpr unsigned kIdLabelNewestOs = 62912;
constexpr unsigned kIdNone = 62913;
constexpr unsigned kIdLabelDevice = 62914;
constexpr unsigned kIdDownloading = 22010;   // "Downloading %s"
constexpr unsigned kIdNoSuchFolder = 62899;  // "The folder %s does not exist or is not a folder. ..."

const Text::SHelpBlock kServerHelp = Text::Paragraph(
    "The update server is the settings value UpdateServer (an address such as "
    "ftp://user:password@host:21/; ftps:// for TLS; https:// for a web folder whose "
    "index.txt lists its files), or the environment variable "
    "BRELVANTOR_UPDATE_SERVER, which overrides it; without either, the maker's server. "
    "Signatures are trusted when made with the program's release keys or with a key "
    "in the minisign public-key file named by the settings value UpdateKeys or by "
    "BRELVANTOR_UPDATE_KEYS. Exit codes: 12 a signature or checksum that does not "
    "hold, 15 the server not reached.");

std::string ProductName() {
    return Text::ToUtf8(Text::CFileVersionInfo::Program().Get(u"ProductName"));
}

CVersion ProgramVersion() {
    const auto& p = Text::CFileVersionInfo::Program().ProductVersion().parts;
    return CVersion(p[0], p[1], p[2], p[3]);
}

void AppendVersion(std::string& out, CVersion v) {
    if (v.IsNone())
        out += "null";
    else
        Json::AppendString(out, v.ToString3());
}

std::u16string VersionText(CVersion v) {
    return v.IsNone() ? Text::LoadString(kIdNone) : v.ToString3();
}

void PrintInstaller(const std::optional<Update::SInstaller>& installer, bool json,
                    const std::filesystem::path* saved = nullptr) {
    if (json) {
        std::string out = "{\n";
        Json::AppendKey(out, 2, "version");
        AppendVersion(out, installer ? installer->version : CVersion());
        out += ",\n";
        Json::AppendKey(out, 2, "file");
        if (installer)
            Json::AppendString(out, installer->name);
        else
            out += "null";
        out += ",\n";
        Json::AppendKey(out, 2, "size");
        if (installer)
            Json::AppendInt(out, static_cast<std::int64_t>(installer->size));
        else
            out += "null";
        if (saved != nullptr) {
            out += ",\n";
            Json::AppendKey(out, 2, "path");
            Json::AppendString(out, saved->string());
        }
        out += "\n}\n";
        Cli::Out(out);
        return;
    }
    std::u16string line;
    if (installer)
        line = Text::FormatString(kIdNewestOnServer, installer->version.ToString3(), installer->name,
                                  std::to_string(installer->size));
    else
        line = Text::FormatString(kIdNothingNewer, ProductName(), ProgramVersion().ToString3());
    if (saved != nullptr) line += u"\n" + Text::FormatString(kIdDownloadedTo, saved->u16string());
    Cli::Out(Cli::TerminalText(line) + "\n");
}

// Ctrl+C and SIGTERM during a download stop it; the partial file goes and the
// program then ends by the same signal.
std::atomic<int> g_interrupt{0};
std::atomic<bool> g_abort{false};  // the session's abort flag: a wait on the server ends too
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int sig) {
    g_interrupt = sig;
    g_abort = true;
}

class CInterruptGuard {
  public:
    CInterruptGuard() {
        m_int = std::signal(SIGINT, OnInterrupt);
        m_term = std::signal(SIGTERM, OnInterrupt);
    }
    ~CInterruptGuard() {
        std::signal(SIGINT, m_int);
        std::signal(SIGTERM, m_term);
    }
    CInterruptGuard(const CInterruptGuard&) = delete;
    CInterruptGuard& operator=(const CInterruptGuard&) = delete;

  private:
    void (*m_int)(int);
    void (*m_term)(int);
};

// Downloads the installer found into `folder`; an exit code.
int Download(CCliApp& app, Update::CUpdateServerSession& session, const Update::SInstaller& installer,
             const std::filesystem::path& folder, bool json) {
    bool digestOk = true;
    const auto digest = Update::FetchInstallerDigest(session, installer, digestOk);
    if (!digestOk) return kExitCheckFailed;
    const std::filesystem::path target = folder / Platform::PathFromUtf8(installer.name);
    bool localFailed = false;
    auto download = session.StartDownload(installer.name, installer.size, target, installer.signature, digest,
                                          &localFailed);
    if (!download) return localFailed ? kExitWriteFailed : kExitServerUnreachable;

    CProgressBar bar(Text::FormatString(kIdDownloading, installer.name));
    app.Prompt().SetBeforeOutput([&bar] { bar.Finish(); });
    const std::uint64_t chunk = Update::CFtpDownload::ChunkSize(installer.size);
    while (g_interrupt == 0 && download->Step(chunk) == Update::CFtpDownload::EState::Running) {
        if (bar.IsProgressEnabled() && installer.size > 0)
            bar.OnProgress(static_cast<int>(download->Received() * 100 / installer.size), 1, 0);
    }
    if (const int sig = g_interrupt.load()) {
        download->Cancel();
        bar.Finish();
        Cli::ErrLine(Text::LoadString(Update::kIdDownloadInterrupted));
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    if (download->State() == Update::CFtpDownload::EState::Done && bar.IsProgressEnabled())
        bar.OnProgress(100, 1, 0);
    bar.Finish();
    app.Prompt().SetBeforeOutput({});
    if (download->State() != Update::CFtpDownload::EState::Done) {
        switch (session.LastErrorId()) {
            case Update::kIdDigestMismatch:
            case Update::kIdSignatureMismatch:
                return kExitCheckFailed;
            case Update::kIdLocalWriteFailed:
                return kExitWriteFailed;
            default:
                return kExitServerUnreachable;
        }
    }
    PrintInstaller(installer, json, &target);
    return kExitOk;
}

}  // namespace

const Text::HelpBlocks& HelpUpdate() {
    static const Text::HelpBlocks help = {
        Text::Usage({"brelvantor-cli update check [--json] [--log FILE]",
                     "brelvantor-cli update download [-o DIR] [--json] [--log FILE]"}),
        Text::Paragraph(
            "check looks on the update server for an installer of this program newer than the one running "
            "and prints its version, file name and size, or that there is none (exit 0 either way). download "
            "fetches that installer into DIR (default: the current folder) with a progress bar when standard "
            "error is a terminal. The file appears only complete and signed: an installer is offered only "
            "with its signature (<installer>.minisig, made with a trusted key for that file and version); "
            "when fewer or more bytes arrive than the server listed, the file does not match its signature, "
            "or a checksum file published beside it (<installer>.sha256) does not match, nothing is kept. "
            "Ctrl+C removes the partial file. The installer is not started."),
        Text::Heading("Options"),
        Text::List({{"-o, --output DIR", "the folder to download into"},
                    {"--json", "print the result as JSON: version (or null), file, size"},
                    {"--log FILE",
                     "write the exchange with the server (commands and replies, never the password) into FILE"}}),
        kServerHelp};
    return help;
}

const Text::HelpBlocks& HelpFirmware() {
    static const Text::HelpBlocks help = {
        Text::Usage({"brelvantor-cli firmware check [--port P] [--json]"}),
        Text::Paragraph(
            "Identifies the hammer and looks on the update server for firmware and operating-system packages "
            "newer than the ones installed. Prints the device type code, the installed versions and the "
            "newest "
            "versions on the server. Failed attempts to reach the server are counted as in the desktop "
            "program; after many of them in a row a reminder is shown."),
        Text::Heading("Options"),
        Text::List({{"-p, --port P", "port number, device path or IP:host:port (default: scan)"},
                    {"--json", "print the result as JSON: device_code, installed, firmware, os"}}),
        kServerHelp};
    return help;
}

int CmdUpdate(CCliApp& app, Args args) {
    static const SOption options[] = {{"output", 'o', true}, {"json", 0, false}, {"log", 0, true}};
    CArgParser parser;
    int exit = 0;
    if (!ParseCommandArgs(parser, args, options, "update", HelpUpdate(), exit)) return exit;
    const auto& p = parser.Positionals();
    if (p.empty() || (p.front() != "check" && p.front() != "download"))
        return UsageError(
            "update", p.empty() ? "say check or download" : "say check or download, not '" + p.front() + "'");
    if (p.size() > 1) return UsageError("update", "unexpected argument '" + p[1] + "'");
    const bool download = p.front() == "download";
    if (!download && parser.Has("output")) return UsageError("update", "update check takes no --output");
    const bool json = parser.Has("json");

    std::filesystem::path folder = Platform::PathFromUtf8(parser.Value("output").value_or("."));
    if (download) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            Tools::ShowToolText(app.Prompt(), kIdNoSuchFolder,
                                Tools::FormatToolString(kIdNoSuchFolder, folder.u16string()),
                                Text::MsgIcon::Error);
            return kExitWriteFailed;
        }
    }

    // Ctrl+C also ends the search; the download then removes its partial file.
    CInterruptGuard interrupts;
    std::ofstream log;  // outlives the session, which may still say something as it closes
    Update::CUpdateServerSession session(Update::ServerUrl(&app.Store()), &app.Prompt());
    session.SetTrustedKeys(Update::TrustedKeys(&app.Store()));
    session.SetAbortFlag(&g_abort);
    if (const auto logPath = parser.Value("log")) {
        log.open(Platform::PathFromUtf8(*logPath), std::ios::binary | std::ios::trunc);
        if (!log) {
            Tools::ShowToolText(app.Prompt(), Update::kIdLocalWriteFailed,
                                Text::FormatString(Update::kIdLocalWriteFailed, Text::FromUtf8(*logPath)),
                                Text::MsgIcon::Error);
            return kExitWriteFailed;
        }
        session.SetTrace([&log](std::string_view line) { log << line << '\n'; });
    }
    const auto search = Update::SearchInstaller(session, ProductName(), ProgramVersion());
    if (const int sig = g_interrupt.load()) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    if (!search.listed) return kExitServerUnreachable;
    // The newest installer was passed over for its signature: that is said
    // (shown already when nothing else is offered) and is no success.
    if (!search.installer && search.refusedId != 0) return kExitCheckFailed;
    if (search.installer && search.refusedId != 0) Cli::ErrLine(search.refused);
    if (!search.installer || !download) {
        PrintInstaller(search.installer, json);
        return kExitOk;
    }
    return Download(app, session, *search.installer, folder, json);
}

int CmdFirmware(CCliApp& app, Args args) {
    static const SOption options[] = {{"port", 'p', true}, {"json", 0, false}};
    CArgParser parser;
    int exit = 0;
    if (!ParseCommandArgs(parser, args, options, "firmware", HelpFirmware(), exit)) return exit;
    const auto& p = parser.Positionals();
    if (p.empty() || p.front() != "check")
        return UsageError("firmware", p.empty() ? "say check" : "say check, not '" + p.front() + "'");
    if (p.size() > 1) return UsageError("firmware", "unexpected argument '" + p[1] + "'");
    const bool json = parser.Has("json");

    CCliHammerSession link(app.Prompt());
    if (const int rc = ConnectOrFail(link, parser, "firmware")) return rc;
    Device::SShortIdentity identity;
    Device::CContents contents;
    const auto hammerGone = [&] {
        Tools::ShowToolText(app.Prompt(), kIdNoAnswerOn,
                            Tools::FormatToolString(kIdNoAnswerOn, link.PortText()), Text::MsgIcon::Error);
        return kExitCommFailed;
    };
    if (!link.Hammer()->Identify(identity) || !link.Hammer()->GetContents(contents)) return hammerGone();
    const std::uint32_t code = link.Hammer()->GetDeviceCode();
    if (code == 0xFFFFFFFFu) return hammerGone();
    // The server is not the hammer's business: let it go before waiting on the network.
    link.Disconnect();

    Update::CUpdateServerSession session(Update::ServerUrl(&app.Store()), &app.Prompt());
    session.SetTrustedKeys(Update::TrustedKeys(&app.Store()));
    const std::u16string key = Update::FirmwareSettingsKey(Text::FromUtf8(ProductName()));
    const auto check = Update::RunFirmwareCheck(session, code, contents, &app.Store(), key);
    if (!check.connected) {
        Cli::ErrLine(session.LastError());
        if (check.remind)
            app.Prompt().ShowMessage(Update::ReminderMessage(Text::FromCp1252(identity.DeviceType)));
        return kExitServerUnreachable;
    }

    CVersion installedFirmware, installedOs;
    if (const auto* e = contents.Find(Update::kPackageFirmware)) installedFirmware = e->Version;
    if (const auto* e = contents.Find(Update::kPackageOs)) installedOs = e->Version;
    const std::string folder = Update::DeviceFolder(code);
    if (json) {
        std::string out = "{\n";
        Json::AppendKey(out, 2, "device");
        Json::AppendString(out, Text::FromCp1252(identity.DeviceType));
        out += ",\n";
        Json::AppendKey(out, 2, "device_code");
        Json::AppendString(out, folder);
        out += ",\n";
        Json::AppendKey(out, 2, "installed");
        out += "{\n";
        Json::AppendKey(out, 4, "firmware");
        AppendVersion(out, installedFirmware);
        out += ",\n";
        Json::AppendKey(out, 4, "os");
        AppendVersion(out, installedOs);
        out += "\n  },\n";
        Json::AppendKey(out, 2, "firmware");
        AppendVersion(out, check.newest.firmware);
        out += ",\n";
        Json::AppendKey(out, 2, "os");
        AppendVersion(out, check.newest.os);
        out += "\n}\n";
        Cli::Out(out);
        return kExitOk;
    }
    Cli::Out(LabelledLines({{Text::LoadString(kIdLabelDevice), Text::FromCp1252(identity.DeviceType)},
                            {Text::LoadString(kIdLabelDeviceCode), Text::Widen(folder)},
                            {Text::LoadString(kIdLabelInstalledFirmware), VersionText(installedFirmware)},
                            {Text::LoadString(kIdLabelInstalledOs), VersionText(installedOs)},
                            {Text::LoadString(kIdLabelNewestFirmware), VersionText(check.newest.firmware)},
                            {Text::LoadString(kIdLabelNewestOs), VersionText(check.newest.os)}}));
    return kExitOk;
}
