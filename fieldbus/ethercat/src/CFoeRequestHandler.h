// Completes or aborts a file download over FoE: the receive side selects a
// file handler and feeds it; when the last packet has arrived the completion
// step (run by the controller's tick) lets the handler finish, and a failed
// file goes back to the master as an FoE error. A timer watches the download.
#pragma once

#include <cstdint>

#include "CFoeHandleParameterFile.h"
#include "CTimer.h"
#include "ITimerHandler.h"

class CImageLoader;

namespace EtherCat {

class CEtherCatMailboxFoe;
class CFoeHandleFile;

class CFoeRequestHandler : public ITimerHandler
{
public:
    static constexpr const char* SOURCE_PATH = "CFoeRequestHandler";

    enum EState : std::uint8_t
    {
        Idle = 0,
        Received = 2,
        Finished = 3
    };

    CFoeRequestHandler(CEtherCatMailboxFoe& mailbox, CImageLoader* loader);

    // Receive side: a write request selects the handler, which begins, and
    // starts the timer; 0 when the handler is ready.
    std::uint32_t Start(CFoeHandleFile& handler);
    // Receive side: one data packet.
    void Write(const std::uint8_t* data, std::uint32_t length);
    // Receive side: the last packet has arrived.
    void MarkReceived() { m_state = Received; }

    // The completion step: with a received file, lets the handler finish.
    // Answers true when the file was finished and asks for a restart (the
    // state machine then reboots when the master leaves BOOT). Runs in the
    // controller's tick.
    bool Complete();
    // Ends a failed download: the handler's error goes to the master.
    void Abort();
    // The download timed out; runs in the timer's context.
    void OnTimer() override;

    CFoeHandleParameterFile& GetParameterHandler() { return m_parameter_handler; }
    CFoeHandleFile* GetActiveHandler() const { return m_active; }
    std::uint8_t GetState() const { return m_state; }

private:
    // Ends the download without an answer to the master.
    void End();

    CTimer m_timer;
    CFoeHandleParameterFile m_parameter_handler;
    CEtherCatMailboxFoe& m_mailbox;
    CFoeHandleFile* m_active = nullptr;
    CImageLoader* m_loader;
    std::uint8_t m_state = Idle;
};

}  // namespace EtherCat
