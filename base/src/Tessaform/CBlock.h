// A runnable block of a loaded model. The action-table block handlers derive
// from it; the model owns its block objects.
#pragma once

namespace Tessaform {

class CBlock
{
public:
    CBlock() = default;
    virtual ~CBlock() = default;
    CBlock(const CBlock&) = delete;
    CBlock& operator=(const CBlock&) = delete;
};

}  // namespace Tessaform
