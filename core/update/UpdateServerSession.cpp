#include "update/UpdateServerSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "text/Encoding.h"
#include "text/StringTable.h"
#include "text/UserPrompt.h"
#include "update/TrustedKeys.h"
#include "update/UpdateNames.h"
#include "update/UpdateServer.h"
#include "update/UpdateStrings.h"
#include "update/WriteBack.h"

namespace Update {

struct CUpdateServerSession::STls {
    bool required = false;
    std::string caFile;
};

namespace {

constexpr long kConnectTimeoutMs = 15000;
constexpr long kResponseTimeoutS = 30;
// A transfer that moves less than a byte a second for this long has stalled.
constexpr long kStallSeconds = 30;
constexpr long kPollMs = 50;
constexpr std::size_t kMaxSystemText = 1024;
// What a web server's folder lists its files in.
constexpr const char* kIndexName = "index.txt";

bool GlobalInit() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

std::string Escape(CURL* easy, std::string_view text) {
    char* escaped = curl_easy_escape(easy, text.data(), static_cast<int>(text.size()));
    if (escaped == nullptr) return {};
    std::string result(escaped);
    curl_free(escaped);
    return result;
}

// The address with a path that ends in "/", so that folder names can follow.
std::string FolderBase(std::string url) {
    const std::size_t scheme = url.find("://");
    const std::size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (path == std::string::npos || url.back() != '/') url.push_back('/');
    return url;
}

struct SEasy {
    CURL* handle = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* quote = nullptr;
    std::string body;
    std::size_t limit = 0;
    bool tooLong = false;
    ~SEasy() {
        if (quote) curl_slist_free_all(quote);
        if (handle) curl_easy_cleanup(handle);
    }
};

std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* easy = static_cast<SEasy*>(user);
    const std::size_t n = size * count;
    if (easy->body.size() + n > easy->limit) {
        easy->tooLong = true;
        return 0;
    }
    easy->body.append(data, n);
    return n;
}

// Requests without a body of interest would otherwise print the server's
// answers to standard output.
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

int CheckAbort(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* abort = static_cast<const std::atomic<bool>*>(flag);
    return abort != nullptr && abort->load() ? 1 : 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

long ResponseCode(CURL* h) {
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

}  // namespace

// The multi handle keeps the control connection between the operations; the
// share keeps the TLS session, which each transfer's handle would otherwise
// start afresh (and a server that wants the data connection to resume the
// control connection's session would refuse it).
struct CUpdateServerSession::SCurl {
    CURLM* multi = nullptr;
    CURLSH* share = nullptr;
    ~SCurl() {
        if (multi) curl_multi_cleanup(multi);
        // A download handle still alive keeps the share in use; libcurl then
        // refuses to free it rather than leave the handle pointing at nothing.
        if (share) curl_share_cleanup(share);
    }
};

// The password of the address, as written and as sent (percent-decoded):
// whatever is shown or logged has it replaced.
struct CUpdateServerSession::STrace {
    Trace sink;
    std::vector<std::string> secrets;

    std::string Mask(std::string text) const {
        for (const std::string& secret : secrets)
            for (std::size_t at = 0; (at = text.find(secret, at)) != std::string::npos; at += 4)
                text.replace(at, secret.size(), "****");
        return text;
    }
};

namespace {

std::vector<std::string> Secrets(std::string_view url) {
    const std::size_t scheme = url.find("://");
    const std::size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::string_view authority = url.substr(start, url.find('/', start) - start);
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return {};
    const std::string_view userinfo = authority.substr(0, at);
    const std::size_t colon = userinfo.find(':');
    if (colon == std::string_view::npos || colon + 1 == userinfo.size()) return {};
    std::string written(userinfo.substr(colon + 1));
    std::vector<std::string> secrets{written};
    int length = 0;
    if (char* plain =
            curl_easy_unescape(nullptr, written.c_str(), static_cast<int>(written.size()), &length)) {
        std::string decoded(plain, static_cast<std::size_t>(length));
        curl_free(plain);
        if (!decoded.empty() && decoded != written) secrets.push_back(std::move(decoded));
    }
    return secrets;
}

int TraceExchange(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    const char* prefix = type == CURLINFO_TEXT ? "* " : type == CURLINFO_HEADER_IN ? "< " : "> ";
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
    const auto* trace = static_cast<const CUpdateServerSession::STrace*>(user);
    std::string_view text(data, size);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // What carries the password is never written, whatever it holds.
        if (type == CURLINFO_HEADER_OUT && (line.rfind("PASS ", 0) == 0 || line.rfind("pass ", 0) == 0))
            line = "PASS ****";
        else if (type == CURLINFO_HEADER_OUT && line.rfind("Authorization:", 0) == 0)
            line = "Authorization: ****";
        if (!line.empty()) trace->sink(prefix + trace->Mask(std::move(line)));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return 0;
}

}  // namespace

void CUpdateServerSession::SetTrace(Trace trace) {
    if (!trace) {
        m_trace.reset();
        return;
    }
    m_trace = std::make_unique<STrace>();
    m_trace->sink = std::move(trace);
    m_trace->secrets = Secrets(m_serverUrl);
}

void CUpdateServerSession::Setup(void* easy, const std::string& url, char* error) const {
    CURL* h = easy;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    if (m_trace) {
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, TraceExchange);
        curl_easy_setopt(h, CURLOPT_DEBUGDATA, m_trace.get());
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    }
    if (m_curl && m_curl->share) curl_easy_setopt(h, CURLOPT_SHARE, m_curl->share);
    // "ftps://" is TLS from the first byte (libcurl's own meaning); "ftpes://"
    // became "ftp://" with TLS required after AUTH TLS, for both connections.
    if (m_tls->required) curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!m_tls->caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, m_tls->caFile.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Never plain HTTP: what is downloaded here may be started.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp,ftps,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, kResponseTimeoutS);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    if (m_web) {
        // An error page is no file; a redirect is not followed, so it is none either.
        curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    } else {
        // Passive mode: the client opens the data connection.
        curl_easy_setopt(h, CURLOPT_FTPPORT, nullptr);
        curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L);
        curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
    }
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, CheckAbort);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(m_abort));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Discard);
}

int CUpdateServerSession::Perform(void* easy, std::chrono::seconds limit) {
    m_timedOut = false;
    Clock::time_point deadline = Clock::now() + limit;
    if (m_deadline && *m_deadline < deadline) deadline = *m_deadline;
    CURLM* multi = m_curl->multi;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                result = msg->data.result;
                done = true;
            }
        if (done) break;
        if (m_abort != nullptr && m_abort->load()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (Clock::now() >= deadline) {
            m_timedOut = true;
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    return result;
}

void CUpdateServerSession::FailTransfer(int code, const char* detail, std::chrono::seconds limit) {
    if (!m_timedOut) {
        FailConnect(code, detail);
        return;
    }
    // The session's deadline may have come first: name the limit that applied.
    if (DeadlinePassed())
        FailTimedOut();
    else
        Fail(kIdTimedOut, Text::FormatString(kIdTimedOut, static_cast<int>(limit.count())));
}

void CUpdateServerSession::FailTimedOut() {
    Fail(kIdTimedOut, Text::FormatString(kIdTimedOut, static_cast<int>(m_deadlineLength.count())));
}

void CUpdateServerSession::SetDeadline(std::optional<std::chrono::seconds> within) {
    m_deadline.reset();
    if (within) {
        m_deadline = Clock::now() + *within;
        m_deadlineLength = *within;
    }
}

CUpdateServerSession::CUpdateServerSession(std::string serverUrl, Text::IUserPrompt* prompt)
    : m_address(serverUrl), m_prompt(prompt), m_tls(std::make_unique<STls>()), m_keys(TrustedKeys(nullptr)) {
    // The update server is an FTP server unless its address says otherwise:
    // an address written without a scheme ("user:password@host:21/") means
    // one, where the system would guess a web server and fail with a message
    // about a protocol nobody asked for.
    if (serverUrl.find("://") == std::string::npos) serverUrl.insert(0, "ftp://");
    constexpr std::string_view kExplicit = "ftpes://";
    if (StartsWithNoCase(serverUrl, kExplicit)) {
        serverUrl.replace(0, kExplicit.size(), "ftp://");
        m_tls->required = true;
    }
    m_web = StartsWithNoCase(serverUrl, "https://");
    if (auto ca = Platform::GetEnv(kCaFileEnvironmentVariable)) m_tls->caFile = std::move(*ca);
    m_serverUrl = FolderBase(std::move(serverUrl));
}

CUpdateServerSession::~CUpdateServerSession() {
    Close();
}

void CUpdateServerSession::Fail(unsigned id, std::u16string text) {
    m_lastError = std::move(text);
    m_lastErrorId = id;
    if (m_showErrors && m_prompt != nullptr) {
        Text::SMessage msg;
        msg.textId = id;
        msg.text = m_lastError;
        msg.icon = Text::MsgIcon::Error;
        m_prompt->ShowMessage(msg);
    }
}

void CUpdateServerSession::FailConnect(int code, const char* detail) {
    std::string system =
        detail != nullptr && *detail != '\0' ? detail : curl_easy_strerror(static_cast<CURLcode>(code));
    if (system.size() > kMaxSystemText) system.resize(kMaxSystemText);
    // libcurl's own texts may quote what it was given.
    STrace mask;
    mask.secrets = Secrets(m_serverUrl);
    system = mask.Mask(std::move(system));
    Fail(0, Text::Format(u"%s %s", Text::FromUtf8(system), Text::FormatString(kIdErrorNumber, code)));
}

bool CUpdateServerSession::EnsureSession() {
    if (m_curl) return true;
    auto curl = std::make_unique<SCurl>();
    if (GlobalInit()) {
        curl->multi = curl_multi_init();
        curl->share = curl_share_init();
    }
    if (curl->multi == nullptr || curl->share == nullptr ||
        curl_share_setopt(curl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK) {
        Fail(kIdNoSession, Text::LoadString(kIdNoSession));
        return false;
    }
    m_curl = std::move(curl);
    return true;
}

// Whether the folder of the last Open is there: over FTP the server changes
// into it, over HTTPS its index.txt answers.
bool CUpdateServerSession::CheckFolder() {
    SEasy folder;
    folder.handle = curl_easy_init();
    if (folder.handle == nullptr) {
        Fail(kIdNoSession, Text::LoadString(kIdNoSession));
        return false;
    }
    Setup(folder.handle, m_web ? m_folderUrl + kIndexName : m_folderUrl, folder.error);
    curl_easy_setopt(folder.handle, CURLOPT_NOBODY, 1L);
    const int rc = Perform(folder.handle, kExchangeDeadline);
    if (rc == CURLE_OK) return true;
    const long status = m_web ? ResponseCode(folder.handle) : 0;
    if (rc == CURLE_REMOTE_ACCESS_DENIED || rc == CURLE_REMOTE_FILE_NOT_FOUND ||
        (rc == CURLE_HTTP_RETURNED_ERROR && status >= 400 && status < 500))
        Fail(kIdFolderMissing, Text::FormatString(kIdFolderMissing, m_folder));
    else if (m_web)
        FailTransfer(rc, folder.error, kExchangeDeadline);
    else
        Fail(kIdNoAnswer, Text::LoadString(kIdNoAnswer));
    return false;
}

bool CUpdateServerSession::Open(std::string_view subFolder) {
    Close();
    if (!EnsureSession()) return false;
    m_folder = "./ZvUpgrade/" + std::string(subFolder) + "/";

    SEasy login;
    login.handle = curl_easy_init();
    if (login.handle == nullptr) {
        Fail(kIdNoSession, Text::LoadString(kIdNoSession));
        return false;
    }
    m_folderUrl = m_serverUrl + "ZvUpgrade/" + Escape(login.handle, subFolder) + "/";
    if (!m_web) {
        // Connect and log in, then ask for the current folder: a server that
        // cannot name it does not really answer. (A web server has no login:
        // the folder check below is its first contact.)
        Setup(login.handle, m_serverUrl, login.error);
        login.quote = curl_slist_append(nullptr, "PWD");
        curl_easy_setopt(login.handle, CURLOPT_QUOTE, login.quote);
        curl_easy_setopt(login.handle, CURLOPT_NOBODY, 1L);
        const int rc = Perform(login.handle, kExchangeDeadline);
        if (rc == CURLE_QUOTE_ERROR) {
            Fail(kIdNoAnswer, Text::LoadString(kIdNoAnswer));
            Close();
            return false;
        }
        if (rc != CURLE_OK) {
            FailTransfer(rc, login.error, kExchangeDeadline);
            Close();
            return false;
        }
    }
    if (!CheckFolder()) {
        Close();
        return false;
    }
    m_open = true;
    return true;
}

bool CUpdateServerSession::IsOpen() {
    if (!m_open || !m_curl) return false;
    SEasy check;
    check.handle = curl_easy_init();
    bool ok = false;
    if (check.handle != nullptr) {
        Setup(check.handle, m_web ? m_folderUrl + kIndexName : m_folderUrl, check.error);
        if (!m_web) {
            check.quote = curl_slist_append(nullptr, "PWD");
            curl_easy_setopt(check.handle, CURLOPT_QUOTE, check.quote);
        }
        curl_easy_setopt(check.handle, CURLOPT_NOBODY, 1L);
        ok = Perform(check.handle, kExchangeDeadline) == CURLE_OK;
    }
    if (!ok) Close();
    return ok;
}

void CUpdateServerSession::Close() {
    m_open = false;
    // Cleaning the multi handle up closes the connections it keeps.
    m_curl.reset();
}

std::string CUpdateServerSession::FileUrl(std::string_view name) const {
    CURL* h = curl_easy_init();
    if (h == nullptr) return {};
    std::string url = m_folderUrl + Escape(h, name);
    curl_easy_cleanup(h);
    return url;
}

std::vector<std::string> CUpdateServerSession::ParseListing(std::string_view body) {
    // A file written by an editor may begin with a byte order mark.
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    std::vector<std::string> names;
    while (!body.empty()) {
        const std::size_t end = body.find_first_of("\r\n");
        const std::string_view line = body.substr(0, end);
        if (!line.empty() && line.size() <= kMaxListedName) names.emplace_back(line);
        if (end == std::string_view::npos) break;
        body.remove_prefix(end + 1);
    }
    return names;
}

std::optional<std::vector<std::string>> CUpdateServerSession::List() {
    if (!m_open || !m_curl) return std::nullopt;
    SEasy list;
    list.handle = curl_easy_init();
    if (list.handle == nullptr) return std::nullopt;
    list.limit = kMaxListingBytes;
    if (m_web) {
        Setup(list.handle, m_folderUrl + kIndexName, list.error);
    } else {
        Setup(list.handle, m_folderUrl, list.error);
        // Names only: nothing of the server's own listing format is relied on.
        curl_easy_setopt(list.handle, CURLOPT_DIRLISTONLY, 1L);
    }
    curl_easy_setopt(list.handle, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(list.handle, CURLOPT_WRITEDATA, &list);
    const int rc = Perform(list.handle, kListingDeadline);
    if (rc != CURLE_OK) {
        if (list.tooLong)
            Fail(kIdListingTooLarge, Text::FormatString(kIdListingTooLarge, m_folder));
        else
            FailTransfer(rc, list.error, kListingDeadline);
        return std::nullopt;
    }
    return ParseListing(list.body);
}

std::optional<std::uint64_t> CUpdateServerSession::FileSize(std::string_view name) {
    if (!m_open || !m_curl || !IsSafeServerName(name)) return std::nullopt;
    SEasy size;
    size.handle = curl_easy_init();
    if (size.handle == nullptr) return std::nullopt;
    const std::string url = FileUrl(name);
    Setup(size.handle, url, size.error);
    curl_easy_setopt(size.handle, CURLOPT_NOBODY, 1L);
    if (Perform(size.handle, kProbeDeadline) != CURLE_OK) return std::nullopt;
    if (m_web && ResponseCode(size.handle) != 200) return std::nullopt;
    curl_off_t length = -1;
    if (curl_easy_getinfo(size.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(length);
}

std::optional<std::string> CUpdateServerSession::Fetch(std::string_view name, std::size_t maxBytes) {
    if (!m_open || !m_curl || !IsSafeServerName(name)) return std::nullopt;
    SEasy fetch;
    fetch.handle = curl_easy_init();
    if (fetch.handle == nullptr) return std::nullopt;
    fetch.limit = maxBytes;
    const std::string url = FileUrl(name);
    Setup(fetch.handle, url, fetch.error);
    curl_easy_setopt(fetch.handle, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(fetch.handle, CURLOPT_WRITEDATA, &fetch);
    if (Perform(fetch.handle, kExchangeDeadline) != CURLE_OK) return std::nullopt;
    if (m_web && ResponseCode(fetch.handle) != 200) return std::nullopt;
    return std::move(fetch.body);
}

std::unique_ptr<CFtpDownload> CUpdateServerSession::StartDownload(std::string_view name, std::uint64_t size,
                                                                  const std::filesystem::path& target,
                                                                  SSignedFile signature,
                                                                  std::optional<CSha256::Digest> digest,
                                                                  bool* localFailed) {
    if (localFailed != nullptr) *localFailed = false;
    if (!m_open || !m_curl || !IsSafeServerName(name)) return nullptr;
    std::filesystem::path part = target;
    part += ".part";
    // A file with the partial file's name (one left behind, or a link put
    // there) goes first, and the file is then made afresh, so that nothing is
    // ever written through a link. A pipe, a device or a folder in the way is
    // someone else's: it stays, and the download fails at once (opening a
    // pipe would wait for a reader forever).
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(part, ec);
    if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)) {
        std::filesystem::remove(part, ec);
    } else if (std::filesystem::exists(status)) {
        if (localFailed != nullptr) *localFailed = true;
        Fail(kIdPartNotAFile, Text::FormatString(kIdPartNotAFile, part.u16string()));
        return nullptr;
    }
    Platform::SOpenMode mode;
    mode.write = true;
    mode.creation = Platform::ECreation::CreateNew;
    mode.shareWrite = false;
    mode.newFileMode = 0644;
    Platform::CNativeFile file;
    if (file.Open(part, mode) != 0) {
        if (localFailed != nullptr) *localFailed = true;
        Fail(kIdLocalWriteFailed, Text::FormatString(kIdLocalWriteFailed, target.u16string()));
        return nullptr;
    }
    std::unique_ptr<CFtpDownload> download(new CFtpDownload(
        *this, std::string(name), size, target, std::move(signature), std::move(digest), std::move(file)));
    CURL* h = curl_easy_init();
    if (h == nullptr || curl_multi_add_handle(m_curl->multi, h) != CURLM_OK) {
        if (h) curl_easy_cleanup(h);
        download->Fail(kIdNoSession, Text::LoadString(kIdNoSession));
        return download;
    }
    download->m_easy = h;
    const std::string url = FileUrl(name);
    Setup(h, url, download->m_errorBuffer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CFtpDownload::OnData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, download.get());
    return download;
}

// ---------------------------------------------------------------------------

CFtpDownload::CFtpDownload(CUpdateServerSession& session, std::string name, std::uint64_t size,
                           std::filesystem::path target, SSignedFile signature,
                           std::optional<CSha256::Digest> digest, Platform::CNativeFile file)
    : m_session(session),
      m_name(std::move(name)),
      m_size(size),
      m_target(std::move(target)),
      m_signature(std::move(signature)),
      m_digest(std::move(digest)),
      m_file(std::move(file)) {
    m_part = m_target;
    m_part += ".part";
}

CFtpDownload::~CFtpDownload() {
    if (m_state == EState::Running) Cancel();
    Detach();
}

std::uint64_t CFtpDownload::ChunkSize(std::uint64_t size) {
    return std::max<std::uint64_t>(size / 10000, 64 * 1024);
}

void CFtpDownload::Detach() {
    if (m_easy != nullptr) {
        if (m_session.m_curl) curl_multi_remove_handle(m_session.m_curl->multi, m_easy);
        curl_easy_cleanup(m_easy);
        m_easy = nullptr;
    }
    if (m_file.IsOpen()) m_file.Close();
}

std::size_t CFtpDownload::OnData(char* data, std::size_t size, std::size_t count, void* self) {
    auto* d = static_cast<CFtpDownload*>(self);
    const std::size_t n = size * count;
    // On a fast line libcurl would hand over data for as long as it keeps
    // coming; pausing at the step's goal keeps each step short.
    if (d->m_stepGoal != 0 && d->m_received >= d->m_stepGoal) {
        d->m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // More than the listed size is as wrong as less, and must not fill the disk.
    if (d->m_received + n > d->m_size) {
        d->m_tooLong = true;
        return 0;
    }
    std::size_t written = 0;
    while (written < n) {
        std::size_t done = 0;
        if (d->m_file.Write(data + written, n - written, done) != 0 || done == 0) {
            d->m_writeFailed = true;
            return 0;
        }
        written += done;
    }
    d->m_hash.Add(std::span(reinterpret_cast<const std::uint8_t*>(data), n));
    d->m_received += n;
    // Start writing to disk as the data comes, so that the flush at the end,
    // which the user waits for, has little left to do.
    constexpr std::uint64_t kWriteBehind = 4u << 20;
    if (d->m_received - d->m_writtenBack >= kWriteBehind) {
        StartWriteBack(d->m_file, d->m_writtenBack, d->m_received - d->m_writtenBack);
        d->m_writtenBack = d->m_received;
    }
    return n;
}

CFtpDownload::EState CFtpDownload::Step(std::uint64_t chunk) {
    if (m_state != EState::Running) return m_state;
    if (!m_session.m_curl) {
        Fail(kIdUnknownDownloadError, Text::LoadString(kIdUnknownDownloadError));
        return m_state;
    }
    CURLM* multi = m_session.m_curl->multi;
    const std::uint64_t goal = m_received + std::max<std::uint64_t>(chunk, 1);
    m_stepGoal = goal;
    const auto start = std::chrono::steady_clock::now();
    if (m_paused) {
        // Resuming hands over what libcurl kept back.
        m_paused = false;
        curl_easy_pause(m_easy, CURLPAUSE_CONT);
    }
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            Finish(CURLE_FAILED_INIT);
            return m_state;
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == m_easy) {
                Finish(msg->data.result);
                return m_state;
            }
        if (m_received >= goal || m_paused) return m_state;
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(10)) return m_state;
        curl_multi_poll(multi, nullptr, 0, 5, nullptr);
    }
}

void CFtpDownload::Fail(unsigned id, std::u16string text) {
    Detach();
    std::error_code ec;
    std::filesystem::remove(m_part, ec);
    m_state = EState::Failed;
    m_failure = text;
    m_session.Fail(id, std::move(text));
}

void CFtpDownload::Finish(int code) {
    const std::u16string name = Text::FromUtf8(m_name);
    if (m_writeFailed) {
        Fail(kIdLocalWriteFailed, Text::FormatString(kIdLocalWriteFailed, m_target.u16string()));
        return;
    }
    // A web server's answer other than the file (a redirect, say) is no installer.
    if (code == CURLE_OK && m_session.m_web && ResponseCode(m_easy) != 200) code = CURLE_HTTP_RETURNED_ERROR;
    if (code != CURLE_OK || m_received != m_size) {
        const std::u16string detail =
            Text::FormatString(kIdSizeMismatch, std::to_string(m_received), std::to_string(m_size), name);
        Fail(kIdSizeMismatch, Text::LoadString(kIdUnknownDownloadError) + u"\n" + detail);
        return;
    }
    bool flushed = m_file.Sync() == 0;
    flushed = m_file.Close() == 0 && flushed;
    if (!flushed) {
        Fail(kIdLocalWriteFailed, Text::FormatString(kIdLocalWriteFailed, m_target.u16string()));
        return;
    }
    if (m_digest && m_hash.Finish() != *m_digest) {
        Fail(kIdDigestMismatch, Text::FormatString(kIdDigestMismatch, name));
        return;
    }
    // The whole file as it lies on the disk, before it takes its name.
    if (!VerifyFile(m_signature.signature, m_signature.key, m_part)) {
        Fail(kIdSignatureMismatch, Text::FormatString(kIdSignatureMismatch, name));
        return;
    }
    if (Platform::ReplaceWith(m_part, m_target) != 0) {
        Fail(kIdLocalWriteFailed, Text::FormatString(kIdLocalWriteFailed, m_target.u16string()));
        return;
    }
    Detach();
    m_state = EState::Done;
}

void CFtpDownload::Cancel() {
    if (m_state != EState::Running) return;
    Detach();
    std::error_code ec;
    std::filesystem::remove(m_part, ec);
    m_state = EState::Failed;
    m_failure.clear();
}

}  // namespace Update
