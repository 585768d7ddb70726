// Signature and key files as minisign writes them: made by minisign itself
// where it is installed, and by the tests' own signer; every damaged form is
// refused without reading past its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/text/TempDir.h"
#include "support/TestSigner.h"
#include "update/Minisign.h"
#include "update/TrustedKeys.h"

namespace {

using Update::ESignatureCheck;

TEST(Minisign, SignaturesMadeByMinisignItselfHold) {
    if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "minisign is not installed";
    CTempDir dir;
    const auto pub = dir / "k.pub", sec = dir / "k.key", file = dir / "Brelvantor_V_2_1_0_0.deb";
    std::ofstream(file, std::ios::binary) << std::string(300000, 'q') << "end";
    const std::string q = "'";
    ASSERT_EQ(std::system(("minisign -G -W -p " + q + pub.string() + q + " -s " + q + sec.string() + q +
                           " >/dev/null 2>&1")
                              .c_str()),
              0);
    const auto keys = Update::ParsePublicKeys(CTempDir::Read(pub));
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 1u);
    for (const char* legacy : {"", " -l"}) {
        const auto sig = dir / (*legacy == '\0' ? "sig-ed" : "sig-legacy");
        ASSERT_EQ(std::system(("minisign -S" + std::string(legacy) + " -s " + q + sec.string() + q + " -m " +
                               q + file.string() + q + " -x " + q + sig.string() + q +
                               " -t 'file=Brelvantor_V_2_1_0_0.deb version=2.1.0.0' >/dev/null 2>&1")
                                  .c_str()),
                  0);
        const auto parsed = Update::ParseSignature(CTempDir::Read(sig));
        ASSERT_TRUE(parsed) << legacy;
        EXPECT_EQ(parsed->prehashed, *legacy == '\0');
        Update::SPublicKey signer;
        EXPECT_EQ(Update::CheckSignatureFor(*parsed, *keys, "Brelvantor_V_2_1_0_0.deb", CVersion(2, 1, 0, 0),
                                            &signer),
                  ESignatureCheck::Ok);
        EXPECT_TRUE(Update::VerifyFile(*parsed, signer, file)) << legacy;
        EXPECT_FALSE(Update::VerifyBytes(*parsed, signer, std::string(300000, 'q') + "enD")) << legacy;
        EXPECT_EQ(Update::CheckSignatureFor(*parsed, *keys, "Brelvantor_V_2_1_0_0.deb", CVersion(2, 2, 0, 0)),
                  ESignatureCheck::OtherVersion);
        EXPECT_EQ(Update::CheckSignatureFor(*parsed, *keys, "Brelvantor_V_2_1_0_1.deb", CVersion(2, 1, 0, 0)),
                  ESignatureCheck::OtherFile);
        EXPECT_EQ(Update::CheckSignatureFor(*parsed, {}, "Brelvantor_V_2_1_0_0.deb", CVersion(2, 1, 0, 0)),
                  ESignatureCheck::UnknownKey);
    }
}

TEST(Minisign, EveryCutOrDamagedSignatureIsRefused) {
    const CTestSigner signer;
    const std::string good = signer.SignFor("a b.lod", "bytes", CVersion(1, 2, 3, 4));
    ASSERT_TRUE(Update::ParseSignature(good));
    // Without its final line end, and with Windows line ends, it is the same.
    ASSERT_TRUE(Update::ParseSignature(good.substr(0, good.size() - 1)));
    std::string crlf;
    for (char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_TRUE(Update::ParseSignature(crlf));
    for (std::size_t n = 0; n + 1 < good.size(); ++n)
        EXPECT_FALSE(Update::ParseSignature(good.substr(0, n))) << "cut at " << n;

    const std::size_t sigLine = good.find('\n') + 1;
    struct SCase {
        const char* what;
        std::string text;
    } const cases[] = {
        {"another algorithm", std::string(good).replace(sigLine, 3, CTestSigner::Base64("Ex").substr(0, 3))},
        {"no untrusted comment", good.substr(sigLine)},
        {"a fifth line", good + "more\n"},
        {"no trusted comment",
         std::string(good).replace(good.find("trusted comment: ", sigLine), 7, "xxxxxxx")},
        {"a control character in the trusted comment",
         std::string(good).replace(good.find("a b.lod"), 1, std::string(1, '\x01'))},
        {"a global signature too short", good.substr(0, good.rfind('\n', good.size() - 2) + 1) + "AAAA\n"},
        {"too long", good + std::string(Update::kMaxSignatureFile, '\n')},
    };
    for (const auto& c : cases) EXPECT_FALSE(Update::ParseSignature(c.text)) << c.what;

    // A trusted comment that names no file and version.
    const std::string bare = signer.Sign("bytes", "timestamp:1 file:a.lod hashed");
    const Update::SPublicKey key = *Update::ParsePublicKey(signer.PublicKey());
    EXPECT_EQ(Update::CheckSignatureFor(*Update::ParseSignature(bare), std::vector{key}, "a.lod",
                                        CVersion(1, 0, 0, 0)),
              ESignatureCheck::NoFileComment);
    EXPECT_EQ(Update::CheckSignatureFor(*Update::ParseSignature(good), std::vector{key}, "a b.lod",
                                        CVersion(1, 2, 3, 4)),
              ESignatureCheck::Ok);
}

TEST(Minisign, Base64AndKeyFiles) {
    EXPECT_EQ(Update::DecodeBase64("TWFu"), (std::vector<std::uint8_t>{'M', 'a', 'n'}));
    EXPECT_EQ(Update::DecodeBase64("TWE="), (std::vector<std::uint8_t>{'M', 'a'}));
    EXPECT_EQ(Update::DecodeBase64("TQ=="), (std::vector<std::uint8_t>{'M'}));
    for (const char* bad : {"", "TWF", "T=Fu", "TQ=a", "TWFu=", "TW u", "TQ===", "===="})
        EXPECT_FALSE(Update::DecodeBase64(bad)) << bad;

    const CTestSigner a, b;
    const auto keys = Update::ParsePublicKeys(a.KeyFile() + "\r\n# the lab's second key\n" + b.PublicKey());
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 2u);
    EXPECT_EQ((*keys)[1], *Update::ParsePublicKey(b.PublicKey()));
    EXPECT_FALSE(Update::ParsePublicKeys(a.KeyFile() + "not a key\n"));
    // A signature line is no key.
    const std::string sig = a.Sign("x", "c");
    EXPECT_FALSE(Update::ParsePublicKey(
        sig.substr(sig.find('\n') + 1, sig.find('\n', sig.find('\n') + 1) - sig.find('\n') - 1)));

    // The release keys shipped in the program are keys.
    ASSERT_FALSE(Update::BuiltInKeyTexts().empty());
    for (std::string_view text : Update::BuiltInKeyTexts()) EXPECT_TRUE(Update::ParsePublicKey(text)) << text;
    EXPECT_EQ(Update::KeyIdText(Update::ParsePublicKey(Update::BuiltInKeyTexts()[0])->id),
              "F2B9463C4C3D0C3A");
}

}  // namespace
