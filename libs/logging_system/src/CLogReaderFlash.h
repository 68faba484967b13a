// The log reader that stores entries as binary records in the flash log.
#pragma once

#include <cstdint>

#include "CLogReader.h"

class CFlashRecordManager;

class CLogReaderFlash : public CLogReader
{
public:
    explicit CLogReaderFlash(CFlashRecordManager& target) : m_target(target) {}

    // Stores the 9-byte overrun record with the lost count.
    void QueueOverrun(std::uint32_t lost) override;
    // Gives the flash log's file a simulated device of its own.
    void Attach() override;
    // Nothing to write out: every entry is stored as a record when it comes.
    void Flush() override {}
    void Write(const CLogEntry& entry) override;

    static constexpr std::uint8_t OVERRUN_LENGTH = 9;
    // The overrun record of a lost count.
    static void BuildOverrunRecord(std::uint32_t lost, std::uint8_t* out);
    // The lost count of an overrun record at the start of the bytes; false
    // when the available bytes hold none.
    static bool ParseOverrunRecord(const std::uint8_t* bytes, std::uint32_t available, std::uint32_t& lost);

private:
    CFlashRecordManager& m_target;
};
