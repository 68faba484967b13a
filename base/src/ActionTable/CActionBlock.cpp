#include "ActionTable/CActionBlock.h"

#include "AssertException.h"
#include "Tessaform/CActionTableBlockHandler.h"
#include "Tessaform/CBlock.h"

namespace ActionTable {

void CActionBlock::Link(Tessaform::CBlock* block, std::int32_t /*row*/)
{
    VRX_ASSERT_AT(m_block == nullptr, SOURCE_PATH, LINE_LINKED_TWICE);
    m_block = block;
}

void CActionBlock::RebuildHandler()
{
    VRX_ASSERT_AT(m_block != nullptr, SOURCE_PATH, LINE_REBUILD_UNLINKED);
    Tessaform::CreateHandler(*m_block);
}

bool CActionBlock::IsHandlerBusy() const
{
    return m_block != nullptr && m_block->GetHandler() != nullptr && m_block->GetHandler()->IsBusy();
}

void CActionBlock::StopBlock()
{
    VRX_ASSERT_AT(m_block != nullptr, SOURCE_PATH, LINE_STOP_UNLINKED);
    m_block->Stop();
}

}  // namespace ActionTable
