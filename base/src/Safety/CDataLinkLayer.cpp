#include "Safety/CDataLinkLayer.h"

#include "AssertException.h"
#include "CDebugVariable.h"
#include "CFpgaSafetyUart.h"
#include "Safety/CDataHandler.h"
#include "Safety/CDriveParameters.h"
#include "Safety/CSafetyDeviceSimulation.h"

namespace Safety {

CDataLinkLayer::CDataLinkLayer(CFpgaSafetyUart* uart, CDataHandler* cyclic_handler, CDataHandler* parameter_handler,
                               CDataHandler* firmware_handler, CDriveParameters* drive_parameters,
                               std::uint32_t restart_wait_ms)
    : m_uart(uart),
      m_cyclic_handler(cyclic_handler),
      m_parameter_handler(parameter_handler),
      m_firmware_handler(firmware_handler),
      m_drive_parameters(drive_parameters),
      m_restart_wait_ms(restart_wait_ms)
{
    CDebugVariable::Register(DEBUG_CLASS, "m_rejected_frame", &m_rejected_frame, CDebugVariable::TYPE_U32);
    CDebugVariable::Register(DEBUG_CLASS, "m_empty_tx_frame", &m_empty_tx_frame, CDebugVariable::TYPE_U32);
    CDebugVariable::Register(DEBUG_CLASS, "m_received_3_frames_on_cycle_count", &m_received_3_frames_on_cycle_count,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(DEBUG_CLASS, "m_failed_rx_handler", &m_failed_rx_handler, CDebugVariable::TYPE_U32);
    CDebugVariable::Register(DEBUG_CLASS, "m_enable_sw_simulation", &m_enable_sw_simulation, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(DEBUG_CLASS, "m_failed_smm_alive", &m_failed_smm_alive, CDebugVariable::TYPE_U32);
    CDebugVariable::Register(DEBUG_CLASS, "m_failed_ready_flag", &m_failed_ready_flag, CDebugVariable::TYPE_U32);
    // The low byte of the state (the drive is little-endian).
    CDebugVariable::Register(DEBUG_CLASS, "m_state", &m_state, CDebugVariable::TYPE_U8);
}

void CDataLinkLayer::SetState(std::uint32_t state)
{
    m_state = state;
    m_cyclic_handler->SetLinkState(state);
    m_parameter_handler->SetLinkState(state);
    m_firmware_handler->SetLinkState(state);
}

void CDataLinkLayer::ReloadFrameBudget()
{
    m_missed_frame_budget =
        (m_state == Synchronise || m_state == StartUp || m_state == Cyclic) ? FRAME_BUDGET_LINKED : FRAME_BUDGET_OTHER;
}

void CDataLinkLayer::CountMissingFrame()
{
    if (m_state == FirmwareUpdate) {
        return;
    }
    if (m_missed_frame_budget != 0) {
        --m_missed_frame_budget;
    } else {
        ++m_failed_smm_alive;
        Fail(true, 0);
    }
}

void CDataLinkLayer::CheckReadyTimeout()
{
    if (m_ready_timeout != 0) {
        --m_ready_timeout;
    } else {
        ++m_failed_ready_flag;
        Fail(true, 0);
    }
}

void CDataLinkLayer::RunCycle()
{
    m_cyclic_handler->OnCycle();
    m_parameter_handler->OnCycle();
    m_firmware_handler->OnCycle();
    const bool ready = m_enable_sw_simulation != 0 || (m_uart != nullptr && m_uart->IsSmmReady());

    if (m_stop_request) {
        m_stop_request = false;
        SetState(Stopped);
    }
    if (m_firmware_update_step.load() == StepUpdate && m_state != FirmwareUpdate &&
        !m_cyclic_handler->IsBusy() && !m_parameter_handler->IsBusy()) {
        SetState(FirmwareUpdate);
        (void)m_firmware_update_signal.Post();
    }

    switch (m_state) {
    case WaitForModule:
        if (m_uart != nullptr) {
            m_uart->ReleaseReceiveBuffers();
        }
        ++m_alive_wait_count;
        if (m_alive_wait_count >= MODULE_LOST_CYCLES) {
            m_module_lost = true;
        }
        if (ready) {
            SetState(Synchronise);
            m_ready_timeout = READY_TIMEOUT;
            m_module_lost = false;
            m_alive_wait_count = 0;
        }
        break;
    case Synchronise:
        if (m_uart != nullptr) {
            m_uart->ReleaseReceiveBuffers();
        }
        if (ready) {
            m_ready_timeout = READY_TIMEOUT;
            Transmit();
            ReloadFrameBudget();
            SetState(StartUp);
        } else {
            ReloadFrameBudget();
            CheckReadyTimeout();
        }
        break;
    case StartUp:
        if (Exchange(ready) && !m_drive_parameters->GetStartupFlag()) {
            SetState(Cyclic);
        }
        break;
    case Cyclic:
        (void)Exchange(ready);
        break;
    case FirmwareUpdate:
        switch (m_firmware_update_step.load()) {
        case StepWaitForRestart:
            if (ready) {
                m_firmware_update_step = StepUpdate;
                (void)m_firmware_update_signal.Post();
            }
            break;
        case StepAbort:
            Fail(false, 0);
            m_firmware_update_step = StepNone;
            break;
        case StepFinish:
            m_failure_notifier.Notify(0);
            m_ready_timeout = READY_TIMEOUT;
            ReloadFrameBudget();
            m_cyclic_handler->Reset(false);
            m_parameter_handler->Reset(false);
            m_firmware_handler->Reset(false);
            m_drive_parameters->SetStartupFlag(true);
            SetState(WaitForModule);
            m_firmware_update_step = StepNone;
            break;
        default:
            (void)Exchange(ready);
            break;
        }
        break;
    case LinkError:
        m_module_lost = true;
        [[fallthrough]];
    case Error:
        if (!ready) {
            SetState(Restore);
        }
        break;
    case Restore:
        if (ready) {
            m_module_lost = false;
            SetState(m_previous_state);
        }
        break;
    case Stopped:
        if (m_uart != nullptr) {
            m_uart->ReleaseReceiveBuffers();
        }
        break;
    default:
        VRX_FAIL_AT(SOURCE_PATH, 195);
    }
}

bool CDataLinkLayer::Exchange(bool ready)
{
    if (m_enable_sw_simulation == 0) {
        Receive();
    } else {
        // Only the header is cleared: an answer replaces the whole frame,
        // and bytes past the payload length are never read.
        ClearFrameHeader();
        if (m_simulation != nullptr && m_simulation->HasAnswerForLink()) {
            (void)m_simulation->GetAnswerFrame(m_frame, CSafetyDeviceSimulation::LINK_MAIN);
            ReloadFrameBudget();
            Dispatch();
        } else {
            CountMissingFrame();
        }
    }
    if (ready) {
        m_ready_timeout = READY_TIMEOUT;
        Transmit();
        return true;
    }
    ReloadFrameBudget();
    CheckReadyTimeout();
    return false;
}

void CDataLinkLayer::Receive()
{
    if (m_uart == nullptr) {
        CountMissingFrame();
        return;
    }
    m_uart->SetPollIndex(m_uart->GetNextIndex());
    bool frame_came = false;
    for (int read = 0; read < 3; ++read) {
        m_frame.Clear();
        const CFpgaSafetyUart::EReceive result = m_uart->Receive(m_frame);
        if (result == CFpgaSafetyUart::FrameRead) {
            frame_came = true;
            ReloadFrameBudget();
            Dispatch();
        } else if (result == CFpgaSafetyUart::Receiving) {
            break;
        }
    }
    if (!frame_came) {
        CountMissingFrame();
    }
}

void CDataLinkLayer::Dispatch()
{
    CDataHandler* handler = nullptr;
    switch (m_frame.Channel()) {
    case CUartFrame::CHANNEL_FIRMWARE:
        handler = m_firmware_handler;
        break;
    case CUartFrame::CHANNEL_PARAMETERS:
        handler = m_parameter_handler;
        break;
    case CUartFrame::CHANNEL_CYCLIC:
        handler = m_cyclic_handler;
        break;
    default:
        break;
    }
    const int result =
        handler != nullptr ? handler->ReceiveFrame(m_frame.Payload(), m_frame.Length()) : CDataHandler::RECEIVE_REFUSED;
    if (result == CDataHandler::RECEIVE_REFUSED || result == CDataHandler::RECEIVE_BAD_PAYLOAD) {
        ++m_failed_rx_handler;
        Fail(true, 0);
    }
}

void CDataLinkLayer::ClearFrameHeader()
{
    m_frame.bytes[0] = 0;
    m_frame.bytes[1] = 0;
    m_frame.bytes[2] = 0;
    m_frame.count = 0;
}

void CDataLinkLayer::Transmit()
{
    // The handlers write the payload; no byte past its length goes out.
    ClearFrameHeader();
    BuildTxFrame();
    if (m_frame.Length() == 0) {
        ++m_empty_tx_frame;
        return;
    }
    if (m_enable_sw_simulation != 0) {
        if (m_simulation != nullptr) {
            (void)m_simulation->HandleRequestFrame(m_frame, CSafetyDeviceSimulation::LINK_MAIN);
        }
    } else if (m_uart != nullptr) {
        (void)m_uart->Transmit(m_frame);
    }
}

void CDataLinkLayer::BuildTxFrame()
{
    std::uint8_t length = 0;
    switch (m_state) {
    case Synchronise:
    case StartUp:
    case Cyclic:
        if (!m_last_was_parameter_frame &&
            m_parameter_handler->BuildTransmitFrame(m_frame.Payload(), CUartFrame::MAX_PAYLOAD, length) ==
                CDataHandler::FRAME_READY) {
            m_frame.SetChannel(CUartFrame::CHANNEL_PARAMETERS);
            m_last_was_parameter_frame = true;
        } else {
            length = 0;
            (void)m_cyclic_handler->BuildTransmitFrame(m_frame.Payload(), CUartFrame::MAX_PAYLOAD, length);
            m_frame.SetChannel(CUartFrame::CHANNEL_CYCLIC);
            m_last_was_parameter_frame = false;
        }
        break;
    case FirmwareUpdate:
        (void)m_firmware_handler->BuildTransmitFrame(m_frame.Payload(), CUartFrame::MAX_PAYLOAD, length);
        m_frame.SetChannel(CUartFrame::CHANNEL_FIRMWARE);
        break;
    case Error:
    case LinkError:
    case Restore:
        break;
    default:
        VRX_FAIL_AT(SOURCE_PATH, 511);
    }
    m_frame.SetLength(length);
}

void CDataLinkLayer::Fail(bool link_error, std::uint8_t reset_value)
{
    m_previous_state = m_state == FirmwareUpdate ? static_cast<std::uint32_t>(Cyclic) : m_state;
    m_failure_notifier.Notify(0);
    m_ready_timeout = READY_TIMEOUT;
    ReloadFrameBudget();
    m_cyclic_handler->Reset(reset_value != 0);
    m_parameter_handler->Reset(false);
    m_firmware_handler->Reset(false);
    SetState(link_error ? LinkError : Error);
}

std::uint16_t CDataLinkLayer::WaitForModuleRestart()
{
    m_firmware_update_step = StepWaitForRestart;
    return m_firmware_update_signal.Wait(m_restart_wait_ms) ? 0 : STATUS_TIMEOUT;
}

}  // namespace Safety
