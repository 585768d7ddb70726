#pragma once
// A real HTTPS server for the update tests (Python's http.server inside TLS)
// serving a folder made by the test on 127.0.0.1 with the tests' certificate.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/ServerProcess.h"

class CHttpsServer {
  public:
    // `pem`: key and certificate in one file; `log`: one line per request.
    CHttpsServer(std::filesystem::path root, const std::filesystem::path& pem, std::filesystem::path log = {})
        : m_root(std::move(root)) {
        std::filesystem::create_directories(m_root);
        m_port = m_process.StartOnFreePort(
            [&](int port) {
                std::vector<std::string> args{
                    "/usr/bin/python3", std::string(BRELVANTOR_SOURCE_DIR) + "/tests/support/https_server.py",
                    "--root",           m_root.string(),
                    "--cert",           pem.string(),
                    "--port",           std::to_string(port)};
                if (!log.empty()) args.insert(args.end(), {"--log", log.string()});
                return args;
            },
            "the HTTPS server");
    }

    std::string Url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/"; }
    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path Put(const std::string& relative, const std::string& bytes) const {
        return PutServerFile(m_root, relative, bytes);
    }

  private:
    std::filesystem::path m_root;
    int m_port = 0;
    CServerProcess m_process;
};
