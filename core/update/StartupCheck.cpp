/*
 * Reads and writes the startup-check switch as a DWORD value in the program's settings key; the
 * switch is off only for a stored DWORD of zero.
 */
#include "update/StartupCheck.h"

#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "text/StringTable.h"

namespace Update {

bool StartupCheckEnabled(Settings::CSettingsStore& store) {
    const auto value = store.ReadValue(Text::LoadString(Settings::kIdSettingsKey), kStartupCheckValue);
    // A text value, or a DWORD other than 0, still counts as on.
    return !(value && value->type == Settings::EValueType::Dword && value->number == 0);
}

bool SetStartupCheck(Settings::CSettingsStore& store, bool on) {
    const std::u16string key = Text::LoadString(Settings::kIdSettingsKey);
    // If the key cannot be opened, nothing is written and false is returned.
    if (!store.OpenKey(key, true)) return false;
    return store.WriteValue(key, Settings::TSettingsValue::Dword(kStartupCheckValue, on ? 1u : 0u));
}

}  // namespace Update
