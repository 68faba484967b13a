// The system information's keywords: what the drive is (DRV.VER, DRV.TYPE,
// HW.INFO), which files its flashes hold (DRV.FILES, FLASH.DIR), and the
// board descriptions listed, read, changed and written back (HW.PRINTEDS,
// HW.EDSPARAM, HW.PROGRAMEDS).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "CCharBuf.h"
#include "CCommandList.h"
#include "CFlashDriver.h"
#include "CFpgaControlModule.h"
#include "CInfoCommand.h"
#include "CModuleMasterFlash.h"
#include "CPowerBoard.h"
#include "CPrintEDSParams.h"
#include "CReadOnlyCommand.h"
#include "CSmartFeedbackAdapter.h"
#include "CSystemInfo.h"
#include "HwEdsCommands.h"
#include "IDirectory.h"
#include "IDirectoryFactory.h"
#include "Log.h"

namespace {

constexpr std::uint32_t READ_BUFFER_SIZE = 256;
// The flash of a smart feedback adapter as FLASH.DIR maps it: 32 of the
// flash driver's sectors.
constexpr std::uint32_t SYSTEM_INFO_ADAPTER_SECTORS = 32;

constexpr std::uint16_t ID_DRV_VER = 309;
constexpr std::uint16_t ID_FLASH_DIR = 1190;
constexpr std::uint16_t ID_DRV_TYPE = 320;
constexpr std::uint16_t ID_HW_INFO = 835;

constexpr EStatus STATUS_FAILED = CmdStatus::UnknownFault;
constexpr std::uint8_t ROLE_PRODUCTION = 2;

using RecordCallback = CParameterFileReader::CCallback<CEdsParamsBase, std::uint16_t>;

std::vector<std::string> SplitWords(const std::string& text, char separator)
{
    std::vector<std::string> words;
    std::string word;
    std::istringstream stream(text);
    while (std::getline(stream, word, separator)) {
        if (!word.empty() || separator != ' ') {
            words.push_back(word);
        }
    }
    return words;
}

}  // namespace

const std::vector<const char*>& CSystemInfo::ProductionParameterNames()
{
    static const std::vector<const char*> names = {
        "MAC",
        "SerialNumber",
        "BoardSerialNumber",
        "BoardPartNumber",
        "BoardRevNumber",
        "HardwareRevision",
        "AnalogInput.CalScale",
        "AnalogInput.CalOffset",
        "AnalogOutput.CalScale",
        "AnalogOutput.CalOffset",
        "Feedback.ResolverSineCalibrationGainPct",
        "Feedback.ResolverPhaseAdj",
        "ProductionMode",
        "FieldbusMAC.Count",
        "FieldbusMAC.Address",
        "SafetyHardwareCertified",
        "Revision",
        "BoardSerialNumber",
        "BoardPartNumber",
        "BoardRevNumber",
        "VBusCalibrationOffsetVolts",
        "VBusCalibrationGainPct",
        "GateDriveDelayUH",
        "GateDriveDelayVH",
        "GateDriveDelayWH",
        "GateDriveDelayUL",
        "GateDriveDelayVL",
        "GateDriveDelayWL",
        "IuScale",
        "IvScale",
    };
    return names;
}

void CSystemInfo::RegisterCommands(CCommandList& list, CPowerBoard* power_board_module)
{
    m_power_board_module = power_board_module;
    using S = CSystemInfo;

    auto* version = MakeCommand<CInfoCommand<S>>(ID_DRV_VER, "DRV.VER", this, &S::PrintVersions);
    version->AddFlags(0, ATT_HIGH_NOLIST);
    list.RegisterCommand(version);

    auto* files = MakeCommand<CInfoCommand<S>>(CCommandList::AUTOMATIC_ID, "DRV.FILES", this, &S::PrintFiles);
    files->AddFlags(0, ATT_HIGH_MAINTAINER);
    list.RegisterCommand(files);

    auto* directory = MakeCommand<CInfoCommand<S>>(ID_FLASH_DIR, "FLASH.DIR", this, &S::PrintFlashDirectory);
    directory->AddFlags(0, ATT_HIGH_MAINTAINER);
    list.RegisterCommand(directory);

    list.RegisterCommand(new HwPrintEdsCommand(*this));
    list.RegisterCommand(new HwEdsParamCommand(*this));
    list.RegisterCommand(new HwProgramEdsCommand(*this));

    list.RegisterCommand(MakeSingleInstanceCommand<CReadOnlyCommand<std::uint8_t>>(
        ID_DRV_TYPE, "DRV.TYPE", ATT_READONLY | ATT_INT8 | ATT_NET_0x4000, 0, 1,
        std::make_shared<CGetCmdDataReturnType<S, std::uint8_t>>(this,
                                                                  [](S* info) { return info->GetDriveType(); })));

    list.RegisterCommand(MakeCommand<CInfoCommand<S>>(ID_HW_INFO, "HW.INFO", this, &S::PrintConnectors));

    if (m_control_factory.GetBoardType() != CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY) {
        m_power_factory.CurrentLoops().RegisterLoopKeywords(list);
    }
}

EStatus CSystemInfo::PrintVersions(CCharBuf& reply)
{
    reply << "FPGA version          : " << m_control_fpga_version << "\r\n";
    reply << "Firmware Version      : " << m_firmware_version << "\r\n";
    return STATUS_SUCCESS;
}

EStatus CSystemInfo::PrintFiles(CCharBuf& reply)
{
    if (m_file_factory == nullptr) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Warning, "Control board flash driver is not valid.");
        return STATUS_FAILED;
    }
    std::unique_ptr<IDirectory> directory = IDirectoryFactory::CreateDirectory(*m_file_factory);
    if (!directory) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Warning, "Control board flash directory is not recognized.");
        return STATUS_FAILED;
    }
    const EStatus status = directory->ListVersions(reply);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (m_power_fpga_version[0] == '\0') {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Warning, "Power board FPGA version is not set.");
    }
    if (m_power_fpga_fallback_version[0] == '\0') {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Warning, "Power board fallback FPGA version is not set.");
    }
    if (m_power_board_module != nullptr) {
        for (const CModuleMasterFlash::SFileEntry& entry : m_power_board_module->GetFlash().GetFileTable()) {
            if (entry.valid == 0) {
                continue;
            }
            reply << entry.name.c_str() << "(Power Board): ";
            if (entry.name == "FpgaPowerFallback") {
                reply << m_power_fpga_fallback_version;
            } else if (entry.name == "FpgaPowerOperational") {
                reply << m_power_fpga_version;
            } else {
                reply << "Unversioned";
            }
            reply << "\r\n";
        }
    }
    // Each adapter lists its own files; an adapter whose link is down lists
    // none, and the listing goes on.
    for (CSmartFeedbackAdapter* adapter : m_adapters) {
        (void)adapter->PrintFlashFileVersions(reply);
    }
    return STATUS_SUCCESS;
}

EStatus CSystemInfo::PrintFlashDirectory(CCharBuf& reply)
{
    std::unique_ptr<IDirectory> directory =
        m_file_factory != nullptr ? IDirectoryFactory::CreateDirectory(*m_file_factory) : nullptr;
    if (m_file_factory == nullptr) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Warning, "Control board flash driver is not valid.");
        return STATUS_FAILED;
    }
    if (!directory) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Warning, "Control board flash directory is not recognized.");
        return STATUS_FAILED;
    }
    (void)directory->Dump(reply);
    if (m_power_board_module != nullptr) {
        const PowerBoardFlashDefinitions& layout = m_power_board_module->GetFlashLayout();
        (void)m_power_board_module->GetFlash().PrintMemoryMap(reply, "Power Board", layout.sector_size,
                                                               layout.last_sector + 1);
    }
    for (CSmartFeedbackAdapter* adapter : m_adapters) {
        const std::string title = "SFA " + std::to_string(adapter->GetId());
        (void)adapter->GetFlash().PrintMemoryMap(reply, title.c_str(), CFlashDriver::SECTOR_SIZE,
                                                 SYSTEM_INFO_ADAPTER_SECTORS);
    }
    return STATUS_SUCCESS;
}

EStatus CSystemInfo::PrintConnectors(CCharBuf& reply)
{
    CCharBuf::CNumberFormatGuard decimal(reply, CCharBuf::kModeDecimal);
    const CFeedbackCfgGroup& feedback = m_control_factory.Feedback();
    if (feedback.GetCount() == 0) {
        return STATUS_FAILED;
    }
    const auto line = [&reply](const char* kind, unsigned id, unsigned connector, const char* tail) {
        reply << kind << static_cast<std::uint32_t>(id) << ": X" << static_cast<std::uint32_t>(connector) << tail;
    };
    for (const SFeedbackConfig& record : feedback) {
        line("FB", record.Id.Get(), record.ConnectorId, "\r\n");
    }
    for (const SFeedbackConfig& record : feedback) {
        const std::uint8_t circuit = record.CircuitType;
        if (circuit == 1 || circuit == 2 || circuit == 6 || circuit == 7) {
            line("TEMPSOURCE", record.Id.Get(), record.ConnectorId, circuit == 1 ? " - SFA\r\n" : "\r\n");
        }
    }
    for (const SEeoConfig& record : m_control_factory.Eeo()) {
        line("EEO", record.Id.Get(), record.ConnectorId, "\r\n");
    }
    for (const SFeedbackConfig& record : feedback) {
        if (record.CircuitType == 1) {
            line("EEO", record.Id.Get() + 2U, record.ConnectorId, " - SFA\r\n");
        }
    }
    for (const SDigitalIoConfig& record : m_control_factory.DigitalIo()) {
        const char* kind = record.Type == SDigitalIoConfig::TYPE_INPUT           ? "DIN"
                           : record.Type == SDigitalIoConfig::TYPE_OUTPUT        ? "DOUT"
                           : record.Type == SDigitalIoConfig::TYPE_BIDIRECTIONAL ? "DIO"
                                                                                 : nullptr;
        if (kind != nullptr) {
            line(kind, record.Id, record.ConnectorId, "\r\n");
        }
    }
    return STATUS_SUCCESS;
}

EStatus CSystemInfo::PrintDescription(std::uint64_t number, CCharBuf& reply)
{
    CPrintEDSParams printer(reply);
    RecordCallback callback(printer, &CEdsParamsBase::SetFromRecord);
    switch (number) {
    case 0: return PrintControlBoardFile(CONTROL_FACTORY_FILE, m_file_factory, callback);
    case 1:
    case 2: {
        const char* name = number == 1 ? POWER_FACTORY_FILE : POWER_UPDATEABLE_FILE;
        if (PrintPowerBoardFile(name, m_power_board, callback) == STATUS_SUCCESS) {
            return STATUS_SUCCESS;
        }
        return PrintControlBoardFile(name, m_file_factory, callback);
    }
    case 3:
    case 4: {
        CParameterFileReader reader(READ_BUFFER_SIZE);
        EStatus status = STATUS_FAILED;
        if (number == 3) {
            if (m_control_fpga_bank != nullptr) {
                CFpgaControlModule window(*m_control_fpga_bank, 0, 0);
                status = reader.ReadFromDevice(window, callback);
            }
            if (status != STATUS_SUCCESS) {
                VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed reading Control Board FPGA EDS");
                Fail(STATUS_CONTROL_FPGA);
            }
        } else {
            status = reader.ReadFromDevice(*m_power_fpga_window, callback);
            if (status != STATUS_SUCCESS) {
                VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed reading Power Board FPGA EDS");
                Fail(STATUS_POWER_FPGA);
            }
        }
        return status;
    }
    default: return CmdStatus::AboveMaximum;
    }
}

EStatus CSystemInfo::AccessDescriptionByText(
    const char* text, CCharBuf* reply,
    const std::function<EStatus(std::int64_t, const SEdsTextRequest&, CCharBuf&)>& access)
{
    if (text == nullptr || *text == '\0') {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "No arguments provided");
        return CmdStatus::UnexpectedArgumentCount;
    }
    if (reply == nullptr) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Info, "response is null...");
        return STATUS_FAILED;
    }
    if (IsWriteLocked()) {
        return CmdStatus::EdsLocked;
    }
    const std::vector<std::string> parts = SplitWords(text, ' ');
    if (parts.size() < 2) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Not enough arguments provided");
        return CmdStatus::UnexpectedArgumentCount;
    }
    if (parts.size() > 3) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Too many arguments provided");
        return CmdStatus::UnexpectedArgumentCount;
    }
    const char* number_text = parts[0].c_str();
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(number_text, &end, 0);
    if (end == number_text) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "File number not in range (%s)", number_text);
        return CmdStatus::InvalidData;
    }
    SEdsTextRequest request;
    request.name = parts[1];
    if (parts.size() == 3) {
        request.values = SplitWords(parts[2], ',');
    }
    const std::uint8_t level = m_role_level ? m_role_level() : 0;
    if (!request.values.empty() && level == ROLE_PRODUCTION) {
        bool allowed = false;
        for (const char* name : ProductionParameterNames()) {
            allowed = allowed || std::strncmp(name, request.name.c_str(), request.name.size()) == 0;
        }
        if (!allowed) {
            return CmdStatus::InsufficientPrivilege;
        }
    }
    return access(number, request, *reply);
}

EStatus CSystemInfo::AccessFile(std::int64_t number, const SEdsTextRequest& request, CCharBuf& reply)
{
    switch (number) {
    case 0: return m_control_factory.AccessByText(request, reply);
    case 1: return m_power_factory.AccessByText(request, reply);
    case 2: return m_power_updateable.AccessByText(request, reply);
    default:
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Invalid file number %lld", static_cast<long long>(number));
        return CmdStatus::InvalidData;
    }
}

EStatus CSystemInfo::ProgramDescription(std::uint64_t number)
{
    if (IsWriteLocked()) {
        return CmdStatus::EdsLocked;
    }
    switch (number) {
    case 0: return ProgramControlFactory();
    case 1: return ProgramPowerFactory();
    case 2: return ProgramPowerUpdateable();
    default: return CmdStatus::AboveMaximum;
    }
}

// ---- the keyword classes ----

HwPrintEdsCommand::HwPrintEdsCommand(CSystemInfo& info)
    : CCommand(ID, "HW.PRINTEDS", 1, ATT_INT8, static_cast<std::uint32_t>(ATT_NO_RETURN_VALUE >> 32) | ATT_HIGH_PRODUCTION,
               FieldbusDataType::Info),
      m_info(info)
{
}

EStatus HwPrintEdsCommand::Execute(CCommandRequest& request)
{
    if (request.output == nullptr) {
        return STATUS_FAILED;
    }
    CCharBuf& reply = *request.output;
    switch (request.operation) {
    case CmdOperation::Read:
        reply << "0 = Control Board EDS \r\n" << "1 = Power Board EDS \r\n" << "2 = Power Board Updateable EDS \r\n"
              << "3 = Control Board FPGA EDS \r\n" << "4 = Power Board FPGA EDS \r\n";
        return STATUS_SUCCESS;
    case CmdOperation::Write: return m_info.PrintDescription(request.value, reply);
    default: return CmdStatus::InvalidData;
    }
}

HwEdsParamCommand::HwEdsParamCommand(CSystemInfo& info)
    : CCommand(ID, "HW.EDSPARAM", 1, ATT_STRING, ATT_HIGH_PRODUCTION, FieldbusDataType::Info), m_info(info)
{
}

HwEdsParamCommand::HwEdsParamCommand(CSystemInfo& info, std::uint16_t id, const char* name, std::uint16_t instance,
                                     std::uint32_t flags_high)
    : CCommand(id, name, instance, ATT_STRING | ATT_GROUPED, flags_high, FieldbusDataType::Info), m_info(info)
{
}

EStatus HwEdsParamCommand::Execute(CCommandRequest& request)
{
    if (request.operation != CmdOperation::Write) {
        return CmdStatus::InvalidData;
    }
    return m_info.AccessDescriptionByText(
        request.GetText(), request.output,
        [this](std::int64_t number, const SEdsTextRequest& text_request, CCharBuf& reply) {
            return AccessFile(number, text_request, reply);
        });
}

EStatus HwEdsParamCommand::AccessFile(std::int64_t file_number, const SEdsTextRequest& request, CCharBuf& reply)
{
    return m_info.AccessFile(file_number, request, reply);
}

HwProgramEdsCommand::HwProgramEdsCommand(CSystemInfo& info)
    : CCommand(ID, "HW.PROGRAMEDS", 1, ATT_INT8 | ATT_WRITEONLY, ATT_HIGH_PRODUCTION), m_info(info)
{
}

EStatus HwProgramEdsCommand::Execute(CCommandRequest& request)
{
    if (request.operation != CmdOperation::Write) {
        return CmdStatus::InvalidData;
    }
    return m_info.ProgramDescription(request.value);
}
