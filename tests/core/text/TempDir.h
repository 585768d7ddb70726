#pragma once
// A fresh folder under the system's temporary folder, removed with everything
// in it when the test ends. Each test process gets its own, so tests may run
// in parallel.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/UserFolders.h"
#include "platform/Utf8Path.h"

class CTempDir {
  public:
    CTempDir() {
        static std::atomic<unsigned> counter{0};
        std::random_device random;
        const std::filesystem::path base = Platform::TempFolder();
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const auto candidate =
                base / ("brelvantor-test-" + std::to_string(Platform::ProcessId()) + "-" +
                        std::to_string(counter.fetch_add(1)) + "-" + std::to_string(random()));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) m_path = candidate;
        }
        if (m_path.empty()) throw std::runtime_error("no temporary folder could be made");
    }
    ~CTempDir() {
        std::error_code ec;
        // Folders (and, for Windows, files) a test made read-only must become
        // writable again to be removed. Links are left alone: their targets are
        // not ours.
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const auto status = it->symlink_status(ec);
            if (std::filesystem::is_directory(status) || std::filesystem::is_regular_file(status))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        }
        std::filesystem::remove_all(m_path, ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Names are UTF-8, also where the system's narrow encoding is another.
    std::filesystem::path operator/(std::string_view name) const {
        return m_path / Platform::PathFromUtf8(name);
    }

    std::filesystem::path Write(std::string_view name, std::string_view bytes) const {
        const auto file = m_path / Platform::PathFromUtf8(name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    std::filesystem::path m_path;
};
