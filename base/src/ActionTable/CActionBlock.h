// The base of a row's holders of its source, condition and task: the model
// block the holder is bound to (none while the table's model is not loaded)
// and the copy of the holder's configuration into that block's record.
#pragma once

namespace Tessaform {
class CBlock;
}

namespace ActionTable {

class CActionBlock
{
public:
    explicit CActionBlock(const char* name) : m_name(name) {}
    virtual ~CActionBlock() = default;
    CActionBlock(const CActionBlock&) = delete;
    CActionBlock& operator=(const CActionBlock&) = delete;

    // Copies the configuration into the bound block's parameter record.
    // Runs on service_thread.
    virtual void UpdateBlockRecord() = 0;

    void Bind(Tessaform::CBlock* block) { m_block = block; }
    Tessaform::CBlock* GetBlock() const { return m_block; }
    const char* GetName() const { return m_name; }

protected:
    // The record of T of the bound block: null (and nothing to do) while
    // the holder is not bound; a bound block without a record of T is a
    // broken invariant asserted at the caller's path and line.
    template <typename T>
    T* BoundRecord(const char* path, int line) const;

private:
    const char* m_name;
    Tessaform::CBlock* m_block = nullptr;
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
