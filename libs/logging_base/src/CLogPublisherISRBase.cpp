#include "CLogPublisherISRBase.h"

#include "AssertException.h"
#include "Log.h"

CLogPublisherISRBase::CLogPublisherISRBase(std::uint64_t time_offset, std::uint32_t allowed_mask,
                                           std::uint32_t enabled_mask)
    : CLogPublisher(time_offset, allowed_mask, enabled_mask),
      m_write_ring(std::make_unique<Ring>()),
      m_read_ring(std::make_unique<Ring>())
{
}

void CLogPublisherISRBase::FillEntry(CLogEntryFromIsr& entry, std::uint32_t line, std::uint8_t source,
                                     std::uint8_t level, std::uint32_t message_number) const
{
    VRX_ASSERT_AT(source <= Log::ANY_SOURCE, "CLogEntry", 12);
    VRX_ASSERT_AT(level < Log::LEVEL_COUNT, "CLogEntry", 18);
    entry.SetSource(source);
    entry.SetLevel(level);
    entry.SetTimeStamp(TimeStampNow());
    entry.SetLine(line);
    entry.SetMessageNumber(message_number);
    entry.SetHasValue(false);
    entry.SetHasText(false);
}

void CLogPublisherISRBase::Push(const CLogEntryFromIsr& entry)
{
    std::lock_guard<std::mutex> lock(m_write_mutex);
    const std::uint32_t limit = m_start_index == 0 ? RING_SLOTS : m_start_index;
    if (m_write_position + 1 == limit) {
        ++m_lost;
        m_start_index = (m_start_index + 1) % RING_SLOTS;
    }
    m_write_position = (m_write_position + 1) % RING_SLOTS;

    CLogEntryFromIsr& slot = (*m_write_ring)[m_write_position];
    slot.SetSource(entry.GetSource());
    slot.SetLevel(entry.GetLevel());
    slot.SetTimeStamp(entry.GetTimeStamp());
    slot.SetLine(entry.GetLine());
    slot.SetMessageNumber(entry.GetMessageNumber());
    slot.SetValue(entry.GetValue());
    slot.SetHasValue(entry.HasValue());
    slot.SetHasText(entry.HasText());
    if (entry.HasText()) {
        slot.SetText(entry.GetText());
    }
}

void CLogPublisherISRBase::BeginRead()
{
    std::lock_guard<std::mutex> lock(m_write_mutex);
    m_write_ring.swap(m_read_ring);
    m_read_end = m_write_position;
    m_read_index = m_start_index;
    m_read_lost = m_lost;
    m_write_position = 0;
    m_start_index = 0;
    m_lost = 0;
}

const CLogEntry& CLogPublisherISRBase::CurrentEntry()
{
    return (*m_read_ring)[(m_read_index + 1) % RING_SLOTS];
}

void CLogPublisherISRBase::Next()
{
    m_read_index = (m_read_index + 1) % RING_SLOTS;
}
