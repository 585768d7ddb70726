#pragma once
// A server program the tests run on 127.0.0.1 for as long as the object lives:
// started by fork and exec, stopped by its process id.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class CServerProcess {
  public:
    CServerProcess() = default;
    ~CServerProcess() { Stop(); }
    CServerProcess(const CServerProcess&) = delete;
    CServerProcess& operator=(const CServerProcess&) = delete;

    void Start(std::vector<std::string> args) {
        Stop();
        m_pid = ::fork();
        if (m_pid < 0) throw std::runtime_error("fork failed");
        if (m_pid == 0) {
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
    }
    // Whether the program has ended (it is then reaped).
    bool Exited() {
        if (m_pid <= 0) return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
        m_pid = -1;
        return true;
    }
    void Stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    // A port on 127.0.0.1 that nobody listens on now.
    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        int port = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        ::close(s);
        if (port == 0) throw std::runtime_error("no free port");
        return port;
    }
    // Starts the program that `argsFor` makes for a free port and returns the
    // port once it listens there. A port taken between the choice and the
    // start makes the server end: another port then.
    int StartOnFreePort(const std::function<std::vector<std::string>(int port)>& argsFor,
                        const std::string& what) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int port = FreePort();
            Start(argsFor(port));
            if (WaitListening(port)) return port;
        }
        throw std::runtime_error(what + " did not start");
    }
    // Waits until a socket listens on the port of 127.0.0.1 (or of every
    // address), or the program ends; whether it listens. Read from the
    // kernel's table rather than tried with a connection, which a bridge that
    // serves one client would take as its client.
    bool WaitListening(int port) {
        char hex[8];
        std::snprintf(hex, sizeof hex, ":%04X", port);
        const std::string loopback = std::string("0100007F") + hex, any = std::string("00000000") + hex;
        for (int i = 0; i < 500; ++i) {
            if (Exited()) return false;
            std::ifstream table("/proc/net/tcp");
            // "sl local_address rem_address st ...": 0A is LISTEN.
            for (std::string sl, address, remote, state; table >> sl >> address >> remote >> state;) {
                table.ignore(1 << 12, '\n');
                if (state == "0A" && (address == loopback || address == any)) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

  private:
    pid_t m_pid = -1;
};

// A file of a server's folder, with the folders it needs.
inline std::filesystem::path PutServerFile(const std::filesystem::path& root, const std::string& relative,
                                           const std::string& bytes) {
    const auto file = root / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}
