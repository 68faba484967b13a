#include "Tessaform/CActionTableBlockHandler.h"

#include "SteadyClock.h"
#include "Tessaform/CBlock.h"

namespace Tessaform {

CActionTableBlockHandler::CActionTableBlockHandler(CBlock& block)
    : m_block(&block), m_output(block.GetOutput()), m_record(block.GetParameterRecord<std::uint8_t>())
{
}

void CActionTableBlockHandler::SetReport(EStatus status, std::uint16_t command_id, std::uint16_t instance)
{
    m_report.time = GetSteadyClockNs64();
    m_report.status = status;
    m_report.command_id = command_id;
    m_report.instance = instance;
}

}  // namespace Tessaform
