// The reading side shared by every log publisher: the logger starts a pass with
// BeginRead and takes the entries oldest first. A publisher also carries its
// time offset and the masks of the sources it may carry and currently carries.
#pragma once

#include <atomic>
#include <cstdint>

class CLogEntry;

class CLogPublisher
{
public:
    // Time stamps and the time offset count nanoseconds: the drive time in
    // whole seconds times this.
    static constexpr std::uint64_t NANOSECONDS_PER_SECOND = 1000000000ULL;

    CLogPublisher(std::uint64_t time_offset, std::uint32_t allowed_mask, std::uint32_t enabled_mask)
        : m_time_offset(time_offset), m_allowed_mask(allowed_mask), m_enabled_mask(enabled_mask) {}
    virtual ~CLogPublisher() = default;
    CLogPublisher(const CLogPublisher&) = delete;
    CLogPublisher& operator=(const CLogPublisher&) = delete;

    // Starts a reading pass over the entries logged since the previous one.
    virtual void BeginRead() = 0;
    // True when the pass has no unread entry left.
    virtual bool IsEmpty() = 0;
    // The oldest unread entry of the pass; valid only while IsEmpty is false.
    virtual const CLogEntry& CurrentEntry() = 0;
    // Consumes the current entry.
    virtual void Next() = 0;
    // Entries dropped by overflow before the current pass.
    virtual std::uint32_t LostCount() = 0;

    std::uint64_t GetTimeOffset() const { return m_time_offset.load(std::memory_order_relaxed); }
    void SetTimeOffset(std::uint64_t offset) { m_time_offset.store(offset, std::memory_order_relaxed); }
    std::uint32_t GetAllowedMask() const { return m_allowed_mask; }
    std::uint32_t GetEnabledMask() const { return m_enabled_mask.load(std::memory_order_relaxed); }
    void SetEnabledMask(std::uint32_t mask) { m_enabled_mask.store(mask, std::memory_order_relaxed); }

    // Steady clock in nanoseconds plus the time offset: the time stamp of an
    // entry made now.
    std::uint64_t TimeStampNow() const;

private:
    std::atomic<std::uint64_t> m_time_offset;
    std::uint32_t m_allowed_mask;
    std::atomic<std::uint32_t> m_enabled_mask;
};
