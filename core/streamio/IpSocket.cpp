#include "streamio/IpSocket.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "streamio/StreamErrors.h"

namespace StreamIO {
namespace {

// How long a client waits for a connection when the read time-out says "no
// limit": a host that does not answer must not hold a search for minutes.
constexpr std::int32_t kConnectLimitMs = 10000;
constexpr int kPurgePauseMs = 50;

}  // namespace

CIpSocket::CIpSocket(std::string host, std::string port) : m_Host(std::move(host)), m_Port(std::move(port)) {}

CIpSocket::~CIpSocket() {
    CloseSocket(m_Socket);
}

void CIpSocket::CloseSocket(std::atomic<Net::TSocket>& socket) {
    Net::Close(socket.exchange(Net::kNoSocket));
}

void CIpSocket::Close() {
    const Net::TSocket socket = m_Socket.load();
    if (socket != Net::kNoSocket && m_Connected) Net::Shutdown(socket);
    CloseSocket(m_Socket);
    m_Connected = false;
}

std::size_t CIpSocket::Pending() {
    return Net::Pending(m_Socket.load());
}

void CIpSocket::Interrupt() {
    m_Interrupted.store(true);
    // Wakes a wait on another thread; the socket stays ours to close.
    Net::Shutdown(m_Socket.load());
}

std::int32_t CIpSocket::Wait(Net::TSocket socket, bool writable, std::int32_t ms) {
    // Shutting the socket down wakes a wait on Linux, but not on every system
    // (Windows' select may sleep on), so a long wait looks at the flag between
    // slices.
    constexpr std::int32_t kSliceMs = 100;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    for (;;) {
        if (m_Interrupted.load()) return kErrTimeout;
        std::int32_t slice = kSliceMs;
        if (ms >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            slice = static_cast<std::int32_t>(std::clamp<std::int64_t>(left.count(), 0, kSliceMs));
        }
        const std::int32_t code = Net::Wait(socket, writable, slice);
        if (code != kErrTimeout) return code;
        if (ms >= 0 && std::chrono::steady_clock::now() >= deadline) return kErrTimeout;
    }
}

void CIpSocket::PurgePause() const {
    if (m_Purge) std::this_thread::sleep_for(std::chrono::milliseconds(kPurgePauseMs));
}

// ---- TCP ----

CTcpSocket::~CTcpSocket() {
    CloseSocket(m_Listener);
}

std::int32_t CTcpSocket::Connect() {
    Close();
    return IsServer() ? Listen() : ConnectClient();
}

void CTcpSocket::Close() {
    CIpSocket::Close();
    CloseSocket(m_Listener);
}

std::int32_t CTcpSocket::ConnectClient() {
    std::vector<Net::SAddress> found;
    if (const std::int32_t rc = Net::Resolve(m_Host, m_Port, false, found)) return rc;
    std::int32_t last = kErrHostNotFound;
    // Every address the name stands for is tried until one answers.
    for (const Net::SAddress& address : found) {
        std::int32_t err = 0;
        const Net::TSocket socket = Net::Create(false, true, err);
        if (socket == Net::kNoSocket) {
            last = err;
            continue;
        }
        err = Net::Connect(socket, address);
        if (err == Net::kInProgress) {
            const std::int32_t limit = m_ReadMs < 0 ? kConnectLimitMs : std::max(m_ReadMs, 1000);
            const std::int32_t waited = Wait(socket, true, limit);
            err = waited == kErrTimeout ? kErrConnTimedOut
                  : waited != 0         ? kErrIoDevice
                                        : Net::ConnectResult(socket);
        }
        if (err != 0) {
            last = err;
            Net::Close(socket);
            continue;
        }
        Net::SetBlocking(socket, true);
        Net::SetOption(socket, Net::EOption::UrgentInline);
        Net::SetOption(socket, Net::EOption::NoDelay);
        m_Socket.store(socket);
        m_Connected = true;
        return 0;
    }
    return last;
}

std::int32_t CTcpSocket::Listen() {
    std::vector<Net::SAddress> found;
    if (const std::int32_t rc = Net::Resolve({}, m_Port, false, found)) return rc;
    std::int32_t err = 0;
    const Net::TSocket socket = Net::Create(false, false, err);
    if (socket == Net::kNoSocket) return err;
    Net::SetOption(socket, Net::EOption::ReuseAddress);
    err = Net::Bind(socket, found.front());
    if (err == 0) err = Net::Listen(socket);
    if (err != 0) {
        Net::Close(socket);
        return err;
    }
    m_Listener.store(socket);
    // Port 0 lets the system choose; listening again later must use the same.
    if (m_Port == "0") m_Port = std::to_string(ListeningPort());
    return 0;
}

std::uint16_t CTcpSocket::ListeningPort() const {
    return Net::LocalPort(m_Listener.load());
}

std::int32_t CTcpSocket::AcceptIfNeeded() {
    if (m_Connected) return 0;
    if (!IsServer()) return kErrNotConnected;
    if (m_Listener.load() == Net::kNoSocket) {
        if (const std::int32_t rc = Listen()) return rc;
    }
    if (const std::int32_t rc = Wait(m_Listener.load(), false, m_ReadMs)) return rc;
    std::int32_t err = 0;
    const Net::TSocket socket = Net::Accept(m_Listener.load(), err);
    if (socket == Net::kNoSocket) return err;
    Net::SetOption(socket, Net::EOption::KeepAlive);
    Net::SetOption(socket, Net::EOption::UrgentInline);
    Net::SetOption(socket, Net::EOption::NoDelay);
    // One connection at a time: nobody else may queue up behind it.
    CloseSocket(m_Listener);
    m_Socket.store(socket);
    m_Connected = true;
    return 0;
}

std::int32_t CTcpSocket::Reconnect() {
    CIpSocket::Close();
    return IsServer() ? Listen() : ConnectClient();
}

SSocketIo CTcpSocket::Receive(void* buffer, std::size_t count) {
    SSocketIo io;
    if ((io.code = AcceptIfNeeded()) != 0) return io;
    io.code = Wait(m_Socket.load(), false, m_ReadMs);
    if (io.code == 0) {
        std::int32_t err = 0;
        const std::int64_t n = Net::Receive(m_Socket.load(), buffer, count, err);
        if (n > 0) {
            io.count = static_cast<std::size_t>(n);
        } else if (n == 0 || m_Interrupted.load()) {
            io.code = kErrEndOfData;
        } else {
            io.code = err;
        }
    }
    const bool lost = io.code == kErrNetReset || io.code == kErrConnAborted || io.code == kErrConnReset ||
                      io.code == kErrNotConnected;
    // A client's lost connection is opened again by the stream, once, which
    // also keeps its time-outs.
    if (!m_Interrupted.load() && IsServer() &&
        (lost || io.code == kErrEndOfData || io.code == kErrConnTimedOut)) {
        // The peer went away: wait for the next one instead.
        Reconnect();
        io.code = io.code == kErrEndOfData ? kErrTimeout : io.code;
    }
    PurgePause();
    return io;
}

SSocketIo CTcpSocket::Send(const void* buffer, std::size_t count) {
    SSocketIo io;
    if ((io.code = AcceptIfNeeded()) != 0) return io;
    io.code = Wait(m_Socket.load(), true, m_WriteMs);
    if (io.code == 0) {
        std::int32_t err = 0;
        const std::int64_t n = Net::Send(m_Socket.load(), buffer, count, err);
        if (n >= 0) {
            io.count = static_cast<std::size_t>(n);
        } else {
            io.code = err;
        }
    }
    const bool lost = io.code == kErrNetReset || io.code == kErrConnAborted || io.code == kErrConnReset ||
                      io.code == kErrNotConnected || io.code == kErrConnTimedOut;
    if (lost && IsServer() && !m_Interrupted.load()) Reconnect();
    PurgePause();
    return io;
}

// ---- UDP ----

CUdpSocket::~CUdpSocket() = default;

std::int32_t CUdpSocket::Connect() {
    Close();
    m_Rest.clear();
    m_HaveSender = false;
    std::vector<Net::SAddress> found;
    if (const std::int32_t rc = Net::Resolve(m_Host, m_Port, true, found)) return rc;
    std::int32_t err = 0;
    const Net::TSocket socket = Net::Create(true, false, err);
    if (socket == Net::kNoSocket) return err;
    err = IsServer() ? Net::Bind(socket, found.front()) : Net::Connect(socket, found.front());
    if (err != 0) {
        Net::Close(socket);
        return err;
    }
    m_Socket.store(socket);
    m_Connected = !IsServer();
    return 0;
}

std::size_t CUdpSocket::Pending() {
    return m_Rest.size() + CIpSocket::Pending();
}

SSocketIo CUdpSocket::Receive(void* buffer, std::size_t count) {
    SSocketIo io;
    if (m_Rest.empty()) {
        io.code = Wait(m_Socket.load(), false, m_ReadMs);
        if (io.code != 0) {
            PurgePause();
            return io;
        }
        // A datagram is taken whole, however little was asked for.
        std::vector<std::uint8_t> datagram(65536);
        Net::SAddress from{};
        std::int32_t err = 0;
        const std::int64_t n = Net::ReceiveFrom(m_Socket.load(), datagram.data(), datagram.size(), from, err);
        if (n < 0) {
            io.code = err;
            PurgePause();
            return io;
        }
        datagram.resize(static_cast<std::size_t>(n));
        m_Rest = std::move(datagram);
        if (IsServer()) {
            // Replies go to whoever spoke last.
            m_Sender = from;
            m_HaveSender = true;
        }
    }
    io.count = std::min(count, m_Rest.size());
    std::copy_n(m_Rest.begin(), io.count, static_cast<std::uint8_t*>(buffer));
    m_Rest.erase(m_Rest.begin(), m_Rest.begin() + static_cast<std::ptrdiff_t>(io.count));
    PurgePause();
    return io;
}

SSocketIo CUdpSocket::Send(const void* buffer, std::size_t count) {
    SSocketIo io;
    if (IsServer() && !m_HaveSender) {
        io.code = kErrNotConnected;
        return io;
    }
    io.code = Wait(m_Socket.load(), true, m_WriteMs);
    if (io.code == 0) {
        std::int32_t err = 0;
        const std::int64_t n = IsServer() ? Net::SendTo(m_Socket.load(), buffer, count, m_Sender, err)
                                          : Net::Send(m_Socket.load(), buffer, count, err);
        if (n >= 0) {
            io.count = static_cast<std::size_t>(n);
        } else {
            io.code = err;
            // A datagram that did not arrive is the line's loss, not a failure.
            if (io.code == kErrConnAborted || io.code == kErrConnReset || io.code == kErrConnTimedOut)
                io.code = 0;
        }
    }
    PurgePause();
    return io;
}

}  // namespace StreamIO
