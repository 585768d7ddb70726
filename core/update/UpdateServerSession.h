#pragma once
// The connection to the update server over FTP (or FTPS where the address says
// so), in passive mode, or over HTTPS, on libcurl. A session works in one
// folder at a time, "./ZvUpgrade/<sub-folder>/": it lists it (always afresh
// from the server), asks for a file's size, fetches small files and downloads
// large ones in steps. A web server has no listings of its own: there a folder
// lists its file names one per line in "index.txt".
//
// All transfers of a session share one TLS session, so that FTPS servers that
// insist on the data connection resuming the control connection's session
// (as many do by default) accept the listing and the download.
//
// Every failure sets the last failure text; with the show-errors switch on (as
// it is at creation) the text is also shown to the user as an error message.
// Names from the server are used only when IsSafeServerName accepts them.
//
// One thread at a time; an abort flag (SetAbortFlag) set from any other thread
// ends the operation in progress as a failure within a fraction of a second.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NativeFile.h"
#include "update/Minisign.h"
#include "update/Sha256.h"

namespace Text {
class IUserPrompt;
}

namespace Update {

class CFtpDownload;

class CUpdateServerSession {
  public:
    // Longest listing taken from the server; a longer one is a failure.
    static constexpr std::size_t kMaxListingBytes = 16u << 20;
    // Longest line of an index.txt that can be a name; longer ones are skipped.
    static constexpr std::size_t kMaxListedName = 1024;
    // Overall limits, however slowly a server keeps sending: a listing, a
    // size probe, and every other exchange (login, folder check, small file).
    // Past them the operation fails with kIdTimedOut.
    static constexpr std::chrono::seconds kListingDeadline{60};
    static constexpr std::chrono::seconds kProbeDeadline{15};
    static constexpr std::chrono::seconds kExchangeDeadline{30};
    using Clock = std::chrono::steady_clock;

    // `serverUrl` as ServerUrl gives it; failures are shown through `prompt`
    // (may be null: nothing is shown).
    explicit CUpdateServerSession(std::string serverUrl, Text::IUserPrompt* prompt = nullptr);
    ~CUpdateServerSession();
    CUpdateServerSession(const CUpdateServerSession&) = delete;
    CUpdateServerSession& operator=(const CUpdateServerSession&) = delete;

    void SetShowErrors(bool on) { m_showErrors = on; }
    bool ShowErrors() const { return m_showErrors; }
    void SetAbortFlag(const std::atomic<bool>* abort) { m_abort = abort; }
    // The keys a signature must be made with: the built-in ones and the
    // environment's at first (TrustedKeys without settings).
    void SetTrustedKeys(std::vector<SPublicKey> keys) { m_keys = std::move(keys); }
    // Every exchange with the server as readable lines (what libcurl does, the
    // commands and the replies; never the data) for a log. The password of the
    // address never appears in them, nor in any failure text.
    using Trace = std::function<void(std::string_view line)>;
    void SetTrace(Trace trace);
    const std::vector<SPublicKey>& Keys() const { return m_keys; }
    // A deadline over every operation until it is lifted (a whole search);
    // nothing lifts it. Downloads have none: their stall check is their limit.
    void SetDeadline(std::optional<std::chrono::seconds> within);
    std::optional<Clock::time_point> Deadline() const { return m_deadline; }
    bool DeadlinePassed() const { return m_deadline && Clock::now() >= *m_deadline; }

    // The server address as given (with its account, never for messages).
    const std::string& Address() const { return m_address; }
    // Whether the server is a web server (its folders list in index.txt).
    bool IsWeb() const { return m_web; }

    // Closes an earlier connection, connects, checks that the server answers
    // and changes into "./ZvUpgrade/<subFolder>/". False with the failure text
    // set when any of it fails.
    bool Open(std::string_view subFolder);
    // Whether the connection still answers in its folder; a connection that
    // does not is closed.
    bool IsOpen();
    void Close();

    const std::u16string& LastError() const { return m_lastError; }
    unsigned LastErrorId() const { return m_lastErrorId; }
    // "./ZvUpgrade/<sub-folder>/" of the last Open.
    const std::string& Folder() const { return m_folder; }

    // The names in the folder, as listed now by the server (lines that are
    // empty are dropped). Nothing on failure.
    std::optional<std::vector<std::string>> List();
    // The names of a listing or index.txt: one a line, ended by CR, LF or
    // both; blank lines and lines longer than kMaxListedName are dropped.
    static std::vector<std::string> ParseListing(std::string_view body);
    // The size of a file of the folder; nothing when it has none (no such file,
    // a folder) or the name is not safe.
    std::optional<std::uint64_t> FileSize(std::string_view name);
    // A whole file of at most `maxBytes` bytes; nothing when it is longer or
    // cannot be read.
    std::optional<std::string> Fetch(std::string_view name, std::size_t maxBytes);

    // Starts downloading `name` (listed as `size` bytes) into `target`: the
    // bytes go to "<target>.part", always a file made anew, which becomes
    // `target` only when exactly `size` bytes arrived, their signature holds
    // and, when `digest` is given, their SHA-256 matches. Nothing when the
    // local file cannot be made (`localFailed` is then set; a pipe, device or
    // folder at the partial file's name is refused, never opened) or the name
    // is not safe. The session must outlive the download.
    std::unique_ptr<CFtpDownload> StartDownload(std::string_view name, std::uint64_t size,
                                                const std::filesystem::path& target, SSignedFile signature,
                                                std::optional<CSha256::Digest> digest,
                                                bool* localFailed = nullptr);

    // Sets the failure text (and shows it when the switch is on).
    void Fail(unsigned id, std::u16string text);
    // The failure of running past the session's deadline.
    void FailTimedOut();

    // TLS settings of the connection, from the address and the environment.
    struct STls;
    // The log of the exchanges, with the password masked.
    struct STrace;

  private:
    friend class CFtpDownload;
    struct SCurl;

    bool EnsureSession();
    bool CheckFolder();
    std::string FileUrl(std::string_view name) const;
    void FailConnect(int code, const char* detail);
    // Sets up a transfer handle with the session's options.
    void Setup(void* easy, const std::string& url, char* error) const;
    // Runs one transfer to its end, the abort flag or the deadline.
    int Perform(void* easy, std::chrono::seconds limit);
    // A transfer's failure: its deadline, or libcurl's text and number.
    void FailTransfer(int code, const char* detail, std::chrono::seconds limit);

    std::string m_address;
    std::string m_serverUrl;  // ends in "/"
    bool m_web = false;
    std::optional<Clock::time_point> m_deadline;
    std::chrono::seconds m_deadlineLength{0};
    bool m_timedOut = false;  // the last Perform ended at its deadline
    Text::IUserPrompt* m_prompt;
    std::unique_ptr<STls> m_tls;
    std::vector<SPublicKey> m_keys;
    std::unique_ptr<STrace> m_trace;
    bool m_showErrors = true;
    const std::atomic<bool>* m_abort = nullptr;
    std::unique_ptr<SCurl> m_curl;
    bool m_open = false;
    std::string m_folder;
    std::string m_folderUrl;
    std::u16string m_lastError;
    unsigned m_lastErrorId = 0;
};

// A download in progress, driven in steps by its owner (the user-interface
// thread, or a loop in the command-line program).
class CFtpDownload {
  public:
    enum class EState { Running, Done, Failed };

    ~CFtpDownload();
    CFtpDownload(const CFtpDownload&) = delete;
    CFtpDownload& operator=(const CFtpDownload&) = delete;

    // Lets the transfer run until at least `chunk` more bytes arrived, it
    // ended, or a few milliseconds passed, so that the caller stays responsive.
    EState Step(std::uint64_t chunk);
    // Stops the transfer and removes the partial file.
    void Cancel();

    EState State() const { return m_state; }
    std::uint64_t Received() const { return m_received; }
    std::uint64_t Size() const { return m_size; }
    const std::filesystem::path& Target() const { return m_target; }
    // The failure text after Failed (also the session's last failure).
    const std::u16string& FailureText() const { return m_failure; }

    // The chunk of one step for a file of `size` bytes: a ten-thousandth of
    // it, but at least 64 KiB so that small steps do not slow large files.
    static std::uint64_t ChunkSize(std::uint64_t size);

  private:
    friend class CUpdateServerSession;
    CFtpDownload(CUpdateServerSession& session, std::string name, std::uint64_t size,
                 std::filesystem::path target, SSignedFile signature, std::optional<CSha256::Digest> digest,
                 Platform::CNativeFile file);
    static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* self);
    void Finish(int code);
    void Fail(unsigned id, std::u16string text);
    void Detach();

    CUpdateServerSession& m_session;
    std::string m_name;
    std::uint64_t m_size;
    std::filesystem::path m_target;
    std::filesystem::path m_part;
    SSignedFile m_signature;
    std::optional<CSha256::Digest> m_digest;
    CSha256 m_hash;
    Platform::CNativeFile m_file;
    void* m_easy = nullptr;
    char m_errorBuffer[256] = {};
    std::uint64_t m_received = 0;
    std::uint64_t m_writtenBack = 0;  // bytes handed to the disk already
    std::uint64_t m_stepGoal = 0;     // pause the transfer once this many bytes arrived
    bool m_paused = false;
    bool m_tooLong = false;
    bool m_writeFailed = false;
    EState m_state = EState::Running;
    std::u16string m_failure;
};

}  // namespace Update
