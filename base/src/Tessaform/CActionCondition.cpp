#include "Tessaform/CActionCondition.h"

#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CBlock.h"

namespace Tessaform {

CActionCondition::CActionCondition(CBlock& block) : CActionTableBlockHandler(block)
{
    if (const auto* record = block.GetParameterRecord<SActConditionParameters>()) {
        SetInputs(record->input, nullptr);
    }
}

std::unique_ptr<CActionCondition> CActionCondition::Create(CBlock& block)
{
    return std::make_unique<CActionConditionAlwaysTrue>(block);
}

void CActionConditionAlwaysTrue::Execute()
{
    if (GetOutput() != nullptr) {
        *GetOutput() = 1.0;
    }
}

}  // namespace Tessaform
