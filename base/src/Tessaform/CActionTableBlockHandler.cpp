#include "Tessaform/CActionTableBlockHandler.h"

#include <utility>

#include "AssertException.h"
#include "CId.h"
#include "IAxisManager.h"
#include "SteadyClock.h"
#include "Tessaform/CActionCondition.h"
#include "Tessaform/CActionSource.h"
#include "Tessaform/CActionTask.h"
#include "Tessaform/CBlock.h"
#include "Tessaform/CModel.h"
#include "Tessaform/IModelHost.h"

namespace Tessaform {

CActionTableBlockHandler::CActionTableBlockHandler(CBlock& block)
    : m_block(&block), m_output(block.GetOutput()), m_record(block.GetParameterRecord<std::uint8_t>())
{
}

// Only a failure's time is ever shown (a successful report reads "No
// error"), so a success does not read the clock.
std::uint64_t CActionTableBlockHandler::FailureTime() { return GetSteadyClockNs64(); }

IAxis* CActionTableBlockHandler::FindAxis(std::uint16_t id)
{
    const CId axis(id);
    const IModelHost* host = CModel::GetHost();
    IAxisManager* axes = host != nullptr ? host->GetAxes() : nullptr;
    return axes != nullptr ? axes->Axis(axis) : nullptr;
}

void CreateHandler(CBlock& block)
{
    std::unique_ptr<CBlockHandler> handler;
    switch (block.GetTypeCode()) {
    case CBlock::TYPE_ACT_SOURCE: handler = CActionSource::Create(block); break;
    case CBlock::TYPE_ACT_CONDITION: handler = CActionCondition::Create(block); break;
    case CBlock::TYPE_ACT_TASK: handler = CActionTask::Create(block); break;
    default: VRX_FAIL_AT(CBlock::SOURCE_PATH, 91);
    }
    block.SetHandler(std::move(handler));
}

}  // namespace Tessaform
