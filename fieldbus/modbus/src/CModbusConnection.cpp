#include "CModbusConnection.h"

#include "CCharBuf.h"
#include "CHwInterface.h"

namespace Modbus {

namespace {
constexpr float kModbusConnectionNsToUs = 0.001F;
}  // namespace

CModbusConnection::CModbusConnection(CMemoryMap& map, CErrorLog& error_log, CMessageLog& message_log)
    : m_map(map), m_error_log(error_log), m_message_log(message_log)
{
    // What a protocol engine serving the connection would use.
    (void)m_map;
    (void)m_error_log;
    (void)m_message_log;
    (void)m_sockets;
    (void)m_receive_fill;
    (void)m_receive_expected;
}

void CModbusConnection::PrintInfo(CCharBuf& output)
{
    if (!IsOpen()) {
        return;
    }
    const std::uint32_t now = m_clock != nullptr ? m_clock->NextMillisecondTick() : m_connect_tick;
    const double rate = m_request_interval_ms != 0 ? 1000.0 / m_request_interval_ms : 0.0;
    output << "Connection " << m_connection_number << " read count: " << m_read_count << "\r\n";
    output << "Connection " << m_connection_number << " write count: " << m_write_count << "\r\n";
    output << "Connection " << m_connection_number << " connect time: " << (now - m_connect_tick) / 1000U << "s\r\n";
    output << "Connection " << m_connection_number << " message rate: " << rate << " messages per second\r\n";
    output << "Connection " << m_connection_number << " high message rate: " << (m_high_message_rate != 0) << "\r\n";
}

void CModbusConnection::PrintDiagnostics(CCharBuf& output) const
{
    const float execute_us = static_cast<float>(m_execute_time_ns) * kModbusConnectionNsToUs;
    output << "Connection " << m_connection_number << (IsOpen() ? " state: open\r\n" : " state: closed\r\n");
    output << "Connection " << m_connection_number << " transactions: " << m_transactions << "\r\n";
    output << "Connection " << m_connection_number << " protocol error count: " << m_protocol_error_count << "\r\n";
    output << "Connection " << m_connection_number << " execute time: " << static_cast<double>(execute_us) << "us\r\n";
    output << "Connection " << m_connection_number << " time between last two requests: " << m_request_interval_ms
           << "ms\r\n";
    output << "Connection " << m_connection_number << " m_high_data_rate_counter: " << m_high_data_rate_counter
           << "\r\n";
}

}  // namespace Modbus
