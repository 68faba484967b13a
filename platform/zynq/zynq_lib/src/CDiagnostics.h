// Evidence kept when something goes wrong: the crash dump read from the flash
// file "crashdump" at start-up (cleared by DRV.CLRCRASHDUMP), the queue of
// deferred reports of unexpected system errors, and the record of a
// service-thread watchdog crash.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "EStatus.h"
#include "CmdStatus.h"

class CCommandList;
class CFlashDriver;


class CDiagnostics
{
public:
    static constexpr const char* SOURCE_PATH = "platform/zynq/zynq_lib/src/CDiagnostics";
    static constexpr const char* CRASH_FILE_NAME = "crashdump";
    static constexpr const char* NO_CRASH_TEXT = "No Crash Information Available";
    static constexpr std::uint32_t CRASH_TEXT_SIZE = 16384;
    static constexpr std::uint32_t STATUS_TEXT_SIZE = 132;
    static constexpr std::uint32_t SERVICE_CRASH_TEXT_SIZE = 128;
    static constexpr std::uint16_t ID_CLEAR_CRASH_DUMP = 211;
    static constexpr EStatus STATUS_NO_MEMORY = CmdStatus::NotEnoughMemory;

    // A deferred report of an unexpected error.
    struct SSystemError
    {
        std::string source_file;
        std::int32_t line = 0;
        std::string message;
    };

    // `flash` is the device of the flash file system (none: no crash dump).
    explicit CDiagnostics(CFlashDriver* flash);
    CDiagnostics(const CDiagnostics&) = delete;
    CDiagnostics& operator=(const CDiagnostics&) = delete;

    // Reads the flash file "crashdump" into the crash text.
    void PrintCrashDump();
    // DRV.CLRCRASHDUMP: deletes the crash dump.
    EStatus ClearCrashDump();
    void RegisterCommands(CCommandList& list);

    // Appends a report to the process-wide queue.
    static void ReportSystemError(const char* source_file, std::int32_t line, const char* message);
    // Writes out and empties the queue, oldest first.
    static void FlushSystemErrors();
    static std::size_t PendingSystemErrors();

    // Records a crash of the service thread's watchdog. The offline drive has
    // no supervisor to reset it, so the call returns and the caller ends what
    // it was doing.
    void ServiceWatchdogCrash();

    const char* GetCrashText() const { return m_crash_text; }
    const char* GetStatusText() const { return m_status_text; }
    EStatus GetLastStatus() const { return m_last_status; }
    std::uint32_t GetCrashDumpSize() const { return m_crash_dump_size; }
    bool GetServiceCrashFlag() const { return m_service_crash_flag != 0; }
    const char* GetServiceCrashText() const { return m_service_crash_text; }
    // The six loop counters of the statistics text. Counted and zeroed on
    // "service_thread" (the other tasks do not run in this program).
    enum ELoop : std::uint8_t
    {
        LOOP_BACKGROUND = 0,
        LOOP_SERVICE,
        LOOP_EIP_SERVER,
        LOOP_EIP_CONSUMER,
        LOOP_EIP_PRODUCER,
        LOOP_MODE_CONTROL,
        LOOP_COUNT
    };
    void CountServiceLoop() { ++m_loops[LOOP_SERVICE]; }
    std::uint32_t GetServiceLoops() const { return m_loops[LOOP_SERVICE]; }
    std::uint32_t GetLoops(ELoop loop) const { return m_loops[loop]; }
    void ResetLoops()
    {
        for (std::uint32_t& count : m_loops) {
            count = 0;
        }
    }

    // The process-wide object; null while no drive core exists.
    static CDiagnostics* GetGlobal();
    static void SetGlobal(CDiagnostics* diagnostics);

private:
    void SetStatusText(const char* format, EStatus status);
    void ResetCrashText();

    CFlashDriver* m_flash;
    std::uint32_t m_crash_dump_size = 0;
    EStatus m_last_status = 0;
    char m_status_text[STATUS_TEXT_SIZE] = {};
    char m_crash_text[CRASH_TEXT_SIZE + 1] = {};
    std::uint32_t m_loops[LOOP_COUNT] = {};
    std::uint8_t m_service_crash_flag = 0;
    char m_service_crash_text[SERVICE_CRASH_TEXT_SIZE] = {};
};
