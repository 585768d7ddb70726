#include "update/TrustedKeys.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/Environment.h"
#include "platform/Utf8Path.h"
#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "text/Encoding.h"
#include "text/StringTable.h"

namespace Update {
namespace {

// A key file holds a few lines; a large file is not one.
constexpr std::size_t kMaxKeyFile = 64 * 1024;

void AddKeyFile(const std::filesystem::path& path, std::vector<SPublicKey>& keys) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string text(kMaxKeyFile + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > kMaxKeyFile) return;
    text.resize(got);
    if (const auto found = ParsePublicKeys(text)) keys.insert(keys.end(), found->begin(), found->end());
}

}  // namespace

const std::vector<std::string_view>& BuiltInKeyTexts() {
    // The project's release keys (minisign public keys). The secret halves
    // never enter the repository; see CONTRIBUTING.md for how releases are signed.
    static const std::vector<std::string_view> keys{
        "RWQ6DD1MPEa58i7NXLacVT9OerwdcWRC/Bi2XLyj812dhRYdciuBnJWf",  // F2B9463C4C3D0C3A, 2026
    };
    return keys;
}

std::vector<SPublicKey> TrustedKeys(Settings::CSettingsStore* store) {
    std::vector<SPublicKey> keys;
    for (std::string_view text : BuiltInKeyTexts())
        if (const auto key = ParsePublicKey(text)) keys.push_back(*key);
    if (store != nullptr) {
        const auto value = store->ReadValue(Text::LoadString(Settings::kIdSettingsKey), kKeysSettingsValue);
        if (value && value->type == Settings::EValueType::String && !value->text.empty())
            AddKeyFile(Platform::PathFromUtf8(Text::ToUtf8(value->text)), keys);
    }
    if (auto env = Platform::GetNonEmptyEnv(kKeysEnvironmentVariable))
        AddKeyFile(Platform::PathFromUtf8(*env), keys);
    return keys;
}

}  // namespace Update
