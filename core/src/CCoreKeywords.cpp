// The drive core's own keywords: firmware identification, the drive
// information listing, the feature list, the fallback information, the crash
// dump, the reboot request, fault clearing, the tick counter, the processor
// load, the cache-metric selections and the reaction to fault 3008.
#include <cmath>
#include <cstdio>
#include <thread>

#include "CActionCommand.h"
#include "CAsciiSdoCharBuf.h"
#include "CCharBuf.h"
#include "CCommandList.h"
#include "CControlFactoryParams.h"
#include "CConvert.h"
#include "CCore.h"
#include "CDiagnostics.h"
#include "CFieldbus.h"
#include "CInfoCommand.h"
#include "CModuleMasterFlash.h"
#include "CPowerBoard.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteArrayCommand.h"
#include "CReadWriteCommand.h"
#include "CService.h"
#include "CTcpIp.h"
#include "CTelnetCharBuf.h"
#include "CWriteOnlyCommand.h"
#include "DriveCoreDescriptions.h"
#include "DriveReboot.h"
#include "FlashDataStorage.h"
#include "HwInterfaceBits.h"
#include "Log.h"
#include "Utilities.h"

namespace {

constexpr std::uint16_t ID_DRV_INFO = 318;
constexpr std::uint16_t ID_FALLBACK_INFO = 319;
constexpr std::uint16_t ID_FIRMWARE_MAJOR = 1723;
constexpr std::uint16_t ID_DIAG = 217;
constexpr std::uint16_t ID_FEATURES = 214;
constexpr std::uint16_t ID_CRASH_DUMP = 210;
constexpr std::uint16_t ID_TICK_COUNT = 335;
constexpr std::uint16_t ID_CPU_PERCENT = 336;
constexpr std::uint16_t ID_FAULT_3008_ACTION = 352;

constexpr std::uint8_t CLEAR_FAULTS_TIMEOUT_SECONDS = 30;
constexpr double CPU_LOAD_SCALE = 4.8000000048;

// The power-board FPGA's resident image must run for a restart below this
// version.
constexpr std::uint32_t POWER_FPGA_RESTART_VERSION = 0x10000002;

// The firmware numbers of the version text, process-wide.
std::uint32_t g_firmware_numbers[4] = {CCore::FIRMWARE_MAJOR, CCore::FIRMWARE_MINOR, CCore::FIRMWARE_REVISION,
                                       CCore::FIRMWARE_BRANCH};
const char* const FIRMWARE_NAMES[4] = {"FIRMWARE.MAJOR", "FIRMWARE.MINOR", "FIRMWARE.REVISION", "FIRMWARE.BRANCH"};

const char* VoltageText(std::uint8_t type)
{
    switch (type) {
    case 1: return "480 Vac\r\n";
    case 2: return "120/240 Vac\r\n";
    case 3: return "35 to 90 Vdc\r\n";
    default: return "Unknown\r\n";
    }
}

const char* ConnectivityText(std::uint8_t fieldbus_type)
{
    switch (fieldbus_type) {
    case 0: return "Analog\r\n";
    case 2: return "EtherCAT\r\n";
    case 3: return "CANopen\r\n";
    case 4: return "Ethernet/IP\r\n";
    case 5: return "PROFINET\r\n";
    case 6: return "SERCOS III\r\n";
    default: return "Unknown\r\n";
    }
}

const char* BootSourceText(std::uint8_t boot_mode)
{
    switch (boot_mode) {
    case 0: return "JTAG";
    case 1: return "Flash";
    case 5: return "SD card";
    default: return "Unknown";
    }
}

// A board revision "r0A" is shown as not given.
void WriteRevision(CCharBuf& output, const char* label, const char* revision)
{
    output << label;
    if (std::string_view(revision) == "r0A") {
        output << "--\r\n";
    } else {
        output << revision << "\r\n";
    }
}

// The drive's peak current of an axis in thousandths of an ampere: 0 until
// the current scaling set it.
std::int32_t DrivePeakCurrent(std::uint16_t axis)
{
    if (axis == 0 || axis > CConvert::AXIS_COUNT) {
        return 0;
    }
    return CConvert::GetDriveData(CId(axis)).peak_current_milliamps;
}

}  // namespace

void CCore::RegisterCoreCommands()
{
    using Core = CCore;
    m_command_handler.RegisterCommand(MakeCommand<CInfoCommand<Core>>(ID_DRV_INFO, "DRV.INFO", this, &Core::PrintDriveInfo));

    for (std::uint16_t i = 0; i < 4; ++i) {
        m_command_handler.RegisterCommand(MakeSingleInstanceCommand<CReadOnlyCommand<std::uint32_t>>(
            static_cast<std::uint16_t>(ID_FIRMWARE_MAJOR + i), FIRMWARE_NAMES[i], 0, ATT_HIGH_NOLIST, 1,
            std::make_shared<CGetCmdDataReturnType<Core, std::uint32_t>>(
                this, [i](Core*) { return g_firmware_numbers[i]; })));
    }

    auto* timestamps = MakeCommand<CInfoCommand<CDiagnostics>>(
        CCommandList::AUTOMATIC_ID, "DRV.TIMESTAMPS", m_diagnostics.get(),
        [](CDiagnostics*, CCharBuf&) { return STATUS_SUCCESS; });
    timestamps->AddFlags(0, ATT_HIGH_NOLIST);
    m_command_handler.RegisterCommand(timestamps);

    m_command_handler.RegisterCommand(
        MakeCommand<CInfoCommand<Core>>(ID_FALLBACK_INFO, "DRV.FALLBACKINFO", this, &Core::PrintFallbackInfo));

    m_command_handler.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<std::uint8_t>>(
        CCommandList::AUTOMATIC_ID, "PERF.L2CACHEMETRIC", m_l2_cache_metric, 0, ATT_HIGH_NOLIST | ATT_HIGH_MAINTAINER, 1,
        std::make_shared<CGetCmdDataReturnType<Core, std::uint8_t>>(
            this, [](Core* core) { return core->m_l2_cache_metric; }),
        std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&m_l2_cache_metric),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1)));

    static constexpr std::uint8_t L1_DEFAULTS[L1_CACHE_METRIC_COUNT] = {0x01, 0x03, 0x50, 0x51, 0x60, 0x61};
    auto* l1_cache_metric = MakeCommand<CReadWriteArrayCommand<std::uint8_t>>(
        CCommandList::AUTOMATIC_ID, "PERF.L1CACHEMETRIC", 1, std::uint8_t{0}, 0, L1_CACHE_METRIC_COUNT - 1,
        ATT_ENUM | ATT_NOLIST, ATT_HIGH_MAINTAINER, 1,
        std::make_shared<CGetCmdArrayDataReturnType<Core, std::uint8_t>>(
            this, [](Core* core, std::uint16_t index) { return core->m_l1_cache_metric_events[index]; }),
        std::make_shared<CSetCmdArrayDataDirect<std::uint8_t>>(m_l1_cache_metric_events),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 255), [](std::uint16_t index) {
            return index < L1_CACHE_METRIC_COUNT ? L1_DEFAULTS[index] : std::uint8_t{0};
        });
    l1_cache_metric->SetEnumDescriptions(&DriveCoreDescriptions::L1_CACHE_METRIC_OPTIONS);
    m_command_handler.RegisterCommand(l1_cache_metric);

    m_command_handler.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<bool>>(
        CCommandList::AUTOMATIC_ID, "PERF.ENABLEL1CACHEMETRIC", false, 0, ATT_HIGH_NOLIST | ATT_HIGH_MAINTAINER, 1,
        std::make_shared<CGetCmdDataReturnType<Core, bool>>(
            this, [](Core* core) { return core->m_timing->l1_monitor_enabled; }),
        std::make_shared<CSetCmdDataDirect<bool>>(&m_timing->l1_monitor_enabled),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));

    auto* diag = MakeCommand<CInfoCommand<Core>>(ID_DIAG, "DRV.DIAG", this, &Core::PrintDiagnostics);
    diag->AddFlags(0, ATT_HIGH_NOLIST);
    m_command_handler.RegisterCommand(diag);

    m_command_handler.RegisterCommand(MakeSingleInstanceCommand<CWriteOnlyCommand<std::uint32_t>>(
        DriveReboot::ID, "DRV.REBOOT", 0, 0, 1,
        std::make_shared<CSetCmdDataReturnEStatus<Core, std::uint32_t>>(this, &Core::Reboot),
        std::make_shared<CCommandLimitsRange<std::uint32_t>>(std::initializer_list<std::uint32_t>{REBOOT_GUARD_1,
                                                                                                  REBOOT_GUARD_2})));

    auto* clear_faults = MakeSingleInstanceCommand<CActionCommand>(
        ID_CLEAR_FAULTS, "DRV.CLRFAULTS", 0,
        std::make_shared<CSimpleActionCommandDataWithMotionProtection<Core>>(
            this, [](Core* core, std::uint16_t requester) { return core->ClearFaults(requester); }));
    clear_faults->SetExtendedTimeout(CLEAR_FAULTS_TIMEOUT_SECONDS);
    m_command_handler.RegisterCommand(clear_faults);

    auto* features = MakeCommand<CInfoCommand<Core>>(ID_FEATURES, "DRV.FEATURES", this, &Core::PrintFeatures);
    features->AddFlags(0, ATT_HIGH_NOLIST);
    m_command_handler.RegisterCommand(features);

    auto* crash_dump = MakeCommand<CInfoCommand<Core>>(ID_CRASH_DUMP, "DRV.CRASHDUMP", this, &Core::PrintCrashDump);
    crash_dump->AddFlags(0, ATT_HIGH_NOLIST);
    m_command_handler.RegisterCommand(crash_dump);

    m_command_handler.RegisterCommand(MakeSingleInstanceCommand<CReadOnlyCommand<std::uint32_t>>(
        ID_TICK_COUNT, "DRV.TICKCOUNT", ATT_RECORDABLE, ATT_HIGH_MAINTAINER, 1,
        std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&TickCounter())));
}

void CCore::RegisterCpuAndFaultActionCommands()
{
    auto* cpu = MakeSingleInstanceCommand<CReadOnlyCommand<std::uint16_t>>(
        ID_CPU_PERCENT, "DRV.CPUPERCENT", ATT_FLOAT | ATT_RECORDABLE, 0, 2,
        std::make_shared<CGetCmdDataReturnType<CCore, std::uint16_t>>(this, [](CCore* core) {
            return static_cast<std::uint16_t>(static_cast<double>(core->m_timing->cpu_load) * CPU_LOAD_SCALE);
        }));
    cpu->SetUnits(" [%]");
    m_command_handler.RegisterCommand(cpu);

    // Stored and kept with the NV keywords; nothing reacts to it.
    m_command_handler.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<std::uint8_t>>(
        ID_FAULT_3008_ACTION, "DRV.FAULT3008.ACTION", std::uint8_t{0}, ATT_NV, 0, 1,
        std::make_shared<CGetCmdDataReturnType<CCore, std::uint8_t>>(
            this, [](CCore* core) { return core->m_fault_3008_action; }),
        std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&m_fault_3008_action),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1)));
}

EStatus CCore::PrintDriveInfo(CCharBuf& output)
{
    CSystemInfo& info = m_hw_interface.GetSystemInfo();
    const CControlFactoryParams& control = info.GetControlFactoryParams();
    const CPowerFactoryParams& power = info.GetPowerFactoryParams();
    const CCurrentLoopCfgFactoryGroup& loops = power.CurrentLoops();
    const auto continuous_current = [&loops](std::uint16_t loop_id) {
        const SCurrentLoopFactoryConfig* record = loop_id != 0 ? loops.FindRecord(CId(loop_id)) : nullptr;
        return record != nullptr ? FixedPoint3ToString32(static_cast<std::int32_t>(record->ICont)) : std::string();
    };

    output << "Drive model           : " << control.ModelNumber().GetText() << "\r\n";
    output << "Firmware model        : " << control.ShortModelNumber().GetText() << "\r\n";
    output << "Product Family        : QTZ\r\n";
    if (info.IsBoardTypeTwoToFour()) {
        output << "Drive type            : " << (info.IsPositionIndexer() ? "Position Indexer \r\n" : "Base\r\n");
    }
    const std::uint8_t axes = info.GetAxisCount();
    for (std::uint16_t axis = 1; axis <= axes; ++axis) {
        output << "Axis " << axis << " Continuous current    : " << continuous_current(axis) << " Arms\r\n";
        output << "Axis " << axis << " Peak current          : " << FixedPoint3ToString32(DrivePeakCurrent(axis))
               << " Arms\r\n";
    }
    if (control.GetBoardType() == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY || axes != 0) {
        output << "Continuous current    : " << continuous_current(1) << " Arms\r\n";
        output << "Peak current          : " << FixedPoint3ToString32(DrivePeakCurrent(1)) << " Arms\r\n";
    }
    output << "Voltage               : " << VoltageText(power.GetType());
    const std::uint8_t fieldbus = info.GetFieldbusType();
    output << "Connectivity          : ";
    if (fieldbus == 1) {
        output << MOTION_NETWORK_NAME << "\r\n";
    } else {
        output << ConnectivityText(fieldbus);
    }

    output << "\r\n" << "Serial and Part Numbers\r\n";
    output << "Product serial number  : " << control.SerialNumber().GetText() << "\r\n";
    output << "Control board serial   : " << control.BoardSerialNumber().GetText() << "\r\n";
    output << "Control board part     : " << control.BoardPartNumber().GetText() << "\r\n";
    WriteRevision(output, "Control board revision : ", control.BoardRevNumber().GetText());
    output << "Power board serial     : " << power.GetBoardSerialNumber() << "\r\n";
    output << "Power board part       : " << power.GetBoardPartNumber() << "\r\n";
    WriteRevision(output, "Power board revision   : ", power.GetBoardRevNumber());
    output << "Hardware Version       : " << control.HardwareRevision().GetText() << "\r\n\r\n";

    output << "Firmware\r\n" << "Version               : " << info.GetFirmwareVersion() << "\r\n";
    output << "Run Mode              : " << (info.m_fallback_run == 0 ? "Standard" : "Fallback") << "\r\n";
    output << "Boot Source           : " << BootSourceText(m_hw_interface.m_boot_mode) << "\r\n";
    output << "Boot Mode             : " << (m_hw_interface.m_is_crashed != 0 ? "Crash Recovery" : "Normal")
           << "\r\n\r\n";

    output << "FPGA\r\n" << "Version                    : " << info.GetControlFpgaVersion() << "\r\n";
    const char* power_image = info.GetPowerFpgaVersion();
    output << "Power board image          : " << (power_image[0] != '\0' ? power_image : "Not found") << "\r\n";
    const char* fallback_image = info.GetPowerFpgaFallbackVersion();
    output << "Power board fallback image : " << (fallback_image[0] != '\0' ? fallback_image : "Not found")
           << "\r\n";
    if (m_fieldbus) {
        (void)m_fieldbus->PrintInfo(output);
    }

    output << "\r\nTCP/IP\r\n";
    const std::uint64_t mac = m_tcp_ip ? m_tcp_ip->GetMacAddress() : 0;
    std::uint8_t mac_bytes[6];
    for (std::size_t index = 0; index < sizeof(mac_bytes); ++index) {
        mac_bytes[index] = static_cast<std::uint8_t>(mac >> (8 * (sizeof(mac_bytes) - 1 - index)));
    }
    output << "MAC address           : " << MacAddressToString(mac_bytes) << "\r\n";
    output << "IP Address            : " << "127.0.0.1" << "\r\n";
    output << "Subnet Mask           : " << "0.0.0.0" << "\r\n";
    output << "Default Gateway       : " << "0.0.0.0" << "\r\n";
    output << "DHCP Server           : " << "0.0.0.0" << "\r\n";
    if (m_fieldbus && m_fieldbus->GetType() == FieldbusTypes::ETHERCAT) {
        output << "\r\nEoE\r\n" << "Not configured\r\n";
    }
    if (m_hw_interface.m_simulated_hardware_bits != 0U) {
        char bits[40];
        std::snprintf(bits, sizeof(bits), "Simulated HW bits     : 0x%04X\r\n",
                      static_cast<unsigned>(m_hw_interface.m_simulated_hardware_bits));
        output << bits;
    }
    if (m_safety_system) {
        (void)m_safety_system->PrintInfo(output);
    }
    output << "Safety HW Certified   : " << (control.GetSafetyHardwareCertified() == 1 ? "Yes" : "No") << "\r\n";
    return PrintAdapterInfo(output);
}

EStatus CCore::PrintFallbackInfo(CCharBuf& output)
{
    output << "Fallback Firmware\r\n";
    output << "Version               : " << m_fallback_version << "\r\n";
    output << "Slot                  : " << (m_hw_interface.GetSystemInfo().m_active_package_slot == 0 ? "A" : "B")
           << "\r\n";
    return STATUS_SUCCESS;
}

EStatus CCore::PrintFeatures(CCharBuf& output)
{
    output << "001: Spaces in strings";
    output << "\r\n002: WS.MODE 2 Available";
    if (output.ChannelCode() == CTelnetCharBuf::CHANNEL_TELNET) {
        output << "\r\n003: Telnet Message Grouping";
    }
    if (output.ChannelCode() == CAsciiSdoCharBuf::CHANNEL_ASCII_SDO) {
        output << "\r\n004: ASCII SDO Message Grouping";
    }
    output << "\r\n006: Sensorless frequency limitation";
    output << "\r\n007: Array Chunk Writes";
    return STATUS_SUCCESS;
}

EStatus CCore::PrintCrashDump(CCharBuf& output)
{
    CCharBuf::CNumberFormatGuard decimal(output, CCharBuf::kModeDecimal);
    output << (m_diagnostics->GetLastStatus() != STATUS_SUCCESS ? m_diagnostics->GetStatusText()
                                                                 : m_diagnostics->GetCrashText());
    output << "\r\n";
    return STATUS_SUCCESS;
}

EStatus CCore::PrintDiagnostics(CCharBuf& output)
{
    PrintRunTimeStatistics(output);
    return m_service->PrintBufferCapacity(output);
}

EStatus CCore::Reboot(std::uint32_t guard)
{
    if (guard != REBOOT_GUARD_1 && guard != REBOOT_GUARD_2) {
        return CmdStatus::WrongPassword;
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "DRV.REBOOT");
    // No supervised thread may trip while the drive goes down.
    m_thread_watchdogs.DisableAll();
    // From now on faults are only latched and announced.
    if (m_fault_writer) {
        m_fault_writer->SetSuspended();
        m_fault_writer->RequestFlush();
    }
    if (m_safety_system) {
        if (m_safety_system->RebootModule() != 0) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Unable to reboot the SMM");
        }
        m_safety_system->StopLink();
    } else {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Safety system is null");
    }

    CSystemInfo& info = m_hw_interface.GetSystemInfo();
    if ((m_hw_interface.m_simulated_hardware_bits & SimulatedHardware::ANY_POWER_BOARD) == 0U &&
        (info.GetPowerFpgaParams().GetVersion() < POWER_FPGA_RESTART_VERSION ||
         info.GetPowerUpdateableParams().GetFpgaStayInResident() != 0)) {
        CModuleMasterFlash& flash = m_hw_interface.GetPowerBoard().GetFlash();
        (void)flash.BeginFlashAccess();
        (void)flash.ReconfigureResident();
    }

    // The last log entries reach the readers now, on this thread, unless a
    // drain is under way already.
    m_logger.SetHold(true);
    m_logger.SetFlush(true);
    if (m_logger.IsBusy()) {
        std::this_thread::yield();
    } else {
        m_logger.SetHold(false);
        m_logger.Drain();
    }
    // The queued faults reach the history file now, unless a writer task
    // drains them.
    if (m_fault_writer && !m_fault_writer->IsWriterTaskRunning()) {
        m_fault_writer->Flush();
    }

    // The flash stays locked from here on: every later flash operation of
    // this drive answers at once that the device is busy.
    m_hw_interface.GetQSpiFlash().LockForRestart();
    if (DataStorage* storage = m_hw_interface.GetDataStorage()) {
        storage->Save();
    }
    return STATUS_SUCCESS;
}
