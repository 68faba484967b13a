// Puts every resettable NV keyword back to its default, NV order group 0 to
// 4 in turn; a keyword that cannot be reset is reported and the reset goes
// on. Lives for one reset; runs on the thread of the operation.
#pragma once

#include "CErrorNotifier.h"

class CCommandList;
class IKeywordTable;

namespace NvParameters {

class CReset : public CErrorNotifier
{
public:
    CReset(CCommandList& list, IKeywordTable& keywords, CCharBuf* reply)
        : CErrorNotifier("Reset", reply), m_list(list), m_keywords(keywords)
    {
    }

    // The status of the last keyword that failed, or 0.
    EStatus ResetAll();

private:
    CCommandList& m_list;
    IKeywordTable& m_keywords;
};

}  // namespace NvParameters
