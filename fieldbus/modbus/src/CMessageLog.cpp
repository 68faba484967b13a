#include "CMessageLog.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "CCharBuf.h"
#include "CRunTime.h"

namespace Modbus {

void CMessageLog::SetEnabled(bool enabled)
{
    if (enabled && m_enabled == 0) {
        m_next = 0;
        m_wrapped = 0;
    }
    m_enabled = enabled ? 1 : 0;
}

void CMessageLog::Add(const std::uint8_t* data, std::size_t length, std::uint32_t address, std::uint16_t port,
                      bool sent)
{
    if (m_enabled == 0) {
        return;
    }
    SEntry& entry = m_entries[m_next];
    entry = SEntry{};
    const std::size_t kept = data != nullptr ? std::min<std::size_t>(length, DATA_SIZE) : 0;
    if (kept != 0) {
        std::memcpy(entry.data, data, kept);
    }
    entry.length = static_cast<std::uint16_t>(kept);
    entry.time = m_clock != nullptr ? m_clock->GetRunTime() : 0;
    entry.address = address;
    entry.port = port;
    entry.direction = sent ? 1 : 0;
    m_next = static_cast<std::uint16_t>((m_next + 1) % CAPACITY);
    if (m_next == 0) {
        m_wrapped = 1;
    }
}

EStatus CMessageLog::Print(CCharBuf& output) const
{
    CCharBuf::CNumberFormatGuard decimal(output, CCharBuf::kModeDecimal);
    const std::uint16_t count = m_wrapped != 0 ? CAPACITY : m_next;
    const std::uint16_t first = m_wrapped != 0 ? m_next : 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        const SEntry& entry = m_entries[(first + i) % CAPACITY];
        const std::uint32_t s = entry.time;
        output << "(" << s / 86400 << "d:" << s % 86400 / 3600 << "h:" << s % 3600 / 60 << "m:" << s % 60 << "s):";
        const std::uint16_t length = std::min<std::uint16_t>(entry.length, DATA_SIZE);
        for (std::uint16_t b = 0; b < length; ++b) {
            output << " " << static_cast<std::uint32_t>(entry.data[b]);
        }
        output << (entry.direction != 0 ? " to " : " from ");
        in_addr address{};
        address.s_addr = entry.address;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &address, text, sizeof text) != nullptr) {
            output << text;
        }
        output << ":" << static_cast<std::uint32_t>(entry.port) << "\r\n";
    }
    return STATUS_SUCCESS;
}

}  // namespace Modbus
