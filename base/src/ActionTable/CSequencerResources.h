// The sequencer's resources: output-source value 3, the row keywords 282-289
// ("SEQ1.EVENT" prefix, neither saved nor listed, behind an access level),
// and the sequencer's own kinds (event bits, sequencer state, timer, the
// state-transition tasks and conditions).
#pragma once

#include "ActionTable/CResources.h"

namespace ActionTable {

class CSequencerResources : public CResources
{
public:
    static constexpr std::uint8_t OUTPUT_SOURCE = 3;
    static constexpr const char* PREFIX = "SEQ1.EVENT";

    explicit CSequencerResources(const SResourceReferences& references);

    bool IsDigitalOutputOwned(CId dout) override { return OwnsDigitalOutput(dout, OUTPUT_SOURCE); }
    CConfigConflictReasons GetDigitalOutputConflictReasons(CId dout) override;
    bool IsDioOwned(CId dio) override { return OwnsDio(dio, OUTPUT_SOURCE); }
    bool IsAnalogOutputOwned(CId aout) override { return OwnsAnalogOutput(aout, OUTPUT_SOURCE); }
    CConfigConflictReasons GetAnalogOutputConflictReasons(CId aout) override;
    EStatus ClaimDigitalOutput(CId dout) override { return ClaimDigitalOutputFor(dout, OUTPUT_SOURCE); }
    void BuildSourceTypeLimits() override;
    void BuildTaskTypeLimits() override;
    void BuildConditionTypeLimits() override;
    void BuildAttributes() override;
    void GetPrefix(std::string& prefix) const override { prefix = PREFIX; }
    std::uint8_t GetDefaultEdgeConditionKind() const override { return CONDITION_SEQUENCER_EDGE; }
};

}  // namespace ActionTable
