// A runnable block of a loaded model. The action-table block handlers derive
// from it; the model owns its block objects.
#pragma once

struct TfExecEntry;

namespace Tessaform {

class CBlock
{
public:
    CBlock() = default;
    // A block bound to its execution entry in the model memory, with no
    // handler and the default block callback.
    explicit CBlock(const TfExecEntry* entry) : m_entry(entry) {}
    virtual ~CBlock() = default;
    CBlock(const CBlock&) = delete;
    CBlock& operator=(const CBlock&) = delete;

    const TfExecEntry* GetExecEntry() const { return m_entry; }

private:
    const TfExecEntry* m_entry = nullptr;
};

}  // namespace Tessaform
