#include "ActionTable/CActionTableResources.h"

namespace ActionTable {

CActionTableResources::CActionTableResources(const SResourceReferences& references) : CResources(references)
{
    CActionTableResources::BuildSourceTypeLimits();
    CActionTableResources::BuildTaskTypeLimits();
    CActionTableResources::BuildConditionTypeLimits();
    CActionTableResources::BuildAttributes();
}

bool CActionTableResources::IsDigitalOutputOwned(CId dout) { return OwnsDigitalOutput(dout, OUTPUT_SOURCE); }

CConfigConflictReasons CActionTableResources::GetDigitalOutputConflictReasons(CId dout)
{
    return OutputConflict("DOUT#.SOURCE", dout, IsDigitalOutputOwned(dout));
}

bool CActionTableResources::IsDioOwned(CId dio) { return OwnsDio(dio, OUTPUT_SOURCE); }

bool CActionTableResources::IsAnalogOutputOwned(CId aout) { return OwnsAnalogOutput(aout, OUTPUT_SOURCE); }

CConfigConflictReasons CActionTableResources::GetAnalogOutputConflictReasons(CId aout)
{
    return OutputConflict("AOUT#.SOURCE", aout, IsAnalogOutputOwned(aout));
}

EStatus CActionTableResources::ClaimDigitalOutput(CId dout) { return ClaimDigitalOutputFor(dout, OUTPUT_SOURCE); }

void CActionTableResources::BuildSourceTypeLimits() { BuildSourceGroups(false); }

void CActionTableResources::BuildTaskTypeLimits() { BuildTaskKinds({TASK_COMMAND_BUFFER}); }

void CActionTableResources::BuildConditionTypeLimits() { BuildConditionGroups(false); }

void CActionTableResources::BuildAttributes()
{
    m_source_id = 263;
    m_source_id_id = 264;
    m_source_param_id = 265;
    m_condition_id = 260;
    m_condition_value_id = 261;
    m_task_id = 267;
    m_task_id_id = 268;
    m_task_param_id = 269;
    m_active_id = 259;
    m_errors_id = 273;
    m_error_id = 271;
    m_attributes.clear();
    for (std::uint16_t id : {263, 260, 267}) {
        m_attributes[id] = 0x88040202ULL;
    }
    for (std::uint16_t id : {264, 268}) {
        m_attributes[id] = 0x88000202ULL;
    }
    for (std::uint16_t id : {265, 261, 269}) {
        m_attributes[id] = 0x88000000ULL | (0x10ULL << 32);
    }
    m_attributes[259] = 0x88000002ULL;
}

}  // namespace ActionTable
