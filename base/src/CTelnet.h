// Telnet server of the keyword command language: listens on one TCP port,
// serves one client at a time on its worker thread and hands the client's
// bytes to its service client, which posts each line to the service queue.
// Replies come back through the server's output buffer. No telnet protocol
// work is done: no options, no echo, no line editing, no greeting.
//
// The end of a connection is a notice on the service queue behind the
// connection's last line: the service thread finishes the connection's lines,
// sends what is left of their replies, drops the rest and runs the disconnect
// handlers (the logout) in that order. Only then is the socket closed and the
// next client served, so nothing of one session reaches the next.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "CMessageServiceObject.h"
#include "CMutex.h"
#include "CServiceClient.h"
#include "CTelnetCharBuf.h"
#include "CThread.h"

class CSingleConnectionEnforcer;

namespace vrx {
class CMessageQueue;
class CSemaphore;
}  // namespace vrx

namespace vrx_sockets {
class CSocket;
}

class CTelnet final : private IServiceNotice
{
public:
    static constexpr std::uint16_t DEFAULT_PORT = 23;
    static constexpr std::uint16_t IPV6_PORT = 5012;
    static constexpr std::uint8_t SENDER_IPV4 = 0;
    static constexpr std::uint8_t SENDER_IPV6 = 9;
    static constexpr std::uint16_t RECEIVE_BUFFER_SIZE = 4000;
    // Requester number of a telnet connection at the enforcer.
    static constexpr std::uint8_t ENFORCER_REQUESTER = 1;

    // The one client connection, handed from the server thread to the worker.
    struct WorkerData
    {
        explicit WorkerData(CTelnet& owner);
        ~WorkerData();
        WorkerData(const WorkerData&) = delete;
        WorkerData& operator=(const WorkerData&) = delete;

        std::atomic<int> m_client_socket{-1};
        std::atomic<std::uint16_t> m_peer_port{0};       // network byte order
        std::atomic<std::uint32_t> m_peer_address{0};    // network byte order
        std::uint8_t m_peer_address6[16] = {};
        char* m_receive_buffer = nullptr;
        std::uint16_t m_receive_buffer_size = 0;
        CTelnet& m_owner;
        // Posted when a client was accepted (and by Stop).
        std::unique_ptr<vrx::CSemaphore> m_connect_semaphore;
        // Held while sending to the client socket and while closing it.
        vrx::CMutex m_connection_mutex{true};
    };

    // Sender 9 makes the IPv6 server; any other the IPv4 server.
    CTelnet(vrx::CMessageQueue& service_queue, CSingleConnectionEnforcer& enforcer, vrx_sockets::CSocket& sockets,
            std::uint8_t sender_id);
    // Stops the server when it still runs.
    ~CTelnet();
    CTelnet(const CTelnet&) = delete;
    CTelnet& operator=(const CTelnet&) = delete;

    // Accepted only while the server socket is closed (false otherwise).
    bool SetLoopback(bool loopback);
    bool SetPort(std::uint16_t port);

    // Opens, binds and listens, then starts the worker and server threads.
    // 0 on success, 1 on failure (logged; GetLastSocketError tells why).
    std::uint8_t Start();
    // Closes the sockets and joins both threads; a connected client is
    // disconnected (enforcer released, disconnect handlers called).
    void Stop();

    // Called in registration order after an IPv4 connection ended, once its
    // last line was executed. Runs on service_thread. Add handlers before Start.
    void AddDisconnectHandler(std::function<void()> handler);
    // Tells whether the service thread still takes messages; while it does
    // not, an ending connection does not wait for its end notice. Unset: it
    // always does. Set before Start; called on telnet_worker.
    void SetServiceRunningQuery(std::function<bool()> query) { m_service_running = std::move(query); }

    bool GetLoopback() const { return m_loopback; }
    std::uint16_t GetPort() const { return m_port; }
    bool IsIpv6() const { return m_ipv6; }
    int GetServerSocket() const { return m_server_socket; }
    int GetClientSocket() const { return m_worker_data.m_client_socket.load(); }
    std::uint16_t GetPeerPort() const { return m_worker_data.m_peer_port.load(); }
    std::uint32_t GetPeerAddress() const { return m_worker_data.m_peer_address.load(); }
    std::uint32_t GetCommandTimer() const { return m_command_timer.load(); }
    std::uint8_t GetCommandState() const { return m_command_state.load(); }
    std::uint32_t GetLastReceiveTime() const { return m_last_receive_time.load(); }
    std::uint32_t GetLastHandOverTime() const { return m_last_hand_over_time.load(); }
    std::uint32_t GetLastReplyTime() const { return m_last_reply_time.load(); }
    std::uint32_t GetAcceptTime() const { return m_accept_time.load(); }
    std::uint32_t GetAcceptTimeMax() const { return m_accept_time_max.load(); }
    std::uint32_t GetChunkTime() const { return m_chunk_time.load(); }
    std::uint32_t GetChunkTimeMax() const { return m_chunk_time_max.load(); }
    // Windows Sockets number of the last failed create, listen or thread step.
    int GetLastSocketError() const { return m_last_socket_error; }
    bool IsServerThreadFailed() const { return m_server_thread.IsFailed(); }
    bool IsWorkerThreadFailed() const { return m_worker_thread.IsFailed(); }
    CTelnetCharBuf& GetOutputBuffer() { return m_output_buffer; }

    // For the output buffer (service thread): sends the bytes to the client
    // under the connection mutex while one is connected; returns the count
    // sent.
    std::size_t SendReply(const char* data, std::size_t length);
    // For the output buffer (service thread), before the end of a reply is
    // sent: `lines` more lines are answered. Once every line handed over is
    // answered, the command state falls to 0 and the reply time and the
    // command timer are taken, all before the client can read the reply and
    // send its next line.
    void NoteReplyEnd(std::uint32_t lines);

private:
    static void ServerEntry(void* context);
    static void WorkerEntry(void* context);
    void ServerMain();
    void WorkerMain();
    // Serves the connected client until its connection ends.
    void ServeConnection();
    // Returns once the client has bytes (or an error) or after a short spin:
    // the events seen, 0 when the spin ended without any.
    short WatchBriefly(int client);
    // Queues the end notice behind the connection's lines, waits for it to
    // run (not while stopping), then closes the client socket and releases
    // what the connection held. Runs on telnet_worker (or in Stop).
    void EndConnection();
    void PostEndNotice();
    // The end notice of the ended connection; runs on service_thread.
    void OnServiceNotice() override;
    // True when a new client may ask for the connection again: no connection
    // is held (any more), or the held client had closed its side and its
    // connection has now ended. False while the held client is still there
    // or when the server stops.
    bool WaitForClosedHeldConnection();
    // False while the protocol setting excludes telnet (IPv4 only).
    bool IsTelnetAllowed() const;
    bool RefuseConnection(const void* peer, std::uint32_t peer_length, bool& acquired);
    void CloseServerSocket(int line);

    CSingleConnectionEnforcer& m_enforcer;
    vrx_sockets::CSocket& m_sockets;
    const std::uint8_t m_sender_id;
    const bool m_ipv6;
    bool m_loopback = false;
    std::uint16_t m_port = DEFAULT_PORT;
    int m_server_socket = -1;
    int m_last_socket_error = 0;

    // Guards closing and shutting down the client socket against each other.
    vrx::CMutex m_close_mutex{true};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_client_shut_down{false};

    vrx::CMessageQueue& m_service_queue;
    CServiceClient m_service_client;
    std::function<bool()> m_service_running;

    // The end notice stands outside the message pool: ending a connection
    // never waits for a block. It is posted again only after it has run.
    CMessageServiceObject m_end_notice_message{};
    // Guarded by m_state_mutex: end notices posted and run, and whether a
    // client is handed to the worker (set by telnet_server, cleared by
    // telnet_worker once the connection has ended).
    std::mutex m_state_mutex;
    std::condition_variable m_state_changed;
    std::uint32_t m_notices_posted = 0;
    std::uint32_t m_notices_run = 0;
    bool m_connection_active = false;

    // A line was handed to the service queue (telnet_worker).
    void NoteLineHandedOver();
    // Every line of the ended connection is answered (service_thread).
    void NoteAllLinesAnswered();

    char m_previous_byte = 0;
    char m_receive_buffer[RECEIVE_BUFFER_SIZE] = {};
    WorkerData m_worker_data;
    CTelnetCharBuf m_output_buffer;

    std::atomic<std::uint32_t> m_last_hand_over_time{0};
    std::atomic<std::uint32_t> m_last_reply_time{0};
    std::atomic<std::uint32_t> m_last_receive_time{0};
    std::atomic<std::uint32_t> m_command_timer{0};
    // 1 while a line handed over waits for the end of its reply. The lines
    // handed over (counted by telnet_worker) and answered (counted by
    // service_thread) are compared and the state set under m_command_mutex,
    // so that a line handed over meanwhile is never wiped.
    std::atomic<std::uint8_t> m_command_state{0};
    std::mutex m_command_mutex;
    std::uint32_t m_lines_handed_over = 0;
    std::uint32_t m_lines_answered = 0;
    std::atomic<std::uint32_t> m_accept_time{0};
    std::atomic<std::uint32_t> m_accept_time_max{0};
    std::atomic<std::uint32_t> m_chunk_time{0};
    std::atomic<std::uint32_t> m_chunk_time_max{0};

    std::vector<std::function<void()>> m_disconnect_handlers;

    vrx::CThread m_worker_thread;
    vrx::CThread m_server_thread;
};
