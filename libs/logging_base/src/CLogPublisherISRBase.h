// The entry ring of the interrupt-context publisher: two fixed arrays of 129
// slots, one written by the producers and one read by the logger, swapped at
// the start of every reading pass. A full ring drops its oldest entry and
// counts the loss.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "CLogEntryFromIsr.h"
#include "CLogPublisher.h"

class CLogPublisherISRBase : public CLogPublisher
{
public:
    // Slots per array; one slot always separates the newest entry from the
    // oldest, so at most RING_SLOTS - 1 entries are held.
    static constexpr std::uint32_t RING_SLOTS = 129;

    CLogPublisherISRBase(std::uint64_t time_offset, std::uint32_t allowed_mask, std::uint32_t enabled_mask);
    ~CLogPublisherISRBase() override = default;

    void BeginRead() override;
    bool IsEmpty() override { return m_read_index == m_read_end; }
    const CLogEntry& CurrentEntry() override;
    void Next() override;
    std::uint32_t LostCount() override { return m_read_lost; }

protected:
    // Checks source (at most 4) and level (below 6), time-stamps the entry and
    // stores line and message number; the value and text flags are cleared.
    void FillEntry(CLogEntryFromIsr& entry, std::uint32_t line, std::uint8_t source, std::uint8_t level,
                   std::uint32_t message_number) const;
    // Copies the entry into the next write slot, dropping the oldest entry
    // when the ring is full.
    void Push(const CLogEntryFromIsr& entry);

private:
    using Ring = std::array<CLogEntryFromIsr, RING_SLOTS>;

    std::unique_ptr<Ring> m_write_ring;
    std::unique_ptr<Ring> m_read_ring;
    // Producers are threads in this program; the lock keeps a push and the
    // array swap of BeginRead apart.
    std::mutex m_write_mutex;
    std::uint32_t m_write_position = 0;
    std::uint32_t m_start_index = 0;
    std::uint32_t m_lost = 0;
    std::uint32_t m_read_end = 0;
    std::uint32_t m_read_index = 0;
    std::uint32_t m_read_lost = 0;
};
