// The base of a row's holders of its source, condition and task: the model
// block the holder is linked to (none while the table's model is not loaded),
// the handler the block makes when the row is switched on, and the copy of
// the holder's configuration into that block's record.
#pragma once

#include <cstdint>

namespace Tessaform {
class CBlock;
}

namespace ActionTable {

class CActionBlock
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/ActionTable/CActionBlock";
    static constexpr int LINE_REBUILD_UNLINKED = 25;
    static constexpr int LINE_EXECUTE_UNLINKED = 31;
    static constexpr int LINE_STOP_UNLINKED = 37;
    static constexpr int LINE_LINKED_TWICE = 99;

    explicit CActionBlock(const char* name) : m_name(name) {}
    virtual ~CActionBlock() = default;
    CActionBlock(const CActionBlock&) = delete;
    CActionBlock& operator=(const CActionBlock&) = delete;

    // Copies the configuration into the linked block's parameter record.
    // Runs on service_thread.
    virtual void UpdateBlockRecord() = 0;

    // Binds the holder to its model block; a holder is linked once in its
    // life (a second link asserts). Runs on main at start-up.
    void Link(Tessaform::CBlock* block, std::int32_t row);
    // The linked block makes its handler anew from its current record; an
    // unlinked holder asserts. Runs on service_thread.
    void RebuildHandler();
    // True while the linked block's handler still works on an earlier
    // operation; false without a block or handler.
    bool IsHandlerBusy() const;
    // The cyclic side's calls on the linked block; an unlinked holder
    // asserts. Run in the table's cyclic operation.
    void ExecuteBlock();
    void StopBlock();

    bool IsLinked() const { return m_block != nullptr; }
    Tessaform::CBlock* GetBlock() const { return m_block; }
    const char* GetName() const { return m_name; }

protected:
    // The record of T of the linked block: null (and nothing to do) while
    // the holder is not linked; a linked block without a record of T is a
    // broken invariant asserted at the caller's path and line.
    template <typename T>
    T* BoundRecord(const char* path, int line) const;

private:
    Tessaform::CBlock* m_block = nullptr;
    const char* m_name;
};

}  // namespace ActionTable

#include "AssertException.h"
#include "Tessaform/CBlock.h"

template <typename T>
T* ActionTable::CActionBlock::BoundRecord(const char* path, int line) const
{
    if (m_block == nullptr) {
        return nullptr;
    }
    T* record = m_block->template GetParameterRecord<T>();
    VRX_ASSERT_AT(record != nullptr, path, line);
    return record;
}

inline void ActionTable::CActionBlock::ExecuteBlock()
{
    VRX_ASSERT_AT(m_block != nullptr, SOURCE_PATH, LINE_EXECUTE_UNLINKED);
    m_block->Execute();
}
