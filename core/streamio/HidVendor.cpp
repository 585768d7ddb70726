// Where a HID device names its vendor: the identification text of Linux sysfs,
// and the device interface path of Windows. Plain text parsing, kept apart
// from the system calls so that it is checked (and fuzzed) everywhere.
#include <string_view>

#include "streamio/UsbBackend.h"

namespace StreamIO {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool HexValue(std::string_view text, std::uint32_t& value) {
    if (text.empty() || text.size() > 8) return false;
    value = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) return false;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool HidVendorFromUevent(std::string_view uevent, std::uint16_t& vendor) {
    constexpr std::string_view key = "HID_ID=";
    std::size_t at = 0;
    while (at < uevent.size()) {
        std::size_t end = uevent.find('\n', at);
        if (end == std::string_view::npos) end = uevent.size();
        std::string_view line = uevent.substr(at, end - at);
        at = end + 1;
        if (line.size() < key.size() || line.substr(0, key.size()) != key) continue;
        line.remove_prefix(key.size());
        // bus:vendor:product, each in hexadecimal.
        const std::size_t first = line.find(':');
        if (first == std::string_view::npos) return false;
        const std::size_t second = line.find(':', first + 1);
        if (second == std::string_view::npos) return false;
        std::uint32_t bus = 0, id = 0, product = 0;
        if (!HexValue(line.substr(0, first), bus) ||
            !HexValue(line.substr(first + 1, second - first - 1), id) ||
            !HexValue(line.substr(second + 1), product) || id > 0xFFFF)
            return false;
        vendor = static_cast<std::uint16_t>(id);
        return true;
    }
    return false;
}

bool HidPathHasVendor(std::string_view path, std::uint16_t vendor) {
    // The bus driver writes the hardware id into the path, "vid_" and four
    // hexadecimal digits, in either letter case depending on the driver. A
    // fifth digit would be some other number that merely starts alike.
    constexpr std::string_view key = "vid_";
    for (std::size_t at = 0; at + key.size() + 4 <= path.size(); ++at) {
        bool match = true;
        for (std::size_t i = 0; i < key.size() && match; ++i) match = Lower(path[at + i]) == key[i];
        if (!match) continue;
        std::uint32_t found = 0;
        if (!HexValue(path.substr(at + key.size(), 4), found)) continue;
        const std::size_t after = at + key.size() + 4;
        if (after < path.size() && HexDigit(path[after]) >= 0) continue;
        if (found == vendor) return true;
    }
    return false;
}

}  // namespace StreamIO
