// A keyword without a name that does nothing: every request succeeds and
// changes nothing. It holds its id so that the id is taken.
#pragma once

#include "CCommand.h"

class CDoNothingCommand : public CCommand
{
public:
    explicit CDoNothingCommand(std::uint16_t id) : CCommand(id, nullptr, 1) {}
    EStatus Execute(CCommandRequest& /*request*/) override { return STATUS_SUCCESS; }
};
