#pragma once
// The tests' own certificate authority: a self-signed certificate for
// 127.0.0.1 made with openssl, which the client is told to trust through
// BRELVANTOR_UPDATE_CA_FILE (SCaFile sets it for a scope).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "update/UpdateServer.h"

struct STestCertificate {
    std::filesystem::path cert;  // the certificate, which is also the authority
    std::filesystem::path key;
    std::filesystem::path both;  // key and certificate in one file

    explicit STestCertificate(const std::filesystem::path& dir)
        : cert(dir / "cert.pem"), key(dir / "key.pem"), both(dir / "server.pem") {
        const std::string make =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            key.string() + "' -out '" + cert.string() + "' 2>/dev/null";
        if (std::system(make.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
        std::ofstream out(both, std::ios::binary);
        out << std::ifstream(key, std::ios::binary).rdbuf() << std::ifstream(cert, std::ios::binary).rdbuf();
    }
};

// Sets (or clears) BRELVANTOR_UPDATE_CA_FILE for a scope.
class CCaFileScope {
  public:
    explicit CCaFileScope(const std::optional<std::filesystem::path>& ca) {
        if (const char* old = std::getenv(Update::kCaFileEnvironmentVariable)) m_old = old;
        if (ca)
            ::setenv(Update::kCaFileEnvironmentVariable, ca->c_str(), 1);
        else
            ::unsetenv(Update::kCaFileEnvironmentVariable);
    }
    ~CCaFileScope() {
        if (m_old)
            ::setenv(Update::kCaFileEnvironmentVariable, m_old->c_str(), 1);
        else
            ::unsetenv(Update::kCaFileEnvironmentVariable);
    }
    CCaFileScope(const CCaFileScope&) = delete;
    CCaFileScope& operator=(const CCaFileScope&) = delete;

  private:
    std::optional<std::string> m_old;
};
