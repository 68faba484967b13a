#include "CTelnet.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

#include "AssertException.h"
#include "CDebugVariable.h"
#include "CMessageQueue.h"
#include "CSemaphore.h"
#include "CSingleConnectionEnforcer.h"
#include "CSocket.h"
#include "Log.h"
#include "ServiceQueue.h"
#include "SteadyClock.h"

namespace {

constexpr const char* TELNET_SOURCE_PATH = "base/src/CTelnet";
constexpr std::int32_t SERVER_PRIORITY = 5;
constexpr std::int32_t WORKER_PRIORITY = 6;
constexpr int LISTEN_BACKLOG = 1;
// How often a connection waiting for its end notice checks that the service
// thread still runs.
constexpr std::chrono::milliseconds SERVICE_CHECK_INTERVAL{100};
// How long the worker watches the client for its next bytes before it
// sleeps in select.
constexpr std::chrono::microseconds RECEIVE_SPIN{50};
// How long a new client waits for the close of the held one to show.
constexpr int CLOSE_NOTICE_WAIT_MS = 500;

void RaiseMaximum(std::atomic<std::uint32_t>& maximum, std::uint32_t value)
{
    if (value > maximum.load()) {
        maximum.store(value);
    }
}

}  // namespace

CTelnet::WorkerData::WorkerData(CTelnet& owner) : m_owner(owner) {}

CTelnet::WorkerData::~WorkerData() = default;

CTelnet::CTelnet(vrx::CMessageQueue& service_queue, CSingleConnectionEnforcer& enforcer,
                 vrx_sockets::CSocket& sockets, std::uint8_t sender_id)
    : m_enforcer(enforcer),
      m_sockets(sockets),
      m_sender_id(sender_id),
      m_ipv6(sender_id == SENDER_IPV6),
      m_service_queue(service_queue),
      m_service_client(service_queue, m_stopping),
      m_worker_data(*this),
      m_output_buffer(*this)
{
    m_service_client.SetLineHook([this] { NoteLineHandedOver(); });
    m_worker_data.m_receive_buffer = m_receive_buffer;
    m_worker_data.m_receive_buffer_size = RECEIVE_BUFFER_SIZE;
    m_worker_data.m_connect_semaphore = std::make_unique<vrx::CSemaphore>("connect_semaphore", 1);
    CDebugVariable::Register("CTelnet", "commandTimer", &m_command_timer, CDebugVariable::TYPE_U32);
    CDebugVariable::Register("CTelnet", "commandState", &m_command_state, CDebugVariable::TYPE_U8);
}

CTelnet::~CTelnet()
{
    Stop();
}

bool CTelnet::SetLoopback(bool loopback)
{
    if (m_server_socket != -1) {
        return false;
    }
    m_loopback = loopback;
    return true;
}

bool CTelnet::SetPort(std::uint16_t port)
{
    if (m_server_socket != -1) {
        return false;
    }
    m_port = port;
    return true;
}

void CTelnet::AddDisconnectHandler(std::function<void()> handler)
{
    m_disconnect_handlers.push_back(std::move(handler));
}

void CTelnet::CloseServerSocket(int line)
{
    const int result = m_sockets.Close(m_server_socket);
    m_server_socket = -1;
    VRX_ASSERT_AT(result == 0, TELNET_SOURCE_PATH, line);
}

std::uint8_t CTelnet::Start()
{
    if (m_server_socket != -1 || m_worker_thread.Joinable() || m_server_thread.Joinable()) {
        // Already running: a second listener on the same port cannot exist.
        return 1;
    }
    const int family = m_ipv6 ? AF_INET6 : AF_INET;
    const int server = m_sockets.Socket(family, SOCK_STREAM, 0);
    if (server < 0) {
        m_last_socket_error = vrx_sockets::ToWinsockError(errno);
        VRX_LOG(TELNET_SOURCE_PATH, Log::Thread, Log::Error, "Telnet error: %s", "Server socket create failed");
        return 1;
    }
    m_server_socket = server;

    // A restart on the same port must not wait for connections of the
    // previous run in TIME_WAIT. (No SO_REUSEPORT: a second listener must fail.)
    const int reuse = 1;
    (void)m_sockets.SetSockOpt(server, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));

    int bound = -1;
    if (m_ipv6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        address.sin6_port = htons(IPV6_PORT);
        bound = m_sockets.Bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(m_loopback ? INADDR_LOOPBACK : INADDR_ANY);
        address.sin_port = htons(m_port);
        bound = m_sockets.Bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    if (bound != 0) {
        VRX_LOG(TELNET_SOURCE_PATH, Log::Thread, Log::Error, "Server socket bind failed: %d",
                vrx_sockets::ToWinsockError(errno));
        CloseServerSocket(__LINE__);
        return 1;
    }

    if (m_sockets.Listen(server, LISTEN_BACKLOG) != 0) {
        m_last_socket_error = vrx_sockets::ToWinsockError(errno);
        VRX_LOG(TELNET_SOURCE_PATH, Log::Thread, Log::Error, "Telnet error: %s", "Server listen failed");
        CloseServerSocket(__LINE__);
        return 1;
    }

    m_stopping.store(false);
    m_client_shut_down.store(false);
    {
        std::lock_guard<std::mutex> lock(m_state_mutex);
        m_connection_active = false;
    }
    m_worker_data.m_client_socket.store(-1);
    m_worker_data.m_peer_port.store(0);
    m_worker_data.m_peer_address.store(0);
    std::memset(m_worker_data.m_peer_address6, 0, sizeof(m_worker_data.m_peer_address6));
    // A fresh semaphore: a count left by an earlier Stop must not wake the new worker.
    m_worker_data.m_connect_semaphore = std::make_unique<vrx::CSemaphore>("connect_semaphore", 1);

    m_worker_thread = vrx::CThread(m_ipv6 ? "telnet_worker6" : "telnet_worker", &CTelnet::WorkerEntry,
                                   WORKER_PRIORITY, nullptr, &m_worker_data);
    if (m_worker_thread.IsFailed()) {
        m_last_socket_error = vrx_sockets::ToWinsockError(errno);
        VRX_LOG(TELNET_SOURCE_PATH, Log::Thread, Log::Error, "Telnet error: %s",
                "Server failed to create telnet worker thread");
        if (m_worker_thread.Joinable()) {
            m_stopping.store(true);
            m_worker_data.m_connect_semaphore->Post();
            m_worker_thread.Join();
        }
        CloseServerSocket(__LINE__);
        return 1;
    }

    m_server_thread = vrx::CThread(m_ipv6 ? "telnet_server6" : "telnet_server", &CTelnet::ServerEntry,
                                   SERVER_PRIORITY, nullptr, this);
    // On failure the server socket stays open until Stop.
    return m_server_thread.IsFailed() ? 1 : 0;
}

void CTelnet::Stop()
{
    m_stopping.store(true);
    // Wake the worker where it waits for a message block or for an end
    // notice, and the server where it waits for a connection to end.
    CMessageServiceObject::WakeWaiters();
    {
        std::lock_guard<std::mutex> lock(m_state_mutex);
    }
    m_state_changed.notify_all();

    // The listener first, so that no client arrives while the worker ends.
    // On Linux closing a socket does not wake a thread blocked on it; a
    // shutdown does, and the descriptor is closed once the thread has left.
    if (m_server_socket != -1) {
        (void)m_sockets.Shutdown(m_server_socket, SHUT_RDWR);
    }
    if (m_server_thread.Joinable()) {
        m_server_thread.Join();
    }
    if (m_server_socket != -1) {
        CloseServerSocket(__LINE__);
    }

    {
        vrx::CMutexLock lock(m_close_mutex);
        const int client = m_worker_data.m_client_socket.load();
        if (client != -1) {
            m_client_shut_down.store(true);
            (void)m_sockets.Shutdown(client, SHUT_RDWR);
        }
    }
    if (m_worker_thread.Joinable()) {
        m_worker_data.m_connect_semaphore->Post();
        m_worker_thread.Join();
    }
    // A worker that ended abnormally leaves its client behind.
    if (m_worker_data.m_client_socket.load() != -1) {
        EndConnection();
    }
}

void CTelnet::ServerEntry(void* context)
{
    static_cast<CTelnet*>(context)->ServerMain();
}

void CTelnet::WorkerEntry(void* context)
{
    static_cast<WorkerData*>(context)->m_owner.WorkerMain();
}

bool CTelnet::IsTelnetAllowed() const
{
    const std::uint8_t allowed = m_enforcer.GetAllowedProtocol();
    return m_ipv6 || allowed == 0 || allowed == 1;
}

bool CTelnet::RefuseConnection(const void* peer, std::uint32_t peer_length, bool& acquired)
{
    acquired = false;
    if (m_ipv6) {
        return m_worker_data.m_client_socket.load() != -1;
    }
    const std::uint8_t allowed = m_enforcer.GetAllowedProtocol();
    if (allowed != 0 && allowed != 1) {
        VRX_LOG(CSingleConnectionEnforcer::SOURCE_PATH, Log::Thread, Log::Info, "Attempting to use Telnet, when AllowedProtocol is [%u]",
                static_cast<unsigned>(allowed));
        return true;
    }
    std::uint32_t peer_address = 0;
    const auto* address = static_cast<const sockaddr*>(peer);
    if (address->sa_family == AF_INET && peer_length >= sizeof(sockaddr_in)) {
        peer_address = static_cast<const sockaddr_in*>(peer)->sin_addr.s_addr;
    }
    acquired = m_enforcer.Acquire(ENFORCER_REQUESTER, peer_address);
    return !acquired;
}

void CTelnet::ServerMain()
{
    for (;;) {
        sockaddr_storage peer{};
        socklen_t peer_length = sizeof(peer);
        const int client = m_sockets.Accept(m_server_socket, reinterpret_cast<sockaddr*>(&peer), &peer_length);
        const std::uint32_t accepted_at = GetSteadyClockNs32();
        if (client < 0) {
            const int error = errno;
            if (m_stopping.load() || error == EBADF || error == EINVAL || error == ENOTSOCK) {
                return;
            }
            // A client that gave up before it was accepted, a signal, or a
            // shortage of descriptors: the server goes on listening.
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            continue;
        }

        bool acquired = false;
        bool refused = RefuseConnection(&peer, peer_length, acquired);
        if (refused && IsTelnetAllowed() && WaitForClosedHeldConnection()) {
            // The earlier client had gone and its connection has ended now.
            refused = RefuseConnection(&peer, peer_length, acquired);
        }
        if (refused) {
            VRX_LOG(TELNET_SOURCE_PATH, Log::Thread, Log::Info, "Telnet connection denied because the drive is busy.");
            (void)m_sockets.Close(client);
        } else if (peer.ss_family == AF_INET || peer.ss_family == AF_INET6) {
            // Replies go out at once, in whatever pieces: no piece waits for
            // the client's delayed acknowledgement of the one before.
            const int no_delay = 1;
            (void)m_sockets.SetSockOpt(client, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof(no_delay));
            {
                vrx::CMutexLock lock(m_close_mutex);
                if (peer.ss_family == AF_INET) {
                    const auto& address = reinterpret_cast<const sockaddr_in&>(peer);
                    m_worker_data.m_peer_port.store(address.sin_port);
                    m_worker_data.m_peer_address.store(address.sin_addr.s_addr);
                } else {
                    const auto& address = reinterpret_cast<const sockaddr_in6&>(peer);
                    m_worker_data.m_peer_port.store(address.sin6_port);
                    std::memcpy(m_worker_data.m_peer_address6, &address.sin6_addr,
                                sizeof(m_worker_data.m_peer_address6));
                }
                m_worker_data.m_client_socket.store(client);
            }
            {
                std::lock_guard<std::mutex> lock(m_state_mutex);
                m_connection_active = true;
            }
            m_worker_data.m_connect_semaphore->Post();
        } else {
            VRX_LOG(TELNET_SOURCE_PATH, Log::Thread, Log::Error, "Invalid socket family received: %d",
                    static_cast<int>(peer.ss_family));
            (void)m_sockets.Close(client);
            if (acquired) {
                m_enforcer.Release(ENFORCER_REQUESTER);
            }
            continue;
        }

        const std::uint32_t duration = GetSteadyClockNs32() - accepted_at;
        m_accept_time.store(duration);
        RaiseMaximum(m_accept_time_max, duration);
    }
}

void CTelnet::WorkerMain()
{
    for (;;) {
        if (!m_worker_data.m_connect_semaphore->Wait(0)) {
            return;
        }
        if (m_worker_data.m_client_socket.load() == -1) {
            return;
        }
        // Nothing of an earlier connection's unfinished line reaches this client.
        m_previous_byte = 0;
        m_service_client.Clear();
        ServeConnection();
        EndConnection();
        if (m_stopping.load()) {
            return;
        }
    }
}

short CTelnet::WatchBriefly(int client)
{
    // A client that sends its next line as soon as it has the reply to the
    // last one is read without a wake-up from sleep.
    const auto until = std::chrono::steady_clock::now() + RECEIVE_SPIN;
    do {
        pollfd entry{client, POLLIN | POLLPRI, 0};
        const int ready = ::poll(&entry, 1, 0);
        if (ready > 0) {
            return entry.revents;
        }
        if (ready < 0 || m_stopping.load()) {
            return 0;
        }
    } while (std::chrono::steady_clock::now() < until);
    return 0;
}

void CTelnet::ServeConnection()
{
    for (;;) {
        const int client = m_worker_data.m_client_socket.load();
        if (client == -1) {
            VRX_LOG(TELNET_SOURCE_PATH, Log::Thread, Log::Info, "Telnet socket closed.");
            return;
        }
        if (client >= FD_SETSIZE) {
            // Not representable in a descriptor set.
            return;
        }
        bool readable = false;
        bool exceptional = false;
        const short seen = WatchBriefly(client);
        if ((seen & POLLNVAL) != 0) {
            return;
        }
        if (seen != 0) {
            // The spin saw the socket ready: the events select would report
            // (a hang-up or an error reads as readable, urgent data as an
            // exception), without another wait.
            readable = (seen & (POLLIN | POLLHUP | POLLERR)) != 0;
            exceptional = (seen & POLLPRI) != 0;
        } else {
            fd_set read_set;
            fd_set error_set;
            FD_ZERO(&read_set);
            FD_ZERO(&error_set);
            FD_SET(client, &read_set);
            FD_SET(client, &error_set);
            const int ready = m_sockets.Select(client + 1, &read_set, nullptr, &error_set, nullptr);
            if (ready < 0) {
                if (errno == EINTR) {
                    VRX_LOG(TELNET_SOURCE_PATH, Log::Thread, Log::Info, "Telnet select encountered EINTR.");
                    continue;
                }
                return;
            }
            if (ready == 0) {
                continue;
            }
            readable = FD_ISSET(client, &read_set);
            exceptional = FD_ISSET(client, &error_set);
            if (readable && !exceptional) {
                // Bytes after a pause: the service thread sleeps too. Its
                // wake-up runs while this thread reads and hands the line over.
                m_service_queue.WakeReceiverAhead();
            }
        }

        // Only this thread closes the client socket (EndConnection), so the
        // read needs no lock against a close; a reply being sent meanwhile
        // by the service thread does not hold the next line up.
        if (m_worker_data.m_client_socket.load() == -1 || m_client_shut_down.load()) {
            VRX_LOG(TELNET_SOURCE_PATH, Log::Thread, Log::Info, "Telnet socket closed.");
            return;
        }
        if (exceptional) {
            VRX_LOG(TELNET_SOURCE_PATH, Log::Thread, Log::Info, "Telnet read_fds socket got exception.");
            return;
        }
        if (!readable) {
            VRX_LOG(TELNET_SOURCE_PATH, Log::Thread, Log::Debug, "read_fds not set on fd %d", client);
            continue;
        }
        const ssize_t received =
            m_sockets.Recv(client, m_worker_data.m_receive_buffer, m_worker_data.m_receive_buffer_size, 0);
        m_last_receive_time.store(GetSteadyClockNs32());
        if (received <= 0) {
            return;
        }

        // The hand-over time is set, and the busy state for each line (the
        // service client's line hook), before a line can reach the service
        // thread, so that its reply always comes later.
        const std::uint32_t handed_over_at = GetSteadyClockNs32();
        m_last_hand_over_time.store(handed_over_at);
        m_service_client.HandleReceivedData(m_sender_id, m_worker_data.m_receive_buffer,
                                            static_cast<std::uint16_t>(received), m_output_buffer,
                                            m_previous_byte);
        const std::uint32_t duration = GetSteadyClockNs32() - handed_over_at;
        m_chunk_time.store(duration);
        RaiseMaximum(m_chunk_time_max, duration);
    }
}

bool CTelnet::WaitForClosedHeldConnection()
{
    {
        std::lock_guard<std::mutex> lock(m_state_mutex);
        if (!m_connection_active) {
            // The earlier connection ended after the refusal: ask again.
            return !m_stopping.load();
        }
    }
    int held = -1;
    {
        vrx::CMutexLock lock(m_close_mutex);
        const int client = m_worker_data.m_client_socket.load();
        // (No socket: the worker is ending the connection already.)
        if (client != -1) {
            // A copy, so that the worker may close its descriptor meanwhile.
            held = ::dup(client);
            if (held == -1) {
                return false;
            }
        }
    }
    if (held != -1) {
        // A client that closed and reconnected at once: its close may still
        // be on its way, so give it a moment to arrive.
        pollfd entry{held, POLLRDHUP, 0};
        const int ready = ::poll(&entry, 1, CLOSE_NOTICE_WAIT_MS);
        ::close(held);
        if (ready <= 0 || (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) {
            return false;
        }
    }
    // The worker reads what the client sent before it closed and ends the
    // connection once the service thread has run its lines.
    std::unique_lock<std::mutex> lock(m_state_mutex);
    m_state_changed.wait(lock, [this] { return !m_connection_active || m_stopping.load(); });
    return !m_stopping.load();
}

void CTelnet::PostEndNotice()
{
    {
        std::lock_guard<std::mutex> lock(m_state_mutex);
        if (m_notices_run != m_notices_posted) {
            // The notice of a connection ended by Stop has not run yet; it
            // ends this one too.
            return;
        }
        ++m_notices_posted;
    }
    m_end_notice_message.Set("", ServiceQueue::SENDER_NOTICE, 0, nullptr, false);
    m_end_notice_message.m_notice = this;
    CMessageServiceObject* message = &m_end_notice_message;
    if (!m_service_queue.Send(&message)) {
        // The queue has room for every message; should it refuse, the
        // connection still ends.
        std::lock_guard<std::mutex> lock(m_state_mutex);
        --m_notices_posted;
    }
}

void CTelnet::OnServiceNotice()
{
    // The notice stands behind the connection's last line: every line is
    // answered. Replies held for the last lines go to it while its socket
    // is still open; nothing of it stays for the next client.
    NoteAllLinesAnswered();
    m_output_buffer.SendRest();
    if (!m_ipv6) {
        for (const auto& handler : m_disconnect_handlers) {
            if (handler) {
                handler();
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_state_mutex);
        ++m_notices_run;
    }
    m_state_changed.notify_all();
}

void CTelnet::EndConnection()
{
    PostEndNotice();
    {
        std::unique_lock<std::mutex> lock(m_state_mutex);
        while (m_notices_run != m_notices_posted && !m_stopping.load()) {
            if (m_service_running && !m_service_running()) {
                break;
            }
            m_state_changed.wait_for(lock, SERVICE_CHECK_INTERVAL);
        }
    }
    {
        // No send is in progress while the connection mutex is held, so the
        // descriptor cannot be reused under a sender.
        vrx::CMutexLock connection_lock(m_worker_data.m_connection_mutex);
        vrx::CMutexLock close_lock(m_close_mutex);
        const int client = m_worker_data.m_client_socket.load();
        if (client != -1) {
            const int result = m_sockets.Close(client);
            m_worker_data.m_client_socket.store(-1);
            m_worker_data.m_peer_port.store(0);
            m_worker_data.m_peer_address.store(0);
            std::memset(m_worker_data.m_peer_address6, 0, sizeof(m_worker_data.m_peer_address6));
            VRX_ASSERT_AT(result == 0, TELNET_SOURCE_PATH, __LINE__);
        }
        m_client_shut_down.store(false);
    }
    if (!m_ipv6) {
        m_enforcer.Release(ENFORCER_REQUESTER);
    }
    {
        std::lock_guard<std::mutex> lock(m_state_mutex);
        m_connection_active = false;
    }
    m_state_changed.notify_all();
}

std::size_t CTelnet::SendReply(const char* data, std::size_t length)
{
    vrx::CMutexLock lock(m_worker_data.m_connection_mutex);
    std::size_t sent = 0;
    while (sent < length) {
        const int client = m_worker_data.m_client_socket.load();
        if (client == -1 || m_client_shut_down.load()) {
            break;
        }
        const ssize_t result = m_sockets.Send(client, data + sent, length - sent, 0);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(result);
    }
    return sent;
}

void CTelnet::NoteLineHandedOver()
{
    std::lock_guard<std::mutex> lock(m_command_mutex);
    ++m_lines_handed_over;
    m_command_state.store(1);
}

void CTelnet::NoteReplyEnd(std::uint32_t lines)
{
    const std::uint32_t now = GetSteadyClockNs32();
    std::lock_guard<std::mutex> lock(m_command_mutex);
    m_lines_answered += lines;
    m_last_reply_time.store(now);
    m_command_timer.store(now - m_last_hand_over_time.load());
    // A line that followed before this reply (a client that does not wait
    // for replies) keeps the state at 1 until its own reply.
    if (m_lines_answered == m_lines_handed_over) {
        m_command_state.store(0);
    }
}

void CTelnet::NoteAllLinesAnswered()
{
    std::lock_guard<std::mutex> lock(m_command_mutex);
    m_lines_answered = m_lines_handed_over;
    m_command_state.store(0);
}
