#include "Tessaform/CActionTask.h"

#include "Tessaform/CBlock.h"

namespace Tessaform {

CActionTask::CActionTask(CBlock& block) : CActionTableBlockHandler(block)
{
    if (const auto* record = block.GetParameterRecord<SActTaskParameters>()) {
        SetInputs(record->input0, record->input1);
    }
}

std::unique_ptr<CActionTask> CActionTask::Create(CBlock& block) { return std::make_unique<CActionTaskNone>(block); }

}  // namespace Tessaform
