#pragma once
// UTF-8 to and from the UTF-16 of the wide Windows calls. For Win32 files
// only; everything else sees UTF-8.
#include <string>
#include <string_view>

namespace Platform {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace Platform
