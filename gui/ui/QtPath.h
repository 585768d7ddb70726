#pragma once
// File names between Qt and the program: QString on one side, a path made
// from UTF-8 on the other. Going through the local 8-bit encoding instead
// would be UTF-8 on Linux but the ANSI code page on Windows, which loses
// "Brücke" and every name that page cannot spell.
#include <QString>
#include <filesystem>

#include "platform/Utf8Path.h"

namespace QtPath {

inline std::filesystem::path ToPath(const QString& file) {
    return Platform::PathFromUtf8(file.toStdString());
}

inline QString FromPath(const std::filesystem::path& path) {
    return QString::fromStdString(Platform::PathToUtf8(path));
}

}  // namespace QtPath
