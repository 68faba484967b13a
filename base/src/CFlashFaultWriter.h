// The fault history writer: the fault handlers post newly raised faults to
// its bounded queue, and Flush writes the queued faults as records of the
// fault history file. It serves the history keywords.
#pragma once

#include <atomic>
#include <cstdint>

#include "CFlashFaultManager.h"
#include "CMessageQueue.h"
#include "EStatus.h"

class CCommandList;
class IBlockDevice;

class CFlashFaultWriter
{
public:
    static constexpr const char* FILE_NAME = "fault";
    static constexpr const char* FILE_VERSION = "1_0";
    static constexpr std::uint8_t OPEN_MODE = 3;
    static constexpr std::uint32_t MESSAGE_BYTES = 14;
    static constexpr std::uint32_t QUEUE_DEPTH = 32;
    static constexpr std::uint16_t ID_CLEAR_HISTORY = 292;
    static constexpr std::uint16_t ID_HISTORY = 298;
    static constexpr std::uint16_t ID_NUMBERS = 299;
    static constexpr std::uint16_t ID_TIMES = 300;

    // start_offset_ns: the drive's stored operating time in nanoseconds,
    // added to every time stamp.
    CFlashFaultWriter(IBlockDevice& device, std::uint64_t start_offset_ns);
    ~CFlashFaultWriter();
    CFlashFaultWriter(const CFlashFaultWriter&) = delete;
    CFlashFaultWriter& operator=(const CFlashFaultWriter&) = delete;

    // The process-wide history-loaded flag: the handlers post only while it
    // is set. The drive core clears it before it builds the writer.
    static bool IsHistoryLoaded();
    static void ClearHistoryLoaded();

    // Opens the record file and loads the history, once per loaded flag.
    void Init();
    // Queues one fault without waiting; false when the queue is full. Runs on
    // whichever thread reports the fault.
    bool Post(std::uint64_t time_ns, std::uint32_t number, std::uint8_t axis);
    // Writes every queued fault to the record file.
    void Flush();
    // DRV.FAULTHIST, DRV.CLRFAULTHIST and the nameless arrays 299 and 300.
    void RegisterCommands(CCommandList& list);

    bool IsSuspended() const { return m_suspended.load(std::memory_order_acquire) != 0; }
    void SetSuspended() { m_suspended.store(1, std::memory_order_release); }
    void RequestFlush() { m_flush_requested = 1; }
    bool IsFlushRequested() const { return m_flush_requested != 0; }
    // Set while a task drains the queue; nothing here runs one.
    bool IsWriterTaskRunning() const { return m_writer_task != 0; }
    std::uint64_t GetStartOffset() const { return m_start_offset; }
    CFlashFaultManager& GetManager() { return m_manager; }

private:
    CFlashFaultManager m_manager;
    vrx::CMessageQueue m_queue;
    std::uint64_t m_start_offset;
    std::uint8_t m_writer_task = 0;
    std::uint8_t m_flush_requested = 0;
    std::atomic<std::uint8_t> m_suspended{0};
};
