#include "update/UpdateServer.h"

#include <cstdlib>

#include "platform/Environment.h"
#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "text/Encoding.h"
#include "text/StringTable.h"

namespace Update {

std::string_view DefaultServerUrl() {
    // The maker's server serves everyone, so the program carries no account:
    // a password in the program would be everyone's. What it serves is
    // trusted for its signatures, not for where it came from.
    return "ftp://ftp.tolvex.example/";
}

std::string ServerUrl(Settings::CSettingsStore* store) {
    if (auto env = Platform::GetNonEmptyEnv(kServerEnvironmentVariable)) return *env;
    if (store != nullptr) {
        const auto value = store->ReadValue(Text::LoadString(Settings::kIdSettingsKey), kServerSettingsValue);
        if (value && value->type == Settings::EValueType::String && !value->text.empty())
            return Text::ToUtf8(value->text);
    }
    return std::string(DefaultServerUrl());
}

std::string DisplayUrl(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string(url);
    const std::size_t hostStart = scheme + 3;
    const std::size_t pathStart = url.find('/', hostStart);
    const std::string_view authority = url.substr(
        hostStart, pathStart == std::string_view::npos ? std::string_view::npos : pathStart - hostStart);
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    std::string shown(url.substr(0, hostStart));
    shown += authority.substr(at + 1);
    if (pathStart != std::string_view::npos) shown += url.substr(pathStart);
    return shown;
}

}  // namespace Update
