// The fault history's record file "fault": 17-byte records of {time, fault
// number, axis}, checked by a Fletcher-16 sum, in the record manager's ring
// of flash sectors. It keeps the 20 newest records in memory, newest first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "CFlashRecordManager.h"

// One history entry in memory.
class CFlashFault
{
public:
    CFlashFault() = default;
    CFlashFault(std::uint64_t time_ns, std::uint32_t number, std::uint8_t axis)
        : m_time(time_ns), m_number(number), m_axis(axis)
    {
    }
    virtual ~CFlashFault() = default;

    std::uint64_t m_time = 0;
    std::uint32_t m_number = 0;
    std::uint8_t m_axis = 0;
};

class CFlashFaultManager : public CFlashRecordManager
{
public:
    static constexpr std::uint32_t RECORD_BYTES = 17;
    static constexpr std::uint8_t RECORD_TAG = 0x40;
    static constexpr std::size_t LIST_SIZE = 20;

    CFlashFaultManager(IBlockDevice& device, const char* name, const char* version, std::uint8_t open_mode);
    ~CFlashFaultManager() override;

    // The record of an entry: tag, time, number, axis, sum1, sum2, 0.
    static void EncodeRecord(const CFlashFault& fault, std::uint8_t* record);
    // False when the tag, the last byte or the checksum does not match.
    static bool DecodeRecord(const std::uint8_t* record, CFlashFault& fault);

    // Little-endian fields of the records and of the writer's queue messages.
    static void PutLittleEndian(std::uint8_t* out, std::uint64_t value, std::size_t bytes);
    static std::uint64_t GetLittleEndian(const std::uint8_t* in, std::size_t bytes);

    // Reads every sector in use, oldest first, into the fault list. Runs on
    // the thread that builds the drive, under the record manager's lock.
    void LoadHistory();
    // Writes one record and puts its decoded copy at the front of the list.
    void WriteFault(const CFlashFault& fault);

    std::size_t GetFaultCount() const { return m_faults.size(); }
    // The i-th newest entry; none beyond the list.
    const CFlashFault* GetFault(std::size_t index) const
    {
        return index < m_faults.size() ? m_faults[index].get() : nullptr;
    }
    // Array 299: number | axis << 16; array 300: the time in whole seconds;
    // 0 past the list.
    std::uint32_t GetNumberAndAxis(std::uint16_t index) const;
    std::uint32_t GetTimeSeconds(std::uint16_t index) const;

private:
    void InsertFront(const CFlashFault& fault);

    // Newest first. Changed only by LoadHistory and the writer's Flush.
    std::deque<std::unique_ptr<CFlashFault>> m_faults;
};
