#include "CCore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "CAnalogIoManager.h"
#include "CControlFactoryParams.h"
#include "CHwInterface.h"
#include "CSystemInfo.h"
#include "CConvert.h"
#include "CDebugVariable.h"
#include "CDiagnostics.h"
#include "CDigitalIoManager.h"
#include "CDoNothingCommand.h"
#include "CDriveUserManager.h"
#include "CEthernetFrameQueue.h"
#include "CFieldbus.h"
#include "CFieldbusAsciiBuffer.h"
#include "CFlashDirectory.h"
#include "CFlashDriver.h"
#include "CFlashDriverFactory.h"
#include "CFlashLogManager.h"
#include "CFpgaBrake.h"
#include "CFpgaCurrentLoop.h"
#include "CFpgaFaults.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaRmmFake.h"
#include "CImageLoader.h"
#include "CImageUploader.h"
#include "CImageWriter.h"
#include "CIpDiscovery.h"
#include "CLldp.h"
#include "CLogPublisher.h"
#include "CLogPublisherISR.h"
#include "CLogPublisherThreadOffline.h"
#include "CLogReaderFlash.h"
#include "CLogReaderSD.h"
#include "CLogReaderUart.h"
#include "CManager.h"
#include "CMessageServiceObject.h"
#include "CMemoryMap.h"
#include "CModbus.h"
#include "CNotifier.h"
#include "CPowerBoard.h"
#include "CPowerdown.h"
#include "CPushButton.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteArrayCommand.h"
#include "CRecorder.h"
#include "CRecorderThread.h"
#include "CService.h"
#include "CSocketWin.h"
#include "CStatusMessage.h"
#include "CTcpIp.h"
#include "CUartPassThrough.h"
#include "CUserVariableCollection.h"
#include "CWatchdog.h"
#include "Display/CNullDisplay.h"
#include "DriveCoreDescriptions.h"
#include "DriveOperational.h"
#include "FlashDataStorage.h"
#include "FpgaPwmInterface.h"
#include "HwInterfaceBits.h"
#include "IDirectory.h"
#include "IDirectoryFactory.h"
#include "IFile.h"
#include "Log.h"
#include "OperationalNotifier.h"
#include "Safety/CPassThroughPlusSimulation.h"
#include "Safety/CSmmSimulation.h"
#include "SDCardManager.h"
#include "SteadyClock.h"
#include "Tessaform/CActionSource.h"

namespace {

// Process-wide timing values of the cyclic tasks, exposed as debug variables.
std::uint32_t g_tick = 0;
std::uint32_t g_tick_jitter_recorded = 0;
std::uint32_t g_4kHzExecuteTime = 0;
std::uint32_t g_4kHzExecuteTimeMax = 0;
std::uint32_t g_1kHzExecuteTime = 0;
std::uint32_t g_1kHzExecuteTimeMax = 0;
// Running total of the 16 kHz execute times.
std::uint32_t g_16kHzExecuteTimeTotal = 0;

// Settings of the publishers a core creates when the process has none.
constexpr std::uint32_t ISR_PUBLISHER_SOURCE_MASK = 1;
constexpr std::uint32_t THREAD_PUBLISHER_ALLOWED_MASK = 14;
constexpr std::uint32_t THREAD_PUBLISHER_ENABLED_MASK = 10;
constexpr std::uint8_t THREAD_PUBLISHER_MAX_LEVEL = 2;

constexpr const char* DEBUG_CLASS = "CCore";
constexpr const char* TEXT_DIO_BUILD_FAILED = "Failed to build DIO configuration";
constexpr const char* TEXT_ANALOG_INPUTS_FAILED = "Failed to create analog inputs";
constexpr const char* TEXT_ANALOG_OUTPUTS_FAILED = "Failed to create analog outputs";
constexpr const char* TEXT_PUSHBUTTON_COUNT = "Pushbutton Count %d ";
constexpr const char* TEXT_DISPLAY_INIT_FAILED = "CDisplay InitializeBeforeThreadsStart failed";
constexpr const char* TEXT_THREAD_MONITOR_FAILED = "Registering CService thread monitor failed";

// Power-board register whose bit 0 enables the regeneration circuit.
constexpr std::uint32_t POWER_BOARD_REGEN_REGISTER = 0x880;


// The CANopen SDO keywords (CANOPEN.SDOINDEX, CANOPEN.SDOSUBINDEX,
// CANOPEN.SDOVALUE), which only the CANopen and EtherCAT fieldbuses use.
constexpr std::uint16_t SDO_KEYWORD_IDS[] = {459, 460, 461};

// The second thread watchdog.
constexpr std::uint32_t SECOND_WATCHDOG_RELOAD = 11;
constexpr std::uint8_t SECOND_WATCHDOG_ID = 4;


}  // namespace

std::uint32_t& CCore::TickCounter()
{
    return g_tick;
}

void CCore::DoNothingOnTick(void* /*context*/) {}

std::uint32_t& CCore::AccumulatedExecuteTime()
{
    return g_16kHzExecuteTimeTotal;
}

void CCore::CoreTick(void* context)
{
    static_cast<CCore*>(context)->On16kHzTick();
}

namespace {
constexpr std::chrono::microseconds SERVICE_RECEIVE_SPIN{50};
constexpr std::uint8_t RECORDER_CHANNELS = 12;
constexpr std::uint32_t RECORDER_BUFFER_BYTES = 480000;
}  // namespace

// The network stack's record: the socket interface it runs on. Its end
// resets the process-wide object list, deleting every object still in it,
// so that no object of a stopped drive survives into the next start.
struct CCore::SNetworkStack
{
    explicit SNetworkStack(vrx_sockets::CSocket& socket_interface) : sockets(&socket_interface) {}
    ~SNetworkStack()
    {
        sockets = nullptr;
        ResetGlobalObjectList();
    }
    SNetworkStack(const SNetworkStack&) = delete;
    SNetworkStack& operator=(const SNetworkStack&) = delete;

    vrx_sockets::CSocket* sockets;
};

vrx_sockets::CSocket& CCore::GetSocketProvider() { return vrx_sockets::CSocketWin::Instance(); }

CCore::CCore()
    : m_pooled_memory_resource(0),
      m_memory_file_system(m_pooled_memory_resource),
      m_zel(GetSocketProvider()),
      m_service_queue(ServiceQueue::ENTRY_SIZE, SERVICE_QUEUE_DEPTH),
      m_thread_watchdog(SECOND_WATCHDOG_RELOAD, 0, SECOND_WATCHDOG_ID, 0),
      m_service_thread(m_service_queue, *this)
{
    // A new core starts from the construction state of the process-wide
    // drive state, whatever an earlier core in this process left behind.
    SetDriveOperational(false);
    ResetDriveFaults();
    ResetOperationalNotifier();
    CFlashDirectory::ResetSharedState();
    // The action sources' timer counts this core's cycle ticks.
    Tessaform::CActionSource::SetCycleTick(&g_tick);

    // A line that follows its reply at once (a client working through a
    // list) is taken without waking the service thread from sleep.
    m_service_queue.SetReceiveSpin(SERVICE_RECEIVE_SPIN);

    // The user files live in the control board's flash; the default admin
    // password is the serial number text of the drive's description, the
    // one the drive information and the NV listing show.
    UserMgmt::CDriveUserManager::SerialNumberSource serial_number = [this] {
        return std::string(m_hw_interface.GetSystemInfo().GetSerialNumber());
    };
    if (CFlashDriver* flash = m_hw_interface.GetFlashDriver()) {
        m_user_manager = std::make_unique<UserMgmt::CDriveUserManager>(*flash, std::move(serial_number));
    } else {
        m_user_manager = std::make_unique<UserMgmt::CDriveUserManager>(
            UserMgmt::UserFileCreator([](const char*) { return std::unique_ptr<IFile>(); }), std::move(serial_number));
    }
    m_modbus = std::make_unique<Modbus::CModbus>();

    // Registration is still off here: the entry takes effect only on a
    // drive whose registration was switched on before (never in this program).
    CDebugVariable::Register("CRunTime", "m_seconds_run_time", m_run_time.GetRunTimeAddress(),
                             CDebugVariable::TYPE_U32);

    m_service_thread.SetLoopHook([this] { OnServiceLoop(); });
    // The fieldbus exists while the service thread runs.
    m_service_thread.SetDoubledTimeoutQuery([this] { return m_fieldbus && m_fieldbus->OverridesServiceChannel(); });

    CreateLogPublishers();
    m_logger.AddPublisher(CLogPublisherISR::GetGlobal());
    m_logger.AddPublisher(CLogPublisherThreadOffline::GetGlobal());
    CStatusMessage::BuildTable();
    CDebugVariable::EnableRegistration();
    m_hw_interface.RegisterDebugVariables();
    // The memory file system and the Modbus server were built above, while
    // registration was off. The run time's entry stays dropped.
    m_memory_file_system.RegisterDebugVariables();
    m_modbus->RegisterDebugVariables();
    m_recorder = std::make_unique<CRecorder>("REC", 1, m_pooled_memory_resource, RECORDER_CHANNELS,
                                             RECORDER_BUFFER_BYTES);
    m_recorder_thread = std::make_unique<CRecorderThread>(GetSocketProvider(), *m_recorder);
    CreateDiagnosticsAndFlashLog();
    ReadHousekeeping();
    // The image loader hands images to the control board's flash writer (the
    // default writer); the drive core adds the safety module's writer and
    // each smart feedback adapter's once it has built them.
    m_image_loader = std::make_unique<CImageLoader>(m_hw_interface.GetFlashDriver(), m_hw_interface.GetSystemInfo());
    m_image_loader->AddWriter(std::make_unique<CImageWriter>(m_hw_interface.GetFlashDriver()), true);
    m_image_loader->SetRoleSource([this] { return m_user_manager->RoleLevel(); });
    m_image_uploader = std::make_unique<CImageUploader>();
    m_hw_interface.GetSystemInfo().m_active_package_slot = 1;
    m_hw_interface.SetPackageDirectory(&m_package_directory);
    m_500ms_thread_high_prio.GetWatchdog().Register(m_thread_watchdogs);
    m_thread_watchdog.Register(m_thread_watchdogs);
}

void CCore::ReadHousekeeping()
{
    // The control board FPGA's housekeeping registers 0, 6 and 4; the copies
    // hold them in the order 6, 0, 4.
    CFpgaControlModule& window = m_hw_interface.GetHousekeepingWindow();
    const std::pair<std::uint32_t, std::size_t> reads[] = {{0, 1}, {6, 0}, {4, 2}};
    for (const auto& [offset, copy] : reads) {
        std::uint16_t value = 0;
        if (window.Read16(offset, value) != STATUS_SUCCESS) {
            VRX_LOG(CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "Control board FPGA housekeeping read failed.");
            continue;
        }
        m_hw_interface.m_housekeeping_copies[copy] = value;
    }
}

void CCore::CreateDiagnosticsAndFlashLog()
{
    CFlashDriver* flash = m_hw_interface.GetFlashDriver();
    m_diagnostics = std::make_unique<CDiagnostics>(flash);
    if (m_hw_interface.InitializeQSpi() != STATUS_SUCCESS) {
        VRX_LOG(CDiagnostics::SOURCE_PATH, Log::Thread, Log::Boot, "Qspi initialization failed");
    }
    CDiagnostics::SetGlobal(m_diagnostics.get());
    if (flash == nullptr) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Unable to read the flash directory");
        return;
    }
    m_flash_log = std::make_unique<CFlashLogManager>(*flash);
    m_flash_log->SetSimulatedFlashMaker(&CFlashDriverFactory::CreateSimulatedFlash);
    CFlashDirectory::SetCapacityFrom(*flash);
    m_flash_directory = IDirectoryFactory::CreateDirectory(*flash);
    if (!m_flash_directory) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Unable to read the flash directory");
    } else {
        RepairFlashDirectory(*m_flash_directory);
    }
    m_flash_log->Open();
}

void CCore::RepairFlashDirectory(IDirectory& directory)
{
    directory.CheckAndRepair();
    if (const auto* flash_directory = dynamic_cast<const CFlashDirectory*>(&directory)) {
        RaiseDriveWarningBits(flash_directory->GetWarningBits());
    }
}

CCore::~CCore()
{
    // The owner stops the threads first; should it not have, do it here, as
    // destroying a running thread object would end the process.
    Shutdown();

    m_network_stack.reset();
    // The handler refers to the objects deleted below.
    m_powerdown.reset();
    m_drive_watchdog.reset();
    // Before the interpreter and the TCP/IP object it refers to.
    m_sd_card_manager.reset();
    m_service.reset();
    m_user_manager->SetNetworkEntropy({});
    m_user_manager->SetDisplay(nullptr);
    m_ip_discovery.reset();
    m_tcp_ip.reset();
    m_fieldbus.reset();
    m_fieldbus_ascii_buffer.reset();
    m_fault_writer.reset();
    m_flash_log.reset();

    if (CDiagnostics::GetGlobal() == m_diagnostics.get()) {
        CDiagnostics::SetGlobal(nullptr);
    }
    m_diagnostics.reset();

    CMessageServiceObject::DestroyPool();

    CDebugVariable::Reset();
    CConvert::Release();
    DeleteLogPublishers();
}

void CCore::CreateLogPublishers()
{
    if (CLogPublisherISR::GetGlobal() == nullptr) {
        CLogPublisherISR::SetGlobal(
            new CLogPublisherISR(0, ISR_PUBLISHER_SOURCE_MASK, ISR_PUBLISHER_SOURCE_MASK));
        m_owns_isr_publisher = true;
    }
    if (CLogPublisherThreadOffline::GetGlobal() == nullptr) {
        CLogPublisherThreadOffline::SetGlobal(new CLogPublisherThreadOffline(
            0, THREAD_PUBLISHER_ALLOWED_MASK, THREAD_PUBLISHER_ENABLED_MASK, THREAD_PUBLISHER_MAX_LEVEL));
        m_owns_thread_publisher = true;
    }
}

void CCore::DeleteLogPublishers()
{
    // Publishers installed by someone else (a test's capture) stay theirs.
    if (m_owns_isr_publisher) {
        CLogPublisherISR* publisher = CLogPublisherISR::GetGlobal();
        CLogPublisherISR::SetGlobal(nullptr);
        delete publisher;
        m_owns_isr_publisher = false;
    }
    if (m_owns_thread_publisher) {
        CLogPublisherThreadOffline* publisher = CLogPublisherThreadOffline::GetGlobal();
        CLogPublisherThreadOffline::SetGlobal(nullptr);
        delete publisher;
        m_owns_thread_publisher = false;
    }
}

void CCore::InitializeDataStorage()
{
    if (m_flash_log) {
        m_flash_log_reader = std::make_unique<CLogReaderFlash>(*m_flash_log);
    }
    m_uart_log_reader = std::make_unique<CLogReaderUart>();
    (void)m_package_directory.Scan();
    CSystemInfo& system_info = m_hw_interface.GetSystemInfo();
    CFlashDriver* flash = m_hw_interface.GetFlashDriver();
    system_info.InitControlBoard(flash, m_hw_interface.GetGeneralPurposeFake());
    // Each simulated safety module answers one safety-over-EtherCAT
    // connection per axis.
    m_hw_interface.GetSmmSimulation().SetFsoeConnections(system_info.GetAxisCount());
    m_hw_interface.GetPassThroughPlusSimulation().SetFsoeConnections(system_info.GetAxisCount());
    m_hw_interface.m_simulated_hardware_bits = system_info.GetControlFactoryParams().GetSimulatedHwBits();
    // The description's safety type: 1 the safe motion monitor, 2 the
    // pass-through-plus card.
    const std::uint16_t safety_type = system_info.GetControlFactoryParams().GetSafetyType();
    m_hw_interface.m_safety_option_word = safety_type == 1   ? SafetyOption::MODULE
                                         : safety_type == 2 ? SafetyOption::PASS_THROUGH_PLUS
                                                            : 0U;
    CMessageServiceObject::CreatePool();
    system_info.InitPowerBoard(flash, system_info.GetPowerBoard());
    const std::uint32_t features = system_info.GetPowerFactoryParams().GetFeatures();
    CPowerBoard& power_board = m_hw_interface.GetPowerBoard();
    power_board.m_is_parallel_mode = static_cast<std::uint8_t>(features & 0x1U);
    power_board.m_is_dual_mode = static_cast<std::uint8_t>((features >> 1) & 0x1U);
    m_user_manager->LoadUserData();
    system_info.SetRoleLevelSource([users = m_user_manager.get()] { return users->RoleLevel(); });
    // A new statistics record for this start; an earlier one is freed.
    m_timing = std::make_unique<STimingStatistics>();
    RegisterDebugVariables();

    (void)m_hw_interface.InitializeDataStorage(
        system_info.GetAxisCount(),
        static_cast<std::uint8_t>(system_info.GetControlFactoryParams().Feedback().GetCount()));
    if (DataStorage* storage = m_hw_interface.GetDataStorage()) {
        m_run_time.Initialize(*storage);
        const std::uint64_t offset =
            static_cast<std::uint64_t>(m_run_time.GetBootTime()) * CLogPublisher::NANOSECONDS_PER_SECOND;
        if (CLogPublisherISR* isr = CLogPublisherISR::GetGlobal()) {
            isr->SetTimeOffset(offset);
        }
        if (CLogPublisherThreadOffline* thread = CLogPublisherThreadOffline::GetGlobal()) {
            thread->SetTimeOffset(offset);
        }
    }
    m_fpga_faults = std::make_unique<CFpgaFaults>(m_hw_interface);
    m_hw_interface.SetFpgaFaults(m_fpga_faults.get());
}

void CCore::RegisterDebugVariables()
{
    ResetTimingStatistics();
    m_drive_init_debug = 0;
    g_tick = 0;

    struct SEntry
    {
        const char* name;
        void* address;
        std::uint8_t type;
    };
    const SEntry entries[] = {
        {"m_drive_init_debug", &m_drive_init_debug, CDebugVariable::TYPE_U8},
        {"m_4kHzExecuteTime", &g_4kHzExecuteTime, CDebugVariable::TYPE_U32},
        {"m_4kHzExecuteTimeMax", &g_4kHzExecuteTimeMax, CDebugVariable::TYPE_U32},
        {"m_1kHzExecuteTime", &g_1kHzExecuteTime, CDebugVariable::TYPE_U32},
        {"m_1kHzExecuteTimeMax", &g_1kHzExecuteTimeMax, CDebugVariable::TYPE_U32},
        {"m_Bkgnd1ExecuteTime", &m_Bkgnd1ExecuteTime, CDebugVariable::TYPE_U32},
        {"m_Bkgnd1ExecuteTimeMax", &m_Bkgnd1ExecuteTimeMax, CDebugVariable::TYPE_U32},
        {"m_Bkgnd3ExecuteTime", &m_service_thread.ExecuteTime(), CDebugVariable::TYPE_U32},
        {"m_Bkgnd3ExecuteTimeMax", &m_service_thread.ExecuteTimeMax(), CDebugVariable::TYPE_U32},
        {"m_ServiceThreadExecuteTime", &m_service_thread.ExecuteTime(), CDebugVariable::TYPE_U32},
        {"m_boot_time_ms", &m_boot_time_ms, CDebugVariable::TYPE_U32},
        {"m_HPFieldbusExecuteTime", &m_HPFieldbusExecuteTime, CDebugVariable::TYPE_U32},
        {"m_b_reset_timers", &m_b_reset_timers, CDebugVariable::TYPE_U8},
        {"tick", &g_tick, CDebugVariable::TYPE_U32},
        {"m_tick_jitter_recorded", &g_tick_jitter_recorded, CDebugVariable::TYPE_U32},
        {"m_16khz_metrics_frozen", &m_16khz_metrics_frozen, CDebugVariable::TYPE_U16},
    };
    for (const SEntry& entry : entries) {
        CDebugVariable::Register(DEBUG_CLASS, entry.name, entry.address, entry.type);
    }
    RegisterCycleDebugVariables();
}

void CCore::SetDisplay(std::unique_ptr<Display::CDisplay> display)
{
    m_user_manager->SetDisplay(nullptr);
    m_display = std::move(display);
    // The Maintainer code goes to the display; the null display shows it to
    // no one, so no Maintainer code of this drive can be answered.
    m_user_manager->SetDisplay(m_display.get());
}

void CCore::SetIpDiscovery(std::unique_ptr<CIpDiscovery> discovery)
{
    m_ip_discovery = std::move(discovery);
}

void CCore::BuildSystemObjects()
{
    // Push buttons 1 and 2. Button 1 is the drive's only button when
    // HW.PUSHBUTTON says the board has it, or leaves it to the control
    // board's description and that lists exactly one button.
    m_push_buttons.push_back(std::make_unique<CPushButton>(m_hw_interface, 1));
    m_push_buttons.push_back(std::make_unique<CPushButton>(m_hw_interface, 2));
    const std::uint8_t push_buttons = m_hw_interface.GetSystemInfo().GetControlFactoryParams().GetPushbuttonCount();
    const CHwInterface::PushButtonSetting push_button_setting = m_hw_interface.GetPushButtonSetting();
    if (push_button_setting == CHwInterface::PushButtonPresent ||
        (push_button_setting == CHwInterface::PushButtonFromDescription && push_buttons == 1)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, TEXT_PUSHBUTTON_COUNT, static_cast<int>(push_buttons));
        m_push_buttons.front()->SetEnabled(true);
    }
    // The control board's digital I/O; its hardware-enable input comes from
    // "IoPowerPin": the low half is the FPGA bit (none from 32 on), the high
    // half that bit's configuration word.
    const std::uint64_t power_pin = m_hw_interface.GetSystemInfo().GetControlFactoryParams().GetIoPowerPin();
    const std::uint32_t enable_bit = static_cast<std::uint32_t>(power_pin);
    m_digital_io_manager = std::make_unique<CDigitalIoManager>(
        m_hw_interface.GetFpgaDigitalIO(),
        enable_bit < 32 ? static_cast<std::uint8_t>(enable_bit) : CDigitalIoManager::NO_ENABLE_BIT,
        static_cast<std::uint32_t>(power_pin >> 32));
    // The timing statistics show the manager's digital-input state word.
    if (m_timing) {
        m_timing->digital_input_state = m_digital_io_manager->GetRearrangers().inputs.GetWordAddress();
    }
    // The analog I/O manager starts empty: its inputs and outputs are
    // created before the threads start.
    m_analog_io_manager = std::make_unique<CAnalogIoManager>();

    const std::uint8_t board_type = m_hw_interface.GetSystemInfo().GetControlFactoryParams().GetBoardType();
    m_tcp_ip = std::make_unique<CTcpIp>(board_type, m_service_queue, *m_user_manager);
    CTelnet& telnet = m_tcp_ip->GetTelnet();
    m_user_manager->SetNetworkEntropy([&telnet] { return telnet.GetLastReceiveTime(); });
    // An ended telnet connection logs its user out, on the service thread
    // behind the connection's last line. While the service thread is gone,
    // a connection ends without waiting for it.
    telnet.SetServiceRunningQuery([this] { return m_service_thread.IsRunning() && !m_service_thread.IsFailed(); });
    UserMgmt::CDriveUserManager* user_manager = m_user_manager.get();
    CRecorderThread* recorder_thread = m_recorder_thread.get();
    CRecorder* recorder = m_recorder.get();
    telnet.AddDisconnectHandler([user_manager, recorder_thread, recorder] {
        const EStatus status = user_manager->Logout();
        if (status != STATUS_SUCCESS) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "status=%d", static_cast<int>(status));
        }
        // The client that streamed is gone: so is its stream.
        recorder_thread->EndStreaming();
        // And so are the extended recorder features it switched on.
        recorder->SetFeaturesEnabled(false);
    });
    // An ended SSH connection logs its user out as well (no SSH connection
    // is ever made here). Runs on service_thread.
    m_tcp_ip->GetSSHServer().AddDisconnectHandler([user_manager] {
        const EStatus status = user_manager->Logout();
        if (status != STATUS_SUCCESS) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "status=%d", static_cast<int>(status));
        }
    });
    m_lldp.reset();
    m_ethernet_frames = std::make_unique<CEthernetFrameQueue>();
    m_lldp = std::make_unique<CLldp>(*m_ethernet_frames);
    m_lldp->SetLineUp(board_type == CControlFactoryParams::BOARD_TYPE_LINE_UP);
    m_fieldbus_ascii_buffer = std::make_unique<CFieldbusAsciiBuffer>(m_service_queue);

    m_service = std::make_unique<CService>();

    CFieldbus::Create(m_fieldbus, m_hw_interface, *m_fieldbus_ascii_buffer, *m_image_loader,
                      m_digital_io_manager.get(), m_safety_system);
    m_fieldbus->SetTcpIp(m_tcp_ip.get());
    m_fieldbus->SetDriveReference(m_run_time);
    m_nv_manager = std::make_unique<NvParameters::CManager>(m_command_handler, *m_service,
                                                             m_hw_interface.GetFlashDriver());
    (void)m_fieldbus->AttachNvObserver(*m_nv_manager);
    // The drive replaces this with its check of the axes before a load.
    m_nv_manager->SetPreResetHook([] { return STATUS_SUCCESS; });
    m_nv_manager->SetSystemTextsProvider([this] {
        const CSystemInfo& info = m_hw_interface.GetSystemInfo();
        return NvParameters::SSystemTexts{info.GetShortModelNumber(), info.GetFirmwareVersion(),
                                          info.GetSerialNumber()};
    });
    // The fault history: loaded once, with time stamps that go on from the
    // drive's stored operating time.
    CFlashFaultWriter::ClearHistoryLoaded();
    if (CFlashDriver* flash = m_hw_interface.GetFlashDriver()) {
        m_fault_writer = std::make_unique<CFlashFaultWriter>(
            *flash, static_cast<std::uint64_t>(m_run_time.GetBootTime()) * CLogPublisher::NANOSECONDS_PER_SECOND);
        m_fault_writer->Init();
    }
    AddRecorder(*m_recorder);
    m_fieldbus->SetCommandList(m_command_handler);
    m_fieldbus->SetService(*m_service);
    m_service->SetCommandList(&m_command_handler);
    m_drive_watchdog = std::make_unique<CWatchdog>(m_thread_watchdogs, m_watchdog_monitors);
    m_network_stack = std::make_unique<SNetworkStack>(GetSocketProvider());
    m_user_variables = std::make_unique<CUserVariableCollection>();
    m_sd_card_manager = std::make_unique<SDCardManager>(
        *m_nv_manager, *m_service, *m_tcp_ip, m_hw_interface.GetSystemInfo(),
        static_cast<std::uint64_t>(m_run_time.GetBootTime()) * CLogPublisher::NANOSECONDS_PER_SECOND);
    m_sd_card_manager->SetCommandHandler(&m_command_handler);
    m_sd_card_manager->SetImageLoader(m_image_loader.get());
    m_sd_card_manager->SetFlash(m_hw_interface.GetFlashDriver());
    m_sd_card_manager->Add(m_command_handler);
    m_sd_log_reader = std::make_unique<CLogReaderSD>(m_sd_card_manager.get());
    for (std::uint16_t id = 1; id <= m_hw_interface.GetPwmInterfaceCount(); ++id) {
        m_pwm_interfaces.push_back(std::make_unique<FpgaPwmInterface>(m_hw_interface.GetGeneralPurposeFake(), id));
    }
    m_service->SetUserManager(user_manager);
    // Modbus: the records' clock and socket layer, the server's socket
    // layer, the logs' clock and the map's keywords; then the default map.
    for (std::size_t number = 0; number < Modbus::CModbus::CONNECTION_COUNT; ++number) {
        m_modbus->GetConnection(number).SetClock(&m_hw_interface);
        m_modbus->GetConnection(number).SetSocketLayer(&GetSocketProvider());
    }
    m_modbus->SetSocketLayer(&GetSocketProvider());
    m_modbus->GetMemoryMap().SetCommandList(&m_command_handler);
    m_modbus->GetErrorLog().SetClock(&m_run_time);
    m_modbus->GetMessageLog().SetClock(&m_run_time);
    m_modbus->GetMemoryMap().SetAxisCount(m_hw_interface.GetSystemInfo().GetAxisCount());
    m_modbus->GetMemoryMap().SetDigitalInputCount(static_cast<std::uint8_t>(m_digital_io_manager->GetInputs().size()));
    ResetModbusMap();
    m_powerdown = std::make_unique<CPowerdown>();

    if (!m_logger.IsBusy()) {
        if (m_flash_log_reader) {
            m_logger.AddReader(m_flash_log_reader.get());
        }
        if (m_uart_log_reader) {
            m_logger.AddReader(m_uart_log_reader.get());
        }
        m_logger.AddReader(m_sd_log_reader.get());
    }
}

void CCore::AddRecorder(CRecorder& recorder)
{
    m_recorders.push_back(&recorder);
    m_service->AddActivityFlag(recorder.GetEventFlag());
    // A line may change the units of the recorder's trigger keyword.
    m_service->AddLineObserver([&recorder] { recorder.FollowTriggerUnits(); });
}

void CCore::ResetModbusMap()
{
    const EStatus status = m_modbus->GetMemoryMap().ResetMap();
    if (status != STATUS_SUCCESS) {
        VRX_LOG_AT(43, Modbus::CMemoryMap::SOURCE_PATH, Log::Thread, Log::Boot, "Modbus::CMemoryMap::ResetMap %d",
                   static_cast<int>(status));
    }
}

void CCore::RegisterCommands()
{
    // (The display's keywords come with the drive, which creates it.)
    m_nv_manager->RegisterCommands(m_command_handler);
    m_image_loader->RegisterCommands(m_command_handler);
    if (m_flash_log) {
        m_flash_log->RegisterCommands(m_command_handler);
    }
    if (m_fault_writer) {
        m_fault_writer->RegisterCommands(m_command_handler);
    }
    m_hw_interface.GetPowerBoard().RegisterCommands(m_command_handler);
    m_diagnostics->RegisterCommands(m_command_handler);
    m_user_manager->RegisterCommands(m_command_handler);
    m_modbus->RegisterCommands(m_command_handler, *m_service);
    m_zel.RegisterCommands(m_command_handler);
    m_service->RegisterCommands(m_command_handler);
    m_command_handler.RegisterCommand(new CDoNothingCommand(ID_DO_NOTHING));
    m_command_handler.RegisterCommand(MakeSingleInstanceCommand<CReadOnlyCommand<bool>>(
        ID_DOWNLOAD_ALLOWED, "DRV.DOWNLOADALLOWED", 0, 0, 1,
        std::make_shared<CGetCmdDataReturnType<CCommandHandler, bool>>(
            &m_command_handler, [](CCommandHandler* handler) { return handler->IsDownloadAllowed(); })));
    m_recorder->RegisterCommands(m_command_handler, m_user_manager.get(), 0, 0);
    m_recorder_thread->RegisterCommands(m_command_handler);
    // A change of the network settings ends streaming and the recorder's
    // extended features.
    m_tcp_ip->SetSettingsCallback([this] { m_recorder_thread->OnNetworkSettingsChanged(); });
    m_analog_io_manager->RegisterCommands(m_command_handler);
    m_hw_interface.RegisterCommands(m_command_handler);
    if (m_safety_system) {
        m_safety_system->RegisterCommands(m_command_handler);
    }
    m_run_time.RegisterCommands(m_command_handler);
    m_fieldbus->RegisterCommands(m_command_handler);
    m_tcp_ip->RegisterCommands(m_command_handler);
    if (m_ip_discovery) {
        m_ip_discovery->RegisterCommands(m_command_handler);
    }
    m_lldp->RegisterCommands(m_command_handler);
    m_logger.RegisterCommands(m_command_handler);
    m_user_variables->RegisterCommands(m_command_handler);
    m_sd_card_manager->RegisterCommands(m_command_handler);
    if (m_flash_directory) {
        m_flash_directory->RegisterCommands(m_command_handler);
    }
    m_pooled_memory_resource.RegisterCommands(m_command_handler);
    // The power board's link keywords (TEST.RMM#, RMM#.REG), unless the
    // power board or its FPGA is simulated.
    if ((m_hw_interface.m_simulated_hardware_bits & SimulatedHardware::ANY_POWER_BOARD) == 0U) {
        m_hw_interface.GetRmmFake().RegisterCommands(m_command_handler);
    }
    RegisterCoreCommands();
    RegisterCpuAndFaultActionCommands();
    for (const auto& pwm : m_pwm_interfaces) {
        pwm->RegisterCommands(m_command_handler);
    }
}

EStatus CCore::InitializeBeforeThreadsStart()
{
    EStatus result = STATUS_SUCCESS;
    SetUpCurrentScaling();
    CUartPassThrough& pass_through = m_hw_interface.GetUartPassThrough();
    if (!pass_through.IsInitialized()) {
        pass_through.Initialize();
    }
    CControlFactoryParams& board = m_hw_interface.GetSystemInfo().GetControlFactoryParams();
    const EStatus dio_status = m_digital_io_manager->CreateDigitalIos(board.DigitalIo());
    if (dio_status != STATUS_SUCCESS) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_DIO_BUILD_FAILED);
        result = dio_status;
    }
    m_digital_io_manager->RegisterCommands(m_command_handler);
    // The digital inputs exist from here on (DIN.STATES with them): the
    // Modbus map's default takes them now.
    m_modbus->GetMemoryMap().SetDigitalInputCount(static_cast<std::uint8_t>(m_digital_io_manager->GetInputs().size()));
    ResetModbusMap();
    m_display->SetIoLists(m_digital_io_manager->GetInputNumbers(), m_digital_io_manager->GetOutputNumbers(),
                          m_digital_io_manager->GetDioNumbers());
    // The analog inputs and outputs the control board lists.
    CFpgaGeneralPurposeDouble& fpga = m_hw_interface.GetGeneralPurposeFake();
    const EStatus input_status =
        m_analog_io_manager->CreateInputs(board.AnalogInputs(), fpga, &m_analog_fpga_config, &m_analog_input_cell);
    if (input_status != STATUS_SUCCESS) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_ANALOG_INPUTS_FAILED);
        result = input_status;
    }
    const EStatus output_status =
        m_analog_io_manager->CreateOutputs(board.AnalogOutputs(), fpga, m_command_handler,
                                           &m_analog_fpga_config, &m_analog_output_cell);
    if (output_status != STATUS_SUCCESS) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_ANALOG_OUTPUTS_FAILED);
        result = output_status;
    }
    if (m_safety_system && !m_safety_system->InitializeBeforeThreadsStart()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_SAFETY_INIT_FAILED);
        result = 1;
    }
    if (m_thread_monitors.Register(m_service->GetThreadMonitor()) != 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_THREAD_MONITOR_FAILED);
        result = 1;
    }
    if (m_display->InitializeBeforeThreadsStart(
            m_hw_interface.GetSystemInfo().GetControlFactoryParams().GetDisplayType()) != STATUS_SUCCESS) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_DISPLAY_INIT_FAILED);
    }
    if (m_hw_interface.GetSystemInfo().GetPowerFactoryParams().GetRegenFitted() == 0) {
        // No regeneration resistor: the power board's regeneration stays off.
        vrx::CMutexLock lock(m_hw_interface.GetPowerBoard().GetLock());
        CFpgaRmmFake& link = m_hw_interface.GetRmmFake();
        std::uint32_t value = 0;
        if (link.Read(POWER_BOARD_REGEN_REGISTER, value) == STATUS_SUCCESS) {
            (void)link.Write(POWER_BOARD_REGEN_REGISTER, value & ~1U);
        }
    }
    m_analog_io_manager->ApplyCalibration(board.AnalogInputs(), board.AnalogOutputs());
    if (!m_fieldbus->InitializeBeforeThreadsStart()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_FIELDBUS_INIT_FAILED);
        result = 1;
    }
    // The package's index is no longer needed once the start-up has read
    // what it takes from the package.
    m_package_directory.Forget();
    return result;
}

bool CCore::InitializeAfterThreadsStart()
{
    m_display->InitializeAfterThreadsStart();
    SetUpFieldbus();
    CSystemInfo& system_info = m_hw_interface.GetSystemInfo();
    const CControlFactoryParams& control = system_info.GetControlFactoryParams();
    const std::uint16_t axes =
        control.GetBoardType() == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY ? 2 : control.GetAxisCount();
    const std::uint16_t vbus_scale = system_info.GetPowerFactoryParams().GetVBusScale();
    for (std::uint16_t axis = 0; axis < axes && axis < CHwInterface::POWER_STAGE_COUNT; ++axis) {
        m_hw_interface.GetCurrentLoop(axis).UpdatePwmScaling(vbus_scale);
    }
    m_hw_interface.UpdateFixedPointScaling();
    const bool invert = control.GetBrakeInvertPwm() == 1;
    m_hw_interface.GetBrake(0).SetInvertFlag(invert);
    m_hw_interface.GetBrake(1).SetInvertFlag(invert);
    // The SDO keywords serve CANopen and EtherCAT only; with another
    // fieldbus they are hidden.
    const std::uint8_t fieldbus_type = system_info.GetFieldbusType();
    if (fieldbus_type != FieldbusTypes::CANOPEN && fieldbus_type != FieldbusTypes::ETHERCAT) {
        for (const std::uint16_t id : SDO_KEYWORD_IDS) {
            const CExpected<CCommand*> first = m_command_handler.GetCommand(id, 1);
            if (first.HasValue()) {
                first.Value()->AddFlags(ATT_HIDDEN);
            }
        }
    }
    m_service->GenerateKeywords();
    // The NV restore at start-up: its failures show in the log, not in the
    // manager's error word. A drive in either fallback mode restores only
    // the keywords a restricted load takes.
    m_nv_manager->SetReportErrors(false);
    const EStatus nv_status = m_nv_manager->LoadAndNotify(nullptr, IsDriveInFallbackMode());
    m_nv_manager->SetReportErrors(true);
    if (nv_status != STATUS_SUCCESS) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_NV_RESTORE_FAILED);
    }
    m_recorder->SetDefaultChannels(
        m_command_handler,
        m_hw_interface.GetSystemInfo().GetControlFactoryParams().GetBoardType() ==
            CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY);
    m_fieldbus->InitializeAfterThreadsStart();
    if (m_safety_system && !m_safety_system->InitializeAfterThreadsStart()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_SAFETY_INIT_FAILED);
        return false;
    }
    return true;
}

void CCore::SetUpFieldbus()
{
    m_fieldbus->CreateObjects(m_command_handler, m_safety_system, nullptr);
}

void CCore::StartPeriodicThreads()
{
    AddPeriodicFunctions();
    // A failed start is logged by the thread; a full watchdog collection
    // leaves the high-priority thread running unwatched.
    m_500ms_thread_low_prio.Start(m_watchdog_monitors);
    m_500ms_thread_high_prio.Start(m_watchdog_monitors);
}

void CCore::AddPeriodicFunctions()
{
    // Each function goes to the head of the list: the last added runs first.
    C500msThreadLowPrio& low = m_500ms_thread_low_prio;
    low.Add(std::make_unique<CFunction<SDCardManager>>(*m_sd_card_manager, &SDCardManager::Process500ms));
    low.Add(std::make_unique<CFunction<CTcpIp>>(*m_tcp_ip, &CTcpIp::UpdateAddressText));
    low.Add(std::make_unique<CFunction<CCore>>(*this, &CCore::MonitorThreads));
    if (m_safety_system) {
        m_safety_system->RegisterPeriodicFunctions(low);
    }
    low.Add(std::make_unique<CFunction<CRunTime>>(m_run_time, &CRunTime::OnPeriod));
    low.Add(std::make_unique<CFunction<CLldp>>(*m_lldp, &CLldp::Process500ms));
}

bool CCore::CheckFpgaVersion()
{
    return CheckPackageFpgaVersion(m_package_directory, m_hw_interface);
}

bool CCore::CheckPackageFpgaVersion(const CPackageDirectory& package, CHwInterface& hw)
{
    constexpr const char* FPGA_ENTRY = "FpgaCtrlOperational";
    constexpr std::uint32_t SYSTEM_INFO_LINE = 699;
    constexpr std::uint32_t CORE_LINE = 1449;
    constexpr std::uint32_t PACKAGE_FPGA_DIFFERS = 0x4;
    const CPackageDirectory::SMember* entry = package.Members().empty() ? nullptr : package.Find(FPGA_ENTRY);
    if (entry == nullptr) {
        VRX_LOG_AT(CORE_LINE, SOURCE_PATH, Log::Thread, Log::Error, "No CB Fpga in FwPackage!");
        return false;
    }
    CSystemInfo& info = hw.GetSystemInfo();
    char* version = info.m_package_fpga_version;
    std::memset(version, 0, CSystemInfo::TEXT_SIZE);
    std::strncpy(version, entry->version.c_str(), CSystemInfo::TEXT_SIZE - 1);
    if (std::strncmp(version, info.GetControlFpgaVersion(), CSystemInfo::TEXT_SIZE) != 0) {
        hw.SetHardwareStatusFlags(PACKAGE_FPGA_DIFFERS);
    }
    VRX_LOG_AT(SYSTEM_INFO_LINE, CSystemInfo::SOURCE_PATH, Log::Thread, Log::Info,
               "CB FPGA version[%s] FwPackage FPGA Version[%s]", info.GetControlFpgaVersion(), version);
    return true;
}

EStatus CCore::PrintAdapterInfo(CCharBuf& /*output*/)
{
    return STATUS_SUCCESS;
}

bool CCore::IsNodeReady()
{
    return false;
}

void CCore::StartOperational()
{
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Boot, "%s", TEXT_STARTING_OPERATIONAL);

    if (m_hw_interface.InitializeQSpi() != STATUS_SUCCESS) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_INIT_QSPI_FAILED);
    }

    if (InitializeBeforeThreadsStart() != STATUS_SUCCESS) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_INIT_BEFORE_FAILED);
        MarkInitializationFailed();
    }

    m_diagnostics->PrintCrashDump();
    m_hw_interface.InitializeCurrentLoops();
    m_hw_interface.UpdateFixedPointScaling();

    RegisterCommands();

    if (!m_service_thread.Start() || m_service_thread.IsFailed()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_SERVICE_THREAD_FAILED);
    }
    if (m_safety_system) {
        m_safety_system->ReadFirmwareVersion();
    }

    CFpgaGeneralPurposeFake& fpga = m_hw_interface.GetGeneralPurposeFake();
    fpga.Write32(FPGA_START_REGISTER, fpga.Read32(FPGA_START_REGISTER) | 1U);

    if (!InitializeAfterThreadsStart()) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_INIT_AFTER_FAILED);
        MarkInitializationFailed();
    }
    WriteCurrentLoopTables();

    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Boot, TEXT_OPERATIONAL, m_hw_interface.GetSystemInfo().GetFirmwareVersion());

    m_tick_context = this;
    m_tick_handler = &CCore::CoreTick;
    ResetTimingStatistics();
    crash_source = 0;

    if (!CHwInterface::IsStartupOverrideActive()) {
        CFpgaControlModule& housekeeping = m_hw_interface.GetHousekeepingWindow();
        (void)housekeeping.Write32(HOUSEKEEPING_START_REGISTER, 1);
        (void)housekeeping.Write32(HOUSEKEEPING_START_REGISTER, 2);
    }

    SetDriveOperational(true);
    NotifyOperational();
    m_drive_init_debug = 1;
}

void CCore::ExecuteLine(CMessageServiceObject& message, std::uint32_t timeout_multiplier)
{
    m_service->ExecuteLine(&message, timeout_multiplier);
}

void CCore::OnServiceLoop()
{
    m_diagnostics->CountServiceLoop();
    ApplySimulatedHardwareBits();
}

void CCore::ApplySimulatedHardwareBits()
{
    const std::uint32_t bits = m_hw_interface.m_simulated_hardware_bits;
    if (bits == m_applied_simulated_hardware_bits) {
        return;
    }
    m_applied_simulated_hardware_bits = bits;
    // The power board's ADC blocks follow bit 1: disabled while it is set.
    const bool adc_disabled = (bits & SimulatedHardware::POWER_BOARD) != 0U;
    CPowerBoard& board = m_hw_interface.GetPowerBoard();
    board.GetAdc(0).SetDisabled(adc_disabled);
    board.GetAdc(1).SetDisabled(adc_disabled);
    if ((bits & SimulatedHardware::ANY_BUS_VOLTAGE) != 0U) {
        m_hw_interface.m_simulated_bus_voltage_sample = static_cast<std::uint16_t>(CHwInterface::BusVoltsToCounts(160));
    }
}

void CCore::Shutdown()
{
    // The telnet server first, so that no new line reaches the queue once
    // the ending request is in it.
    if (m_tcp_ip) {
        m_tcp_ip->GetTelnet().Stop();
    }
    m_service_thread.Stop();
    DiscardQueuedMessages();
}

void CCore::DiscardQueuedMessages()
{
    // Lines queued behind the ending request are never executed; their
    // blocks stay taken until the pool is deleted, which reports them.
    CMessageServiceObject* message = nullptr;
    while (m_service_queue.Count() > 0U && m_service_queue.Receive(&message)) {
    }
}

// ---- periodic supervision and run-time statistics ----

void CCore::MonitorThreads()
{
    if (m_timing) {
        const STimingStatistics& timing = *m_timing;
        if (timing.m_16khz_start_time_threshold_exceeded_count != m_16khz_jitter_count_seen) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "[16kHz Jitter] %d > %d",
                    static_cast<int>(timing.m_16kHzStartTimeMax), static_cast<int>(timing.m_16khz_start_time_threshold));
            m_16khz_jitter_count_seen = timing.m_16khz_start_time_threshold_exceeded_count;
        }
        if (timing.execute_time_threshold_count > m_16khz_execute_count_seen) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "[16kHz Execution] %d > %d",
                    static_cast<int>(timing.m_16kHzExecuteTimeMax),
                    static_cast<int>(timing.m_16khz_execute_time_threshold));
            m_16khz_execute_count_seen = timing.execute_time_threshold_count;
        }
    }
    constexpr const char* MONITORS_PATH = "base/src/CThreadMonitors";
    constexpr std::uint32_t MONITORS_LINE = 72;
    for (std::uint8_t i = 0; i < m_watchdog_monitors.GetCount(); ++i) {
        const CThreadMonitor* monitor = m_watchdog_monitors.GetMonitor(i);
        if (monitor == nullptr) {
            continue;
        }
        std::uint32_t threshold = monitor->Reload() / m_watchdog_threshold_divisor;
        if (threshold == 0) {
            threshold = 1;
        }
        if (monitor->LowestCount() <= threshold) {
            VRX_LOG_AT(MONITORS_LINE, MONITORS_PATH, Log::Thread, Log::Warning,
                       "Watchdog Threshold Breached [%u] %u <= %u", static_cast<unsigned>(monitor->Id()),
                       static_cast<unsigned>(monitor->LowestCount()), static_cast<unsigned>(threshold));
        }
    }
}

void CCore::On16kHzTick()
{
    UpdateCycleStatistics(g_tick);
    g_16kHzExecuteTimeTotal += m_timing ? m_timing->m_16kHzExecuteTime : 0U;
}

void CCore::UpdateCycleStatistics(std::uint32_t cycle_count)
{
    if (!m_timing) {
        return;
    }
    STimingStatistics& t = *m_timing;
    t.m_16kHzL2CacheMiss = 0;
    t.m_16kHzL2CacheReq = 0;
    if (t.l1_monitor_enabled) {
        for (std::uint16_t& count : t.m_16khz_l1_event_monitor) {
            count = 0;
        }
    }
    const std::uint32_t now = GetSteadyClockNs32();
    t.post_loops_end = now;
    t.cycle_end = now;

    t.m_16kHzStartTimeMin = std::min(t.m_16kHzStartTimeMin, t.m_16kHzStartTime);
    if (t.m_16kHzStartTime > t.m_16kHzStartTimeMax) {
        t.m_16kHzStartTimeMax = t.m_16kHzStartTime;
        if (t.m_16kHzStartTime > t.m_16khz_start_time_threshold) {
            ++t.m_16khz_start_time_threshold_exceeded_count;
        }
    }

    const auto duration = [](std::uint32_t begin, std::uint32_t end) {
        return static_cast<std::uint16_t>(static_cast<std::uint16_t>(end) - static_cast<std::uint16_t>(begin));
    };
    t.m_16khz_execute_time_pre_loops = duration(t.pre_loops_begin, t.pre_loops_end);
    t.m_16khz_execute_time_loops_0 = duration(t.loops_0_begin, t.loops_0_end);
    t.m_16khz_execute_time_loops_1 = duration(t.loops_1_begin, t.loops_1_end);
    t.m_16khz_execute_time_post_loops = duration(t.post_loops_begin, t.post_loops_end);
    t.m_16kHzExecuteTime = duration(t.cycle_begin, t.cycle_end);
    const std::uint16_t execute = t.m_16kHzExecuteTime;

    ++t.window_counter;
    if (t.window_counter < t.m_16kHzExecuteTimeWindowSize) {
        t.running_window_min = std::min(t.running_window_min, execute);
    } else {
        t.m_16kHzExecuteTimeWindowMin = t.running_window_min;
        t.window_counter = 0;
        if (t.m_16kHzExecuteTimeWindowMin >= STimingStatistics::WINDOW_ALARM_TIME) {
            t.window_alarm = 1;
        }
        t.running_window_min = execute;
    }

    t.m_16kHzExecuteTimeMin = std::min(t.m_16kHzExecuteTimeMin, execute);
    if (execute > t.m_16kHzExecuteTimeMax) {
        t.m_16kHzExecuteTimeMaxAtTick = cycle_count;
        t.m_16kHzL2CacheMissAtExecuteTimeMax = t.m_16kHzL2CacheMiss;
        t.m_16kHzExecuteTimeMax = execute;
        if (execute > t.m_16khz_execute_time_threshold) {
            ++t.execute_time_threshold_count;
        }
    }
    t.m_16kHzL2CacheMissMin = std::min(t.m_16kHzL2CacheMissMin, t.m_16kHzL2CacheMiss);
    t.m_16kHzL2CacheMissMax = std::max(t.m_16kHzL2CacheMissMax, t.m_16kHzL2CacheMiss);
}

void CCore::ResetTimingStatistics()
{
    if (m_timing) {
        STimingStatistics& t = *m_timing;
        t.m_16kHzStartTimeMin = 0xFFFF;
        t.m_16kHzStartTimeMax = 0;
        t.m_16khz_start_time_threshold_exceeded_count = 0;
        t.m_16kHzExecuteTimeMin = 0xFFFF;
        t.m_16kHzExecuteTimeMax = 0;
        t.execute_time_threshold_count = 0;
        t.m_16kHzExecuteTimeMaxAtTick = 0;
        t.m_16kHzL2CacheMissMin = 0xFFFFFFFF;
        t.m_16kHzL2CacheMissMax = 0;
        t.m_16kHzL2CacheMissAtExecuteTimeMax = 0;
    }
    m_Bkgnd1ExecuteTime = 0;
    m_Bkgnd1ExecuteTimeMax = 0;
    m_service_thread.ExecuteTime() = 0;
    m_service_thread.ExecuteTimeMax() = 0;
    m_ModeControlExecuteTime = 0;
    m_ModeControlExecuteTimeMax = 0;
    m_HPFieldbusExecuteTime = 0;
    m_HPFieldbusExecuteTimeMax = 0;
    m_UartExecuteTime = 0;
    m_UartExecuteTimeMax = 0;
    g_4kHzExecuteTime = 0;
    g_4kHzExecuteTimeMax = 0;
    g_1kHzExecuteTime = 0;
    g_1kHzExecuteTimeMax = 0;
    m_500ms_thread_high_prio.ResetCycleTimes();
    m_500ms_thread_low_prio.ResetCycleTimes();
    g_16kHzExecuteTimeTotal = 0;
    g_tick_jitter_recorded = 0;
}

void CCore::RegisterCycleDebugVariables()
{
    if (!m_timing) {
        return;
    }
    STimingStatistics& t = *m_timing;
    struct SEntry
    {
        const char* name;
        void* address;
        std::uint8_t type;
    };
    const SEntry entries[] = {
        {"m_16kHzStartTime", &t.m_16kHzStartTime, CDebugVariable::TYPE_U16},
        {"m_16kHzStartTimeMin", &t.m_16kHzStartTimeMin, CDebugVariable::TYPE_U16},
        {"m_16kHzStartTimeMax", &t.m_16kHzStartTimeMax, CDebugVariable::TYPE_U16},
        {"m_16khz_start_time_threshold_exceeded_count", &t.m_16khz_start_time_threshold_exceeded_count,
         CDebugVariable::TYPE_U16},
        {"m_16khz_start_time_threshold", &t.m_16khz_start_time_threshold, CDebugVariable::TYPE_U16},
        {"m_16kHzExecuteTime", &t.m_16kHzExecuteTime, CDebugVariable::TYPE_U16},
        {"m_16kHzExecuteTimeMin", &t.m_16kHzExecuteTimeMin, CDebugVariable::TYPE_U16},
        {"m_16kHzExecuteTimeWindowMin", &t.m_16kHzExecuteTimeWindowMin, CDebugVariable::TYPE_U16},
        {"m_16kHzExecuteTimeWindowSize", &t.m_16kHzExecuteTimeWindowSize, CDebugVariable::TYPE_U8},
        {"m_16kHzExecuteTimeMax", &t.m_16kHzExecuteTimeMax, CDebugVariable::TYPE_U16},
        {"m_16khz_execute_time_threshold", &t.m_16khz_execute_time_threshold, CDebugVariable::TYPE_U16},
        {"m_16kHzExecuteTimeMaxAtTick", &t.m_16kHzExecuteTimeMaxAtTick, CDebugVariable::TYPE_U32},
        {"m_16khz_execute_time_pre_loops", &t.m_16khz_execute_time_pre_loops, CDebugVariable::TYPE_U16},
        {"m_16khz_execute_time_loops_0", &t.m_16khz_execute_time_loops_0, CDebugVariable::TYPE_U16},
        {"m_16khz_execute_time_loops_1", &t.m_16khz_execute_time_loops_1, CDebugVariable::TYPE_U16},
        {"m_16khz_execute_time_post_loops", &t.m_16khz_execute_time_post_loops, CDebugVariable::TYPE_U16},
        {"m_16khz_l1_event_monitor", &t.m_16khz_l1_event_monitor[0], CDebugVariable::TYPE_U16},
        {"m_16kHzL2CacheMiss", &t.m_16kHzL2CacheMiss, CDebugVariable::TYPE_U32},
        {"m_16kHzL2CacheMissMax", &t.m_16kHzL2CacheMissMax, CDebugVariable::TYPE_U32},
        {"m_16kHzL2CacheMissMin", &t.m_16kHzL2CacheMissMin, CDebugVariable::TYPE_U32},
        {"m_16kHzL2CacheMissAtExecuteTimeMax", &t.m_16kHzL2CacheMissAtExecuteTimeMax, CDebugVariable::TYPE_U32},
        {"m_16kHzL2CacheReq", &t.m_16kHzL2CacheReq, CDebugVariable::TYPE_U32},
        {"m_fast_code_time", &t.m_fast_code_time, CDebugVariable::TYPE_U32},
    };
    for (const SEntry& entry : entries) {
        CDebugVariable::Register(DEBUG_CLASS, entry.name, entry.address, entry.type);
    }
}

namespace {

// One line of the statistics text: the label, its blanks, a time in
// microseconds (single precision, as the cyclic side computes it), "us".
// Formatted here and streamed, so that a long text flushes as it goes.
void WriteTime(CCharBuf& output, const char* label, int blanks, float microseconds, const char* ending = "us\r\n")
{
    char line[96];
    std::snprintf(line, sizeof(line), "%s%*s%f%s", label, blanks, "", static_cast<double>(microseconds), ending);
    output << line;
}

void WriteLabel(CCharBuf& output, const char* label, int blanks)
{
    char line[64];
    std::snprintf(line, sizeof(line), "%s%*s", label, blanks, "");
    output << line;
}

float Ticks40ns(std::uint32_t value)
{
    return static_cast<float>(value) * 0.04f;
}

float Nanoseconds(std::uint32_t value)
{
    return static_cast<float>(value) * 0.001f;
}

void WriteCount(CCharBuf& output, const char* label, int blanks, std::uint32_t count)
{
    WriteLabel(output, label, blanks);
    output << count << "\r\n";
}

}  // namespace

void CCore::PrintRunTimeStatistics(CCharBuf& output)
{
    const STimingStatistics empty{};
    const STimingStatistics& t = m_timing ? *m_timing : empty;
    WriteTime(output, "16kHz Start Time", 13, Ticks40ns(t.m_16kHzStartTime));
    WriteTime(output, "16kHz Start Time Min", 9, Ticks40ns(t.m_16kHzStartTimeMin));
    WriteTime(output, "16kHz Start Time Max", 9, Ticks40ns(t.m_16kHzStartTimeMax));
    WriteCount(output, "16kHz Start Time Max Count", 3, t.m_16khz_start_time_threshold_exceeded_count);
    WriteTime(output, "16kHz PreLoops Execute Time", 2, Nanoseconds(t.m_16khz_execute_time_pre_loops));
    WriteTime(output, "16kHz Loops Execute Time (CPU0)", 1, Nanoseconds(t.m_16khz_execute_time_loops_0));
    WriteTime(output, "16kHz Loops Execute Time (CPU1)", 1, Nanoseconds(t.m_16khz_execute_time_loops_1));
    WriteTime(output, "16kHz PostLoops Execute Time", 1, Nanoseconds(t.m_16khz_execute_time_post_loops));
    WriteTime(output, "16kHz Execute Time", 11, Nanoseconds(t.m_16kHzExecuteTime));
    WriteTime(output, "16kHz Execute Time Min", 7, Nanoseconds(t.m_16kHzExecuteTimeMin));
    WriteTime(output, "16kHz Execute Time Max", 7, Nanoseconds(t.m_16kHzExecuteTimeMax), "us @ ");
    output << t.m_16kHzExecuteTimeMaxAtTick << "\r\n";
    WriteCount(output, "16kHz Execute Time Max Count", 1, t.execute_time_threshold_count);

    const char* title = m_l2_cache_metric == 1 ? "16 kHz L2-cache (instr) " : "16 kHz L2-cache (data) ";
    const std::pair<const char*, std::uint32_t> cache_lines[] = {
        {"Miss", t.m_16kHzL2CacheMiss},
        {"Miss:Min", t.m_16kHzL2CacheMissMin},
        {"Miss:Max", t.m_16kHzL2CacheMissMax},
        {"Miss @ 16kHz Execute Time Max", t.m_16kHzL2CacheMissAtExecuteTimeMax},
        {"Req", t.m_16kHzL2CacheReq},
    };
    for (const auto& [name, value] : cache_lines) {
        output << title << name << " " << value << "\r\n";
    }

    const CTelnet* telnet = m_tcp_ip ? &m_tcp_ip->GetTelnet() : nullptr;
    struct STimeLine
    {
        const char* label;
        int blanks;
        std::uint32_t value;
    };
    const STimeLine times[] = {
        {"4kHz Execute Time", 6, g_4kHzExecuteTime},
        {"4kHz Execute Time Max", 2, g_4kHzExecuteTimeMax},
        {"1kHz Execute Time", 6, g_1kHzExecuteTime},
        {"1kHz Execute Time Max", 2, g_1kHzExecuteTimeMax},
        {"Bkgnd1 Execute Time", 6, m_Bkgnd1ExecuteTime},
        {"Bkgnd1 Execute Time Max", 2, m_Bkgnd1ExecuteTimeMax},
        {"ServiceThread Execute Time", 6, m_service_thread.ExecuteTime()},
        {"ServiceThread Execute Time Max", 2, m_service_thread.ExecuteTimeMax()},
        {"500ms High Prio Execute Time", 7, m_500ms_thread_high_prio.GetLastCycleTime()},
        {"500ms High Prio Execute Time Max", 3, m_500ms_thread_high_prio.GetLongestCycleTime()},
        {"500ms Low Prio Execute Time", 7, m_500ms_thread_low_prio.GetLastCycleTime()},
        {"500ms Low Prio Execute Time Max", 3, m_500ms_thread_low_prio.GetLongestCycleTime()},
        {"Ip Discovery Execute Time", 6, m_ip_discovery ? m_ip_discovery->GetExecuteTime() : 0},
        {"Ip Discovery Time Max", 2, m_ip_discovery ? m_ip_discovery->GetExecuteTimeMax() : 0},
        {"sysboot Execute Time", 6, m_boot_time_ms},
        {"Mode Control Execute Time", 6, m_ModeControlExecuteTime},
        {"Mode Control Execute Time Max", 2, m_ModeControlExecuteTimeMax},
        {"HP Fieldbus Execute Time", 6, m_HPFieldbusExecuteTime},
        {"HP Fieldbus Execute Time Max", 2, m_HPFieldbusExecuteTimeMax},
        {"Uart Execute Time", 6, m_UartExecuteTime},
        {"Uart Execute Time Max", 2, m_UartExecuteTimeMax},
        {"telnet Server Execute Time", 6, telnet != nullptr ? telnet->GetAcceptTime() : 0},
        {"telnet Server Execute Time Max", 2, telnet != nullptr ? telnet->GetAcceptTimeMax() : 0},
        {"telnet Worker Execute Time", 6, telnet != nullptr ? telnet->GetChunkTime() : 0},
        {"telnet Worker Execute Time Max", 2, telnet != nullptr ? telnet->GetChunkTimeMax() : 0},
    };
    for (const STimeLine& line : times) {
        WriteTime(output, line.label, line.blanks, Nanoseconds(line.value));
    }

    using D = CDiagnostics;
    const STimeLine loops[] = {
        {"background1 loops", 3, m_diagnostics->GetLoops(D::LOOP_BACKGROUND)},
        {"service thread loops", 3, m_diagnostics->GetLoops(D::LOOP_SERVICE)},
        {"mode control loops", 2, m_diagnostics->GetLoops(D::LOOP_MODE_CONTROL)},
        {"EIP server loops", 4, m_diagnostics->GetLoops(D::LOOP_EIP_SERVER)},
        {"EIP consumer loops", 2, m_diagnostics->GetLoops(D::LOOP_EIP_CONSUMER)},
        {"EIP producer loops", 2, m_diagnostics->GetLoops(D::LOOP_EIP_PRODUCER)},
    };
    for (const STimeLine& line : loops) {
        WriteCount(output, line.label, line.blanks, line.value);
    }

    const NvParameters::CManager* nv = m_nv_manager.get();
    const STimeLine nv_lines[] = {
        {"Nv parameters Save took", 1, nv != nullptr ? nv->GetSaveTimeMs() : 0},
        {"Nv parameters Load took", 1, nv != nullptr ? nv->GetLoadTimeMs() : 0},
        {"Nv parameters Reset took", 1, nv != nullptr ? nv->GetResetTimeMs() : 0},
        {"Nv parameters Clear took", 1, nv != nullptr ? nv->GetClearTimeMs() : 0},
    };
    for (const STimeLine& line : nv_lines) {
        WriteLabel(output, line.label, line.blanks);
        output << line.value << "ms\r\n";
    }
    m_diagnostics->ResetLoops();
}
