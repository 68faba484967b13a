// The log of the last 100 SDO exchanges of the slave: raw request and
// response bytes with a time stamp in seconds, printed as readable lines by
// CANOPEN.SDOLOGDUMP. The writers run where the protocol core and the CoE
// mailbox run; the dump and the keywords on service_thread. Nothing is
// locked: a dump taken while frames flow may show "- No Response".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "EStatus.h"

class CCharBuf;
class CRunTime;

namespace CanOpen {

class CObjectDictionary;

// The text of a CiA 301 SDO abort code ("Generic error" for an unknown one).
const char* SdoAbortCodeText(std::uint32_t abort_code);

class CSdoLog
{
public:
    static constexpr std::size_t ENTRIES = 100;
    static constexpr std::size_t MAX_BYTES = 32;

    enum Mode : std::uint8_t
    {
        Rollover = 0,
        StopOnFill = 1
    };

    struct Entry
    {
        std::uint32_t time_stamp = 0;
        std::uint8_t request_length = 0;
        std::array<std::uint8_t, MAX_BYTES> request{};
        std::uint8_t response_length = 0;
        std::array<std::uint8_t, MAX_BYTES> response{};
    };

    // `dictionary` gives the object names; null prints none.
    explicit CSdoLog(const CObjectDictionary* dictionary);

    // The drive's run-time record; each new entry takes its seconds. Until
    // it is set the entries carry 0.
    void SetTimeSource(const CRunTime* run_time) { m_time_source = run_time; }

    // Records a request (at most 32 bytes are kept).
    void LogRequest(const std::uint8_t* bytes, std::size_t length);
    // Attaches a response to the last request; dropped when there is none.
    void LogResponse(const std::uint8_t* bytes, std::size_t length);

    bool IsEnabled() const { return m_enabled; }
    // Switching from off to on restarts the log at entry 0.
    void SetEnabled(bool enabled);
    Mode GetMode() const { return m_mode; }
    void SetMode(Mode mode) { m_mode = mode; }

    // Prints the entries oldest first, one line each; always 0. Runs on
    // service_thread.
    EStatus Dump(CCharBuf& output) const;

    const Entry& GetEntry(std::size_t position) const { return m_entries.at(position); }
    std::uint16_t GetWritePosition() const { return m_write_position; }

private:
    void PrintEntry(CCharBuf& output, const Entry& entry) const;
    void PrintObjectName(CCharBuf& output, std::uint16_t index, std::uint8_t sub_index) const;

    std::array<Entry, ENTRIES> m_entries{};
    std::uint16_t m_write_position = 0;
    bool m_enabled = true;
    bool m_wrapped = false;
    const CRunTime* m_time_source = nullptr;
    const CObjectDictionary* m_dictionary;
    Mode m_mode = Rollover;
    bool m_response_wrapped = false;
};

}  // namespace CanOpen
