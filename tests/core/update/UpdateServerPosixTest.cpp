// The update checks against a real FTP server on 127.0.0.1. The server is a
// Linux program started by fork: on Windows, tests/wine/update_check.sh drives
// the session the same way through brelvantor-cli.exe under Wine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "core/text/TempDir.h"
#include "device/Contents.h"
#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "support/FtpServer.h"
#include "support/HttpsServer.h"
#include "support/ScriptedPrompt.h"
#include "support/TestCertificate.h"
#include "support/TestSigner.h"
#include "support/Vsftpd.h"
#include "text/Encoding.h"
#include "text/StringTable.h"
#include "update/TrustedKeys.h"
#include "update/UpdateChecks.h"
#include "update/UpdateServer.h"
#include "update/UpdateServerSession.h"
#include "update/UpdateStrings.h"

namespace {

using Update::CFtpDownload;
using Update::CSha256;
using Update::CUpdateServerSession;

const std::string kFolder = "ZvUpgrade/Brelvantor/";

std::string Bytes(std::size_t n, unsigned seed = 1) {
    std::string s(n, '\0');
    unsigned x = seed;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return s;
}

// Runs a download to its end the way its owners do.
CFtpDownload::EState RunToEnd(CFtpDownload& download) {
    while (download.Step(CFtpDownload::ChunkSize(download.Size())) == CFtpDownload::EState::Running) {
    }
    return download.State();
}

class UpdateServer : public ::testing::Test {
  protected:
    CTempDir dir;
    std::unique_ptr<CFtpServer> server;
    CScriptedPrompt prompt;
    // The release key as far as these tests go: trusted through the environment.
    CTestSigner signer;
    std::string m_oldKeys;

    void SetUp() override {
        const char* old = std::getenv(Update::kKeysEnvironmentVariable);
        m_oldKeys = old ? old : "";
        setenv(Update::kKeysEnvironmentVariable, signer.WriteKeyFile(dir / "keys.pub").c_str(), 1);
    }
    void TearDown() override { setenv(Update::kKeysEnvironmentVariable, m_oldKeys.c_str(), 1); }

    void Start(CFtpServer::SOptions options = {}) {
        server = std::make_unique<CFtpServer>(dir / "srv", options);
    }
    // Installers and packages go up signed, as a release is.
    void Put(const std::string& name, const std::string& bytes, const std::string& folder = kFolder) {
        server->Put(folder + name, bytes);
        const CVersion v = CTestSigner::VersionOf(name);
        if (!v.IsNone()) server->Put(folder + name + ".minisig", signer.SignFor(name, bytes, v));
    }
    void PutUnsigned(const std::string& name, const std::string& bytes, const std::string& folder = kFolder) {
        server->Put(folder + name, bytes);
    }
    // The signature of a file of the session's folder, checked.
    static Update::SSignedFile Signed(CUpdateServerSession& session, const std::string& name) {
        const auto signature = Update::CheckSignatureFile(session, name, CTestSigner::VersionOf(name));
        EXPECT_TRUE(signature) << name << ": " << Text::ToUtf8(session.LastError());
        return signature.value_or(Update::SSignedFile{});
    }
    std::filesystem::path Local() {
        std::filesystem::create_directories(dir / "local");
        return dir / "local";
    }
};

TEST_F(UpdateServer, FindsTheNumericallyNewestInstaller) {
    Start();
    Put("Brelvantor_V_2_2_0_0.deb", "current");
    Put("Brelvantor_V_2_3_0_0.deb", "two-three");
    Put("Brelvantor_V_2_10_0_0.deb", Bytes(1234));
    Put("Brelvantor_V_3_0_0_0.DEB", "upper case");
    Put("Brelvantor_V_beta.deb", "unparsable");
    // A folder named like an installer is passed over.
    std::filesystem::create_directories(server->Root() / kFolder / "Brelvantor_V_4_0_0_0.deb");
    // So is an empty file, as an upload to the server that broke off leaves it:
    // it would be offered, "downloaded" at once and started.
    Put("Brelvantor_V_5_0_0_0.deb", "");

    CUpdateServerSession session(server->Url(), &prompt);
    const auto search = Update::SearchInstaller(session, "Brelvantor", CVersion(2, 2, 0, 0), ".deb");
    EXPECT_TRUE(search.connected);
    ASSERT_TRUE(search.installer);
    EXPECT_EQ(search.installer->name, "Brelvantor_V_2_10_0_0.deb");
    EXPECT_EQ(search.installer->version, CVersion(2, 10, 0, 0));
    EXPECT_EQ(search.installer->size, 1234u);
    EXPECT_FALSE(search.installer->digestName);
    EXPECT_TRUE(prompt.shown.empty());

    // The listing is fresh each time: what the server has now counts.
    Put("Brelvantor_V_2_11_0_0.deb", "newer");
    EXPECT_EQ(Update::BackgroundInstallerCheck(session, "Brelvantor", CVersion(2, 2, 0, 0)),
              CVersion(2, 11, 0, 0));
    // Nothing newer than what runs.
    EXPECT_EQ(Update::BackgroundInstallerCheck(session, "Brelvantor", CVersion(2, 11, 0, 0)), CVersion());
}

TEST_F(UpdateServer, EmptyAndMissingFolders) {
    Start();
    std::filesystem::create_directories(server->Root() / kFolder);
    // An address without a scheme is an FTP server's, as the update server
    // always is (the system's guess would be a web server's).
    const std::string url = server->Url();
    for (const std::string& address : {url, url.substr(url.find("://") + 3)}) {
        CUpdateServerSession session(address, &prompt);
        const auto search = Update::SearchInstaller(session, "Brelvantor", CVersion(1, 0, 0, 0));
        EXPECT_TRUE(search.connected) << address << ": " << Text::ToUtf8(session.LastError());
        EXPECT_FALSE(search.installer);
        EXPECT_TRUE(session.IsOpen());
    }
    ASSERT_TRUE(prompt.shown.empty());
    // A missing folder is named in the failure, shown while errors are shown.
    CUpdateServerSession session(server->Url(), &prompt);
    EXPECT_FALSE(session.Open("Nothing"));
    EXPECT_EQ(session.LastErrorId(), Update::kIdFolderMissing);
    EXPECT_EQ(session.LastError(), Text::FormatString(Update::kIdFolderMissing, "./ZvUpgrade/Nothing/"));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].textId, Update::kIdFolderMissing);
    EXPECT_EQ(prompt.shown[0].icon, Text::MsgIcon::Error);
    EXPECT_FALSE(session.IsOpen());
    // The background check shows nothing and reports nothing.
    EXPECT_EQ(Update::BackgroundInstallerCheck(session, "Nothing", CVersion()), CVersion());
    EXPECT_EQ(prompt.shown.size(), 1u);
    EXPECT_TRUE(session.ShowErrors());
}

TEST_F(UpdateServer, AListingThatFailsIsNotNothingNewer) {
    Start();
    Put("Brelvantor_V_2_0_0_0.deb", "x");
    // The server breaks down while it lists the folder.
    server->ListExtra(kFolder, {"not json"});
    CUpdateServerSession session(server->Url(), &prompt);
    const auto search = Update::SearchInstaller(session, "Brelvantor", CVersion(1, 0, 0, 0));
    EXPECT_TRUE(search.connected);
    EXPECT_FALSE(search.listed);
    EXPECT_FALSE(search.installer);
    EXPECT_FALSE(session.LastError().empty());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].icon, Text::MsgIcon::Error);
}

TEST_F(UpdateServer, ConnectionFailuresCarryTheSystemTextAndNumber) {
    Start();
    Put("Brelvantor_V_9_0_0_0.deb", "x");
    struct SCase {
        const char* what;
        std::string url;
        int code;
    } const cases[] = {
        {"wrong password", server->Url("wrong"), 67},
        {"nobody listening", "ftp://update:pw@127.0.0.1:1/", 7},
        {"not an FTP address", "file:///etc/", 1},
    };
    for (const auto& c : cases) {
        CScriptedPrompt shown;
        CUpdateServerSession session(c.url, &shown);
        EXPECT_FALSE(session.Open("Brelvantor")) << c.what;
        const std::u16string number = Text::FormatString(Update::kIdErrorNumber, c.code);
        const std::u16string& text = session.LastError();
        ASSERT_GE(text.size(), number.size() + 2) << c.what;
        EXPECT_EQ(text.substr(text.size() - number.size()), number) << c.what;
        EXPECT_EQ(text[text.size() - number.size() - 1], u' ') << c.what;
        ASSERT_EQ(shown.shown.size(), 1u) << c.what;
        EXPECT_EQ(shown.shown[0].icon, Text::MsgIcon::Error);
        // Never the password in what the user sees.
        EXPECT_EQ(text.find(u"s3cret"), std::u16string::npos);
        EXPECT_EQ(Update::BackgroundInstallerCheck(session, "Brelvantor", CVersion()), CVersion()) << c.what;
        EXPECT_EQ(shown.shown.size(), 1u) << c.what;
    }
}

TEST_F(UpdateServer, DownloadChecksSizeAndDigest) {
    Start();
    const std::string good = Bytes(300000, 7);
    Put("Brelvantor_V_2_0_0_0.deb", good);
    Put("Brelvantor_V_2_0_0_0.deb.sha256",
        CSha256::ToHex(CSha256::Of(good)) + "  Brelvantor_V_2_0_0_0.deb\n");
    Put("Brelvantor_V_1_9_0_0.deb", Bytes(1000, 8));
    Put("Brelvantor_V_1_9_0_0.deb.sha256", CSha256::ToHex(CSha256::Of("something else")) + "\n");
    Put("Brelvantor_V_1_8_0_0.deb", Bytes(10, 9));
    Put("Brelvantor_V_1_8_0_0.deb.sha256", "not a digest\n");

    struct SCase {
        CVersion current;
        const char* name;
        CFtpDownload::EState state;
        unsigned failure;
    } const cases[] = {
        {CVersion(1, 0, 0, 0), "Brelvantor_V_2_0_0_0.deb", CFtpDownload::EState::Done, 0},
        {CVersion(1, 0, 0, 0), "Brelvantor_V_1_9_0_0.deb", CFtpDownload::EState::Failed,
         Update::kIdDigestMismatch},
        {CVersion(1, 0, 0, 0), "Brelvantor_V_1_8_0_0.deb", CFtpDownload::EState::Failed,
         Update::kIdDigestUnreadable},
    };
    for (const auto& c : cases) {
        CScriptedPrompt shown;
        CUpdateServerSession session(server->Url(), &shown);
        ASSERT_TRUE(session.Open("Brelvantor"));
        Update::SInstaller installer{
            c.name, *session.FileSize(c.name), CVersion(), std::string(c.name) + ".sha256", {}};
        const auto target = Local() / c.name;
        bool ok = true;
        const auto digest = Update::FetchInstallerDigest(session, installer, ok);
        if (!ok) {
            EXPECT_EQ(session.LastErrorId(), c.failure) << c.name;
            EXPECT_FALSE(std::filesystem::exists(target));
            continue;
        }
        ASSERT_TRUE(digest) << c.name;
        auto download =
            session.StartDownload(c.name, installer.size, target, Signed(session, c.name), digest);
        ASSERT_TRUE(download);
        EXPECT_EQ(RunToEnd(*download), c.state) << c.name;
        if (c.state == CFtpDownload::EState::Done) {
            EXPECT_EQ(CTempDir::Read(target), good);
            EXPECT_TRUE(shown.shown.empty());
        } else {
            EXPECT_FALSE(std::filesystem::exists(target)) << c.name;
            EXPECT_EQ(session.LastErrorId(), c.failure) << c.name;
            ASSERT_EQ(shown.ShownIds(), std::vector<unsigned>{c.failure});
        }
        auto part = target;
        part += ".part";
        EXPECT_FALSE(std::filesystem::exists(part)) << c.name;
    }
}

// FTPS both ways against a certificate of our own: the login works with the
// authority named, the certificate is checked without it, and "ftpes://" never
// falls back to plain FTP. (Listing and download over FTPS are covered against
// vsftpd below.)
TEST_F(UpdateServer, FtpsImplicitAndExplicitWithTheCertificateChecked) {
    const STestCertificate tls(dir.Path());
    struct SCase {
        const char* tls;
        const char* scheme;
    } const cases[] = {{"implicit", "ftps"}, {"explicit", "ftpes"}, {"explicit", "FTPES"}};
    for (const auto& c : cases) {
        server = std::make_unique<CFtpServer>(dir / "srv", CFtpServer::SOptions{},
                                              CFtpServer::STls{c.tls, tls.both});
        Put("Brelvantor_V_2_0_0_0.deb", "x");
        {
            const CCaFileScope ca(std::nullopt);
            CScriptedPrompt shown;
            CUpdateServerSession session(server->Url(CFtpServer::kPassword, c.scheme), &shown);
            EXPECT_FALSE(session.Open("Brelvantor")) << c.scheme << ": an unknown authority is refused";
            EXPECT_EQ(shown.shown.size(), 1u) << c.scheme;
        }
        const CCaFileScope ca(tls.cert);
        CScriptedPrompt shown;
        CUpdateServerSession session(server->Url(CFtpServer::kPassword, c.scheme), &shown);
        EXPECT_TRUE(session.Open("Brelvantor")) << c.scheme << ": " << Text::ToUtf8(session.LastError());
        EXPECT_TRUE(shown.shown.empty()) << c.scheme;
        server.reset();
    }
    // A plain server: "ftpes://" stops rather than sending the password in clear.
    Start();
    Put("Brelvantor_V_2_0_0_0.deb", "x");
    CScriptedPrompt shown;
    CUpdateServerSession session(server->Url(CFtpServer::kPassword, "ftpes"), &shown);
    EXPECT_FALSE(session.Open("Brelvantor"));
    EXPECT_EQ(shown.shown.size(), 1u);
}

// A link where the partial file goes is never written through: the file it
// points to stays as it was, and the download lands beside it as a file.
TEST_F(UpdateServer, DownloadNeverWritesThroughALinkAtThePartialFile) {
    Start();
    const std::string good = Bytes(5000);
    Put("Brelvantor_V_2_0_0_0.deb", good);
    const auto victim = dir / "victim";
    {
        std::ofstream out(victim, std::ios::binary);
        out << "keep me";
    }
    const auto target = Local() / "Brelvantor_V_2_0_0_0.deb";
    std::filesystem::create_symlink(victim, Local() / "Brelvantor_V_2_0_0_0.deb.part");
    CUpdateServerSession session(server->Url(), &prompt);
    ASSERT_TRUE(session.Open("Brelvantor"));
    auto download = session.StartDownload("Brelvantor_V_2_0_0_0.deb", good.size(), target,
                                          Signed(session, "Brelvantor_V_2_0_0_0.deb"), std::nullopt);
    ASSERT_TRUE(download);
    EXPECT_EQ(RunToEnd(*download), CFtpDownload::EState::Done);
    EXPECT_EQ(CTempDir::Read(victim), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(target));
    EXPECT_EQ(CTempDir::Read(target), good);
}

TEST_F(UpdateServer, MoreBytesThanListedIsAFailure) {
    Start();
    Put("Brelvantor_V_2_0_0_0.deb", Bytes(5000));
    CUpdateServerSession session(server->Url(), &prompt);
    ASSERT_TRUE(session.Open("Brelvantor"));
    const auto size = session.FileSize("Brelvantor_V_2_0_0_0.deb");
    ASSERT_EQ(size, 5000u);
    // The file grows between the listing and the download.
    Put("Brelvantor_V_2_0_0_0.deb", Bytes(200000));
    const auto target = Local() / "Brelvantor_V_2_0_0_0.deb";
    auto download = session.StartDownload("Brelvantor_V_2_0_0_0.deb", *size, target,
                                          Signed(session, "Brelvantor_V_2_0_0_0.deb"), std::nullopt);
    ASSERT_TRUE(download);
    EXPECT_EQ(RunToEnd(*download), CFtpDownload::EState::Failed);
    EXPECT_LE(download->Received(), 5000u);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::is_empty(Local()));
    EXPECT_EQ(session.LastErrorId(), Update::kIdSizeMismatch);
}

TEST_F(UpdateServer, ServerGoingAwayMidTransferRemovesThePartialFile) {
    Start({.dieAfter = 100000});
    Put("Brelvantor_V_2_0_0_0.deb", Bytes(400000));
    CUpdateServerSession session(server->Url(), &prompt);
    ASSERT_TRUE(session.Open("Brelvantor"));
    const auto target = Local() / "Brelvantor_V_2_0_0_0.deb";
    auto download = session.StartDownload("Brelvantor_V_2_0_0_0.deb", 400000, target,
                                          Signed(session, "Brelvantor_V_2_0_0_0.deb"), std::nullopt);
    ASSERT_TRUE(download);
    EXPECT_EQ(RunToEnd(*download), CFtpDownload::EState::Failed);
    EXPECT_TRUE(server->WaitExited());
    EXPECT_LT(download->Received(), 400000u);
    EXPECT_TRUE(std::filesystem::is_empty(Local()));
    EXPECT_EQ(session.LastErrorId(), Update::kIdSizeMismatch);
    const std::u16string& text = download->FailureText();
    EXPECT_EQ(text.rfind(Text::LoadString(Update::kIdUnknownDownloadError), 0), 0u);
    EXPECT_NE(text.find(u"400000"), std::u16string::npos);
    ASSERT_EQ(prompt.ShownIds(), std::vector<unsigned>{Update::kIdSizeMismatch});
    // The connection is gone, and the session says so.
    EXPECT_FALSE(session.IsOpen());
}

TEST_F(UpdateServer, CancelAndLocalFailures) {
    Start();
    Put("Brelvantor_V_2_0_0_0.deb", Bytes(2000000));
    CUpdateServerSession session(server->Url(), &prompt);
    ASSERT_TRUE(session.Open("Brelvantor"));
    const auto target = Local() / "Brelvantor_V_2_0_0_0.deb";
    {
        auto download = session.StartDownload("Brelvantor_V_2_0_0_0.deb", 2000000, target,
                                              Signed(session, "Brelvantor_V_2_0_0_0.deb"), std::nullopt);
        ASSERT_TRUE(download);
        while (download->Received() == 0 && download->Step(1) == CFtpDownload::EState::Running) {
        }
        download->Cancel();
        EXPECT_TRUE(std::filesystem::is_empty(Local()));
    }
    // A target whose folder cannot take it: the caller is told so and may ask
    // for another place.
    bool localFailed = false;
    EXPECT_FALSE(session.StartDownload("Brelvantor_V_2_0_0_0.deb", 2000000, dir / "no" / "such" / "x.deb",
                                       Signed(session, "Brelvantor_V_2_0_0_0.deb"), std::nullopt,
                                       &localFailed));
    EXPECT_TRUE(localFailed);
    EXPECT_EQ(session.LastErrorId(), Update::kIdLocalWriteFailed);
    // Unsafe names are never fetched or written.
    localFailed = true;
    EXPECT_FALSE(
        session.StartDownload("../Brelvantor_V_2_0_0_0.deb", 1, target, {}, std::nullopt, &localFailed));
    EXPECT_FALSE(localFailed);
    EXPECT_FALSE(session.FileSize("../ZvUpgrade/Brelvantor/Brelvantor_V_2_0_0_0.deb"));
    // The session still works after all this.
    auto again = session.StartDownload("Brelvantor_V_2_0_0_0.deb", 2000000, target,
                                       Signed(session, "Brelvantor_V_2_0_0_0.deb"), std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_EQ(RunToEnd(*again), CFtpDownload::EState::Done);
    EXPECT_EQ(std::filesystem::file_size(target), 2000000u);
}

TEST_F(UpdateServer, EachStepTakesAboutOneChunk) {
    // However fast the line, a step hands over about one chunk, so that the
    // window stays responsive between steps.
    Start();
    const std::string bytes = Bytes(3000000, 3);
    Put("Brelvantor_V_2_0_0_0.deb", bytes);
    CUpdateServerSession session(server->Url(), &prompt);
    ASSERT_TRUE(session.Open("Brelvantor"));
    const auto target = Local() / "Brelvantor_V_2_0_0_0.deb";
    auto download = session.StartDownload("Brelvantor_V_2_0_0_0.deb", bytes.size(), target,
                                          Signed(session, "Brelvantor_V_2_0_0_0.deb"), std::nullopt);
    ASSERT_TRUE(download);
    const std::uint64_t chunk = CFtpDownload::ChunkSize(bytes.size());
    EXPECT_GE(chunk, 64u * 1024);
    constexpr std::uint64_t kOneBuffer = 16 * 1024;  // libcurl hands data over in pieces up to this
    std::uint64_t before = 0;
    while (download->Step(chunk) == CFtpDownload::EState::Running) {
        EXPECT_LE(download->Received() - before, chunk + kOneBuffer);
        before = download->Received();
    }
    EXPECT_EQ(download->State(), CFtpDownload::EState::Done);
    EXPECT_EQ(CTempDir::Read(target), bytes);
}

TEST_F(UpdateServer, HostileNamesAndALargeListing) {
    Start();
    std::filesystem::create_directories(server->Root() / kFolder);
    std::vector<std::string> extra{R"("../Brelvantor_V_9_0_0_0.deb")", R"("sub/Brelvantor_V_9_1_0_0.deb")",
                                   R"("..\\Brelvantor_V_9_2_0_0.deb")", R"("Brelvantor\u0001_V_9_3_0_0.deb")",
                                   R"("/tmp/Brelvantor_V_9_4_0_0.deb")"};
    for (int i = 0; i < 10000; ++i)
        extra.push_back("\"Other_" + std::to_string(i) +
                        (i % 2 ? "_V_1_" + std::to_string(i) + ".deb\"" : ".txt\""));
    server->ListExtra(kFolder, extra);
    Put("Brelvantor_V_2_5_0_0.deb", "the real one");

    CUpdateServerSession session(server->Url(), &prompt);
    ASSERT_TRUE(session.Open("Brelvantor"));
    const auto names = session.List();
    ASSERT_TRUE(names);
    EXPECT_EQ(names->size(), 10007u);  // with the real one's signature
    session.Close();
    const auto search = Update::SearchInstaller(session, "Brelvantor", CVersion(2, 0, 0, 0), ".deb");
    ASSERT_TRUE(search.installer);
    EXPECT_EQ(search.installer->name, "Brelvantor_V_2_5_0_0.deb");
    EXPECT_EQ(search.installer->size, 12u);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(UpdateServer, FirmwareCheckAndFailureCounter) {
    Start();
    const std::string folder = "ZvUpgrade/05010000/";
    Put("TB-V2.0.0_FW.lod", "fw", folder);
    Put("TB-V1.0.0_FW.lod", "old", folder);
    Put("TB-V3.0.0_FW.LOD", "upper", folder);
    Put("TB_V4.0.0_FW.lod", "no -V", folder);
    Put("TB-V5.0.0_OS.lod", "os", folder);

    Device::CContents installed;
    Device::SContentEntry app;
    app.Kind = Device::kContentApplication;
    app.Version = CVersion(1, 5, 0, 0);
    installed.Add(app);

    Settings::CSettingsStore store(dir / "settings");
    const std::u16string key = Update::FirmwareSettingsKey(u"Brelvantor");
    ASSERT_TRUE((Update::TFailureCounter{100, 100}).Store(store, key));

    // Reached: the counter starts again.
    CUpdateServerSession session(server->Url(), &prompt);
    auto check = Update::RunFirmwareCheck(session, 0x05010000, installed, &store, key);
    EXPECT_TRUE(check.connected);
    EXPECT_FALSE(check.remind);
    EXPECT_EQ(check.newest.firmware, CVersion(2, 0, 0, 0));
    EXPECT_EQ(check.newest.os, CVersion());
    EXPECT_EQ(Text::FormatString(Update::kIdUpdateFirmware, check.newest.firmware.ToString3()),
              u"Update Talvenbrecker to version 2.0.0");
    EXPECT_EQ(Update::TFailureCounter::Load(store, key), (Update::TFailureCounter{0, 100}));

    // Not reached with 100 of 100 failures stored: the reminder is due now.
    ASSERT_TRUE((Update::TFailureCounter{100, 100}).Store(store, key));
    CUpdateServerSession wrong(server->Url("wrong"), &prompt);
    check = Update::RunFirmwareCheck(wrong, 0x05010000, installed, &store, key);
    EXPECT_FALSE(check.connected);
    EXPECT_TRUE(check.remind);
    EXPECT_EQ(store.ReadValue(key, u"FwUpdateFailCount")->text, u"0");
    EXPECT_EQ(store.ReadValue(key, u"FwUpdateFailCountMax")->text, u"50");
    check = Update::RunFirmwareCheck(wrong, 0x05010000, installed, &store, key);
    EXPECT_FALSE(check.remind);
    EXPECT_EQ(store.ReadValue(key, u"FwUpdateFailCount")->text, u"1");
    // The check never shows the session's failures itself.
    EXPECT_TRUE(prompt.shown.empty());
    const auto reminder = Update::ReminderMessage(u"Talvenbrecker PCL");
    EXPECT_EQ(reminder.textId, Update::kIdReminder);
    EXPECT_EQ(reminder.icon, Text::MsgIcon::Information);
    EXPECT_NE(reminder.text.find(u"for the Talvenbrecker PCL device"), std::u16string::npos);
}

}  // namespace

namespace {

// How the signature beside the newest installer or package is made.
enum class ESig {
    Valid,
    Legacy,
    WrongKey,
    LabKey,
    TamperedFile,
    Truncated,
    Malformed,
    OtherFile,
    OtherVersion,
    ForgedComment,
    Missing
};

struct SSigCase {
    const char* what;
    ESig sig;
    bool offered;      // the newest one is offered (else the older signed one is)
    bool kept;         // a download of it keeps the file
    unsigned refused;  // the reason it is passed over, or the download's failure
};

const SSigCase kSigCases[] = {
    {"valid", ESig::Valid, true, true, 0},
    {"valid, signed the old way", ESig::Legacy, true, true, 0},
    {"wrong key", ESig::WrongKey, false, false, Update::kIdUntrustedKey},
    {"lab key", ESig::LabKey, true, true, 0},
    {"tampered file", ESig::TamperedFile, true, false, Update::kIdSignatureMismatch},
    {"truncated signature", ESig::Truncated, false, false, Update::kIdSignatureUnreadable},
    {"malformed signature", ESig::Malformed, false, false, Update::kIdSignatureUnreadable},
    {"signature of another file", ESig::OtherFile, false, false, Update::kIdSignatureForOther},
    {"trusted comment with another version", ESig::OtherVersion, false, false, Update::kIdSignatureForOther},
    {"trusted comment changed", ESig::ForgedComment, false, false, Update::kIdSignatureTampered},
    {"missing", ESig::Missing, false, false, Update::kIdNoSignature},
};

}  // namespace

class UpdateSignatures : public UpdateServer {
  protected:
    CTestSigner stranger;
    CTestSigner lab;
    std::optional<Settings::CSettingsStore> store;

    void SetUp() override {
        UpdateServer::SetUp();
        // The lab's key is trusted through the settings value UpdateKeys.
        store.emplace(dir / "settings");
        const std::u16string key = Text::LoadString(Settings::kIdSettingsKey);
        ASSERT_TRUE(store->OpenKey(key, true));
        ASSERT_TRUE(store->WriteValue(
            key, Settings::TSettingsValue::String(Update::kKeysSettingsValue,
                                                  lab.WriteKeyFile(dir / "lab.pub").u16string())));
    }

    // Puts `name` with `bytes` on the server and a signature made as `how` says.
    void PutWith(ESig how, const std::string& name, const std::string& bytes, CVersion v,
                 const std::string& folder) {
        std::string sig;
        switch (how) {
            case ESig::Valid:
                sig = signer.SignFor(name, bytes, v);
                break;
            case ESig::Legacy:
                sig = signer.SignFor(name, bytes, v, true);
                break;
            case ESig::WrongKey:
                sig = stranger.SignFor(name, bytes, v);
                break;
            case ESig::LabKey:
                sig = lab.SignFor(name, bytes, v);
                break;
            case ESig::TamperedFile:
                sig = signer.SignFor(name, bytes + "!", v);
                break;
            case ESig::Truncated:
                sig = signer.SignFor(name, bytes, v).substr(0, 100);
                break;
            case ESig::Malformed: {
                sig = signer.SignFor(name, bytes, v);
                sig[sig.find('\n') + 5] = '*';
                break;
            }
            case ESig::OtherFile:
                sig = signer.SignFor("Other" + name, bytes, v);
                break;
            case ESig::OtherVersion:
                sig = signer.Sign(bytes, Update::TrustedCommentFor(name, CVersion(1, 0, 0, 0)));
                break;
            case ESig::ForgedComment: {
                sig = signer.SignFor(name, bytes, CVersion(1, 0, 0, 0));
                const std::string from = "version=1.0.0.0",
                                  to = Text::ToUtf8(v.ToString4()).insert(0, "version=");
                sig.replace(sig.find(from), from.size(), to);
                break;
            }
            case ESig::Missing:
                break;
        }
        server->Put(folder + name, bytes);
        if (how != ESig::Missing) server->Put(folder + name + ".minisig", sig);
    }
};

// What is offered, kept and started depends on the signature alone: an
// installer is offered only with a signature by a trusted key for its name and
// version, and kept (and so started by the wizard) only when the whole file
// matches it; an older signed installer is offered in its place. The same
// rules choose the firmware package offered.
TEST_F(UpdateSignatures, TableOfCasesForInstallersAndFirmwarePackages) {
    Start();
    const std::string bytes = Bytes(70000, 5);
    const std::string installer = "Brelvantor_V_2_0_0_0.deb";
    const std::string package = "TB-V2.0.0_FW.lod";
    const std::string fwFolder = "ZvUpgrade/05010000/";
    Device::CContents installed;
    Device::SContentEntry app;
    app.Kind = Device::kContentApplication;
    app.Version = CVersion(1, 5, 0, 0);
    installed.Add(app);

    for (const SSigCase& c : kSigCases) {
        std::filesystem::remove_all(server->Root());
        std::filesystem::remove_all(Local());
        Put("Brelvantor_V_1_8_0_0.deb", "older, signed");
        PutWith(c.sig, installer, bytes, CVersion(2, 0, 0, 0), kFolder);
        Put("TB-V1.8.0_FW.lod", "older firmware", fwFolder);
        PutWith(c.sig, package, bytes, CVersion(2, 0, 0, 0), fwFolder);

        CScriptedPrompt shown;
        CUpdateServerSession session(server->Url(), &shown);
        session.SetTrustedKeys(Update::TrustedKeys(&*store));
        const auto search = Update::SearchInstaller(session, "Brelvantor", CVersion(1, 0, 0, 0), ".deb");
        ASSERT_TRUE(search.installer) << c.what;
        EXPECT_EQ(search.installer->name, c.offered ? installer : "Brelvantor_V_1_8_0_0.deb") << c.what;
        EXPECT_EQ(search.refusedId, c.offered ? 0u : c.refused) << c.what;
        // A reason is named beside what is offered, never shown as an error box.
        EXPECT_TRUE(shown.shown.empty()) << c.what;
        if (c.offered) {
            const auto target = Local() / installer;
            auto download = session.StartDownload(installer, search.installer->size, target,
                                                  search.installer->signature, std::nullopt);
            ASSERT_TRUE(download) << c.what;
            EXPECT_EQ(RunToEnd(*download), c.kept ? CFtpDownload::EState::Done : CFtpDownload::EState::Failed)
                << c.what;
            EXPECT_EQ(std::filesystem::exists(target), c.kept) << c.what;
            if (!c.kept) {
                EXPECT_EQ(shown.ShownIds(), std::vector<unsigned>{c.refused}) << c.what;
            }
            EXPECT_EQ(std::filesystem::directory_iterator(Local()) == std::filesystem::directory_iterator(),
                      !c.kept)
                << c.what << ": nothing but the file itself stays";
        }
        session.Close();

        const auto firmware = Update::RunFirmwareCheck(session, 0x05010000, installed, nullptr, u"");
        EXPECT_TRUE(firmware.connected) << c.what;
        EXPECT_EQ(firmware.newest.firmware, c.kept ? CVersion(2, 0, 0, 0) : CVersion(1, 8, 0, 0)) << c.what;
    }

    // Nothing else signed: the refused installer is the session's failure,
    // shown while errors are shown.
    std::filesystem::remove_all(server->Root());
    PutWith(ESig::WrongKey, installer, bytes, CVersion(2, 0, 0, 0), kFolder);
    CScriptedPrompt shown;
    CUpdateServerSession session(server->Url(), &shown);
    const auto search = Update::SearchInstaller(session, "Brelvantor", CVersion(1, 0, 0, 0), ".deb");
    EXPECT_TRUE(search.listed);
    EXPECT_FALSE(search.installer);
    EXPECT_EQ(shown.ShownIds(), std::vector<unsigned>{Update::kIdUntrustedKey});
    EXPECT_NE(session.LastError().find(Text::FromUtf8(Update::KeyIdText(
                  Update::ParseSignature(CTempDir::Read(server->Root() / kFolder / (installer + ".minisig")))
                      ->keyId))),
              std::u16string::npos);
    EXPECT_EQ(Update::BackgroundInstallerCheck(session, "Brelvantor", CVersion(1, 0, 0, 0)), CVersion());
}

// A pipe at the partial file's name would hold the download forever waiting
// for a reader: it is refused at once and left where it is.
TEST_F(UpdateServer, APipeAtThePartialFileIsRefusedAtOnce) {
    Start();
    Put("Brelvantor_V_2_0_0_0.deb", Bytes(5000));
    const auto target = Local() / "Brelvantor_V_2_0_0_0.deb";
    auto part = target;
    part += ".part";
    ASSERT_EQ(::mkfifo(part.c_str(), 0600), 0);
    CUpdateServerSession session(server->Url(), &prompt);
    ASSERT_TRUE(session.Open("Brelvantor"));
    bool localFailed = false;
    EXPECT_FALSE(session.StartDownload("Brelvantor_V_2_0_0_0.deb", 5000, target,
                                       Signed(session, "Brelvantor_V_2_0_0_0.deb"), std::nullopt,
                                       &localFailed));
    EXPECT_TRUE(localFailed);
    EXPECT_EQ(session.LastErrorId(), Update::kIdPartNotAFile);
    EXPECT_TRUE(std::filesystem::is_fifo(part));
    EXPECT_FALSE(std::filesystem::exists(target));
}
namespace {

// FTPS as servers are commonly set up: vsftpd insists that the data connection
// resumes the control connection's TLS session. Listing and download both
// need a data connection, so both are checked, byte for byte.
TEST_F(UpdateServer, FtpsWithSessionReuseListsAndDownloads) {
    const STestCertificate tls(dir.Path());
    const CCaFileScope ca(tls.cert);
    const std::string installer = Bytes(700000, 11);
    for (const bool implicit : {true, false}) {
        const auto serverDir = dir / (implicit ? "implicit" : "explicit");
        CVsftpd vsftpd(serverDir, tls.cert, tls.key, implicit);
        vsftpd.Put(kFolder + "Brelvantor_V_2_0_0_0.deb", installer);
        vsftpd.Put(kFolder + "Brelvantor_V_2_0_0_0.deb.minisig",
                   signer.SignFor("Brelvantor_V_2_0_0_0.deb", installer, CVersion(2, 0, 0, 0)));
        vsftpd.Put(kFolder + "Brelvantor_V_1_5_0_0.deb", "older");
        const std::string scheme = implicit ? "ftps" : "ftpes";
        CUpdateServerSession session(vsftpd.Url(scheme), &prompt);
        const auto search = Update::SearchInstaller(session, "Brelvantor", CVersion(1, 0, 0, 0), ".deb");
        ASSERT_TRUE(search.listed) << scheme << ": " << Text::ToUtf8(session.LastError());
        ASSERT_TRUE(search.installer) << scheme;
        EXPECT_EQ(search.installer->name, "Brelvantor_V_2_0_0_0.deb");
        EXPECT_EQ(search.installer->size, installer.size());
        const auto names = session.List();
        ASSERT_TRUE(names) << scheme;
        EXPECT_EQ(std::set<std::string>(names->begin(), names->end()),
                  (std::set<std::string>{"Brelvantor_V_1_5_0_0.deb", "Brelvantor_V_2_0_0_0.deb",
                                         "Brelvantor_V_2_0_0_0.deb.minisig"}));
        const auto target = Local() / (scheme + ".deb");
        auto download = session.StartDownload(search.installer->name, search.installer->size, target,
                                              search.installer->signature, std::nullopt);
        ASSERT_TRUE(download);
        EXPECT_EQ(RunToEnd(*download), CFtpDownload::EState::Done)
            << scheme << ": " << Text::ToUtf8(session.LastError());
        EXPECT_EQ(CTempDir::Read(target), installer) << scheme;
        EXPECT_EQ(session.Fetch("Brelvantor_V_1_5_0_0.deb", 100), "older") << scheme;
        EXPECT_TRUE(prompt.shown.empty()) << scheme;
    }
}

// A web server's folder lists its files in index.txt; everything else is as
// over FTP, and only HTTPS is spoken.
TEST_F(UpdateServer, HttpsFolderListedByIndex) {
    const STestCertificate tls(dir.Path());
    CHttpsServer web(dir / "web", tls.both, dir / "web.log");
    const std::string installer = Bytes(400000, 5);
    web.Put(kFolder + "Brelvantor_V_2_0_0_0.deb", installer);
    web.Put(kFolder + "Brelvantor_V_2_0_0_0.deb.minisig",
            signer.SignFor("Brelvantor_V_2_0_0_0.deb", installer, CVersion(2, 0, 0, 0)));
    web.Put(kFolder + "Brelvantor_V_1_5_0_0.deb", "older");
    web.Put("ZvUpgrade/Secret/Brelvantor_V_9_9_0_0.deb", "outside the folder");
    // Windows and Unix line ends, blank lines, a byte order mark, names that
    // are not safe, one far too long, and a newer name the server has no file for.
    web.Put(kFolder + "index.txt",
            "\xEF\xBB\xBF"
            "Brelvantor_V_1_5_0_0.deb\r\n\r\n\n"
            "../Secret/Brelvantor_V_9_9_0_0.deb\r\n"
            "Brelvantor_V_2_0_0_0.deb\n"
            "Brelvantor_V_2_0_0_0.deb.minisig\n" +
                std::string(5000, 'a') +
                "_V_8_0_0_0.deb\r\n"
                "Brelvantor_V_3_0_0_0.deb\r"
                "notes.txt");
    {
        const CCaFileScope ca(std::nullopt);
        CScriptedPrompt shown;
        CUpdateServerSession session(web.Url(), &shown);
        EXPECT_FALSE(session.Open("Brelvantor")) << "an unknown authority is refused";
        EXPECT_EQ(shown.shown.size(), 1u);
    }
    const CCaFileScope ca(tls.cert);
    CUpdateServerSession session(web.Url(), &prompt);
    EXPECT_TRUE(session.IsWeb());
    const auto search = Update::SearchInstaller(session, "Brelvantor", CVersion(1, 0, 0, 0), ".deb");
    ASSERT_TRUE(search.listed) << Text::ToUtf8(session.LastError());
    EXPECT_EQ(session.List(),
              (std::vector<std::string>{"Brelvantor_V_1_5_0_0.deb", "../Secret/Brelvantor_V_9_9_0_0.deb",
                                        "Brelvantor_V_2_0_0_0.deb", "Brelvantor_V_2_0_0_0.deb.minisig",
                                        "Brelvantor_V_3_0_0_0.deb", "notes.txt"}));
    ASSERT_TRUE(search.installer);
    EXPECT_EQ(search.installer->name, "Brelvantor_V_2_0_0_0.deb");
    EXPECT_EQ(search.installer->size, installer.size());
    const auto target = Local() / search.installer->name;
    auto download = session.StartDownload(search.installer->name, search.installer->size, target,
                                          search.installer->signature, std::nullopt);
    ASSERT_TRUE(download);
    EXPECT_EQ(RunToEnd(*download), CFtpDownload::EState::Done) << Text::ToUtf8(session.LastError());
    EXPECT_EQ(CTempDir::Read(target), installer);
    // A name the server has no file for is no file to fetch or download.
    EXPECT_FALSE(session.Fetch("Brelvantor_V_3_0_0_0.deb", 100));
    auto missing =
        session.StartDownload("Brelvantor_V_3_0_0_0.deb", 10, Local() / "missing.deb", {}, std::nullopt);
    ASSERT_TRUE(missing);
    EXPECT_EQ(RunToEnd(*missing), CFtpDownload::EState::Failed);
    EXPECT_FALSE(std::filesystem::exists(Local() / "missing.deb"));
    EXPECT_FALSE(std::filesystem::exists(Local() / "missing.deb.part"));
    // Nothing outside the folder was asked for.
    EXPECT_EQ(CTempDir::Read(dir / "web.log").find("Secret"), std::string::npos);

    // A folder without index.txt is missing; plain HTTP is refused.
    prompt.shown.clear();
    EXPECT_FALSE(session.Open("Nothing"));
    EXPECT_EQ(session.LastErrorId(), Update::kIdFolderMissing);
    std::string plain = web.Url();
    plain.replace(0, 5, "http");
    CUpdateServerSession clear(plain, &prompt);
    EXPECT_FALSE(clear.Open("Brelvantor"));
    EXPECT_NE(clear.LastError().find(Text::FormatString(Update::kIdErrorNumber, 1)), std::u16string::npos)
        << Text::ToUtf8(clear.LastError());
}

// A listing of many installer names the server has no size for ends after a
// few probes, newest first, counted at the server.
TEST_F(UpdateServer, ManyUnsizedNamesCostAtMostTenProbes) {
    CFtpServer::SHooks hooks;
    hooks.log = dir / "ftp.log";
    server = std::make_unique<CFtpServer>(dir / "srv", CFtpServer::SOptions{}, CFtpServer::STls{}, hooks);
    std::vector<std::string> extra;
    for (int i = 0; i < 500; ++i) extra.push_back("\"Brelvantor_V_3_" + std::to_string(i) + "_0_0.deb\"");
    server->ListExtra(kFolder, extra);
    Put("Brelvantor_V_2_0_0_0.deb", "a real one, but older than all the rest");
    CUpdateServerSession session(server->Url(), &prompt);
    const auto search = Update::SearchInstaller(session, "Brelvantor", CVersion(1, 0, 0, 0), ".deb");
    EXPECT_TRUE(search.listed);
    EXPECT_FALSE(search.installer);
    session.Close();
    std::istringstream log(CTempDir::Read(dir / "ftp.log"));
    std::vector<std::string> probed;
    for (std::string line; std::getline(log, line);)
        if (const auto at = line.find("<- SIZE "); at != std::string::npos)
            probed.push_back(line.substr(at + 8));
    ASSERT_EQ(probed.size(), Update::kMaxProbes);
    EXPECT_EQ(probed.front(), "Brelvantor_V_3_499_0_0.deb");
}

// A server that trickles its listing forever: the search ends at its deadline
// as a failure (not as "nothing newer"), and the abort flag ends it at once.
TEST_F(UpdateServer, ATricklingListingEndsAtTheDeadlineOrTheAbortFlag) {
    CFtpServer::SHooks hooks;
    hooks.trickle = 40;
    server = std::make_unique<CFtpServer>(dir / "srv", CFtpServer::SOptions{}, CFtpServer::STls{}, hooks);
    Put("Brelvantor_V_2_0_0_0.deb", "x");
    {
        CUpdateServerSession session(server->Url(), &prompt);
        session.SetShowErrors(false);
        session.SetDeadline(std::chrono::seconds(1));
        const auto search = Update::SearchInstaller(session, "Brelvantor", CVersion(1, 0, 0, 0), ".deb");
        EXPECT_TRUE(search.connected);
        EXPECT_FALSE(search.listed);
        EXPECT_EQ(session.LastErrorId(), Update::kIdTimedOut);
        EXPECT_EQ(session.LastError(), u"The update server did not finish within 1 seconds.");
    }
    std::atomic<bool> abort{false};
    CUpdateServerSession session(server->Url(), &prompt);
    session.SetShowErrors(false);
    session.SetAbortFlag(&abort);
    std::thread stop([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        abort = true;
    });
    const auto search = Update::SearchInstaller(session, "Brelvantor", CVersion(1, 0, 0, 0), ".deb");
    stop.join();
    EXPECT_FALSE(search.listed);
    EXPECT_TRUE(prompt.shown.empty());
}

}  // namespace
