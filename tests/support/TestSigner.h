#pragma once
// A signing key of the tests' own, made afresh with libsodium, that writes
// signatures and public-key files exactly as minisign does, so that the update
// tests can sign what their servers offer (and sign it wrongly on purpose).
#include <sodium.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/Version.h"
#include "update/Minisign.h"
#include "update/UpdateNames.h"

class CTestSigner {
  public:
    CTestSigner() {
        if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
        crypto_sign_keypair(m_public.data(), m_secret.data());
        randombytes_buf(m_id.data(), m_id.size());
    }

    // The public key in minisign's base64 form, and as a key file.
    std::string PublicKey() const {
        std::string raw = "Ed";
        raw.append(reinterpret_cast<const char*>(m_id.data()), m_id.size());
        raw.append(reinterpret_cast<const char*>(m_public.data()), m_public.size());
        return Base64(raw);
    }
    std::string KeyFile() const {
        return "untrusted comment: minisign public key (tests)\n" + PublicKey() + "\n";
    }
    std::filesystem::path WriteKeyFile(const std::filesystem::path& path) const {
        std::ofstream(path, std::ios::binary) << KeyFile();
        return path;
    }

    // A signature file over `bytes` with the trusted comment given; "ED"
    // (prehashed, minisign's default) unless `legacy`.
    std::string Sign(std::string_view bytes, const std::string& trustedComment, bool legacy = false) const {
        std::array<unsigned char, 64> sig{};
        if (legacy) {
            crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                                 bytes.size(), m_secret.data());
        } else {
            unsigned char digest[64];
            crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.data()),
                               bytes.size(), nullptr, 0);
            crypto_sign_detached(sig.data(), nullptr, digest, sizeof digest, m_secret.data());
        }
        std::string line = legacy ? "Ed" : "ED";
        line.append(reinterpret_cast<const char*>(m_id.data()), m_id.size());
        line.append(reinterpret_cast<const char*>(sig.data()), sig.size());
        std::string global(reinterpret_cast<const char*>(sig.data()), sig.size());
        global += trustedComment;
        std::array<unsigned char, 64> globalSig{};
        crypto_sign_detached(globalSig.data(), nullptr, reinterpret_cast<const unsigned char*>(global.data()),
                             global.size(), m_secret.data());
        return "untrusted comment: signature from minisign secret key\n" + Base64(line) +
               "\ntrusted comment: " + trustedComment + "\n" +
               Base64(std::string(reinterpret_cast<const char*>(globalSig.data()), globalSig.size())) + "\n";
    }
    // The signature a release of `name` at `version` carries.
    std::string SignFor(std::string_view name, std::string_view bytes, CVersion version,
                        bool legacy = false) const {
        return Sign(bytes, Update::TrustedCommentFor(name, version), legacy);
    }

    // The version a release signature names for an installer (".deb") or
    // firmware package name; 0 for other files.
    static CVersion VersionOf(std::string_view name) {
        CVersion v = Update::InstallerVersion(name, ".deb");
        if (v.IsNone()) v = Update::PackageVersion(name, Update::kPackageFirmware);
        if (v.IsNone()) v = Update::PackageVersion(name, Update::kPackageOs);
        return v;
    }

    static std::string Base64(std::string_view raw) {
        std::string out(sodium_base64_encoded_len(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                          raw.size(), sodium_base64_VARIANT_ORIGINAL);
        out.resize(out.size() - 1);  // the final NUL
        return out;
    }

  private:
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> m_public{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> m_secret{};
    std::array<unsigned char, 8> m_id{};
};
