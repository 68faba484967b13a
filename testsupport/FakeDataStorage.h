// A data storage kept in memory for tests: a fixed run time to start from,
// and every run time stored afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "DataStorage.h"

class FakeDataStorage : public DataStorage
{
public:
    explicit FakeDataStorage(std::uint32_t run_time) : m_run_time(run_time) {}
    EStatus SetRunTime(std::uint32_t seconds) override
    {
        m_run_time = seconds;
        stored.push_back(seconds);
        return 0;
    }
    EStatus Init(std::uint8_t, std::uint8_t) override { return 0; }
    void Save() override {}
    void WriteValue(std::uint8_t, std::uint64_t) override {}
    CExpected<std::uint64_t> ReadValue(std::uint8_t) override
    {
        return CExpected<std::uint64_t>::Failure(STATUS_VALUE_INVALID);
    }
    bool IsValueValid(std::uint8_t) override { return false; }
    void ClearValue(std::uint8_t) override {}
    std::uint32_t GetRunTime() override { return m_run_time; }
    std::uint16_t GetWord() override { return 0; }
    void SetWord(std::uint32_t) override {}

    std::vector<std::uint32_t> stored;

private:
    std::uint32_t m_run_time;
};
