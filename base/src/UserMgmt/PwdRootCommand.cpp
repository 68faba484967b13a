#include "PwdRootCommand.h"

#include "CDriveUserManager.h"
#include "SecretWords.h"

namespace UserMgmt {

PwdRootCommand::PwdRootCommand(CDriveUserManager& manager)
    : CCommand(ID, NAME, 1, ATT_STRING | ATT_NO_RETURN_VALUE | ATT_NOLIST), m_manager(manager)
{
    SetExtendedTimeout(TIMEOUT_SECONDS);
    // A write is the challenge's answer.
    SetSecretWords(SecretWords::From(0));
}

EStatus PwdRootCommand::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal: return m_manager.MaintainerChallenge(nullptr);
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: {
        // A missing answer is a wrong answer, never a new challenge.
        const char* text = request.GetText();
        return m_manager.MaintainerChallenge(text != nullptr ? text : "");
    }
    default: return CmdStatus::UnknownFault;
    }
}

}  // namespace UserMgmt
