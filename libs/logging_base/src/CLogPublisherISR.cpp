#include "CLogPublisherISR.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "Log.h"

namespace {

std::atomic<CLogPublisherISR*> g_isr_publisher{nullptr};

constexpr std::uint8_t kFrameLengthCap = 60;
constexpr std::uint32_t kFsoeLengthCap = 54;

// Appends text to a NUL-terminated dump, never past the entry's text size.
class CDumpText
{
public:
    explicit CDumpText(const char* prefix) { Append(prefix); }

    void Append(const char* text)
    {
        for (; *text != '\0' && m_length + 1 < CLogEntryFromIsr::TEXT_SIZE; ++text) {
            m_text[m_length++] = *text;
        }
        m_text[m_length] = '\0';
    }
    void AppendByte(std::uint8_t byte)
    {
        char hex[4];
        std::snprintf(hex, sizeof(hex), "%02x ", byte);
        Append(hex);
    }
    const char* Text() const { return m_text; }

private:
    char m_text[CLogEntryFromIsr::TEXT_SIZE] = {};
    std::size_t m_length = 0;
};

}  // namespace

void CLogPublisherISR::Log(std::uint32_t line, std::uint8_t source, std::uint8_t level, std::uint32_t message_number)
{
    CLogEntryFromIsr entry;
    FillEntry(entry, line, source, level, message_number);
    Push(entry);
}

void CLogPublisherISR::LogValue(std::uint32_t line, std::uint8_t source, std::uint8_t level,
                                std::uint32_t message_number, std::uint64_t value)
{
    CLogEntryFromIsr entry;
    FillEntry(entry, line, source, level, message_number);
    entry.SetValue(value);
    entry.SetHasValue(true);
    Push(entry);
}

void CLogPublisherISR::LogFrame(std::uint32_t line, std::uint8_t source, std::uint8_t level, std::uint8_t first,
                                std::uint8_t second, std::uint8_t length, const std::uint8_t* data,
                                std::uint8_t direction)
{
    CLogEntryFromIsr entry;
    FillEntry(entry, line, source, level, CLogEntryFromIsr::FRAME_MESSAGE);
    const std::uint8_t capped = std::min(length, kFrameLengthCap);
    CDumpText dump(direction == 0 ? "D->S: " : "S->D: ");
    dump.AppendByte(first);
    dump.AppendByte(second);
    dump.AppendByte(capped);
    for (std::uint8_t i = 0; data != nullptr && i < capped; ++i) {
        dump.AppendByte(data[i]);
    }
    entry.SetText(dump.Text());
    entry.SetHasText(true);
    Push(entry);
}

void CLogPublisherISR::LogFsoeFrame(std::uint32_t line, std::uint8_t source, std::uint8_t level,
                                    const std::uint8_t* data, std::uint32_t length, std::uint8_t side)
{
    CLogEntryFromIsr entry;
    FillEntry(entry, line, source, level, CLogEntryFromIsr::FSOE_FRAME_MESSAGE);
    CDumpText dump(side == 0 ? "(FSoE) Master: " : "(FSoE) Slave:  ");
    const std::uint32_t count = std::min(length, kFsoeLengthCap);
    for (std::uint32_t i = 0; data != nullptr && i < count; ++i) {
        dump.AppendByte(data[i]);
    }
    entry.SetText(dump.Text());
    entry.SetHasText(true);
    Push(entry);
}

CLogPublisherISR* CLogPublisherISR::GetGlobal()
{
    return g_isr_publisher.load();
}

CLogPublisherISR* CLogPublisherISR::GetGlobalIfEnabled()
{
    CLogPublisherISR* publisher = g_isr_publisher.load();
    return publisher != nullptr && (publisher->GetEnabledMask() & Log::SourceBit(Log::ISR)) != 0 ? publisher
                                                                                                  : nullptr;
}

void CLogPublisherISR::SetGlobal(CLogPublisherISR* publisher)
{
    g_isr_publisher.store(publisher);
}
