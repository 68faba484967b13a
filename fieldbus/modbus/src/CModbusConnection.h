// One client connection of the Modbus server: its socket, counters, timing
// and supervision settings, and the references to the server's map and logs
// that a protocol engine serving the connection would use. This build opens
// no connection, so every record stays closed with zero counts.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CCharBuf;
class CHwInterface;

namespace vrx_sockets {
class CSocket;
}

namespace Modbus {

class CErrorLog;
class CMemoryMap;
class CMessageLog;

class CModbusConnection
{
public:
    // A request frame: the 7-byte header and up to 252 bytes of data.
    static constexpr std::uint16_t RECEIVE_SIZE = 259;
    // Bytes expected first: the header without the unit byte.
    static constexpr std::uint16_t HEADER_BYTES = 6;
    static constexpr std::uint16_t DEFAULT_WATCHDOG_SECONDS = 5;

    CModbusConnection(CMemoryMap& map, CErrorLog& error_log, CMessageLog& message_log);
    CModbusConnection(const CModbusConnection&) = delete;
    CModbusConnection& operator=(const CModbusConnection&) = delete;

    // Set by the drive core at build time: the hardware interface, whose
    // millisecond tick times the connection, and the socket layer.
    void SetClock(CHwInterface* clock) { m_clock = clock; }
    void SetSocketLayer(vrx_sockets::CSocket* sockets) { m_sockets = sockets; }

    void SetErrorModeFlag(bool on) { m_error_mode = on ? 1 : 0; }
    bool GetErrorModeFlag() const { return m_error_mode != 0; }
    void SetWatchdogTime(std::uint16_t seconds) { m_watchdog_time = seconds; }
    std::uint16_t GetWatchdogTime() const { return m_watchdog_time; }
    bool IsOpen() const { return m_socket != -1; }

    // The connection's lines of MODBUS.INFO (open connections only) and of
    // MODBUS.DIAG. Run on service_thread.
    void PrintInfo(CCharBuf& output);
    void PrintDiagnostics(CCharBuf& output) const;

private:
    CHwInterface* m_clock = nullptr;
    CMemoryMap& m_map;
    CErrorLog& m_error_log;
    CMessageLog& m_message_log;
    vrx_sockets::CSocket* m_sockets = nullptr;
    std::uint8_t m_error_mode = 1;
    std::uint16_t m_watchdog_time = DEFAULT_WATCHDOG_SECONDS;
    std::int32_t m_socket = -1;
    std::uint16_t m_connection_number = 0;
    std::uint32_t m_request_interval_ms = 0;
    std::uint16_t m_high_data_rate_counter = 0;
    std::uint8_t m_high_message_rate = 0;
    std::uint32_t m_execute_time_ns = 0;
    std::uint16_t m_transactions = 0;
    std::uint32_t m_read_count = 0;
    std::uint32_t m_write_count = 0;
    std::uint32_t m_protocol_error_count = 0;
    std::uint32_t m_connect_tick = 0;
    std::uint8_t m_receive[RECEIVE_SIZE] = {};
    std::uint8_t* m_receive_fill = m_receive;
    std::uint16_t m_receive_expected = HEADER_BYTES;
};

}  // namespace Modbus
