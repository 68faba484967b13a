// DRV.PWDFB: switches the feedback password protection, which hides the
// keywords marked for it, off with the unlock word and on again with the
// re-lock word; reading it reports the state.
#pragma once

#include "CCommand.h"

class IInterpreterAccess;

class CFeedbackPasswordCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 224;

    explicit CFeedbackPasswordCommand(IInterpreterAccess& service);
    EStatus Execute(CCommandRequest& request) override;

private:
    IInterpreterAccess& m_service;
};
