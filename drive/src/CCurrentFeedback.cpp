#include "CCurrentFeedback.h"

#include <memory>

#include "CCommandList.h"
#include "CReadWriteCommand.h"
#include "CGetCommandData.h"
#include "CSetCommandData.h"

namespace
{
constexpr std::uint8_t CURRENT_FEEDBACK_FB_INTEGER = 1;
constexpr std::uint32_t HIGH_PRODUCTION = static_cast<std::uint32_t>(ATT_PRODUCTION >> 32);
} // namespace

CCurrentFeedback::CCurrentFeedback(std::uint16_t axis_id, CFpgaCurrentLoop* first)
    : m_axis_id(axis_id), m_stage_count(1)
{
    m_stages[0].loop = first;
}

CCurrentFeedback::CCurrentFeedback(std::uint16_t axis_id, CFpgaCurrentLoop* first, CFpgaCurrentLoop* second)
    : m_axis_id(axis_id), m_stage_count(2)
{
    m_stages[0].loop = first;
    m_stages[1].loop = second;
}

void CCurrentFeedback::RegisterCommands(CCommandList& list)
{
    list.RegisterCommand(new CReadWriteCommand<bool>(
        CCommand::AUTOMATIC_ID, "AXIS#.IL.DISABLEFBOFFSET", m_axis_id, false, 0, HIGH_PRODUCTION, CURRENT_FEEDBACK_FB_INTEGER, true,
        std::make_shared<CGetCmdDataReturnType<CCurrentFeedback, bool>>(
            this, [](CCurrentFeedback* feedback) { return feedback->disable_offset_null != 0; }),
        std::make_shared<CSetCmdDataReturnVoid<CCurrentFeedback, bool>>(
            this, [](CCurrentFeedback* feedback, bool off) { feedback->disable_offset_null = off ? 1 : 0; }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));
}
