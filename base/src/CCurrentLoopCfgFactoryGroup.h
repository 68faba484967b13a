// The power board's factory description of its current loops: one record per
// axis power stage with the ratings and the current-sensor scaling. The list
// length is set by its owner (one record after construction); the loading of
// description records and the keywords of the group are added with the
// power-board description sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CId.h"

class CCurrentLoopCfgFactoryGroup
{
public:
    struct IlConfig
    {
        CId ILoopId{1};
        std::uint16_t IuScale = 16384;
        std::uint16_t IvScale = 16384;
        std::uint32_t IPeak = 9000;  // thousandths of an ampere rms
        std::uint32_t ICont = 3000;  // thousandths of an ampere rms
        std::uint8_t CurrentSensorType = 0;
    };

    CCurrentLoopCfgFactoryGroup() { SetCount(1); }

    // Replaces the list by count default records numbered 1 to count.
    void SetCount(std::uint8_t count);
    std::size_t GetCount() const { return m_records.size(); }
    // The record at a position below GetCount().
    IlConfig& GetRecord(std::size_t position);
    const IlConfig& GetRecord(std::size_t position) const;
    // The record whose ILoopId is the id, or null.
    const IlConfig* FindRecord(CId loop_id) const;

private:
    std::vector<IlConfig> m_records;
};
