// The drive-independent core of the firmware: owns the base services of one
// started drive (hardware interface, keyword table, user manager, service
// queue and thread, log publishers, the components its start-up builds) and
// runs the start-up and shutdown sequences. Abstract: the drive supplies its
// own operations. Large: always create it on the heap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "C500msThreadHighPrio.h"
#include "C500msThreadLowPrio.h"
#include "CCommandHandler.h"
#include "CFlashFaultWriter.h"
#include "CHwInterface.h"
#include "CLogger.h"
#include "CMemoryFileSystem.h"
#include "CMessageQueue.h"
#include "CPackageDirectory.h"
#include "CRunTime.h"
#include "DriveReboot.h"
#include "Safety/CSafetySystem.h"
#include "ServiceQueue.h"
#include "CServiceThread.h"
#include "CThreadMonitorCollection.h"
#include "CThreadWatchdog.h"
#include "CThreadWatchdogCollection.h"
#include "CWatchdogMonitors.h"
#include "EStatus.h"
#include "IServiceExecutor.h"
#include "PooledMemoryResource.h"
#include "TimingStatistics.h"
#include "Zel/Zel.h"

class CCharBuf;
class CDiagnostics;
class CDigitalIoManager;
class CAnalogIoManager;
class CPushButton;
class CPowerdown;
namespace Display {
class CDisplay;
}
class CFpgaFaults;
class FpgaPwmInterface;
class CFieldbus;
class CFieldbusAsciiBuffer;
class CFlashLogManager;
class CLogReaderFlash;
class CLogReaderSD;
class CLogReaderUart;
class CService;
class CWatchdog;
class IDirectory;
class CTcpIp;
class CEthernetFrameQueue;
class CIpDiscovery;
class CLldp;
class CImageLoader;
class CImageUploader;
class CRecorder;
class CRecorderThread;
class CUserVariableCollection;
namespace UserMgmt {
class CDriveUserManager;
}
namespace NvParameters {
class CManager;
}
namespace Modbus {
class CModbus;
}
namespace vrx_sockets {
class CSocket;
}
class SDCardManager;

class CCore : private IServiceExecutor
{
public:
    static constexpr const char* SOURCE_PATH = "core/src/CCore";

    // The service message queue: pointers to pooled messages, 32 deep.
    static constexpr std::uint32_t SERVICE_QUEUE_DEPTH = ServiceQueue::DEPTH;
    static constexpr std::uint8_t L1_CACHE_METRIC_COUNT = 6;
    // FPGA register whose bit 0 starts the FPGA, and the housekeeping
    // register written at the end of the start-up.
    static constexpr std::uint32_t FPGA_START_REGISTER = 0xC00;
    static constexpr std::uint32_t HOUSEKEEPING_START_REGISTER = 16;
    static constexpr std::uint16_t ID_DO_NOTHING = 1;
    static constexpr std::uint16_t ID_DOWNLOAD_ALLOWED = 297;
    static constexpr std::uint16_t ID_CLEAR_FAULTS = 293;

    // Log texts of the start-up sequence.
    static constexpr const char* TEXT_STARTING_OPERATIONAL = "Starting Operational";
    static constexpr const char* TEXT_OPERATIONAL = "VRX Operational %s";
    static constexpr const char* TEXT_INIT_QSPI_FAILED = "InitQSPI Failed";
    static constexpr const char* TEXT_INIT_BEFORE_FAILED = "Failed to Initialize System Objects";
    static constexpr const char* TEXT_SAFETY_INIT_FAILED = "Failed initializing safety system";
    static constexpr const char* TEXT_SERVICE_THREAD_FAILED = "service_thread failed";
    static constexpr const char* TEXT_INIT_AFTER_FAILED = "Failed objects after threads started";
    static constexpr const char* TEXT_FIELDBUS_INIT_FAILED = "Failed initializing fieldbus";

    CCore();
    // When StartOperational ran, the owner runs Shutdown first; a core that
    // still has running threads ends them itself.
    virtual ~CCore();
    CCore(const CCore&) = delete;
    CCore& operator=(const CCore&) = delete;

    // ---- virtual operations, in the order of the drive's operation table ----
    // Builds the core's system objects; the drive's version calls it first.
    virtual void BuildSystemObjects();
    // Run by DRV.CLRFAULTS with the requesting source.
    virtual EStatus ClearFaults(std::uint16_t requester) = 0;
    // Raises fault bits of a source (1 to 16) on every axis.
    virtual void SetDriveFault(std::uint8_t source, std::uint32_t bits) = 0;
    virtual void SetSimulationMode(bool on) = 0;
    // Registers the keywords of the core and its components.
    virtual void RegisterCommands();
    // 0 on success; a failure logs and the start-up goes on.
    virtual EStatus InitializeBeforeThreadsStart();
    virtual bool InitializeAfterThreadsStart();
    // Creates the fieldbus's objects with the command handler and the safety
    // system (main, first step after the threads start).
    virtual void SetUpFieldbus();
    // The last drive-specific start-up step.
    virtual void WriteCurrentLoopTables() = 0;
    // The first step of InitializeBeforeThreadsStart.
    virtual void SetUpCurrentScaling() = 0;
    // Marks the drive's axes after a failed initialisation step.
    virtual void MarkInitializationFailed() = 0;
    // Fills the 500 ms function lists (AddPeriodicFunctions), then starts
    // the low- and the high-priority 500 ms thread with the watchdog
    // monitors. Nothing in this program calls it, so no list runs.
    void StartPeriodicThreads();
    // The core's low-priority functions (run order: LLDP, run time, safety
    // system, MonitorThreads, TCP/IP, SD card manager); a drive adds its own.
    virtual void AddPeriodicFunctions();
    // Appends drive-specific lines to the drive information listing.
    virtual EStatus PrintAdapterInfo(CCharBuf& output);
    // True when the firmware package holds an operational control-board
    // FPGA image; a version other than the board's sets bit 2 of the
    // hardware status word.
    virtual bool CheckFpgaVersion();
    // The check over a given package directory and hardware interface.
    static bool CheckPackageFpgaVersion(const CPackageDirectory& package, CHwInterface& hw);
    virtual void UpdateMonitoring() = 0;
    virtual void UpdateLineUpNode() = 0;
    virtual void UpdateMotion() = 0;
    virtual void UpdateFaultsAndStatus() = 0;
    virtual bool IsNodeReady();

    // Repairs the flash directory that the core opens at construction; a
    // repair marks the drive's warning word (bit value 4).
    static void RepairFlashDirectory(IDirectory& directory);

    // ---- start-up and shutdown, called by the owner ----
    // Once, before BuildSystemObjects.
    void InitializeDataStorage();
    // Once, after BuildSystemObjects: the drive becomes operational even when
    // a step fails (the failure is logged and the axes are marked).
    void StartOperational();
    // Ends the drive's threads: the telnet server's, then "service_thread".
    // Safe when the threads never started and when called again. Never waits
    // forever.
    void Shutdown();

    // ---- access for the drive and the owner ----
    // The network socket provider that the drive's network components run on.
    static vrx_sockets::CSocket& GetSocketProvider();
    CHwInterface& GetHwInterface() { return m_hw_interface; }
    // None when the drive has no flash.
    CFlashFaultWriter* GetFaultWriter() { return m_fault_writer.get(); }
    CDigitalIoManager* GetDigitalIoManager() { return m_digital_io_manager.get(); }
    CAnalogIoManager* GetAnalogIoManager() { return m_analog_io_manager.get(); }
    CPushButton& GetPushButton(std::uint16_t number) { return *m_push_buttons.at(number - 1u); }
    Display::CDisplay& GetDisplay() { return *m_display; }
    // The two 500 ms function lists.
    C500msThreadLowPrio& GetLowPrio500msThread() { return m_500ms_thread_low_prio; }
    C500msThreadHighPrio& GetHighPrio500msThread() { return m_500ms_thread_high_prio; }
    CCommandList& GetCommandList() { return m_command_handler; }
    CCommandHandler& GetCommandHandler() { return m_command_handler; }
    UserMgmt::CDriveUserManager& GetUserManager() { return *m_user_manager; }
    CRecorder& GetRecorder() { return *m_recorder; }
    CRecorderThread& GetRecorderThread() { return *m_recorder_thread; }
    vrx::CMessageQueue& GetServiceQueue() { return m_service_queue; }
    CRunTime& GetRunTime() { return m_run_time; }
    PooledMemoryResource& GetPooledMemoryResource() { return m_pooled_memory_resource; }
    // Null before BuildSystemObjects.
    CTcpIp* GetTcpIp() { return m_tcp_ip.get(); }
    CLldp* GetLldp() { return m_lldp.get(); }
    CEthernetFrameQueue* GetEthernetFrameQueue() { return m_ethernet_frames.get(); }
    // Null until the drive builds it.
    CIpDiscovery* GetIpDiscovery() { return m_ip_discovery.get(); }
    // The drive's IP-discovery identity, replacing (and deleting) any earlier one.
    void SetIpDiscovery(std::unique_ptr<CIpDiscovery> discovery);
    Zel& GetZel() { return m_zel; }
    CService* GetService() { return m_service.get(); }
    CFieldbus* GetFieldbus() { return m_fieldbus.get(); }
    Modbus::CModbus& GetModbus() { return *m_modbus; }
    // Keyword lines over the fieldbus; null before BuildSystemObjects.
    CFieldbusAsciiBuffer* GetFieldbusAsciiBuffer() { return m_fieldbus_ascii_buffer.get(); }
    // The drive's safety card; null until the drive builds it.
    Safety::CSafetySystem* GetSafetySystem() { return m_safety_system.get(); }
    std::unique_ptr<Safety::CSafetySystem>& GetSafetySystemSlot() { return m_safety_system; }
    // True when "service_thread" failed to start or ended by an exception.
    bool IsServiceThreadFailed() const { return m_service_thread.IsFailed(); }
    bool IsServiceThreadRunning() const { return m_service_thread.IsRunning(); }
    std::uint8_t GetDriveInitDebug() const { return m_drive_init_debug; }
    std::uint32_t GetBootTimeMs() const { return m_boot_time_ms; }
    // An early power-down seen before the threads started. No power-down
    // handler runs in this program, so nothing reports one but a test.
    bool IsEarlyPowerDown() const { return m_early_power_down; }
    void ReportEarlyPowerDown() { m_early_power_down = true; }
    CPackageDirectory& GetPackageDirectory() { return m_package_directory; }
    // Null before BuildSystemObjects.
    const CPowerdown* GetPowerdown() const { return m_powerdown.get(); }

    // Null before BuildSystemObjects.
    NvParameters::CManager* GetNvManager() { return m_nv_manager.get(); }
    SDCardManager* GetSDCardManager() { return m_sd_card_manager.get(); }
    CImageLoader& GetImageLoader() { return *m_image_loader; }
    CImageUploader& GetImageUploader() { return *m_image_uploader; }
    // Null before InitializeDataStorage.
    CFpgaFaults* GetFpgaFaults() { return m_fpga_faults.get(); }
    const std::vector<std::unique_ptr<FpgaPwmInterface>>& GetPwmInterfaces() const { return m_pwm_interfaces; }

    static constexpr const char* TEXT_NV_RESTORE_FAILED = "Unable to restore the NV parameters";

    // Process-wide 16 kHz tick counter (nothing in this program advances it).
    static std::uint32_t& TickCounter();
    // Process-wide running total of the 16 kHz execute times (wraps).
    static std::uint32_t& AccumulatedExecuteTime();

    // ---- periodic supervision and run-time statistics ----
    // The 500 ms monitor: timing violations of the 16 kHz cycle and breached
    // watchdog thresholds (runs on "500ms-LowPrio", which this program never
    // starts).
    void MonitorThreads();
    // The 16 kHz end-of-cycle handler (runs in the 16 kHz cycle; no tick
    // source calls it in this program).
    void On16kHzTick();
    // The end-of-cycle update of the statistics record.
    void UpdateCycleStatistics(std::uint32_t cycle_count);
    // Extremes, counts and the other tasks' execute times back to their
    // start values; current values, durations, window and thresholds stay.
    void ResetTimingStatistics();
    void RegisterCycleDebugVariables();
    // The 52 lines of DRV.DIAG; zeroes the six loop counters afterwards.
    // Runs on "service_thread".
    void PrintRunTimeStatistics(CCharBuf& output);
    // Null before InitializeDataStorage.
    STimingStatistics* GetTimingStatistics() { return m_timing.get(); }
    CWatchdogMonitors& GetWatchdogMonitors() { return m_watchdog_monitors; }
    CThreadMonitorCollection& GetThreadMonitors() { return m_thread_monitors; }
    // The 16 kHz handler installed now: the core's own once operational.
    bool IsTickHandlerInstalled() const { return m_tick_handler != &CCore::DoNothingOnTick; }
    // Calls the installed 16 kHz handler, as a host driving the cycle would.
    void RunTickHandler() { m_tick_handler(m_tick_context); }

    // The two confirmation values DRV.REBOOT accepts.
    static constexpr std::uint32_t REBOOT_GUARD_1 = DriveReboot::GUARD_1;
    static constexpr std::uint32_t REBOOT_GUARD_2 = DriveReboot::GUARD_2;
    static constexpr std::uint32_t FIRMWARE_MAJOR = 2;
    static constexpr std::uint32_t FIRMWARE_MINOR = 12;
    static constexpr std::uint32_t FIRMWARE_REVISION = 0;
    static constexpr std::uint32_t FIRMWARE_BRANCH = 1;
    // The network name DRV.INFO shows for fieldbus type 1.
    static constexpr const char* MOTION_NETWORK_NAME = "Motion Network";

    // ---- core keywords (run on "service_thread") ----
    EStatus PrintDriveInfo(CCharBuf& output);
    EStatus PrintFallbackInfo(CCharBuf& output);
    EStatus PrintFeatures(CCharBuf& output);
    EStatus PrintCrashDump(CCharBuf& output);
    // DRV.DIAG: the statistics, then the reply buffer's capacity.
    EStatus PrintDiagnostics(CCharBuf& output);
    EStatus Reboot(std::uint32_t guard);

protected:
    // The drive's display, replacing (and deleting) any earlier one; the
    // user manager shows its Maintainer codes on it.
    void SetDisplay(std::unique_ptr<Display::CDisplay> display);
    // Resets the timing bookkeeping and registers the debug variables of
    // class "CCore".
    void RegisterDebugVariables();

private:
    using TickHandler = void (*)(void* context);
    static void DoNothingOnTick(void* context);
    static void CoreTick(void* context);

    // The core's own keywords: DRV.INFO to DRV.TICKCOUNT, then DRV.CPUPERCENT
    // and DRV.FAULT3008.ACTION.
    void RegisterCoreCommands();
    void RegisterCpuAndFaultActionCommands();
    // Runs one command line on "service_thread".
    void ExecuteLine(CMessageServiceObject& message, std::uint32_t timeout_multiplier) override;
    // Between command lines: applies changed simulated-hardware bits.
    void ApplySimulatedHardwareBits();
    // Between command lines: counts the loop and applies changed
    // simulated-hardware bits.
    void OnServiceLoop();
    // The diagnostics object, the flash log and the flash directory.
    void CreateDiagnosticsAndFlashLog();
    // The control board FPGA's housekeeping registers into the hardware
    // interface's copies; a failed read is logged and skipped.
    void ReadHousekeeping();
    // Drops the queue entries left behind the ending request.
    void DiscardQueuedMessages();
    void CreateLogPublishers();
    void DeleteLogPublishers();
    // The Modbus map back to its default; a failure is logged.
    void ResetModbusMap();
    // Enters a recorder into the recorder list; the interpreter raises its
    // command-activity flag before every keyword it runs.
    void AddRecorder(CRecorder& recorder);

    // ---- members, in construction order ----
    // The drive's recorder "REC"; it is given no sample buffer.
    std::unique_ptr<CRecorder> m_recorder;
    std::uint32_t m_boot_time_ms = 0;
    PooledMemoryResource m_pooled_memory_resource;
    CHwInterface m_hw_interface;
    // Made while the data storage is set up; the hardware interface and the
    // diagnostics hold it without owning it.
    std::unique_ptr<CFpgaFaults> m_fpga_faults;
    // The keyword table of the drive with its job queue.
    CCommandHandler m_command_handler;
    std::unique_ptr<UserMgmt::CDriveUserManager> m_user_manager;
    // The memory-backed file system over the pooled memory resource.
    CMemoryFileSystem m_memory_file_system;
    std::unique_ptr<CTcpIp> m_tcp_ip;
    // The drive's outgoing Ethernet frames and LLDP over them (destroyed
    // first).
    std::unique_ptr<CEthernetFrameQueue> m_ethernet_frames;
    std::unique_ptr<CLldp> m_lldp;
    // The IP-discovery identity, built by the drive; it refers to the TCP/IP
    // object.
    std::unique_ptr<CIpDiscovery> m_ip_discovery;
    // The Zel datagram port; its thread never starts.
    Zel m_zel;
    // Brings signed packages into flash through the flash image writers.
    std::unique_ptr<CImageLoader> m_image_loader;
    std::unique_ptr<CImageUploader> m_image_uploader;
    // Keyword lines that arrive over the fieldbus; built before the fieldbus.
    std::unique_ptr<CFieldbusAsciiBuffer> m_fieldbus_ascii_buffer;
    // The fieldbus object the factory chose by the board's fieldbus type;
    std::unique_ptr<CFieldbus> m_fieldbus;
    // The Modbus server; built in the constructor once the operational
    // notifier is emptied, as it observes that notifier. Its thread never
    // starts.
    std::unique_ptr<Modbus::CModbus> m_modbus;
    std::unique_ptr<NvParameters::CManager> m_nv_manager;
    CRunTime m_run_time;
    // The drive's one safety card, built by the drive core.
    std::unique_ptr<Safety::CSafetySystem> m_safety_system;
    std::unique_ptr<CService> m_service;
    // The fault history writer; the axes' fault handlers post to it.
    std::unique_ptr<CDigitalIoManager> m_digital_io_manager;
    std::vector<std::unique_ptr<CPushButton>> m_push_buttons;
    std::unique_ptr<Display::CDisplay> m_display;
    // The analog channels' view of the control FPGA: its analog
    // configuration byte (bit 4: the FPGA takes analog output 1 from the
    // output cell; the simulated FPGA has no such path, so 0) and the cells
    // that carry the FPGA values of input 1 and output 1. They outlive the
    // manager.
    std::uint8_t m_analog_fpga_config = 0;
    std::uint16_t m_analog_input_cell = 0;
    std::uint16_t m_analog_output_cell = 0;
    std::unique_ptr<CAnalogIoManager> m_analog_io_manager;
    std::unique_ptr<CFlashFaultWriter> m_fault_writer;
    std::unique_ptr<SDCardManager> m_sd_card_manager;
    std::unique_ptr<CUserVariableCollection> m_user_variables;
    // The network stack's record over the process-wide socket interface;
    // deleted first of all, it resets the process-wide object list.
    struct SNetworkStack;
    std::unique_ptr<SNetworkStack> m_network_stack;
    // The power-down handler; nothing in this program triggers it.
    std::unique_ptr<CPowerdown> m_powerdown;
    // Every recorder of the drive, the core's own first.
    std::vector<CRecorder*> m_recorders;
    std::vector<std::unique_ptr<FpgaPwmInterface>> m_pwm_interfaces;
    CPackageDirectory m_package_directory;
    CThreadMonitorCollection m_thread_monitors;
    CWatchdogMonitors m_watchdog_monitors;
    C500msThreadLowPrio m_500ms_thread_low_prio;
    C500msThreadHighPrio m_500ms_thread_high_prio;

    // Timing fields.
    std::unique_ptr<STimingStatistics> m_timing;
    std::uint16_t m_16khz_metrics_frozen = 0;
    std::uint16_t m_16khz_jitter_count_seen = 0;
    std::uint16_t m_16khz_execute_count_seen = 0;
    std::uint32_t m_HPFieldbusExecuteTime = 0;
    std::uint32_t m_HPFieldbusExecuteTimeMax = 0;
    std::uint32_t m_ModeControlExecuteTime = 0;
    std::uint32_t m_ModeControlExecuteTimeMax = 0;
    std::uint32_t m_UartExecuteTime = 0;
    std::uint32_t m_UartExecuteTimeMax = 0;
    std::uint32_t m_Bkgnd1ExecuteTime = 0;
    std::uint32_t m_Bkgnd1ExecuteTimeMax = 0;
    std::uint8_t m_b_reset_timers = 1;
    std::uint8_t m_fault_3008_action = 0;
    std::uint8_t m_drive_init_debug = 0;
    TickHandler m_tick_handler = &CCore::DoNothingOnTick;
    void* m_tick_context = nullptr;
    std::uint8_t m_l2_cache_metric = 0;
    char m_fallback_version[64] = {};
    std::uint8_t m_l1_cache_metric_events[L1_CACHE_METRIC_COUNT] = {0x01, 0x03, 0x50, 0x51, 0x60, 0x61};

    vrx::CMessageQueue m_service_queue;
    std::unique_ptr<CWatchdog> m_drive_watchdog;
    CThreadWatchdog m_thread_watchdog;
    std::uint32_t m_watchdog_threshold_divisor = 8;
    CThreadWatchdogCollection m_thread_watchdogs;
    CLogger m_logger;
    std::unique_ptr<IDirectory> m_flash_directory;
    std::unique_ptr<CLogReaderFlash> m_flash_log_reader;
    std::unique_ptr<CLogReaderUart> m_uart_log_reader;
    // Bound to the SD card manager; nothing feeds it in this program.
    std::unique_ptr<CLogReaderSD> m_sd_log_reader;
    std::unique_ptr<CFlashLogManager> m_flash_log;
    std::unique_ptr<CDiagnostics> m_diagnostics;
    // "service_thread"; its execution times are the background task 3 times.
    CServiceThread m_service_thread;
    // The recorder's streaming settings; its thread is never started.
    std::unique_ptr<CRecorderThread> m_recorder_thread;

    bool m_early_power_down = false;

    // Simulated-hardware bits that "service_thread" applied last.
    std::uint32_t m_applied_simulated_hardware_bits = 0;

    // Log publishers this core created (and therefore deletes).
    bool m_owns_isr_publisher = false;
    bool m_owns_thread_publisher = false;
};
