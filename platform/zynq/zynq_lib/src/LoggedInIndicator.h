// The command list's logged-in indicator: the user manager's nameless
// keyword that tells whether a user with a role is logged in. Components
// below the user manager read it by id through the command list.
#pragma once

#include <cstdint>

#include "CCommand.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "EStatus.h"

inline constexpr std::uint16_t ID_LOGGED_IN_INDICATOR = 235;

// True when the list holds the indicator and it reads non-zero.
inline bool IsRoleLoggedIn(CCommandList& list)
{
    CCommand* indicator = list.GetCommandInstance(ID_LOGGED_IN_INDICATOR, 1);
    if (indicator == nullptr) {
        return false;
    }
    CCommandRequest request;
    request.id = ID_LOGGED_IN_INDICATOR;
    request.operation = CmdOperation::Read;
    request.requester = CmdRequester::Forwarded;
    return indicator->Execute(request) == STATUS_SUCCESS && request.value != 0;
}
