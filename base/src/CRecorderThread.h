// The streaming settings of the drive's recorder: destination URL, retrieve
// mode, packet buffer, counters and the thread object "recorder_thread". No
// streaming loop exists: the thread object is never started and sends
// nothing; the keywords keep the settings and couple the mode to the
// recorder.
#pragma once

#include <array>
#include <cstdint>

#include "CSemaphore.h"
#include "CThread.h"
#include "EStatus.h"

class CCharBuf;
class CCommandList;
class CRecorder;
namespace vrx_sockets {
class CSocket;
}

class CRecorderThread
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/CRecorderThread.cpp";
    static constexpr const char* THREAD_NAME = "recorder_thread";
    static constexpr std::uint16_t ID_DIAG = 699;
    static constexpr std::uint16_t ID_INFO = 703;
    static constexpr std::uint16_t ID_RETRIEVEMODE = 710;
    static constexpr std::uint16_t ID_RETRIEVEURL = 713;
    static constexpr std::size_t URL_CAPACITY = 30;
    static constexpr std::uint32_t PACKET_SIZE = 1500;

    enum RetrieveMode : std::uint8_t { MODE_NORMAL = 0, MODE_STREAMING = 1 };

    // sockets: the drive core's network socket provider; recorder: the
    // drive core's recorder.
    CRecorderThread(vrx_sockets::CSocket& sockets, CRecorder& recorder);
    ~CRecorderThread() = default;
    CRecorderThread(const CRecorderThread&) = delete;
    CRecorderThread& operator=(const CRecorderThread&) = delete;

    void RegisterCommands(CCommandList& list);

    EStatus SetUrl(const char* text);
    const char* GetUrl() const { return m_url.data(); }
    EStatus SetRetrieveMode(std::uint8_t mode);
    std::uint8_t GetRetrieveMode() const { return m_retrieve_mode; }
    bool HasDestination() const;
    // Ends streaming: with a usable destination a running recording is
    // switched off and the retrieve mode and the timestamps go back to
    // normal; without one "status=145" is logged and the mode stays. Runs on
    // service_thread.
    void EndStreaming();
    // The network settings changed: streaming ends (when it can) and the
    // recorder's extended features go off.
    void OnNetworkSettingsChanged();

    EStatus PrintInfo(CCharBuf& out);
    EStatus PrintDiagnostics(CCharBuf& out);

    vrx_sockets::CSocket& GetSocketProvider() const { return m_socket_provider; }

private:
    vrx_sockets::CSocket& m_socket_provider;
    CRecorder& m_recorder;
    vrx::CThread m_thread;
    vrx::CSemaphore m_wake;
    std::uint8_t m_retrieve_mode = MODE_NORMAL;
    std::uint32_t m_thread_time = 0;
    std::uint32_t m_thread_time_max = 0;
    std::uint32_t m_packets_sent = 0;
    std::uint32_t m_send_failures = 0;
    std::uint16_t m_local_port = 5006;
    std::uint16_t m_destination_port = 0;
    std::uint32_t m_destination_address = 0;
    std::uint8_t m_tcp = 0;
    std::array<char, URL_CAPACITY + 1> m_url{};
    std::uint32_t m_period = 1;
    std::uint32_t m_max_packet_size = PACKET_SIZE;
};
