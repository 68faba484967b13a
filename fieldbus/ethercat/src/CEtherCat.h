// The drive's EtherCAT slave as the rest of the firmware sees it: the
// fieldbus object the factory builds for an EtherCAT board. It owns the
// CANopen stack that carries the CoE objects and the controller that talks to
// the EtherCAT slave controller; it registers the ECAT.* keywords, creates the
// CoE objects after the threads start, and holds the cyclic work of the fast
// tasks (cycle-start detection, per-tick process data, 4 kHz supervision,
// background pass), which nothing drives in this program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "CCanOpenStack.h"
#include "CEtherCatController.h"
#include "CFieldbus.h"
#include "CSemaphore.h"
#include "EnumDescription.h"
#include "TimingStatistics.h"

class CFpgaFieldbusDouble;

namespace EtherCat {

class CEtherCat : public CFieldbus
{
public:
    static constexpr const char* CLASS_TEXT = "CEtherCAT";
    static constexpr const char* SOURCE_PATH = "fieldbus/ethercat/src/CEtherCat";
    static constexpr std::uint32_t REG_DL_STATUS = 0x0008;
    static constexpr std::uint32_t REG_SYSTEM_TIME = 0x0910;
    static constexpr std::uint32_t REG_NEXT_SYNC0 = 0x0990;
    static constexpr std::uint32_t REG_SYNC0_CYCLE = 0x09B0;
    static constexpr std::uint16_t INDEX_ECAT_RECORD = 0x4300;
    // Stack event bit of a lost SYNC; fieldbus event bit of a restart request.
    static constexpr std::uint32_t EVENT_SYNC_LOST = 0x20;
    static constexpr std::uint32_t EVENT_RESTART_SYNC = 0x4;
    static constexpr std::uint16_t COUNTER_LIMIT = 0xFFFF;

    // Keyword ids.
    static constexpr std::uint16_t ID_ALIAS = 437;
    static constexpr std::uint16_t ID_PLL_STATE = 440;
    static constexpr std::uint16_t ID_PLL_MONITOR_INDEX = 441;
    static constexpr std::uint16_t ID_PLL_MONITOR_VALUE = 442;
    static constexpr std::uint16_t ID_STATE = 447;
    static constexpr std::uint16_t ID_INFO = 448;
    static constexpr std::uint16_t ID_SYNC0_TIME = 450;
    static constexpr std::uint16_t ID_TX_DONE_TIME = 451;
    static constexpr std::uint16_t ID_RX_DONE_TIME = 452;
    static constexpr std::uint16_t ID_POS_LOOP_TIME = 453;
    static constexpr std::uint16_t ID_ENABLE_RX_WARNING = 454;
    static constexpr std::uint16_t ID_MAX_SYNC_ERROR = 455;
    static constexpr std::uint16_t ID_MISSED_RX_COUNT = 456;
    static constexpr std::uint16_t ID_SHIFT_TOO_SHORT_COUNT = 457;

    static const EnumDescription STATE_DESCRIPTION;
    static const EnumDescription PLL_STATE_DESCRIPTION;
    static const EnumDescription PLL_MONITOR_INDEX_DESCRIPTION;

    CEtherCat(CHwInterface& hw, CFieldbusAsciiBuffer& ascii_buffer, CImageLoader& image_loader,
              CDigitalIoManager* digital_io, std::unique_ptr<Safety::CSafetySystem>& safety_system);
    ~CEtherCat() override = default;

    void CreateObjects(CCommandList& list, std::unique_ptr<Safety::CSafetySystem>& safety_system,
                       IModelHost* tessaform) override;
    // Hands the drive's run-time record to the stack's SDO log.
    void SetDriveReference(CRunTime& run_time) override;
    void SetTcpIp(CTcpIp* tcp_ip) override;
    // The interpreter also runs the parameter files that arrive over FoE.
    void SetService(CService& service) override;
    void SetCommandList(CCommandList& list) override;
    // The drive profile's touch probes get their capture channels.
    void BindProcessData(CCapture& capture) override;
    void SetSafetyFrameOwner(Safety::CSafetySystem& safety_system) override;
    bool QueryAxisFlag(CId axis) override;
    bool IsOperational(std::uint32_t argument) override;
    void ProcessDataTick(bool position_loop) override;
    void DetectCycleStart(bool new_period) override;
    void Supervise4kHz() override;
    void BackgroundPass() override;
    // Completes a pending SDO request of the stack.
    void SdoBackground() override;
    std::uint8_t QueryDistributedClock() override;
    void InitializeAfterThreadsStart() override;
    std::uint32_t ReadAndClearEvents() override;
    void RestartSynchronisation(CId axis) override;
    void MarkAxes(std::uint32_t value) override;
    void LatchDcTime() override;
    std::uint64_t CyclePeriodNs(std::uint32_t ticks) override;
    void OnCommandStateChange(CId axis, std::uint32_t state) override;
    void RegisterFieldbusCommands(CCommandList& list) override;
    // 292 in SAFEOP and OP; else the stack cycle becomes ticks / 4.
    EStatus SetCycleTime(std::uint16_t requester, std::uint32_t ticks) override;

    // ECAT.INFO's text.
    EStatus PrintEtherCatInfo(CCharBuf& output);
    // The station alias: image word 4, its checksum and the flash data store.
    void WriteStationAlias(std::uint16_t alias);
    std::uint16_t GetStationAlias() const;
    CCanOpenStack& GetStack() { return m_stack; }
    CEtherCatController& GetController() { return m_controller; }
    TimingStatistics& GetControllerTimer() { return m_controller_4kHz_timer; }
    vrx::CSemaphore& GetResponseSignal() { return m_response_signal; }
    bool IsCycleStart() const { return m_cycle_start != 0; }
    std::uint8_t GetUsePll() const { return m_use_pll; }

private:
    void CreateRecordObject(CCommandList& list);
    void SendPendingEmergency();

    CFpgaFieldbusDouble& m_registers;
    vrx::CSemaphore m_response_signal;
    TimingStatistics m_controller_4kHz_timer;
    std::uint8_t m_dc_available = 0;
    std::uint8_t m_use_pll = 1;
    std::uint32_t m_position_loop_time = 0;
    std::uint32_t m_latched_dc_time = 0;
    std::uint8_t m_cycle_start = 0;
    std::uint8_t m_new_sync0 = 0;
    std::uint32_t m_previous_rx_sequence = 0;
    // Destroyed in reverse: the controller, then the stack, then the signal.
    CCanOpenStack m_stack;
    CEtherCatController m_controller;
};

}  // namespace EtherCat
