// The placeholder that fills every free place of the command list: it answers
// every request with 1 and is never available.
#pragma once

#include "CCommand.h"

class CEmptyCommand : public CCommand
{
public:
    EStatus Execute(CCommandRequest& /*request*/) override { return CmdStatus::UnknownFault; }
    bool IsAvailable() const override { return false; }

    // The one shared placeholder; it is never deleted.
    static CEmptyCommand* Instance();
};
