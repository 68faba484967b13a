#include "ActionTable/CSequencerResources.h"

namespace ActionTable {

CSequencerResources::CSequencerResources(const SResourceReferences& references)
    : CResources(references)
{
    CSequencerResources::BuildSourceTypeLimits();
    CSequencerResources::BuildTaskTypeLimits();
    CSequencerResources::BuildConditionTypeLimits();
    CSequencerResources::BuildAttributes();
}

CConfigConflictReasons CSequencerResources::GetDigitalOutputConflictReasons(CId dout)
{
    return OutputConflict("DOUT#.SOURCE", dout, IsDigitalOutputOwned(dout));
}

CConfigConflictReasons CSequencerResources::GetAnalogOutputConflictReasons(CId aout)
{
    return OutputConflict("AOUT#.SOURCE", aout, IsAnalogOutputOwned(aout));
}

void CSequencerResources::BuildSourceTypeLimits() { BuildSourceGroups(true); }

void CSequencerResources::BuildTaskTypeLimits()
{
    BuildTaskKinds({TASK_EVENT_ACTIVE, TASK_SEQUENCER_STATE_TRANSITION});
}

void CSequencerResources::BuildConditionTypeLimits() { BuildConditionGroups(true); }

void CSequencerResources::BuildAttributes()
{
    m_source_id = 284;
    m_source_id_id = 285;
    m_source_param_id = 286;
    m_condition_id = 282;
    m_condition_value_id = 283;
    m_task_id = 287;
    m_task_id_id = 288;
    m_task_param_id = 289;
    m_active_id = 0;
    m_errors_id = 0;
    m_error_id = 0;
    m_attributes.clear();
    for (std::uint16_t id : {284, 282, 287}) {
        m_attributes[id] = 0x80040202ULL | (0x140ULL << 32);
    }
    for (std::uint16_t id : {285, 288}) {
        m_attributes[id] = 0x80000202ULL | (0x140ULL << 32);
    }
    for (std::uint16_t id : {286, 283, 289}) {
        m_attributes[id] = 0x80000000ULL | (0x150ULL << 32);
    }
}

}  // namespace ActionTable
