#include "CFeedbackPasswordCommand.h"

#include <cstring>

#include "CCharBuf.h"
#include "IInterpreterAccess.h"
#include "SecretWords.h"

namespace {
}  // namespace

CFeedbackPasswordCommand::CFeedbackPasswordCommand(IInterpreterAccess& service)
    : CCommand(ID, "DRV.PWDFB", 1, ATT_WRITEONLY | ATT_STRING | ATT_MAINTAINER, 0, FieldbusDataType::Info), m_service(service)
{
    SetSecretWords(SecretWords::From(0));
}

EStatus CFeedbackPasswordCommand::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal:
        if (request.output != nullptr) {
            *request.output << (m_service.IsFeedbackProtected() ? "Password protection active!"
                                                                : "Password protection not active!");
        }
        request.value = 0;
        return STATUS_SUCCESS;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: {
        const char* text = request.GetText();
        if (text == nullptr) {
            return CmdStatus::UnknownFault;
        }
        const char* reply = nullptr;
        if (m_service.GetUnlockWord() == text) {
            m_service.SetFeedbackProtected(false);
            reply = "Password protection deactivated!";
        } else if (m_service.GetRelockWord() == text) {
            m_service.SetFeedbackProtected(true);
            reply = "Password protection activated!";
        } else {
            return CmdStatus::WrongPassword;
        }
        if (request.output != nullptr) {
            *request.output << reply;
        }
        return STATUS_SUCCESS;
    }
    default: return CmdStatus::InvalidData;
    }
}
