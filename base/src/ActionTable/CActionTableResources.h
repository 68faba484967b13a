// The action table's resources: output-source value 1, the row keywords
// 259-273 ("ACTION" prefix, saved and listed), and the action table's own
// kinds (the command buffer task, the equality conditions).
#pragma once

#include "ActionTable/CResources.h"

namespace ActionTable {

class CActionTableResources : public CResources
{
public:
    static constexpr std::uint8_t OUTPUT_SOURCE = 1;
    static constexpr const char* PREFIX = "ACTION";

    explicit CActionTableResources(const SResourceReferences& references);

    bool IsDigitalOutputOwned(CId dout) override;
    CConfigConflictReasons GetDigitalOutputConflictReasons(CId dout) override;
    bool IsDioOwned(CId dio) override;
    bool IsAnalogOutputOwned(CId aout) override;
    CConfigConflictReasons GetAnalogOutputConflictReasons(CId aout) override;
    EStatus ClaimDigitalOutput(CId dout) override;
    void BuildSourceTypeLimits() override;
    void BuildTaskTypeLimits() override;
    void BuildConditionTypeLimits() override;
    void BuildAttributes() override;
    void GetPrefix(std::string& prefix) const override { prefix = PREFIX; }
};

}  // namespace ActionTable
