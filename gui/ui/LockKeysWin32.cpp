#include <windows.h>

#include "ui/LockKeys.h"

// The low bit of a toggle key's state is its lamp.
std::optional<SLockKeys> QueryLockKeys() {
    return SLockKeys{(::GetKeyState(VK_CAPITAL) & 1) != 0, (::GetKeyState(VK_NUMLOCK) & 1) != 0};
}
