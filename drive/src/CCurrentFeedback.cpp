#include "CCurrentFeedback.h"

#include <memory>

#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CReadWriteCommand.h"
#include "CGetCommandData.h"
#include "CSetCommandData.h"

namespace
{
constexpr const char* CURRENT_FEEDBACK_DEBUG_CLASS = "CCurrentFeedback";
constexpr std::uint32_t HIGH_PRODUCTION = static_cast<std::uint32_t>(ATT_PRODUCTION >> 32);
} // namespace

CCurrentFeedback::CCurrentFeedback(std::uint16_t axis_id, CFpgaCurrentLoop* first)
    : m_axis_id(axis_id), m_stage_count(1)
{
    m_stages[0].loop = first;
    RegisterDebugVariables();
    NullOffsets();
}

CCurrentFeedback::CCurrentFeedback(std::uint16_t axis_id, CFpgaCurrentLoop* first, CFpgaCurrentLoop* second)
    : m_axis_id(axis_id), m_stage_count(2)
{
    m_stages[0].loop = first;
    m_stages[1].loop = second;
    RegisterDebugVariables();
    NullOffsets();
}

void CCurrentFeedback::NullOffsets()
{
    if (disable_offset_null != 0) {
        return;
    }
    for (std::uint8_t index = 0; index < m_stage_count; ++index) {
        // Counters, accumulators and offsets start again from zero, which is
        // also what the simulated stage measures.
        SStage& stage = m_stages[index];
        stage = SStage{stage.loop};
        stage.adjusted_u = 1;
        stage.adjusted_v = 1;
    }
}

bool CCurrentFeedback::AreOffsetsAdjusted() const
{
    const auto adjusted = [](const SStage& stage) { return stage.adjusted_u != 0 && stage.adjusted_v != 0; };
    if (m_stage_count == 1) {
        return adjusted(m_stages[0]);
    }
    return adjusted(m_stages[0]) && adjusted(m_stages[1]);
}

void CCurrentFeedback::RegisterDebugVariables()
{
    const auto n = static_cast<std::uint8_t>(m_axis_id);
    auto add = [n](const char* name, auto* field) {
        CDebugVariable::RegisterIndexed(CURRENT_FEEDBACK_DEBUG_CLASS, n, name, field);
    };
    add("iu_offset", &m_stages[0].offset_u);
    add("iv_offset", &m_stages[0].offset_v);
    add("iu_offset_adjusted", &m_stages[0].adjusted_u);
    add("iv_offset_adjusted", &m_stages[0].adjusted_v);
    if (m_stage_count == 2) {
        add("iu2_offset", &m_stages[1].offset_u);
        add("iv2_offset", &m_stages[1].offset_v);
        add("iu2_offset_adjusted", &m_stages[1].adjusted_u);
        add("iv2_offset_adjusted", &m_stages[1].adjusted_v);
    }
    add("disable_offset_null", &disable_offset_null);
}

void CCurrentFeedback::RegisterCommands(CCommandList& list)
{
    list.RegisterCommand(new CReadWriteCommand<bool>(
        CCommandList::AUTOMATIC_ID, "AXIS#.IL.DISABLEFBOFFSET", m_axis_id, false, 0, HIGH_PRODUCTION, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataReturnType<CCurrentFeedback, bool>>(
            this, [](CCurrentFeedback* feedback) { return feedback->disable_offset_null != 0; }),
        std::make_shared<CSetCmdDataReturnVoid<CCurrentFeedback, bool>>(
            this, [](CCurrentFeedback* feedback, bool off) { feedback->disable_offset_null = off ? 1 : 0; }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));
}
