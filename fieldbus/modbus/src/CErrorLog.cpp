#include "CErrorLog.h"

#include <cstdio>

#include "CCharBuf.h"
#include "CRunTime.h"
#include "CStatusMessage.h"
#include "ModbusTypes.h"

namespace Modbus {

namespace {
constexpr const char* kErrorLogLineFormat = "(%.2dd:%.2dh:%.2dm:%.2ds) %s %d: Modbus error code %d (%s)";
constexpr const char* kErrorLogStatusFormat = ", Error %d (%s)";
constexpr std::uint32_t kErrorLogFirstRegister = 40001;
}  // namespace

void CErrorLog::Add(std::uint8_t write, std::uint16_t register_index, std::uint32_t /*unused*/, std::uint16_t status)
{
    SEntry& entry = m_entries[m_next];
    entry = SEntry{};
    entry.time = m_clock != nullptr ? m_clock->GetRunTime() : 0;
    entry.write = write;
    entry.register_index = register_index;
    entry.code = DeferredError;
    entry.status = status;
    m_next = static_cast<std::uint16_t>((m_next + 1) % CAPACITY);
    if (m_entry_count < CAPACITY) {
        ++m_entry_count;
    }
    ++m_total_count;
}

EStatus CErrorLog::Clear()
{
    m_entries.fill(SEntry{});
    m_entry_count = 0;
    m_total_count = 0;
    m_next = 0;
    return STATUS_SUCCESS;
}

EStatus CErrorLog::Print(CCharBuf& output) const
{
    char line[LINE_SIZE];
    for (std::uint16_t i = 0; i < m_entry_count; ++i) {
        const SEntry& entry = m_entries[(m_next + CAPACITY - m_entry_count + i) % CAPACITY];
        const std::uint32_t s = entry.time;
        std::snprintf(line, sizeof line, kErrorLogLineFormat, static_cast<int>(s / 86400), static_cast<int>(s % 86400 / 3600),
                      static_cast<int>(s % 3600 / 60), static_cast<int>(s % 60), entry.write != 0 ? "Write" : "Read",
                      static_cast<int>(entry.register_index + kErrorLogFirstRegister), static_cast<int>(entry.code),
                      ErrorCodeName(entry.code));
        output << line;
        if (entry.status != 0) {
            std::snprintf(line, sizeof line, kErrorLogStatusFormat, static_cast<int>(entry.status),
                          CStatusMessage::GetText(entry.status));
            output << line;
        }
        output << "\r\n";
    }
    return STATUS_SUCCESS;
}

}  // namespace Modbus
