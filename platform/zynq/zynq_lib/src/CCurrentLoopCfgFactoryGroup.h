// The power board's factory description of its current loops: one record per
// axis power stage with the ratings and the current-sensor scaling. The owner
// sets the list length (one record after construction); the parameters have
// plain names. The group also registers AXIS#.IPEAK for each loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CId.h"
#include "CRecordListGroup.h"

class CCommandList;

// The check of an ILoopId element of both current-loop groups: 0 is refused
// with 1 and an Error message.
EStatus CheckCurrentLoopId(std::uint64_t value);

struct SCurrentLoopFactoryConfig
{
    CId ILoopId{1};
    std::uint16_t IuScale = 16384;
    std::uint16_t IvScale = 16384;
    std::uint32_t IPeak = 9000;  // thousandths of an ampere rms
    std::uint32_t ICont = 3000;  // thousandths of an ampere rms
    std::uint8_t CurrentSensorType = 0;
};

class CCurrentLoopCfgFactoryGroup : public CRecordListGroup<SCurrentLoopFactoryConfig>
{
public:
    using IlConfig = SCurrentLoopFactoryConfig;
    static constexpr std::uint16_t ID_AXIS_IPEAK = 1307;

    CCurrentLoopCfgFactoryGroup();

    // Replaces the list by count default records numbered 1 to count.
    void SetCount(std::uint8_t count);
    // The record whose ILoopId is the id, or null.
    const IlConfig* FindRecord(CId loop_id) const;

    // Plain names; 2 for a name that is not one of the group's.
    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;
    // Reads print every record's value, writes apply the value texts; 2 for
    // a name that is not one of the group's.
    EStatus AccessByText(const SEdsTextRequest& request, CCharBuf& reply);
    EStatus WriteGroup(CParameterFileWriter& writer) const;
    // A read-only AXIS#.IPEAK per record (instance = ILoopId) over the
    // record's IPeak. The keywords point into the records: the list keeps
    // its length from here on.
    void RegisterLoopKeywords(CCommandList& list);
};
