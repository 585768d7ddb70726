#pragma once
// The keys whose signatures make a downloaded installer or firmware package
// acceptable: the project's release keys, built in (a list, so that a new key
// can ship before the old one is retired), and the keys of a lab's own mirror,
// from the minisign public-key file named by the settings value "UpdateKeys"
// (text) and the one named by the environment variable BRELVANTOR_UPDATE_KEYS.
// A key file that cannot be read or holds anything but keys adds nothing.
#include <string_view>
#include <vector>

#include "update/Minisign.h"

namespace Settings {
class CSettingsStore;
}

namespace Update {

inline constexpr const char* kKeysEnvironmentVariable = "BRELVANTOR_UPDATE_KEYS";
inline constexpr const char16_t* kKeysSettingsValue = u"UpdateKeys";

// The release keys compiled into the program, in minisign's base64 form.
const std::vector<std::string_view>& BuiltInKeyTexts();

// Every trusted key; `store` may be null (no settings).
std::vector<SPublicKey> TrustedKeys(Settings::CSettingsStore* store);

}  // namespace Update
