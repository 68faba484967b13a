#include "Tessaform/CActionSource.h"

#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CBlock.h"

namespace Tessaform {

CActionSource::CActionSource(CBlock& block) : CActionTableBlockHandler(block)
{
    if (const auto* record = block.GetParameterRecord<SActSourceParameters>()) {
        SetInputs(record->input, nullptr);
    }
}

std::unique_ptr<CActionSource> CActionSource::Create(CBlock& block)
{
    return std::make_unique<CActionSourceNone>(block);
}

void CActionSourceNone::Execute()
{
    if (GetOutput() != nullptr) {
        *GetOutput() = 0.0;
    }
}

}  // namespace Tessaform
