#include "CCurrentLoopCfgFactoryGroup.h"

#include "AssertException.h"

void CCurrentLoopCfgFactoryGroup::SetCount(std::uint8_t count)
{
    m_records.assign(count, IlConfig{});
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        m_records[i].ILoopId = CId(static_cast<std::uint16_t>(i + 1));
    }
}

CCurrentLoopCfgFactoryGroup::IlConfig& CCurrentLoopCfgFactoryGroup::GetRecord(std::size_t position)
{
    VRX_ASSERT_AT(position < m_records.size(), "base/src/CCurrentLoopCfgFactoryGroup", __LINE__);
    return m_records[position];
}

const CCurrentLoopCfgFactoryGroup::IlConfig& CCurrentLoopCfgFactoryGroup::GetRecord(std::size_t position) const
{
    VRX_ASSERT_AT(position < m_records.size(), "base/src/CCurrentLoopCfgFactoryGroup", __LINE__);
    return m_records[position];
}

const CCurrentLoopCfgFactoryGroup::IlConfig* CCurrentLoopCfgFactoryGroup::FindRecord(CId loop_id) const
{
    for (const IlConfig& record : m_records) {
        if (record.ILoopId == loop_id) {
            return &record;
        }
    }
    return nullptr;
}
