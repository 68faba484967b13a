// The Zel datagram port: keyword lines in UDP datagrams, the reply of each
// request in one datagram. The port holds its number, socket, receive thread
// and statistics and owns the reply buffer. This build never starts the
// receive thread and opens no socket: the port's keywords store their values
// and the statistics stay 0.
#pragma once

#include <cstdint>

#include "CSemaphore.h"
#include "CThread.h"
#include "EStatus.h"
#include "Zel/ZelCharBuf.h"

class CCharBuf;
class CCommandList;

class Zel
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Zel/Zel";
    static constexpr const char* THREAD_NAME = "Zel";

    static constexpr std::uint16_t ID_PORT = 722;
    static constexpr std::uint16_t ID_SEPARATOR = 723;
    static constexpr std::uint16_t ID_INFO = 724;
    static constexpr std::uint16_t ID_DIAG = 725;

    // Sender id of the port's lines at the interpreter.
    static constexpr std::uint8_t SENDER_ID = 11;

    explicit Zel(vrx_sockets::CSocket& sockets);
    ~Zel() = default;
    Zel(const Zel&) = delete;
    Zel& operator=(const Zel&) = delete;

    void RegisterCommands(CCommandList& command_list);

    // ZEL.PORT: closes an open socket when the port changes, stores the port
    // and wakes the receive thread for a non-zero port. A non-zero port with
    // no socket open afterwards (always here: nothing opens one) is stored
    // and answered with "Data value is invalid.". Runs on service_thread.
    EStatus SetPort(std::uint16_t port);
    std::uint16_t GetPort() const { return m_port; }
    void SetSeparator(ZelCharBuf::Separator separator) { m_reply_buffer.SetSeparator(separator); }
    ZelCharBuf::Separator GetSeparator() const { return m_reply_buffer.GetSeparator(); }

    // ZEL.INFO and ZEL.DIAG.
    EStatus PrintInfo(CCharBuf& output) const;
    EStatus PrintDiag(CCharBuf& output) const;

    ZelCharBuf& GetReplyBuffer() { return m_reply_buffer; }
    int GetSocket() const { return m_socket; }
    std::uint32_t GetPacketsReceived() const { return m_packets_received; }

private:
    vrx_sockets::CSocket& m_sockets;
    ZelCharBuf m_reply_buffer;
    // The receive thread; never started in this build.
    vrx::CThread m_thread;
    vrx::CSemaphore m_wake_semaphore;
    int m_socket = -1;
    // Processing times of the latest and of the longest request (ns).
    std::uint32_t m_last_time = 0;
    std::uint32_t m_longest_time = 0;
    std::uint32_t m_packets_received = 0;
    std::uint32_t m_dropped_requests = 0;
    std::uint16_t m_port = 0;
};
