#include "update/Minisign.h"

#include <sodium.h>

#include <cstdio>
#include <fstream>
#include <mutex>

namespace Update {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
// minisign's own limits on the comment lines.
constexpr std::size_t kMaxUntrustedComment = 1024;
constexpr std::size_t kMaxTrustedComment = 8192;
constexpr std::size_t kSignatureBytes = 2 + 8 + 64;
constexpr std::size_t kKeyBytes = 2 + 8 + 32;
// A file signed the old way ("Ed") is checked whole, in memory.
constexpr std::uintmax_t kMaxLegacyFile = 1u << 30;

bool SodiumReady() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = sodium_init() >= 0; });
    return ok;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// The text split into lines at "\n", each without a final "\r".
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool HasControl(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// The global signature covers the signature and the trusted comment's text.
bool GlobalSignatureHolds(const SSignature& s, const SPublicKey& key) {
    std::string message(reinterpret_cast<const char*>(s.signature.data()), s.signature.size());
    message += s.trustedComment;
    return crypto_sign_verify_detached(s.globalSignature.data(),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                       key.key.data()) == 0;
}

bool VerifyMessage(const SSignature& s, const SPublicKey& key, const unsigned char* message,
                   std::size_t size) {
    return crypto_sign_verify_detached(s.signature.data(), message, size, key.key.data()) == 0;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            int v = 0;
            if (c == '=') {
                // Padding only at the very end, and only as much as counted.
                if (!last || j < 4 - padding) return std::nullopt;
            } else {
                v = Base64Value(c);
                if (v < 0) return std::nullopt;
            }
            group = group << 6 | static_cast<std::uint32_t>(v);
        }
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (!last || padding < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (!last || padding < 1) out.push_back(static_cast<std::uint8_t>(group));
    }
    return out;
}

std::optional<SSignature> ParseSignature(std::string_view text) {
    if (text.size() > kMaxSignatureFile) return std::nullopt;
    const std::vector<std::string_view> lines = Lines(text);
    // Four lines; minisign ends the file with a line end, which leaves nothing after it.
    if (lines.size() < 4) return std::nullopt;
    for (std::size_t i = 4; i < lines.size(); ++i)
        if (!lines[i].empty()) return std::nullopt;
    if (!lines[0].starts_with(kUntrusted) || lines[0].size() > kUntrusted.size() + kMaxUntrustedComment)
        return std::nullopt;
    const auto sig = DecodeBase64(lines[1]);
    if (!sig || sig->size() != kSignatureBytes || (*sig)[0] != 'E') return std::nullopt;
    SSignature s;
    if ((*sig)[1] == 'D')
        s.prehashed = true;
    else if ((*sig)[1] != 'd')
        return std::nullopt;
    std::copy(sig->begin() + 2, sig->begin() + 10, s.keyId.begin());
    std::copy(sig->begin() + 10, sig->end(), s.signature.begin());
    if (!lines[2].starts_with(kTrusted)) return std::nullopt;
    const std::string_view comment = lines[2].substr(kTrusted.size());
    if (comment.size() > kMaxTrustedComment || HasControl(comment)) return std::nullopt;
    s.trustedComment = std::string(comment);
    const auto global = DecodeBase64(lines[3]);
    if (!global || global->size() != s.globalSignature.size()) return std::nullopt;
    std::copy(global->begin(), global->end(), s.globalSignature.begin());
    return s;
}

std::optional<SPublicKey> ParsePublicKey(std::string_view base64) {
    const auto bytes = DecodeBase64(base64);
    if (!bytes || bytes->size() != kKeyBytes || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') return std::nullopt;
    SPublicKey key;
    std::copy(bytes->begin() + 2, bytes->begin() + 10, key.id.begin());
    std::copy(bytes->begin() + 10, bytes->end(), key.key.begin());
    return key;
}

std::optional<std::vector<SPublicKey>> ParsePublicKeys(std::string_view text) {
    std::vector<SPublicKey> keys;
    for (std::string_view line : Lines(text)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (line.empty() || line.starts_with(kUntrusted) || line.starts_with("#")) continue;
        const auto key = ParsePublicKey(line);
        if (!key) return std::nullopt;
        keys.push_back(*key);
    }
    return keys;
}

std::string KeyIdText(const TKeyId& id) {
    // minisign prints the id as a little-endian number.
    std::string text;
    char hex[3];
    for (std::size_t i = id.size(); i-- > 0;) {
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(id[i]));
        text += hex;
    }
    return text;
}

namespace {

// "a.b.c.d", all four parts.
std::string VersionText(CVersion version) {
    char v[32];
    std::snprintf(v, sizeof v, "%u.%u.%u.%u", unsigned{version.Major()}, unsigned{version.Minor()},
                  unsigned{version.Build()}, unsigned{version.Revision()});
    return v;
}

}  // namespace

std::string TrustedCommentFor(std::string_view fileName, CVersion version) {
    return "file=" + std::string(fileName) + " version=" + VersionText(version);
}

ESignatureCheck CheckSignatureFor(const SSignature& signature, std::span<const SPublicKey> keys,
                                  std::string_view fileName, CVersion version, SPublicKey* key) {
    const SPublicKey* signer = nullptr;
    for (const SPublicKey& k : keys)
        if (k.id == signature.keyId) {
            signer = &k;
            break;
        }
    if (signer == nullptr || !SodiumReady()) return ESignatureCheck::UnknownKey;
    if (!GlobalSignatureHolds(signature, *signer)) return ESignatureCheck::CommentForged;
    // "file=<name> version=<a.b.c.d>": the name may hold blanks, the version not.
    const std::string_view comment = signature.trustedComment;
    constexpr std::string_view kFile = "file=";
    constexpr std::string_view kVersion = " version=";
    const std::size_t at = comment.rfind(kVersion);
    if (!comment.starts_with(kFile) || at == std::string_view::npos || at < kFile.size())
        return ESignatureCheck::NoFileComment;
    const std::string_view name = comment.substr(kFile.size(), at - kFile.size());
    const std::string_view versionText = comment.substr(at + kVersion.size());
    if (versionText.empty() || versionText.find_first_not_of("0123456789.") != std::string_view::npos)
        return ESignatureCheck::NoFileComment;
    if (name != fileName) return ESignatureCheck::OtherFile;
    if (versionText != VersionText(version)) return ESignatureCheck::OtherVersion;
    if (key != nullptr) *key = *signer;
    return ESignatureCheck::Ok;
}

bool VerifyBytes(const SSignature& signature, const SPublicKey& key, std::string_view bytes) {
    if (!SodiumReady() || key.id != signature.keyId) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!signature.prehashed) return VerifyMessage(signature, key, data, bytes.size());
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, data, bytes.size(), nullptr, 0);
    return VerifyMessage(signature, key, digest, sizeof digest);
}

bool VerifyFile(const SSignature& signature, const SPublicKey& key, const std::filesystem::path& file) {
    if (!SodiumReady() || key.id != signature.keyId) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<char> buffer(1u << 20);
    if (!signature.prehashed) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        if (ec || size > kMaxLegacyFile) return false;
        std::string whole(static_cast<std::size_t>(size), '\0');
        if (!in.read(whole.data(), static_cast<std::streamsize>(whole.size())) || in.get() != EOF)
            return false;
        return VerifyBytes(signature, key, whole);
    }
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got > 0)
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                                      static_cast<unsigned long long>(got));
    }
    if (in.bad()) return false;
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&state, digest, sizeof digest);
    return VerifyMessage(signature, key, digest, sizeof digest);
}

}  // namespace Update
