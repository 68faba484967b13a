#include "LoginCommand.h"

#include "CDriveUserManager.h"
#include "SecretWords.h"

namespace UserMgmt {

LoginCommand::LoginCommand(CDriveUserManager& manager)
    : CCommand(ID, NAME, 1, ATT_STRING | ATT_INFO), m_manager(manager)
{
    SetExtendedTimeout(TIMEOUT_SECONDS);
    // "name password": the password is the rest of the line.
    SetSecretWords(SecretWords::From(1));
}

EStatus LoginCommand::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal:
        return request.output != nullptr ? m_manager.ShowLogin(*request.output) : CmdStatus::UnknownFault;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: {
        const char* text = request.GetText();
        return text != nullptr ? m_manager.Login(text) : CDriveUserManager::STATUS_ACCESS_DENIED;
    }
    default: return CmdStatus::UnknownFault;
    }
}

}  // namespace UserMgmt
