#include "TelnetClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The first port of the kernel's range of local ports for bind(0) and
// outgoing connections (its usual default when the setting cannot be read).
int FirstEphemeralPort()
{
    std::ifstream setting("/proc/sys/net/ipv4/ip_local_port_range");
    int first = 0;
    int last = 0;
    if (setting >> first >> last && first > 0 && first <= last && last <= 65535) {
        return first;
    }
    return 32768;
}

// Claims a port for this process: an exclusive lock on a file named after
// it, held until the process ends. Test processes running in parallel probe
// from the same range, and two of them could otherwise both find a port free
// and both hand it to a drive; a port claimed by another process (or already
// by this one) is passed over. Without a folder for the claims every port
// counts as unclaimed.
bool ClaimPort(std::uint16_t port)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vrx-test-ports-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return true;
    }
    const int claim = ::open((folder + "/" + std::to_string(port)).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (claim < 0) {
        return true;
    }
    if (::flock(claim, LOCK_EX | LOCK_NB) != 0) {
        ::close(claim);
        return false;
    }
    // The descriptor stays open: the lock is released when the process ends.
    return true;
}

bool CanBind(std::uint16_t port)
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0) {
        return false;
    }
    sockaddr_in address = Loopback(port);
    const bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(probe);
    return bound;
}

}  // namespace

std::uint16_t TelnetClient::FindFreePort()
{
    // A port the kernel hands out for bind(0) comes from its ephemeral range,
    // the range from which every outgoing connection of the tests running in
    // parallel takes its local port too: one of them may take the port
    // between this probe and the drive's bind. Random ports below that range
    // are probed first, so only another probe can race for them.
    const int first_ephemeral = FirstEphemeralPort();
    constexpr std::uint16_t LOWEST_PROBED_PORT = 20000;
    constexpr int PROBES = 64;
    if (first_ephemeral > LOWEST_PROBED_PORT + 1000) {
        static std::mutex mutex;
        static std::mt19937 generator{std::random_device{}()};
        std::uniform_int_distribution<int> pick(LOWEST_PROBED_PORT, first_ephemeral - 1);
        for (int probe = 0; probe < PROBES; ++probe) {
            std::uint16_t port = 0;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                port = static_cast<std::uint16_t>(pick(generator));
            }
            if (CanBind(port) && ClaimPort(port)) {
                return port;
            }
        }
    }
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0) {
        return 0;
    }
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof(address);
    std::uint16_t port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(probe);
    return port;
}

TelnetClient::~TelnetClient()
{
    Close();
}

bool TelnetClient::Connect(std::uint16_t port, std::chrono::milliseconds timeout)
{
    Close();
    m_peer_closed = false;
    m_pending.clear();
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0) {
        m_socket = -1;
        return false;
    }
    const int flags = ::fcntl(m_socket, F_GETFL, 0);
    ::fcntl(m_socket, F_SETFL, flags | O_NONBLOCK);
    const sockaddr_in address = Loopback(port);
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        if (errno != EINPROGRESS) {
            Close();
            return false;
        }
        pollfd entry{m_socket, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof(error);
        if (::poll(&entry, 1, static_cast<int>(timeout.count())) != 1 ||
            ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            Close();
            return false;
        }
    }
    ::fcntl(m_socket, F_SETFL, flags);
    return true;
}

bool TelnetClient::Send(std::string_view bytes)
{
    std::size_t sent = 0;
    while (m_socket != -1 && sent < bytes.size()) {
        const ssize_t result = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(result);
    }
    return m_socket != -1;
}

bool TelnetClient::ReceiveSome(std::chrono::steady_clock::time_point deadline)
{
    if (m_socket == -1 || m_peer_closed) {
        return false;
    }
    pollfd entry{m_socket, POLLIN, 0};
    const int ready = ::poll(&entry, 1, MillisecondsUntil(deadline));
    if (ready <= 0) {
        return false;
    }
    char buffer[4096];
    const ssize_t received = ::recv(m_socket, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (received <= 0) {
        if (received < 0 && (errno == EAGAIN || errno == EINTR)) {
            return true;
        }
        m_peer_closed = true;
        return false;
    }
    m_pending.append(buffer, static_cast<std::size_t>(received));
    return true;
}

std::string TelnetClient::ReadUntil(std::string_view marker, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto found = m_pending.find(marker);
        if (found != std::string::npos) {
            std::string text = m_pending.substr(0, found + marker.size());
            m_pending.erase(0, found + marker.size());
            return text;
        }
        if (!ReceiveSome(deadline) &&
            (m_peer_closed || m_socket == -1 || std::chrono::steady_clock::now() >= deadline)) {
            std::string text;
            text.swap(m_pending);
            return text;
        }
    }
}

std::string TelnetClient::ReadFor(std::chrono::milliseconds duration)
{
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!ReceiveSome(deadline) && (m_peer_closed || m_socket == -1)) {
            break;
        }
    }
    std::string text;
    text.swap(m_pending);
    return text;
}

bool TelnetClient::WaitForClose(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_peer_closed && m_socket != -1 && std::chrono::steady_clock::now() < deadline) {
        ReceiveSome(deadline);
    }
    return m_peer_closed;
}

bool TelnetClient::ShutdownSending()
{
    return m_socket != -1 && ::shutdown(m_socket, SHUT_WR) == 0;
}

void TelnetClient::Close(bool reset)
{
    if (m_socket == -1) {
        return;
    }
    if (reset) {
        linger option{1, 0};
        ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &option, sizeof(option));
    }
    ::close(m_socket);
    m_socket = -1;
}

std::vector<std::string> TelnetClient::SplitLines(std::string_view reply)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < reply.size();) {
        std::size_t end = reply.find("\r\n", start);
        end = end == std::string_view::npos ? reply.size() : end;
        lines.emplace_back(reply.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string TelnetClient::Ask(std::string_view line, std::chrono::milliseconds timeout)
{
    if (!Send(std::string(line) + "\r\n")) {
        return "<send failed>";
    }
    std::string reply = ReadUntil(PROMPT, timeout);
    constexpr std::string_view tail = "\r\n-->";
    if (reply.size() >= tail.size() && reply.compare(reply.size() - tail.size(), tail.size(), tail) == 0) {
        reply.erase(reply.size() - tail.size());
    }
    return reply;
}
