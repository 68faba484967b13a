// The drive's fieldbus as the rest of the firmware sees it: one object, owned
// by the drive core, through which the axes, the service thread and the core
// reach the industrial network the board carries. The base holds what every
// fieldbus needs (type, sample period, event and status words, the parameter
// table) and the operations a concrete fieldbus overrides; the factory picks
// the concrete class by the board's fieldbus type.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "CConvert.h"
#include "CFieldbusTable.h"
#include "CId.h"
#include "CNotifier.h"
#include "EStatus.h"

class CCapture;
class CCharBuf;
class CCommandList;
class CDigitalIoManager;
class CFeedbackUserParameters;
class CFieldbusAsciiBuffer;
class CHwInterface;
class CImageLoader;
class CRunTime;
class CService;
class CSystemInfo;
class CTcpIp;
class IModelHost;
namespace Safety {
class CSafetySystem;
}
namespace NvParameters {
class CManager;
enum NotificationType : std::uint8_t;
}  // namespace NvParameters
namespace vrx {
class CSemaphore;
}

// The board's connectivity as the system information reports it.
using FieldbusType = std::uint8_t;
namespace FieldbusTypes {
inline constexpr FieldbusType ANALOG = 0;
// A network of the maker's own that this firmware does not support.
inline constexpr FieldbusType MOTION_NETWORK = 1;
inline constexpr FieldbusType ETHERCAT = 2;
inline constexpr FieldbusType CANOPEN = 3;
inline constexpr FieldbusType ETHERNET_IP = 4;
inline constexpr FieldbusType PROFINET = 5;
inline constexpr FieldbusType SERCOS_III = 6;
}  // namespace FieldbusTypes

class CFieldbus
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/fieldbus/src/CFieldbus";

    static constexpr std::uint16_t ID_SAMPLE_PERIOD = 469;
    static constexpr std::uint16_t ID_FIELDBUS_TYPE = 431;
    // The information command: no name, reached by id; its text is PrintInfo.
    static constexpr std::uint16_t ID_INFORMATION = 432;
    // The axis manager's cycle keyword (ticks of 62.5 us, no name).
    static constexpr std::uint16_t ID_AXIS_MANAGER_CYCLE = 238;
    static constexpr std::uint32_t DEFAULT_SAMPLE_PERIOD_US = 2000;
    static constexpr std::uint64_t TICK_NS = 62500;
    // The sample periods a master may choose, in us (also the SYNC0 cycles
    // that match a fieldbus cycle).
    static const std::vector<std::uint32_t>& SamplePeriods();

    static constexpr const char* TEXT_CREATE_FAILED = "Failed creating fieldbus %d, creating analog dummy object";
    static constexpr const char* TEXT_UNKNOWN_NV_NOTIFICATION = "Unknown notification value received (%d)";

    // The value of an axis's command-state notifier: the axis and its new
    // command word (bits 0 to 2 one-hot operation mode, bits 8 to 13 one-hot
    // command source).
    struct CommandStateNotification
    {
        CId axis;
        std::uint32_t state;
    };
    using CommandStateNotifier = CNotifier<CommandStateNotification, 5>;

    // Words of the status and event array.
    enum EWord : std::uint8_t
    {
        COMMON_STATUS = 0,
        AXIS1_STATUS = 1,
        AXIS2_STATUS = 2,
        EVENTS = 3,
        AXIS1_EVENTS = 4,
        AXIS2_EVENTS = 5,
        WORD_COUNT = 6
    };

    // `class_text` names the debug variables ("CFieldbus", "CEtherCAT").
    CFieldbus(CHwInterface& hw, FieldbusType type, const char* class_text);
    CFieldbus(const CFieldbus&) = delete;
    CFieldbus& operator=(const CFieldbus&) = delete;

    // The factory: fills `fieldbus` with the object the board's fieldbus type
    // asks for (an object held before is destroyed) and fills and sorts its
    // parameter table. Runs on main while the core builds.
    static void Create(std::unique_ptr<CFieldbus>& fieldbus, CHwInterface& hw, CFieldbusAsciiBuffer& ascii_buffer,
                       CImageLoader& image_loader, CDigitalIoManager* digital_io,
                       std::unique_ptr<Safety::CSafetySystem>& safety_system);

    // ---- the operations a concrete fieldbus overrides, in interface order ----
    // Empties the table, deletes the semaphore, detaches from the NV manager.
    virtual ~CFieldbus();
    // After the threads start (main), with the block-model drive or none.
    virtual void CreateObjects(CCommandList& /*list*/, std::unique_ptr<Safety::CSafetySystem>& /*safety_system*/,
                               IModelHost* /*tessaform*/)
    {
    }
    virtual void SetDriveReference(CRunTime& /*run_time*/) {}
    virtual void SetTcpIp(CTcpIp* tcp_ip) { m_tcp_ip = tcp_ip; }
    virtual void SetService(CService& service) { m_service = &service; }
    virtual void SetCommandList(CCommandList& list) { m_command_list = &list; }
    // Once, after the axes and the capture channels are set up (main): the
    // drive's capture channels, which the fieldbus's touch probes latch with.
    virtual void BindProcessData(CCapture& /*capture*/) {}
    // The fieldbus's lines of the drive information (service_thread).
    virtual EStatus PrintInfo(CCharBuf& /*output*/) { return STATUS_SUCCESS; }
    virtual void SetSafetyFrameOwner(Safety::CSafetySystem& /*safety_system*/) {}
    virtual bool QueryAxisFlag(CId axis) = 0;
    virtual bool IsOperational(std::uint32_t /*argument*/) { return false; }
    virtual std::uint32_t SpareQueryA(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }
    // The cyclic and background work of a concrete fieldbus; nothing drives
    // them in this program.
    virtual void ProcessDataTick(bool /*position_loop*/) {}
    virtual void DetectCycleStart(bool /*new_period*/) {}
    virtual void SpareHookA(std::uint32_t) {}
    virtual void SpareHookB() {}
    virtual void Supervise4kHz() {}
    virtual void BackgroundPass() {}
    virtual void SdoBackground() {}
    virtual std::uint8_t QueryDistributedClock() { return 0; }
    // Before the threads start (main); false is logged by the core.
    virtual bool InitializeBeforeThreadsStart() { return true; }
    virtual void SpareHookC() {}
    // After the threads start and the NV restore (main).
    virtual void InitializeAfterThreadsStart() {}
    virtual std::uint32_t SpareQueryB() { return 0; }
    // Read-and-clear of the event word and of an axis's event word (index 1
    // or 2; 0 the event word itself); the status of an axis ORed with the
    // common status word. Run by the core's background step.
    virtual std::uint32_t ReadAndClearEvents();
    virtual std::uint32_t ReadAndClearAxisEvents(std::uint16_t index);
    virtual std::uint32_t GetAxisStatus(std::uint16_t index);
    // An axis starts clearing its faults (service_thread).
    virtual void RestartSynchronisation(CId /*axis*/) {}
    // An axis finished clearing its faults; the value is its id (service_thread).
    virtual void MarkAxes(std::uint32_t /*value*/) {}
    virtual std::uint8_t GetFirstFlag() { return m_first_flag; }
    // An axis copies the second flag into bit 6 of its disable-sources mask
    // in its start-up step after the threads start (main).
    virtual std::uint8_t GetSecondFlag() { return m_second_flag; }
    virtual void SpareHookD(std::uint32_t, std::uint32_t, std::uint32_t) {}
    // A save of the NV parameters finished (the thread that saved). Nothing
    // to do: no fieldbus of this drive keeps a copy of the saved values.
    virtual void OnNvParameterEvent() {}
    virtual void LatchDcTime() {}
    // True when every command line is to run with twice the normal time-out
    // (service_thread, for every line).
    virtual bool OverridesServiceChannel() { return false; }
    virtual std::uint64_t SpareQueryC(std::uint32_t) { return 0; }
    virtual double SpareQueryD(std::uint32_t) { return 0.0; }
    virtual std::uint32_t SpareQueryE(std::uint32_t) { return 0; }
    // `ticks` of 62.5 us in nanoseconds.
    virtual std::uint64_t CyclePeriodNs(std::uint32_t ticks) { return ticks * TICK_NS; }
    // Each axis's command-state notifier: `state` is the axis's new command
    // word (the thread that changed the state). Nothing to do here; the
    // EtherCAT fieldbus hands it to its device profile.
    virtual void OnCommandStateChange(CId /*axis*/, std::uint32_t /*state*/) {}
    // Every fault an axis records; runs on the thread that reports the fault,
    // with that axis's fault handler locked. Nothing to do.
    virtual void OnAxisFault(std::uint16_t /*number*/, CId /*axis*/) {}
    // The feedback manager made channel `channel` the position-loop feedback
    // of `axis`; `parameters` are the user parameters of the channel at that
    // table position. Runs on the thread that
    // connects the feedback (main at start-up, else service_thread).
    virtual void OnPositionLoopFeedbackChanged(CId /*axis*/, CId /*channel*/, CFeedbackUserParameters* /*parameters*/)
    {
    }
    // The factory, after the table is filled (main). Nothing to do: no
    // fieldbus of this drive changes the table for its model.
    virtual void ConfigureFromSystemInfo(CSystemInfo& /*info*/) {}
    // The concrete fieldbus's own keywords, the last step of RegisterCommands.
    virtual void RegisterFieldbusCommands(CCommandList& /*list*/) {}
    // May the sample period change to `ticks`? 0 accepts (service_thread).
    virtual EStatus SetCycleTime(std::uint16_t /*requester*/, std::uint32_t /*ticks*/) { return STATUS_SUCCESS; }

    // ---- further calls of the axes and the drive core ----
    // The axis's warning reset clears its word (axis 1 or 2; others are
    // ignored).
    void ClearWarningWord(std::uint16_t axis_id);

    // The base keywords (nothing without a fieldbus): prefix + ".SAMPLEPERIOD",
    // FBUS.TYPE and the information command, then the concrete fieldbus's.
    // Runs on main before the threads start.
    void RegisterCommands(CCommandList& list);
    // Checks the block model's fieldbus entries against the keywords and adds
    // them to the table (main, after the threads start).
    void CheckFieldbusMapping(CCommandList& list, IModelHost& tessaform);
    // Attaches to the NV parameter notifier; false when already attached or
    // the notifier is full.
    bool AttachNvObserver(NvParameters::CManager& manager);
    // Attaches to an axis's command-state notifier (the notifier owns the
    // observer).
    bool AttachTo(CommandStateNotifier& notifier);

    FieldbusType GetType() const { return m_type; }
    CFieldbusTable& GetTable() { return m_table; }
    CHwInterface& GetHwInterface() { return m_hw; }
    // The sample period in ticks of 62.5 us.
    std::uint32_t GetCycleTime() const { return m_cycle_time; }
    // The same value by reference, for objects that read it later.
    const std::uint32_t& GetCycleTimeReference() const { return m_cycle_time; }
    // The control tick within the fieldbus cycle (0 at each cycle start), by
    // reference: the device profile's interpolation reads it and advances it
    // once per control tick; the cycle-start detection clears it.
    std::uint32_t& GetCycleTimeCounterReference() { return m_cycle_time_counter; }
    // The sample-period keyword's value in us, and its write.
    std::uint32_t GetSamplePeriodUs() const;
    EStatus SetSamplePeriodUs(std::uint16_t requester, std::uint32_t microseconds);
    // The six status and event words (the concrete fieldbus's cyclic work
    // writes them).
    std::array<std::uint32_t, WORD_COUNT>& Words() { return m_words; }

protected:
    // A fieldbus cycle started.
    void ClearCycleTimeCounter() { m_cycle_time_counter = 0; }
    CCommandList* GetCommandList() { return m_command_list; }
    CService* GetService() { return m_service; }
    CTcpIp* GetTcpIp() { return m_tcp_ip; }
    vrx::CSemaphore& GetHighPrioritySemaphore() { return *m_high_priority_fieldbus_semaphore; }

private:
    // The NV parameter notifier's observer (the thread that notifies).
    void OnNvNotification(NvParameters::NotificationType value);
    // Reports a mapping text as a block-model fault on every axis record.
    static void ReportMappingFault(IModelHost& tessaform, const std::string& text, std::uint16_t slot);

    std::unique_ptr<vrx::CSemaphore> m_high_priority_fieldbus_semaphore;
    CFieldbusTable m_table;
    CCommandList* m_command_list = nullptr;
    CService* m_service = nullptr;
    CTcpIp* m_tcp_ip = nullptr;
    CHwInterface& m_hw;
    FieldbusType m_type;
    std::uint32_t m_cycle_time = 0;
    std::uint32_t m_cycle_time_counter = 0;
    std::array<std::uint32_t, WORD_COUNT> m_words{};
    std::uint8_t m_first_flag = 1;
    std::uint8_t m_second_flag = 0;

    // One warning word per axis, cleared by the axis's warning reset. No
    // fieldbus of this drive raises a bit in it.
    std::array<std::uint32_t, CConvert::AXIS_COUNT> m_warning_words{};
    using NvNotifier = CNotifier<NvParameters::NotificationType, 16>;
    NvNotifier* m_nv_notifier = nullptr;
    NvNotifier::CObserver* m_nv_observer = nullptr;
};
