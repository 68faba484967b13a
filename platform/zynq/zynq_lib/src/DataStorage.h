// The store of the few values the drive keeps across power cycles outside the
// parameter files: run time, two configuration bytes and eight 64-bit slots
// (numbered 1 to 8) with valid flags.
#pragma once

#include <cstdint>

#include "EStatus.h"

class DataStorage
{
public:
    virtual ~DataStorage() = default;
    virtual EStatus SetRunTime(std::uint32_t seconds) = 0;
    virtual EStatus Init(std::uint8_t first, std::uint8_t second) = 0;
    virtual void Save() = 0;
    virtual void WriteValue(std::uint8_t slot, std::uint64_t value) = 0;
    virtual std::uint64_t ReadValue(std::uint8_t slot, EStatus& status) = 0;
    virtual bool IsValueValid(std::uint8_t slot) = 0;
    virtual void ClearValue(std::uint8_t slot) = 0;
    virtual std::uint32_t GetRunTime() = 0;
    virtual std::uint16_t GetWord() = 0;
    virtual void SetWord(std::uint32_t word) = 0;
};
