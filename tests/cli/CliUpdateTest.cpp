// update check, update download and firmware check against a real FTP server
// on 127.0.0.1 (and the simulated hammer for the firmware).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "CliTestSupport.h"
#include "settings/SettingsStore.h"
#include "support/FtpServer.h"
#include "support/HttpsServer.h"
#include "support/TestCertificate.h"
#include "support/TestSigner.h"
#include "update/Sha256.h"
#include "update/UpdateStrings.h"

namespace {

using namespace CliTest;

const std::string kFolder = "ZvUpgrade/Brelvantor/";
const std::string kFirmwareFolder = "ZvUpgrade/05010000/";  // the simulated L hammer's code

// Builds n bytes that repeat in a fixed pattern, so the same n always gives the same content and a
// size that is easy to check. Each byte is (i * 7919) >> 3 with only its low byte kept: i = 1
// gives 989, stored as 221.
std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7919) >> 3);
    return s;
}

// Loads a string resource by its id and turns it into UTF-8, so it can be compared with what the
// CLI prints.
std::string Text8(unsigned id) {
    return Text::ToUtf8(Text::LoadString(id));
}

// Each test starts its own server, and that server must be running before Put is called, because
// Put writes through it.
class CliUpdate : public CCliFixture {
  protected:
    // Points the CLI at this server through the environment and writes the signer's public key to
    // a file the CLI is told to trust. A test that later changes env["BRELVANTOR_UPDATE_SERVER"]
    // overrides only the server, not the keys.
    void StartServer(CFtpServer::SOptions options = {}) {
        server = std::make_unique<CFtpServer>(dir / "srv", options);
        env["BRELVANTOR_UPDATE_SERVER"] = server->Url();
        env["BRELVANTOR_UPDATE_KEYS"] = signer.WriteKeyFile(dir / "keys.pub").string();
    }
    // Installers and packages go up signed, as a release is.
    void Put(const std::string& relative, const std::string& bytes) {
        // The file is put first, and then a signature only when its name yields a version. If
        // there is no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole string is taken
        // as the name.
        server->Put(relative, bytes);
        const std::string name = relative.substr(relative.rfind('/') + 1);
        const CVersion v = CTestSigner::VersionOf(name);
        if (!v.IsNone()) server->Put(relative + ".minisig", signer.SignFor(name, bytes, v));
    }
    // Creates the output folder on each call, so a test can pass Out() as the -o argument before
    // anything has been downloaded.
    std::filesystem::path Out() {
        std::filesystem::create_directories(dir / "out");
        return dir / "out";
    }
    // Returns the value as the settings store has it. The tests dereference the result directly,
    // so they rely on the value having been written before.
    std::optional<Settings::TSettingsValue> Stored(const char16_t* name) {
        Settings::CSettingsStore store(Settings());
        return store.ReadValue(u"Software\\Tolvex\\Brelvantor\\Settings", name);
    }
    // Both values are written as strings. A failed ASSERT here ends only this helper, not the test
    // that called it.
    void StoreCounter(const char16_t* count, const char16_t* limit) {
        Settings::CSettingsStore store(Settings());
        const std::u16string key = u"Software\\Tolvex\\Brelvantor\\Settings";
        ASSERT_TRUE(store.OpenKey(key, true));
        ASSERT_TRUE(store.WriteValue(key, Settings::TSettingsValue::String(u"FwUpdateFailCount", count)));
        ASSERT_TRUE(store.WriteValue(key, Settings::TSettingsValue::String(u"FwUpdateFailCountMax", limit)));
    }

    // Stays null until StartServer runs.
    std::unique_ptr<CFtpServer> server;
    // One signer both signs the uploads and writes the key file, so signatures made through Put
    // verify against the keys the CLI is given.
    CTestSigner signer;
};

// Versions are compared part by part as numbers, so 2.10.0 beats 2.3.0. The upper-case .DEB name,
// although it carries 9.0.0, is not the one reported.
TEST_F(CliUpdate, CheckPrintsTheNewestInstallerOrNone) {
    StartServer();
    Put(kFolder + "Brelvantor_V_2_3_0_0.deb", "old");
    Put(kFolder + "Brelvantor_V_2_10_0_0.deb", Bytes(4321));
    Put(kFolder + "Brelvantor_V_9_0_0_0.DEB", "upper case");

    SRun run = Cli({"update", "check"});
    ASSERT_EQ(0, run.exitCode) << Describe(run);
    EXPECT_EQ(run.out, "Newest version on the server: 2.10.0 (Brelvantor_V_2_10_0_0.deb, 4321 bytes)\n");
    run = Cli({"update", "check", "--json"});
    ASSERT_EQ(0, run.exitCode) << Describe(run);
    EXPECT_EQ(
        run.out,
        "{\n  \"version\": \"2.10.0\",\n  \"file\": \"Brelvantor_V_2_10_0_0.deb\",\n  \"size\": 4321\n}\n");

    // An empty folder: nothing newer, still a success.
    std::filesystem::remove_all(server->Root() / kFolder);
    // The folder is recreated rather than left deleted: a missing folder is a different case with
    // exit code 15, while an empty one is a success.
    std::filesystem::create_directories(server->Root() / kFolder);
    run = Cli({"update", "check", "--json"});
    ASSERT_EQ(0, run.exitCode) << Describe(run);
    EXPECT_EQ(run.out, "{\n  \"version\": null,\n  \"file\": null,\n  \"size\": null\n}\n");
    run = Cli({"update", "check"});
    EXPECT_EQ(run.out, "There is no version of Brelvantor newer than 1.0.0 on the server.\n");
}

TEST_F(CliUpdate, ServerNotReachedHasItsOwnExitCode) {
    StartServer();
    // Only ZvUpgrade exists, so the first case reaches the server but not the Brelvantor folder
    // below it.
    std::filesystem::create_directories(server->Root() / "ZvUpgrade");
    struct SCase {
        const char* what;
        std::string url;
        std::string message;
    } const cases[] = {
        {"missing folder", server->Url(),
         Text::ToUtf8(Text::FormatString(Update::kIdFolderMissing, "./ZvUpgrade/Brelvantor/"))},
        {"wrong password", server->Url("wrong"), "(error 67)"},
        {"nobody listening", "ftp://a:b@127.0.0.1:1/", "(error 7)"},
    };
    for (const auto& c : cases) {
        env["BRELVANTOR_UPDATE_SERVER"] = c.url;
        const SRun run = Cli({"update", "check", "--json"});
        // Each way of not reaching the server gives exit code 15, and --json then prints nothing
        // on standard output.
        EXPECT_EQ(15, run.exitCode) << c.what << Describe(run);
        EXPECT_TRUE(run.out.empty()) << c.what;
        EXPECT_TRUE(Contains(run.err, c.message)) << c.what << Describe(run);
        // The bad URL uses the literal password "wrong", so finding that word in the error would
        // mean the password was printed.
        EXPECT_FALSE(Contains(run.err, "wrong")) << "the password shows: " << run.err;
    }
}

// The account of a mirror is configuration: a failing login's message and the
// log of the exchange never show the password, as written or as sent.
TEST_F(CliUpdate, ThePasswordIsNeverPrintedOrLogged) {
    StartServer();
    Put(kFolder + "Brelvantor_V_2_0_0_0.deb", "x");
    const auto log = dir / "exchange.log";
    for (const std::string& password : {std::string("Pw-s3cr3t-xyz"), std::string("Pw%2Dq7%40z")}) {
        env["BRELVANTOR_UPDATE_SERVER"] = server->Url(password);
        const SRun run = Cli({"update", "check", "--log", log.string()});
        EXPECT_EQ(15, run.exitCode) << Describe(run);
        const std::string logged = CTempDir::Read(log);
        // The log has to exist and show the login exchange with the password masked, along with
        // the server's refusal. Without that, the checks for absence below would prove nothing.
        EXPECT_TRUE(Contains(logged, "PASS ****")) << logged;
        EXPECT_TRUE(Contains(logged, "< 530")) << logged;
        for (const std::string& secret : {password, std::string("Pw-q7@z")}) {
            EXPECT_FALSE(Contains(logged, secret)) << logged;
            EXPECT_FALSE(Contains(run.err + run.out, secret)) << run.err;
        }
    }
    // A login that works logs no password either.
    env["BRELVANTOR_UPDATE_SERVER"] = server->Url();
    const SRun run = Cli({"update", "check", "--log", log.string()});
    EXPECT_EQ(0, run.exitCode) << Describe(run);
    // The .minisig name in the log shows that the successful run wrote a log of the listing, so
    // the check on the next line looks at a real exchange.
    EXPECT_TRUE(Contains(CTempDir::Read(log), "Brelvantor_V_2_0_0_0.deb.minisig"));
    EXPECT_FALSE(Contains(CTempDir::Read(log), CFtpServer::kPassword));
}

TEST_F(CliUpdate, ServerComesFromTheSettingsUnlessTheEnvironmentSaysOtherwise) {
    StartServer();
    Put(kFolder + "Brelvantor_V_3_0_0_0.deb", "three");
    {
        Settings::CSettingsStore store(Settings());
        const std::u16string key = u"Software\\Tolvex\\Brelvantor\\Settings";
        ASSERT_TRUE(store.OpenKey(key, true));
        ASSERT_TRUE(store.WriteValue(
            key, Settings::TSettingsValue::String(u"UpdateServer", Text::FromUtf8(server->Url()))));
    }
    // The variable is removed both from the fixture's map and from this process's environment, so
    // neither one can supply the server and only the stored setting remains.
    env.erase("BRELVANTOR_UPDATE_SERVER");
    ::unsetenv("BRELVANTOR_UPDATE_SERVER");
    SRun run = Cli({"update", "check", "--json"});
    ASSERT_EQ(0, run.exitCode) << Describe(run);
    EXPECT_TRUE(Contains(run.out, "\"3.0.0\""));
    // With the variable set again, its bad password wins over the correct setting and the check
    // fails with 15.
    env["BRELVANTOR_UPDATE_SERVER"] = server->Url("wrong");
    run = Cli({"update", "check", "--json"});
    EXPECT_EQ(15, run.exitCode) << Describe(run);
}

TEST_F(CliUpdate, DownloadKeepsOnlyACompleteCheckedFile) {
    StartServer();
    const std::string good = Bytes(700000);
    Put(kFolder + "Brelvantor_V_2_0_0_0.deb", good);
    // The digest file holds the hex SHA-256 of the file followed by a newline.
    Put(kFolder + "Brelvantor_V_2_0_0_0.deb.sha256",
        Update::CSha256::ToHex(Update::CSha256::Of(good)) + "\n");

    SRun run = Cli({"update", "download", "-o", Out().string(), "--json"});
    ASSERT_EQ(0, run.exitCode) << Describe(run);
    const auto file = Out() / "Brelvantor_V_2_0_0_0.deb";
    EXPECT_EQ(CTempDir::Read(file), good);
    EXPECT_TRUE(Contains(run.out, "\"path\": \"" + file.string() + "\"")) << run.out;
    std::filesystem::remove(file);

    // A checksum that does not match: nothing is kept.
    Put(kFolder + "Brelvantor_V_2_0_0_0.deb.sha256",
        Update::CSha256::ToHex(Update::CSha256::Of("other")) + "\n");
    run = Cli({"update", "download", "-o", Out().string()});
    // A digest mismatch gives 12 and leaves the output folder empty, with no partial file either.
    EXPECT_EQ(12, run.exitCode) << Describe(run);
    EXPECT_TRUE(std::filesystem::is_empty(Out()));
    // Only the first 20 bytes of the message text are compared, so whatever the message fills in
    // does not affect the match.
    EXPECT_TRUE(Contains(run.err, Text8(Update::kIdDigestMismatch).substr(0, 20))) << run.err;

    // A folder that does not exist, and a file where the folder should be:
    // the message names the folder as a folder.
    dir.Write("plain-file", "x");
    for (const std::string& folder : {(dir / "nowhere").string(), (dir / "plain-file").string()}) {
        run = Cli({"update", "download", "-o", folder});
        // A missing folder and a plain file in the folder's place both give exit code 5 and the
        // same message naming the path.
        EXPECT_EQ(5, run.exitCode) << Describe(run);
        EXPECT_TRUE(Contains(run.err, Text::ToUtf8(Tools::FormatToolString(62899, folder)))) << run.err;
    }
    // The CLI reports a missing output folder; it does not create one.
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}

// A web folder over HTTPS, trusted through the lab's own authority: checked
// and downloaded as over FTP; the same folder over plain HTTP is refused.
TEST_F(CliUpdate, HttpsFolderCheckedAndDownloaded) {
    // The certificate serves both as the server's own and, through BRELVANTOR_UPDATE_CA_FILE, as
    // the authority the CLI trusts.
    const STestCertificate tls(dir.Path());
    CHttpsServer web(dir / "web", tls.both);
    const std::string good = Bytes(300000);
    const std::string name = "Brelvantor_V_2_0_0_0.deb";
    web.Put(kFolder + name, good);
    web.Put(kFolder + name + ".minisig", signer.SignFor(name, good, CVersion(2, 0, 0, 0)));
    // Lines are separated by CRLF. The listing names the installer and its signature, so the
    // folder's content is known over HTTPS.
    web.Put(kFolder + "index.txt", name + "\r\n" + name + ".minisig\r\n");
    env["BRELVANTOR_UPDATE_SERVER"] = web.Url();
    env["BRELVANTOR_UPDATE_KEYS"] = signer.WriteKeyFile(dir / "keys.pub").string();
    env["BRELVANTOR_UPDATE_CA_FILE"] = tls.cert.string();

    SRun run = Cli({"update", "download", "-o", Out().string()});
    ASSERT_EQ(0, run.exitCode) << Describe(run);
    EXPECT_EQ(CTempDir::Read(Out() / name), good);

    std::string plain = web.Url();
    plain.replace(0, 5, "http");
    env["BRELVANTOR_UPDATE_SERVER"] = plain;
    run = Cli({"update", "check"});
    EXPECT_EQ(15, run.exitCode) << Describe(run);
}

TEST_F(CliUpdate, DownloadBrokenOffByTheServer) {
    // The server drops the connection after 200000 of the 900000 bytes. The message has to give
    // the full size and the file name, and nothing may be kept.
    StartServer({.dieAfter = 200000});
    Put(kFolder + "Brelvantor_V_2_0_0_0.deb", Bytes(900000));
    const SRun run = Cli({"update", "download", "-o", Out().string()});
    EXPECT_EQ(15, run.exitCode) << Describe(run);
    EXPECT_TRUE(std::filesystem::is_empty(Out()));
    EXPECT_TRUE(Contains(run.err, "of the 900000 bytes of Brelvantor_V_2_0_0_0.deb")) << run.err;
}

TEST_F(CliUpdate, FirmwareCheckAgainstTheSimulatedHammer) {
    StartServer();
    // The installed firmware 2.4.1 comes from the simulation file. Of these files, 2.5.0 is
    // expected as the newest firmware: 2.4.0 is older and the upper-case .LOD is not used. The
    // report still gives "os" as null despite the _OS file.
    Put(kFirmwareFolder + "TB-V2.5.0_FW.lod", "fw");
    Put(kFirmwareFolder + "TB-V2.4.0_FW.lod", "older");
    Put(kFirmwareFolder + "TB-V9.0.0_FW.LOD", "upper case");
    Put(kFirmwareFolder + "TB-V3.0.0_OS.lod", "os");
    StartSim("new-format-L.json");
    // The fail counter starts at 42, so the check below can see that a successful check resets it
    // to 0 while leaving the limit unchanged.
    StoreCounter(u"42", u"100");

    SRun run = Cli({"firmware", "check", "--port", "1", "--json"});
    ASSERT_EQ(0, run.exitCode) << Describe(run);
    EXPECT_EQ(run.out,
              "{\n  \"device\": \"Talvenbrecker PCL\",\n  \"device_code\": \"05010000\",\n"
              "  \"installed\": {\n    \"firmware\": \"2.4.1\",\n    \"os\": null\n  },\n"
              "  \"firmware\": \"2.5.0\",\n  \"os\": null\n}\n");
    EXPECT_EQ(Stored(u"FwUpdateFailCount")->text, u"0");
    EXPECT_EQ(Stored(u"FwUpdateFailCountMax")->text, u"100");

    run = Cli({"firmware", "check", "--port", "1"});
    ASSERT_EQ(0, run.exitCode) << Describe(run);
    EXPECT_TRUE(Contains(run.out, "05010000\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "2.5.0\n")) << run.out;

    // The server out of reach for the 101st time in a row: the reminder.
    StoreCounter(u"100", u"100");
    env["BRELVANTOR_UPDATE_SERVER"] = server->Url("wrong");
    run = Cli({"firmware", "check", "--port", "1", "--json"});
    EXPECT_EQ(15, run.exitCode) << Describe(run);
    EXPECT_TRUE(Contains(run.err, "for the Talvenbrecker PCL device")) << run.err;
    EXPECT_EQ(Stored(u"FwUpdateFailCount")->text, u"0");
    EXPECT_EQ(Stored(u"FwUpdateFailCountMax")->text, u"50");
    run = Cli({"firmware", "check", "--port", "1", "--json"});
    EXPECT_EQ(15, run.exitCode) << Describe(run);
    EXPECT_FALSE(Contains(run.err, "for the Talvenbrecker PCL device")) << run.err;
    EXPECT_EQ(Stored(u"FwUpdateFailCount")->text, u"1");
}

TEST_F(CliUpdate, FirmwareCheckOfAHammerThatGoesAwaySaysSo) {
    // Found on the port, then gone before its identification (1) or its device
    // code (2) was read again: the server is not asked, and the user is told.
    StartServer();
    // Fault 1 removes the device before its identification is read again, and fault 2 before its
    // device code is read again.
    for (const char* fault : {"gone-after=1", "gone-after=2"}) {
        SCOPED_TRACE(fault);
        StartSim("new-format-L.json", {"--fault", fault});
        StoreCounter(u"42", u"100");
        const SRun run = Cli({"firmware", "check", "--port", "1"});
        EXPECT_EQ(7, run.exitCode) << Describe(run);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_TRUE(Contains(run.err, "No Talvenbrecker answered on COM1 (")) << run.err;
        // A count still at 42 shows that the failed device read did not count as a server failure.
        EXPECT_EQ(Stored(u"FwUpdateFailCount")->text, u"42");
    }
}

// Nothing unsigned is offered or kept, and the message says why.
TEST_F(CliUpdate, OnlySignedInstallersAreOfferedAndKept) {
    StartServer();
    const std::string name = "Brelvantor_V_2_0_0_0.deb";
    // Uploaded straight through the server, bypassing Put, so no .minisig exists.
    server->Put(kFolder + name, Bytes(5000));
    SRun run = Cli({"update", "check", "--json"});
    // Even check refuses an unsigned installer, with code 12, and prints nothing on standard
    // output.
    EXPECT_EQ(12, run.exitCode) << Describe(run);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(
        Contains(run.err, Text::ToUtf8(Text::FormatString(Update::kIdNoSignature, name, name + ".minisig"))))
        << run.err;

    // Signed, but the file on the server is not what was signed.
    server->Put(kFolder + name + ".minisig", signer.SignFor(name, Bytes(4999) + "x", CVersion(2, 0, 0, 0)));
    run = Cli({"update", "check"});
    EXPECT_EQ(0, run.exitCode) << Describe(run);
    run = Cli({"update", "download", "-o", Out().string()});
    EXPECT_EQ(12, run.exitCode) << Describe(run);
    EXPECT_TRUE(std::filesystem::is_empty(Out()));
    EXPECT_TRUE(Contains(run.err, Text::ToUtf8(Text::FormatString(Update::kIdSignatureMismatch, name))))
        << run.err;
}

// Ctrl+C or SIGTERM in the middle of a download: the partial file goes, and
// the program ends by the signal.
TEST_F(CliUpdate, InterruptedDownloadRemovesThePartialFile) {
    // The throttled server keeps the 2000000-byte download running long enough for the signal to
    // arrive mid-transfer.
    StartServer({.throttle = 20000});
    Put(kFolder + "Brelvantor_V_2_0_0_0.deb", Bytes(2000000));
    const auto part = Out() / "Brelvantor_V_2_0_0_0.deb.part";
    for (const int sig : {SIGINT, SIGTERM}) {
        // Built before fork, so the child only has to exec.
        const std::vector<std::string> environment = Environment(env);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int null = ::open((dir / "cli-output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ExecChild(BRELVANTOR_CLI, {"update", "download", "-o", Out().string()}, environment);
        }
        // The transfer has begun once some bytes are in the partial file.
        std::error_code ec;
        // Polls for at most 3000 × 10 ms, about 30 s, until the .part file has data. The
        // error_code overloads keep a file that is missing or vanishing from throwing during the
        // poll.
        for (int i = 0;
             i < 3000 && !(std::filesystem::exists(part, ec) && std::filesystem::file_size(part, ec) > 0);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(std::filesystem::exists(part)) << CTempDir::Read(dir / "cli-output");
        ::kill(pid, sig);
        // The expected status is 128 plus the signal number, for example 130 for SIGINT and 143
        // for SIGTERM on Linux.
        EXPECT_EQ(WaitExit(pid), 128 + sig);
        EXPECT_TRUE(std::filesystem::is_empty(Out())) << sig;
        EXPECT_TRUE(Contains(CTempDir::Read(dir / "cli-output"), Text8(Update::kIdDownloadInterrupted)));
    }
}

TEST_F(CliUpdate, UsageErrors) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"update"},
                                                 {"update", "fetch"},
                                                 {"update", "check", "-o", "x"},
                                                 {"firmware"},
                                                 {"firmware", "check", "--port", "nothing:here"}}) {
        const SRun run = Cli(args);
        // Every malformed command line gives 2. The last argument identifies the failing case.
        EXPECT_EQ(2, run.exitCode) << args.back() << Describe(run);
    }
}

}  // namespace
