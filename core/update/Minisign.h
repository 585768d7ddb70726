#pragma once
// Detached Ed25519 signatures in minisign's format, the only proof that an
// installer or a firmware package comes from whoever holds a trusted key (a
// checksum beside the file proves nothing: whoever can change one can change
// both).
//
// A signature file ("<file>.minisig") has four lines: an untrusted comment, the
// signature (base64 of "Ed" or "ED", the signer's 8-byte key id and 64 bytes of
// signature), "trusted comment: " with a text, and the global signature
// (base64 of 64 bytes over the signature and the trusted comment's text).
// "ED" signs the BLAKE2b-512 digest of the file, "Ed" (older) the file itself.
// A public key is the base64 of "Ed", the key id and 32 bytes of key, in a
// file after an untrusted comment line.
//
// Our trusted comment names what was signed: "file=<name> version=<a.b.c.d>",
// so that a genuine signature of one file cannot vouch for another, nor an old
// release pass for a new one.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/Version.h"

namespace Update {

using TKeyId = std::array<std::uint8_t, 8>;

struct SPublicKey {
    TKeyId id{};
    std::array<std::uint8_t, 32> key{};
    bool operator==(const SPublicKey&) const = default;
};

struct SSignature {
    bool prehashed = false;  // "ED": the file's BLAKE2b-512 digest was signed
    TKeyId keyId{};
    std::array<std::uint8_t, 64> signature{};
    std::string trustedComment;
    std::array<std::uint8_t, 64> globalSignature{};
};

// A signature that holds for a file's name and version and was made with a
// trusted key: all that can be known before the file itself is there.
struct SSignedFile {
    SSignature signature;
    SPublicKey key;
};

// Longest signature file taken from a server; minisign's own comments stay far below.
inline constexpr std::size_t kMaxSignatureFile = 16 * 1024;

// Strict base64 (with padding); nothing for anything else.
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

// A signature file as minisign writes it (either line end); nothing when any
// part is missing, too long, or not what it must be.
std::optional<SSignature> ParseSignature(std::string_view text);
// One public key in its base64 form.
std::optional<SPublicKey> ParsePublicKey(std::string_view base64);
// Every public key of a key file: its lines that are keys; comment lines and
// empty lines are passed over, any other line makes the file unusable (nothing).
std::optional<std::vector<SPublicKey>> ParsePublicKeys(std::string_view text);

// The key id as minisign prints it: 16 upper-case hexadecimal digits.
std::string KeyIdText(const TKeyId& id);

// The trusted comment our releases carry.
std::string TrustedCommentFor(std::string_view fileName, CVersion version);

enum class ESignatureCheck {
    Ok,
    UnknownKey,     // no trusted key has the signature's key id
    CommentForged,  // the global signature does not cover this trusted comment
    NoFileComment,  // the trusted comment is not "file=... version=..."
    OtherFile,      // it names another file
    OtherVersion,   // it names another version
};

// What can be checked before the file is there: the key, the trusted comment
// and what it names. `key` receives the trusted key that signed.
ESignatureCheck CheckSignatureFor(const SSignature& signature, std::span<const SPublicKey> keys,
                                  std::string_view fileName, CVersion version, SPublicKey* key = nullptr);

// Whether the bytes, or the file, are what `key` signed.
bool VerifyBytes(const SSignature& signature, const SPublicKey& key, std::string_view bytes);
bool VerifyFile(const SSignature& signature, const SPublicKey& key, const std::filesystem::path& file);

}  // namespace Update
