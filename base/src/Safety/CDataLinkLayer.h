// The drive side of the serial link to the safety module. Each cycle it
// receives the module's frames, hands each to the handler of its channel and
// sends one frame built by a handler; it supervises the module's ready
// signal and the flow of frames, counts every fault, drops into an error
// state when the module stops answering and comes back when the module
// restarts. It also carries the firmware-update mode, in which only the
// firmware channel is served. With software simulation on, frames go to a
// simulated module instead of the FPGA UART.
#pragma once

#include <atomic>
#include <cstdint>

#include "CNotifier.h"
#include "CSemaphore.h"
#include "Safety/CUartFrame.h"

class CFpgaSafetyUart;
class CSafetyDeviceSimulation;

namespace Safety {

class CDataHandler;
class CDriveParameters;

class CDataLinkLayer
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CDataLinkLayer";
    static constexpr const char* DEBUG_CLASS = "CDataLinkLayer";

    enum ELinkState : std::uint32_t
    {
        WaitForModule = 0,
        Synchronise = 1,
        StartUp = 2,
        Cyclic = 3,
        FirmwareUpdate = 4,
        Error = 5,
        LinkError = 6,
        Restore = 7,
        Stopped = 8
    };

    // Requests of the safety card's firmware update.
    enum EFirmwareUpdateStep : std::uint32_t
    {
        StepNone = 0,
        StepUpdate = 1,
        StepWaitForRestart = 2,
        StepAbort = 3,
        StepFinish = 4
    };

    static constexpr std::uint32_t READY_TIMEOUT = 200;
    static constexpr std::uint32_t FRAME_BUDGET_LINKED = 3;
    static constexpr std::uint32_t FRAME_BUDGET_OTHER = 100;
    static constexpr std::uint32_t MODULE_LOST_CYCLES = 10000;
    static constexpr std::uint32_t RESTART_WAIT_MS = 4000;
    static constexpr std::uint16_t STATUS_TIMEOUT = 125;

    using FailureNotifier = CNotifier<unsigned int, 4>;

    // `restart_wait_ms` bounds WaitForModuleRestart.
    CDataLinkLayer(CFpgaSafetyUart* uart, CDataHandler* cyclic_handler, CDataHandler* parameter_handler,
                   CDataHandler* firmware_handler, CDriveParameters* drive_parameters,
                   std::uint32_t restart_wait_ms = RESTART_WAIT_MS);
    virtual ~CDataLinkLayer() = default;
    CDataLinkLayer(const CDataLinkLayer&) = delete;
    CDataLinkLayer& operator=(const CDataLinkLayer&) = delete;

    // One cycle; runs on the safety card's timer task.
    void RunCycle();
    // Sets the state and the three handlers' mirrors of it.
    void SetState(std::uint32_t state);
    // Enters state 6 (link error) or 5 (abort) and resets the handlers.
    void Fail(bool link_error, std::uint8_t reset_value);
    // Asks the link to signal the module's return after a restart; runs on
    // the thread of the card's firmware upgrade while the timer task cycles.
    // 0 when signalled, 125 after the wait.
    std::uint16_t WaitForModuleRestart();
    // Waits for the firmware-update signal (entry into firmware-update mode).
    bool WaitForFirmwareUpdateSignal(std::uint32_t timeout_ms) { return m_firmware_update_signal.Wait(timeout_ms); }

    // The handlers and the UART the link serves (the card's own or a test's).
    void SetHandlers(CDataHandler* cyclic_handler, CDataHandler* parameter_handler, CDataHandler* firmware_handler)
    {
        m_cyclic_handler = cyclic_handler;
        m_parameter_handler = parameter_handler;
        m_firmware_handler = firmware_handler;
    }
    void SetUart(CFpgaSafetyUart* uart) { m_uart = uart; }
    std::uint32_t GetState() const { return m_state; }
    std::uint32_t GetPreviousState() const { return m_previous_state; }
    FailureNotifier& GetFailureNotifier() { return m_failure_notifier; }

    // Set or read by the safety card.
    // The one value the card's firmware upgrade and the timer task share.
    std::atomic<std::uint32_t> m_firmware_update_step{StepNone};
    bool m_stop_request = false;
    bool m_module_lost = false;
    std::uint8_t m_enable_sw_simulation = 0;
    CSafetyDeviceSimulation* m_simulation = nullptr;

    // Diagnostics.
    std::uint32_t m_failed_smm_alive = 0;
    std::uint32_t m_failed_ready_flag = 0;
    std::uint32_t m_rejected_frame = 0;
    std::uint32_t m_empty_tx_frame = 0;
    std::uint32_t m_failed_rx_handler = 0;
    std::uint32_t m_received_3_frames_on_cycle_count = 0;
    std::uint32_t m_alive_wait_count = 0;

protected:
    virtual void Receive();
    virtual void Transmit();
    virtual void Dispatch();
    virtual void BuildTxFrame();

    // Receives and sends in states 2, 3 and 4; true when the module was ready.
    bool Exchange(bool ready);
    void ReloadFrameBudget();
    // Channel, flag byte, payload length and count to 0.
    void ClearFrameHeader();
    // A cycle without a frame: the budget shrinks, or the link fails.
    void CountMissingFrame();
    void CheckReadyTimeout();

    CFpgaSafetyUart* m_uart;
    CDataHandler* m_cyclic_handler;
    CDataHandler* m_parameter_handler;
    CDataHandler* m_firmware_handler;
    CDriveParameters* m_drive_parameters;
    vrx::CSemaphore m_firmware_update_signal{"SafetyFwUpdate", 1};
    std::uint32_t m_restart_wait_ms;
    std::uint32_t m_state = WaitForModule;
    std::uint32_t m_previous_state = WaitForModule;
    std::uint32_t m_ready_timeout = READY_TIMEOUT;
    std::uint32_t m_missed_frame_budget = FRAME_BUDGET_LINKED;
    bool m_last_was_parameter_frame = false;
    CUartFrame m_frame;
    FailureNotifier m_failure_notifier;
};

}  // namespace Safety
