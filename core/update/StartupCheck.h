#pragma once
// Whether the program looks for a newer version when it starts: on unless the
// user turned it off (an offline lab, or one that does not want the program to
// reach out on its own). Kept as the number "UpdateCheckAtStart" in the
// program's settings key: 0 is off; missing or anything else is on.
namespace Settings {
class CSettingsStore;
}

namespace Update {

inline constexpr const char16_t* kStartupCheckValue = u"UpdateCheckAtStart";

bool StartupCheckEnabled(Settings::CSettingsStore& store);
// False when the store could not take it.
bool SetStartupCheck(Settings::CSettingsStore& store, bool on);

}  // namespace Update
