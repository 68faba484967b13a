// The drive's small store of values kept across power cycles outside the
// parameter files: run time, two configuration bytes, a 16-bit setting and
// eight 64-bit value slots (numbered 1 to 8), each with a valid flag.
#pragma once

#include <cstdint>

#include "CExpected.h"
#include "CmdStatus.h"
#include "EStatus.h"

class DataStorage
{
public:
    static constexpr std::uint8_t SLOT_COUNT = 8;
    static constexpr EStatus STATUS_VALUE_INVALID = CmdStatus::InvalidData;  // "Data value is invalid."

    virtual ~DataStorage() = default;

    virtual EStatus SetRunTime(std::uint32_t seconds) = 0;
    virtual EStatus Init(std::uint8_t first, std::uint8_t second) = 0;
    virtual void Save() = 0;
    virtual void WriteValue(std::uint8_t slot, std::uint64_t value) = 0;
    virtual CExpected<std::uint64_t> ReadValue(std::uint8_t slot) = 0;
    virtual bool IsValueValid(std::uint8_t slot) = 0;
    virtual void ClearValue(std::uint8_t slot) = 0;
    virtual std::uint32_t GetRunTime() = 0;
    virtual std::uint16_t GetWord() = 0;
    virtual void SetWord(std::uint32_t word) = 0;
};
