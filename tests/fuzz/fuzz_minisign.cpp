// Signature and public-key files from the update server or a lab's settings:
// any bytes are read without reading past their end, and a signature that
// parses is checked (against a key of its own id) without failing.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/Minisign.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)Update::DecodeBase64(bytes);
    (void)Update::ParsePublicKey(bytes);
    const auto keys = Update::ParsePublicKeys(bytes);
    const auto signature = Update::ParseSignature(bytes);
    if (signature) {
        Update::SPublicKey key;
        key.id = signature->keyId;
        const Update::SPublicKey list[] = {key};
        (void)Update::CheckSignatureFor(*signature, list, "Brelvantor_V_2_0_0_0.deb", CVersion(2, 0, 0, 0));
        (void)Update::VerifyBytes(*signature, key, bytes);
        if (signature->trustedComment.size() > 8192) std::abort();
    }
    if (keys)
        for (const auto& k : *keys) (void)Update::KeyIdText(k.id);
    return 0;
}
