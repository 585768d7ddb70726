#pragma once
// vsftpd (Debian vsftpd) run by a test in the foreground on 127.0.0.1, with a
// configuration file and certificate of the test's own, serving a folder to
// anonymous logins over FTPS only. Never the system's service: it runs as the
// user who runs the test, on a free port, and ends with the object.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/ServerProcess.h"

class CVsftpd {
  public:
    static constexpr const char* kProgram = "/usr/sbin/vsftpd";

    // `implicit`: TLS from the first byte, else after AUTH TLS. Both require
    // TLS for the login and the data, and that the data connection resumes
    // the control connection's TLS session (the server's default).
    CVsftpd(const std::filesystem::path& dir, const std::filesystem::path& cert,
            const std::filesystem::path& key, bool implicit)
        : m_root(dir / "root") {
        if (!std::filesystem::exists(kProgram))
            throw std::runtime_error("vsftpd is missing: scripts/install-deps.sh installs it");
        std::filesystem::create_directories(m_root);
        std::filesystem::create_directories(dir / "empty");
        const auto config = dir / "vsftpd.conf";
        m_port = m_process.StartOnFreePort(
            [&](int port) {
                {
                    std::ofstream out(config, std::ios::trunc);
                    out << "listen=YES\nlisten_ipv6=NO\nbackground=NO\n"
                        << "listen_address=127.0.0.1\nlisten_port=" << port << "\n"
                        << "run_as_launching_user=YES\nseccomp_sandbox=NO\n"
                        << "anonymous_enable=YES\nno_anon_password=YES\nlocal_enable=NO\nwrite_enable=NO\n"
                        << "anon_root=" << m_root.string() << "\nsecure_chroot_dir=" << (dir / "empty").string()
                        << "\n"
                        << "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\nforce_anon_data_ssl="
                           "YES\n"
                        << "require_ssl_reuse=YES\n"
                        << (implicit ? "implicit_ssl=YES\n" : "") << "rsa_cert_file=" << cert.string()
                        << "\nrsa_private_key_file=" << key.string() << "\n"
                        << "pasv_enable=YES\nxferlog_enable=YES\n"
                        << "vsftpd_log_file=" << (dir / "vsftpd.log").string() << "\nlog_ftp_protocol=YES\n";
                }
                return std::vector<std::string>{kProgram, config.string()};
            },
            "vsftpd");
    }

    std::string Url(const std::string& scheme) const {
        return scheme + "://anonymous:guest@127.0.0.1:" + std::to_string(m_port) + "/";
    }
    std::filesystem::path Put(const std::string& relative, const std::string& bytes) const {
        return PutServerFile(m_root, relative, bytes);
    }

  private:
    std::filesystem::path m_root;
    int m_port = 0;
    CServerProcess m_process;
};
