// The socket calls on Winsock 2. Its error numbers are the socket codes the
// stream layer uses, so they pass through unchanged; waits use select(),
// which, unlike WSAPoll, also reports a connection attempt that failed.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <mutex>

#include "streamio/IpSocket.h"
#include "streamio/SocketSystem.h"
#include "streamio/StreamErrors.h"

static_assert(sizeof(sockaddr_in) == sizeof(StreamIO::Net::SAddress::raw));

namespace StreamIO::Net {
namespace {

SOCKET Native(TSocket socket) {
    return static_cast<SOCKET>(socket);
}

const sockaddr* AsSockaddr(const SAddress& a) {
    return reinterpret_cast<const sockaddr*>(a.raw.data());
}

std::int32_t LastCode() {
    return ErrorFromWin32(static_cast<unsigned long>(::WSAGetLastError()));
}

// Winsock takes int lengths: one call moves at most this much.
int Chunk(std::size_t count) {
    return static_cast<int>(std::min<std::size_t>(count, 1 << 30));
}

}  // namespace

std::int32_t Startup() {
    // Once per process; the library stays up until the process ends, since
    // sockets may still be closing in other threads at exit.
    static std::once_flag once;
    static std::int32_t outcome = 0;
    std::call_once(once, [] {
        WSADATA data{};
        const int rc = ::WSAStartup(MAKEWORD(2, 2), &data);
        if (rc != 0) {
            outcome =
                rc == WSAVERNOTSUPPORTED ? kErrSocketVersion : ErrorFromWin32(static_cast<unsigned long>(rc));
        } else if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2) {
            ::WSACleanup();
            outcome = kErrSocketVersion;
        }
    });
    return outcome;
}

std::int32_t Resolve(const std::string& host, const std::string& port, bool datagram,
                     std::vector<SAddress>& out) {
    out.clear();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = datagram ? SOCK_DGRAM : SOCK_STREAM;
    if (host.empty()) hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) return rc == WSAHOST_NOT_FOUND || rc == WSANO_DATA ? kErrHostNotFound : LastCode();
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_family != AF_INET || a->ai_addrlen != sizeof(sockaddr_in)) continue;
        SAddress address;
        std::memcpy(address.raw.data(), a->ai_addr, sizeof(sockaddr_in));
        out.push_back(address);
    }
    ::freeaddrinfo(found);
    return out.empty() ? kErrHostNotFound : 0;
}

TSocket Create(bool datagram, bool nonBlocking, std::int32_t& code) {
    const SOCKET s =
        ::WSASocketW(AF_INET, datagram ? SOCK_DGRAM : SOCK_STREAM, datagram ? IPPROTO_UDP : IPPROTO_TCP,
                     nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        code = LastCode();
        return kNoSocket;
    }
    code = 0;
    const TSocket socket = static_cast<TSocket>(s);
    if (nonBlocking) SetBlocking(socket, false);
    return socket;
}

void Close(TSocket socket) {
    if (socket != kNoSocket) ::closesocket(Native(socket));
}

void Shutdown(TSocket socket) {
    if (socket != kNoSocket) ::shutdown(Native(socket), SD_BOTH);
}

void SetBlocking(TSocket socket, bool blocking) {
    u_long nonBlocking = blocking ? 0 : 1;
    ::ioctlsocket(Native(socket), FIONBIO, &nonBlocking);
}

void SetOption(TSocket socket, EOption option) {
    int level = SOL_SOCKET, name = SO_REUSEADDR;
    switch (option) {
        case EOption::ReuseAddress:
            // Windows lets SO_REUSEADDR take a port another program listens
            // on; exclusive use refuses that, as Linux does.
            name = SO_EXCLUSIVEADDRUSE;
            break;
        case EOption::KeepAlive:
            name = SO_KEEPALIVE;
            break;
        case EOption::UrgentInline:
            name = SO_OOBINLINE;
            break;
        case EOption::NoDelay:
            level = IPPROTO_TCP;
            name = TCP_NODELAY;
            break;
    }
    const BOOL on = TRUE;
    ::setsockopt(Native(socket), level, name, reinterpret_cast<const char*>(&on), sizeof on);
}

std::int32_t Connect(TSocket socket, const SAddress& address) {
    if (::connect(Native(socket), AsSockaddr(address), sizeof(sockaddr_in)) == 0) return 0;
    const int err = ::WSAGetLastError();
    return err == WSAEWOULDBLOCK || err == WSAEINPROGRESS ? kInProgress : LastCode();
}

std::int32_t ConnectResult(TSocket socket) {
    int err = 0;
    int len = sizeof err;
    if (::getsockopt(Native(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0)
        return LastCode();
    return err == 0 ? 0 : ErrorFromWin32(static_cast<unsigned long>(err));
}

std::int32_t Bind(TSocket socket, const SAddress& address) {
    if (::bind(Native(socket), AsSockaddr(address), sizeof(sockaddr_in)) == 0) return 0;
    // A port another socket holds for exclusive use is refused as "access
    // denied"; to the user it is a port in use, as on Linux.
    if (::WSAGetLastError() == WSAEACCES) return ErrorFromWin32(WSAEADDRINUSE);
    return LastCode();
}

std::int32_t Listen(TSocket socket) {
    return ::listen(Native(socket), 1) == 0 ? 0 : LastCode();
}

TSocket Accept(TSocket listener, std::int32_t& code) {
    const SOCKET s = ::accept(Native(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET) {
        code = LastCode();
        return kNoSocket;
    }
    code = 0;
    // An accepted socket inherits the listener's modes; ours are blocking.
    const TSocket socket = static_cast<TSocket>(s);
    SetBlocking(socket, true);
    return socket;
}

std::uint16_t LocalPort(TSocket socket) {
    sockaddr_in address{};
    int len = sizeof address;
    if (socket == kNoSocket ||
        ::getsockname(Native(socket), reinterpret_cast<sockaddr*>(&address), &len) != 0)
        return 0;
    return ntohs(address.sin_port);
}

std::int32_t Wait(TSocket socket, bool writable, std::int32_t ms) {
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(Native(socket), &ready);
    FD_SET(Native(socket), &failed);
    timeval limit{};
    if (ms >= 0) {
        limit.tv_sec = ms / 1000;
        limit.tv_usec = (ms % 1000) * 1000;
    }
    const int rc = ::select(0, writable ? nullptr : &ready, writable ? &ready : nullptr, &failed,
                            ms >= 0 ? &limit : nullptr);
    if (rc > 0) return 0;
    if (rc == 0) return kErrTimeout;
    return LastCode();
}

std::int64_t Receive(TSocket socket, void* buffer, std::size_t count, std::int32_t& code) {
    const int n = ::recv(Native(socket), static_cast<char*>(buffer), Chunk(count), 0);
    code = n < 0 ? LastCode() : 0;
    return n;
}

std::int64_t Send(TSocket socket, const void* buffer, std::size_t count, std::int32_t& code) {
    const int n = ::send(Native(socket), static_cast<const char*>(buffer), Chunk(count), 0);
    code = n < 0 ? LastCode() : 0;
    return n;
}

std::int64_t ReceiveFrom(TSocket socket, void* buffer, std::size_t count, SAddress& from,
                         std::int32_t& code) {
    int len = sizeof(sockaddr_in);
    const int n = ::recvfrom(Native(socket), static_cast<char*>(buffer), Chunk(count), 0,
                             reinterpret_cast<sockaddr*>(from.raw.data()), &len);
    // A datagram larger than the buffer is cut, and Winsock says so; the
    // part that came is what the caller gets.
    if (n < 0 && ::WSAGetLastError() == WSAEMSGSIZE) {
        code = 0;
        return Chunk(count);
    }
    code = n < 0 ? LastCode() : 0;
    return n;
}

std::int64_t SendTo(TSocket socket, const void* buffer, std::size_t count, const SAddress& to,
                    std::int32_t& code) {
    const int n = ::sendto(Native(socket), static_cast<const char*>(buffer), Chunk(count), 0, AsSockaddr(to),
                           sizeof(sockaddr_in));
    code = n < 0 ? LastCode() : 0;
    return n;
}

std::size_t Pending(TSocket socket) {
    u_long count = 0;
    if (socket == kNoSocket || ::ioctlsocket(Native(socket), FIONREAD, &count) != 0) return 0;
    return count;
}

}  // namespace StreamIO::Net
