// Puts every resettable NV keyword back to its default, NV order group 0 to
// 4 in turn; a keyword that refuses its default is tried again after the
// walk, and one that still cannot be reset is reported. A walk that made
// keywords resettable that it left out (their lock lifted) is walked again. Lives for one
// reset; runs on the thread of the operation.
#pragma once

#include <vector>

#include "CErrorNotifier.h"

class CCommand;
class CCommandList;
class IKeywordTable;

namespace NvParameters {

class CReset : public CErrorNotifier
{
public:
    // A keyword the reset puts back, with its name in the keyword table.
    struct SResettable
    {
        CCommand* command = nullptr;
        const char* name = nullptr;
    };
    // Answers whether a keyword of the list is to be reset.
    using ResetTest = bool (*)(CCommand& command);

    CReset(CCommandList& list, IKeywordTable& keywords, CCharBuf* reply)
        : CErrorNotifier("Reset", reply), m_list(list), m_keywords(keywords)
    {
    }

    // Walks the resettable keywords, and walks again while a walk made
    // resettable a keyword none had reset; the status of the last keyword
    // that failed in the last walk, or 0.
    EStatus ResetAll();

    // The keywords ResetAll's walk puts back, in its order (group 0 first),
    // as their attributes are now. The names point into the keyword table
    // and live as long as it does.
    std::vector<SResettable> CollectResettable() const;
    // Resets the keywords of `keywords` (as CollectResettable gives them) in
    // their order in one walk, leaving out those for which `needed` answers
    // false. Keywords that refuse their default are tried again after
    // the walk while that puts any of them back; the status of the last one
    // still refused, or 0.
    EStatus ResetListed(const std::vector<SResettable>& keywords, ResetTest needed);

private:
    // A keyword that stayed refused, with the status of its last reset.
    struct SRefused
    {
        SResettable keyword;
        EStatus status;
    };

    // One walk of `keywords` in their order (leaving out those for which
    // `needed` answers false), the refused ones tried again while that puts
    // any of them back; those still refused, in walk order.
    std::vector<SRefused> Walk(const std::vector<SResettable>& keywords, ResetTest needed);
    // Reports each refused keyword; the status of the last, or 0.
    EStatus Report(const std::vector<SRefused>& refused);

    // The keyword back to its default: its own reset, or for a keyword that
    // is not an array its default written as a value; the status of that.
    static EStatus ResetOne(CCommand& command);

    CCommandList& m_list;
    IKeywordTable& m_keywords;
};

}  // namespace NvParameters
