#include "CFoeRequestHandler.h"

#include "CEtherCatMailboxFoe.h"
#include "CImageLoader.h"
#include "Log.h"

namespace EtherCat {

CFoeRequestHandler::CFoeRequestHandler(CEtherCatMailboxFoe& mailbox, CImageLoader* loader)
    : m_timer(this), m_mailbox(mailbox), m_loader(loader)
{
}

std::uint32_t CFoeRequestHandler::Start(CFoeHandleFile& handler)
{
    m_active = &handler;
    m_state = Idle;
    const std::uint32_t status = handler.Begin();
    m_timer.Start();
    return status;
}

void CFoeRequestHandler::Write(const std::uint8_t* data, std::uint32_t length)
{
    if (m_active != nullptr) {
        m_active->Write(data, length);
    }
}

bool CFoeRequestHandler::Complete()
{
    if (m_state != Received) {
        return false;
    }
    if (m_active == nullptr || m_active->Finish() != 0) {
        Abort();
        return false;
    }
    const bool restart = m_active->RestartRequested();
    m_state = Finished;
    if (m_loader != nullptr) {
        m_loader->ClearPending();
    }
    return restart;
}

void CFoeRequestHandler::Abort()
{
    if (m_active != nullptr && m_active->HasError()) {
        m_mailbox.SendError(m_active->GetErrorCode(), m_active->GetErrorText());
    }
    End();
}

void CFoeRequestHandler::OnTimer()
{
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "FOE timeout while processing file");
    End();
}

void CFoeRequestHandler::End()
{
    if (m_active != nullptr) {
        m_active->Close();
        m_active->ClearError();
    }
    m_timer.Stop();
    m_state = Idle;
    if (m_loader != nullptr) {
        m_loader->ClearPending();
    }
}

}  // namespace EtherCat
