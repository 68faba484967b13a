// The drive's Modbus TCP server object: its settings and statistics, the
// register map, the error and message logs, three connection records, the
// server thread object and the semaphore that releases it, and the sixteen
// MODBUS.* keywords. This build starts no server thread and serves no
// connection: the enable switch acts only on the semaphore and on the
// listening socket, and the statistics stay 0.
#pragma once

#include <array>
#include <cstdint>

#include "CErrorLog.h"
#include "CMemoryMap.h"
#include "CMessageLog.h"
#include "CModbusConnection.h"
#include "CSemaphore.h"
#include "CThread.h"
#include "EStatus.h"
#include "ModbusTypes.h"

class CCharBuf;
class CCommandList;
class CService;

namespace vrx_sockets {
class CSocket;
}

namespace Modbus {

class CModbus
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/modbus/src/CModbus";
    static constexpr const char* SEMAPHORE_NAME = "CModbus::m_thread_enable_semaphore";
    static constexpr const char* TEXT_NOTIFY_FAILED = "CModbus::DriveInitCompleteNotify failed.";
    static constexpr std::size_t CONNECTION_COUNT = 3;
    static constexpr std::uint16_t MAX_WATCHDOG_SECONDS = 60;

    static constexpr std::uint16_t ID_CLRERRORS = 988;
    static constexpr std::uint16_t ID_DATA = 989;
    static constexpr std::uint16_t ID_DIAG = 990;
    static constexpr std::uint16_t ID_EN = 991;
    static constexpr std::uint16_t ID_ENDIAN = 992;
    static constexpr std::uint16_t ID_ERRORCOUNT = 993;
    static constexpr std::uint16_t ID_ERRORMODE = 994;
    static constexpr std::uint16_t ID_ERRORS = 995;
    static constexpr std::uint16_t ID_INFO = 996;
    static constexpr std::uint16_t ID_KEEPALIVE = 997;
    static constexpr std::uint16_t ID_MSGDUMP = 1000;
    static constexpr std::uint16_t ID_MSGLOG = 1001;
    static constexpr std::uint16_t ID_RSTMAP = 1002;
    static constexpr std::uint16_t ID_WATCHDOG = 1003;

    // Attaches DriveInitCompleteNotify to the drive's operational notifier;
    // a full notifier is a broken invariant.
    CModbus();
    // Detaches from the operational notifier (when a newer drive core has not
    // emptied it already).
    ~CModbus();
    CModbus(const CModbus&) = delete;
    CModbus& operator=(const CModbus&) = delete;

    // Registers "CModbus"."m_execute_time" (the constructor does too; the
    // drive core builds the server before it switches registration on and
    // calls this afterwards).
    void RegisterDebugVariables();

    // Runs on the thread that starts the drive, once its start-up is done:
    // releases the server thread when the server is enabled.
    void DriveInitCompleteNotify(bool operational);

    // MODBUS.LIST to MODBUS.KEEPALIVE, in the server's order.
    void RegisterCommands(CCommandList& list, CService& service);

    // Set by the drive core at build time.
    void SetSocketLayer(vrx_sockets::CSocket* sockets) { m_sockets = sockets; }

    // ---- settings (MODBUS.EN, .ERRORMODE, .WATCHDOG, .KEEPALIVE; run on
    // service_thread) ----
    bool IsEnabled() const { return m_enabled != 0; }
    EStatus SetEnabled(bool enabled);
    ErrorMode GetErrorMode() const { return m_error_mode; }
    void SetErrorMode(ErrorMode mode);
    std::uint16_t GetWatchdogTime() const { return m_watchdog_time; }
    EStatus SetWatchdogTime(std::uint16_t seconds);
    bool GetKeepAlive() const { return m_keep_alive != 0; }
    void SetKeepAlive(bool on) { m_keep_alive = on ? 1 : 0; }

    // MODBUS.INFO and MODBUS.DIAG. Run on service_thread.
    EStatus PrintInfo(CCharBuf& output);
    EStatus PrintDiagnostics(CCharBuf& output) const;

    CErrorLog& GetErrorLog() { return m_error_log; }
    CMessageLog& GetMessageLog() { return m_message_log; }
    CMemoryMap& GetMemoryMap() { return m_memory_map; }
    CModbusConnection& GetConnection(std::size_t number) { return m_connections.at(number); }
    int GetListeningSocket() const { return m_listen_socket; }

private:
    CErrorLog m_error_log;
    CMessageLog m_message_log;
    CMemoryMap m_memory_map;
    std::array<CModbusConnection, CONNECTION_COUNT> m_connections;
    // The server thread; never started in this build.
    vrx::CThread m_thread;
    vrx::CSemaphore m_thread_enable_semaphore;
    std::int32_t m_listen_socket = -1;
    std::uint8_t m_enabled = 1;
    vrx_sockets::CSocket* m_sockets = nullptr;
    ErrorMode m_error_mode = ErrorModeOn;
    std::uint16_t m_watchdog_time = CModbusConnection::DEFAULT_WATCHDOG_SECONDS;
    std::uint8_t m_keep_alive = 1;
    std::uint32_t m_execute_time = 0;
    std::uint16_t m_connection_count = 0;
    std::uint16_t m_connections_refused = 0;
    std::uint16_t m_accept_errors = 0;
    std::uint16_t m_cumulative_connection_count = 0;
    // The observer attached to the operational notifier; the notifier owns it.
    void* m_operational_observer = nullptr;
};

}  // namespace Modbus
