#include "CCurrentLoopCfgUpdateableGroup.h"

#include "AssertException.h"

void CCurrentLoopCfgUpdateableGroup::SetCount(std::uint8_t count)
{
    m_records.assign(count, IlConfig{});
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        m_records[i].ILoopId = CId(static_cast<std::uint16_t>(i + 1));
    }
}

CCurrentLoopCfgUpdateableGroup::IlConfig& CCurrentLoopCfgUpdateableGroup::GetRecord(std::size_t position)
{
    VRX_ASSERT_AT(position < m_records.size(), "base/src/CCurrentLoopCfgUpdateableGroup", __LINE__);
    return m_records[position];
}

const CCurrentLoopCfgUpdateableGroup::IlConfig& CCurrentLoopCfgUpdateableGroup::GetRecord(std::size_t position) const
{
    VRX_ASSERT_AT(position < m_records.size(), "base/src/CCurrentLoopCfgUpdateableGroup", __LINE__);
    return m_records[position];
}

const CCurrentLoopCfgUpdateableGroup::IlConfig* CCurrentLoopCfgUpdateableGroup::FindRecord(CId loop_id) const
{
    for (const IlConfig& record : m_records) {
        if (record.ILoopId == loop_id) {
            return &record;
        }
    }
    return nullptr;
}
