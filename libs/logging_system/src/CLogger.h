// The consumer side of logging: collects the entries of the registered
// publishers, merges them by time stamp and hands each one to the readers
// whose filter accepts it. Its thread object is never started here: a drain
// runs only when someone calls Drain.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "CThread.h"

class CCommandList;
class CLogPublisher;
class CLogReader;

class CLogger
{
public:
    static constexpr std::size_t PUBLISHER_SLOTS = 10;
    static constexpr std::size_t READER_SLOTS = 20;
    static constexpr std::uint16_t ID_LOG_SOURCE = 1188;
    static constexpr std::uint32_t SOURCE_MASK_MAX = 15;

    CLogger() = default;
    virtual ~CLogger() = default;
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

    // Stores the publisher in the first free slot; nothing when all are used.
    void AddPublisher(CLogPublisher* publisher);
    // Stores the reader in the first free slot, only while no drain runs.
    void AddReader(CLogReader* reader);
    // Hands every unread entry of every publisher, oldest first, to the readers.
    void Drain();
    // Registers LOG.SOURCE.
    void RegisterCommands(CCommandList& list);

    // LOG.SOURCE: the OR of the publishers' enabled masks; a write gives each
    // publisher the value AND its allowed mask.
    std::uint32_t GetSourceMask() const;
    void SetSourceMask(std::uint32_t mask);

    // Set by the reboot keyword around its final drain.
    void SetHold(bool hold) { m_hold.store(hold); }
    void SetFlush(bool flush) { m_flush.store(flush); }
    bool IsBusy() const { return m_busy.load(); }

private:
    std::array<CLogPublisher*, PUBLISHER_SLOTS> m_publishers{};
    std::array<CLogReader*, READER_SLOTS> m_readers{};
    vrx::CThread m_thread;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_hold{false};
    std::atomic<bool> m_flush{false};
};
