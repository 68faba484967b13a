#include "CSystemInfo.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "AssertException.h"
#include "CFlashDriver.h"
#include "CFpgaControlModule.h"
#include "CFpgaModule.h"
#include "CFpgaRmmFake.h"
#include "CParameterFileWriter.h"
#include "CSmartFeedbackAdapter.h"
#include "CHwInterface.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "Log.h"
#include "PowerBoardAccess.h"

namespace {

constexpr std::uint32_t SYSTEM_INFO_READ_BUFFER_SIZE = 256;
constexpr std::uint16_t REGEN_LOW_MARGIN = 55;
constexpr std::uint16_t SUPPORTED_FPGA_VERSION = 0x1000;
constexpr std::uint16_t POWER_CHECKS_OFF_BITS = 0x8000 | 0x2000 | 0x1000;
constexpr std::uint64_t ALWAYS_SUPPORTED_TYPES = 0xBE00000000000002ULL;

using RecordCallback = CParameterFileReader::CCallback<CEdsParamsBase, std::uint16_t>;

RecordCallback MakeCallback(CEdsParamsBase& set)
{
    return RecordCallback(set, &CEdsParamsBase::SetFromRecord);
}

// "FP%04X_%04X_%02X_%02X" of an FPGA's type and version.
void FormatFpgaVersion(char (&text)[CSystemInfo::TEXT_SIZE], std::uint16_t type, std::uint32_t version)
{
    std::snprintf(text, sizeof(text), "FP%04X_%04X_%02X_%02X", type, version >> 16, (version >> 8) & 0xFFU,
                  version & 0xFFU);
}

// Bits 31 to 16 of the version with the low 8 bits cleared must be 0x1000
// or have the top 4 bits set.
bool IsSupportedFpgaVersion(std::uint32_t version, std::uint16_t& checked)
{
    checked = static_cast<std::uint16_t>((version >> 16) & 0xFF00U);
    return checked == SUPPORTED_FPGA_VERSION || (checked & 0xF000U) == 0xF000U;
}

// A file of the control board's file system; null without a file system.
std::unique_ptr<IFile> OpenControlBoardFile(CFlashDriver* file_factory, const char* name)
{
    if (file_factory == nullptr) {
        return nullptr;
    }
    std::unique_ptr<IFile> file = IFileFactory::CreateFile(*file_factory, name);
    if (file && file->Exists() != STATUS_SUCCESS) {
        file.reset();
    }
    return file;
}

}  // namespace

CSystemInfo::CSystemInfo(CFpgaRmmFake& remote_module_master)
    : m_power_fpga_window(MakePowerFpgaWindow(remote_module_master))
{
}

CSystemInfo::~CSystemInfo() = default;

void CSystemInfo::InitControlBoard(CFlashDriver* file_factory, CFpgaGeneralPurposeDouble& fpga)
{
    m_control_fpga_bank = &fpga;
    LoadControlFactory(file_factory);
    m_serial_number = SerialNumberFromText(GetSerialNumber());
    m_control_factory.FillDefaultConnectors();

    const std::uint8_t loops =
        m_control_factory.GetBoardType() == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY
            ? 2
            : m_control_factory.GetAxisCount();
    m_power_factory.CurrentLoops().SetCount(loops);
    m_power_updateable.CurrentLoops().SetCount(loops);

    CFpgaControlModule window(fpga, 0, 0);
    CParameterFileReader reader(SYSTEM_INFO_READ_BUFFER_SIZE);
    RecordCallback callback = MakeCallback(m_control_fpga);
    if (reader.ReadFromDevice(window, callback) != STATUS_SUCCESS) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed reading Control Board FPGA EDS");
        Fail(STATUS_CONTROL_FPGA);
    }

    CheckControlBoard();

    const std::uint64_t mac = m_control_factory.MacAddress().GetValue();
    if (mac == CControlFactoryParams::DEFAULT_MAC_ADDRESS) {
        Fail(STATUS_NO_MAC_ADDRESS);
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Boot, "MAC Address not defined in EDS");
    } else {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Boot, "MAC Address: 0x%lx%lx",
                static_cast<unsigned long>((mac >> 32) & 0xFFFFU), static_cast<unsigned long>(mac & 0xFFFFFFFFU));
    }

    VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Boot, "Version%s: %s", "", FIRMWARE_VERSION);
    std::snprintf(m_firmware_version, sizeof(m_firmware_version), "%s", FIRMWARE_VERSION);

    FormatFpgaVersion(m_control_fpga_version, m_control_fpga.GetType(), m_control_fpga.GetVersion());
    VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Boot, "Control Board FPGA Version: %s", m_control_fpga_version);

    FillConnectorUsage();
}

std::uint32_t CSystemInfo::SerialNumberFromText(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    std::uint64_t number = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            continue;
        }
        number = number * 10U + static_cast<std::uint64_t>(*c - '0');
        if (number > std::numeric_limits<std::uint32_t>::max()) {
            return 0;
        }
    }
    return static_cast<std::uint32_t>(number);
}

void CSystemInfo::LoadControlFactory(CFlashDriver* file_factory)
{
    m_file_factory = file_factory;
    std::unique_ptr<IFile> file = OpenControlBoardFile(file_factory, CONTROL_FACTORY_FILE);
    if (!file) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed opening %s file", CONTROL_FACTORY_FILE);
        Fail(STATUS_CONTROL_FACTORY);
        return;
    }
    CParameterFileReader reader(SYSTEM_INFO_READ_BUFFER_SIZE);
    RecordCallback callback = MakeCallback(m_control_factory);
    if (reader.Read(*file, callback, false) != STATUS_SUCCESS) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed reading %s file", CONTROL_FACTORY_FILE);
        Fail(STATUS_CONTROL_FACTORY);
    }
    // A description under the former name "MAC" moves it to "MACAddress" and
    // is written back once.
    CEdsParameterMacAddress& former = m_control_factory.FormerMac();
    if (former.GetValue() == CControlFactoryParams::DEFAULT_MAC_ADDRESS) {
        m_control_factory.ForgetFormerMacItem();
    } else {
        const std::uint8_t* bytes = former.GetValuePtr();
        (void)m_control_factory.MacAddress().SetFromRecord(ParamType::MacAddress, former.GetSize(), bytes);
        std::uint8_t default_bytes[6];
        for (int i = 0; i < 6; ++i) {
            default_bytes[i] = static_cast<std::uint8_t>(CControlFactoryParams::DEFAULT_MAC_ADDRESS >> (8 * i));
        }
        (void)former.SetFromRecord(ParamType::MacAddress, sizeof(default_bytes), default_bytes);
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Info, "Update the control board factory EDS");
        m_control_factory.ForgetFormerMacItem();
        if (ProgramControlFactory() != STATUS_SUCCESS) {
            VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed to update the control board factory EDS");
            Fail(STATUS_CONTROL_FACTORY);
        }
    }
}

void CSystemInfo::CheckControlBoard()
{
    const std::uint8_t drive_type = GetDriveType();
    const std::uint16_t fpga_type = m_control_fpga.GetType();
    bool type_ok = false;
    switch (drive_type) {
    case 1:
    case 3:
    case 5:
    case 7: type_ok = fpga_type == 40; break;
    case 2: type_ok = fpga_type == 30; break;
    default: break;
    }
    if (!type_ok) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "CB Fpga: Drive Type [0x%02x], Programmed Type [0x%04X]",
                drive_type, fpga_type);
        Fail(STATUS_CONTROL_CHECK);
    }

    std::uint16_t version = 0;
    if (!IsSupportedFpgaVersion(m_control_fpga.GetVersion(), version)) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error,
                "CB FPGA version mismatch: FPGA Version (FPGA EDS = 0x%04X different than FPGA topchip = 0x%04X)",
                version, SUPPORTED_FPGA_VERSION);
        Fail(STATUS_CONTROL_CHECK);
    }

    struct SCountCheck
    {
        std::size_t board;
        std::uint8_t fpga;
        const char* message;
    };
    const SCountCheck counts[] = {
        {m_control_factory.DigitalIo().GetCount(), m_control_fpga.GetIoBitCount(),
         "CB EDS parameter mismatch: DIO bits (Factory=%d greater than FPGA=%d)"},
        {m_control_factory.AnalogInputs().GetCount(), m_control_fpga.GetAnalogInputCount(),
         "CB EDS parameter mismatch: AIN Count (Factory=%d greater than FPGA=%d)"},
        {m_control_factory.AnalogOutputs().GetCount(), m_control_fpga.GetAnalogOutputCount(),
         "CB EDS parameter mismatch: AOUT Count (Factory=%d greater than FPGA=%d)"},
    };
    for (const SCountCheck& check : counts) {
        if (check.board != 0 && check.board > check.fpga) {
            VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, check.message, static_cast<int>(check.board),
                    static_cast<int>(check.fpga));
            Fail(STATUS_CONTROL_CHECK);
        }
    }

    CheckFeedbackRecords();

    const std::size_t fans = m_control_factory.Fans().GetCount();
    if (fans != 0 && m_control_fpga.GetFan() != 1) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "CB EDS parameter mismatch: Fan (Factory=%d greater than FPGA=%d)",
                static_cast<int>(fans), static_cast<int>(m_control_fpga.GetFan()));
    }
}

void CSystemInfo::CheckFeedbackRecords()
{
    CFeedbackCfgGroup& feedback = m_control_factory.Feedback();
    const std::uint8_t channels = m_control_fpga.GetFeedbackCount();
    if (feedback.GetCount() > channels) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error,
                "CB EDS parameter mismatch: Feedback Count (Factory=%d greater than FPGA=%d)",
                static_cast<int>(feedback.GetCount()), static_cast<int>(channels));
        Fail(STATUS_CONTROL_CHECK);
        return;
    }
    const std::vector<std::uint64_t>& selection = m_control_fpga.GetFeedbackSelection();
    if (selection.empty()) {
        return;
    }
    const char* model = m_control_factory.ModelNumber().GetText();
    const bool dual = std::strlen(model) > 6 && model[6] == 'D';
    for (std::size_t i = 0; i < feedback.GetCount(); ++i) {
        SFeedbackConfig& record = feedback.GetRecord(i);
        const std::uint16_t id = record.Id.Get();
        if (id > channels || id > selection.size()) {
            VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error,
                    "CB EDS parameter mismatch: Feedback Id (Factory=%d greater than FPGA=%d)", static_cast<int>(id),
                    static_cast<int>(channels));
            Fail(STATUS_CONTROL_CHECK);
            return;
        }
        if (!feedback.AreCircuitTypesGiven()) {
            std::uint64_t mask = 0x2;
            if (dual && id >= 1 && id <= 4) {
                mask = 0xBE00600000000002ULL;
            } else if (dual && id == 5) {
                mask = 0xBE00060480006802ULL;
            } else if (id == 1 || id == 2) {
                mask = 0xBE00600000000002ULL;
            } else if (id == 3) {
                mask = 0xBE000317C0307C02ULL;
            } else if (id == 4) {
                mask = 0xBE00000000006802ULL;
            } else if (id == 5) {
                mask = 0xBE00001480006802ULL;
            }
            CFeedbackCfgGroup::SetTypesSupported(record, mask);
        }
        CFeedbackCfgGroup::SetTypesSupported(record,
                                             record.TypesSupported & (selection[id - 1] | ALWAYS_SUPPORTED_TYPES));
    }
}

void CSystemInfo::FillConnectorUsage()
{
    for (std::size_t i = 0; i < TRACKED_CONNECTORS.size(); ++i) {
        const std::uint8_t connector = TRACKED_CONNECTORS[i];
        bool used = false;
        for (const SDigitalIoConfig& io : m_control_factory.DigitalIo()) {
            used = used || io.ConnectorId == connector;
        }
        for (const SFeedbackConfig& feedback : m_control_factory.Feedback()) {
            used = used || feedback.ConnectorId == connector;
        }
        m_connector_used[i] = used;
    }
}

bool CSystemInfo::IsConnectorUsed(std::uint8_t connector) const
{
    for (std::size_t i = 0; i < TRACKED_CONNECTORS.size(); ++i) {
        if (TRACKED_CONNECTORS[i] == connector) {
            return m_connector_used[i];
        }
    }
    return false;
}

void CSystemInfo::InitPowerBoard(CFlashDriver* file_factory, IPowerBoardFiles* power_board)
{
    m_file_factory = file_factory;
    m_power_board = power_board;
    LoadPowerFile(POWER_FACTORY_FILE, STATUS_POWER_FACTORY, m_power_factory, true);
    m_power_updateable.Fans().SetFanCount(static_cast<std::uint8_t>(m_power_factory.Fans().GetFanCount()));
    const CTemperatureSensorCfgGroup& sensors = m_power_factory.TempSensors();
    m_power_updateable.TempSensors().InitFromFactory(sensors.GetCount(), sensors.GetIds());
    LoadPowerFile(POWER_UPDATEABLE_FILE, STATUS_POWER_UPDATEABLE, m_power_updateable, false);
    m_power_updateable.ApplyUpdateableDefaults();
}

void CSystemInfo::LoadPowerFile(const char* name, std::uint32_t bit, CEdsParamsBase& set, bool factory)
{
    RecordCallback callback = MakeCallback(set);
    // Without the power board's files the description is looked for on the
    // control board only.
    if (m_power_board != nullptr && ReadPowerBoardFile(name, *m_power_board, callback)) {
        return;
    }
    bool done = false;
    std::unique_ptr<IFile> file = OpenControlBoardFile(m_file_factory, name);
    if (!file) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error,
                factory ? "Failed opening %s file from Control Board" : "Failed opening %s file", name);
    } else {
        CParameterFileReader reader(SYSTEM_INFO_READ_BUFFER_SIZE);
        done = reader.Read(*file, callback, false) == STATUS_SUCCESS;
        if (!done) {
            VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error,
                    factory ? "Failed reading %s file from Control Board" : "Failed reading %s file", name);
        }
    }
    if (!done) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed to locate %s on any board", name);
        Fail(bit);
    }
}

bool CSystemInfo::ReadPowerBoardFile(const char* name, IPowerBoardFiles& power_board,
                                     CParameterFileReader::CCallbackBase& callback)
{
    EStatus status = power_board.BeginFileAccess();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Begin file access error: %d", static_cast<int>(status));
        return false;
    }
    std::vector<std::uint8_t> content;
    status = power_board.ReadFile(name, content);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "File write error: %d", static_cast<int>(status));
        (void)power_board.EndFileAccess();
        return false;
    }
    status = power_board.EndFileAccess();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "End file access error: %d", static_cast<int>(status));
        return false;
    }
    CParameterFileReader reader(SYSTEM_INFO_READ_BUFFER_SIZE);
    if (reader.ParseBuffer(content.data(), static_cast<std::uint32_t>(content.size()), callback) != STATUS_SUCCESS) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Info, "Failed reading %s file from Power Board", name);
        return false;
    }
    return true;
}

void CSystemInfo::LoadPowerFpgaDescription(bool fallback)
{
    CParameterFileReader reader(SYSTEM_INFO_READ_BUFFER_SIZE);
    RecordCallback callback = MakeCallback(m_power_fpga);
    if (reader.ReadFromDevice(*m_power_fpga_window, callback) != STATUS_SUCCESS) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed reading Power Board FPGA EDS");
        Fail(STATUS_POWER_FPGA);
    }
    char (&text)[TEXT_SIZE] = fallback ? m_power_fpga_fallback_version : m_power_fpga_version;
    FormatFpgaVersion(text, m_power_fpga.GetType(), m_power_fpga.GetVersion());
    VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Info,
            fallback ? "Power Board Fallback FPGA Version: %s" : "Power Board FPGA Version: %s", text);
    if (m_power_board == nullptr) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error,
                fallback ? "m_power_board_flash_driver (fallback) is nullptr" : "m_power_board_flash_driver is nullptr");
        return;
    }
    m_power_board->MarkImagePresent(fallback ? "FpgaPowerFallback" : "FpgaPowerOperational");
}

void CSystemInfo::CheckPowerBoard()
{
    if ((m_power_fpga.GetType() & POWER_CHECKS_OFF_BITS) != 0) {
        return;
    }
    std::uint16_t version = 0;
    if (!IsSupportedFpgaVersion(m_power_fpga.GetVersion(), version)) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error,
                "PB FPGA version mismatch: FPGA Version (FPGA EDS = 0x%04X different than FPGA topchip = 0x%04X)",
                version, SUPPORTED_FPGA_VERSION);
        Fail(STATUS_POWER_CHECK);
    }
    const std::size_t fans = m_power_factory.Fans().GetFanCount();
    if (fans != 0 && m_power_fpga.GetFan() != 1) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "PB EDS parameter mismatch: Fan (Factory=%d greater than FPGA=%d)",
                static_cast<int>(fans), static_cast<int>(m_power_fpga.GetFan()));
        Fail(STATUS_POWER_CHECK);
    }
    if (m_power_factory.GetRegenFitted() > m_power_fpga.GetRegen()) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "PB EDS parameter mismatch: Regen (Factory=%d greater than FPGA=%d)",
                static_cast<int>(m_power_factory.GetRegenFitted()), static_cast<int>(m_power_fpga.GetRegen()));
        Fail(STATUS_POWER_CHECK);
    }
    if (m_power_updateable.GetInRushOn() != 0 && m_power_fpga.GetInrush() == 0 && m_power_fpga.GetInrushPwm() == 0) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "PB EDS parameter mismatch: Inrush (Factory=%d greater than FPGA=%d)",
                1, 0);
        Fail(STATUS_POWER_CHECK);
    }
    // Feature codes other than these have no current-loop requirement.
    const std::uint32_t features = m_power_factory.GetFeatures();
    int needed = -1;
    switch (features) {
    case 0:
    case 1:
    case 8: needed = 1; break;
    case 2: needed = 2; break;
    case 4: needed = 0; break;
    default: break;
    }
    if (needed > m_power_fpga.GetCurrentLoopCount()) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error,
                "PB EDS parameter mismatch: Current Loop (Factory Features=%d CL count %d greater than FPGA=%d)",
                static_cast<int>(features), needed, static_cast<int>(m_power_fpga.GetCurrentLoopCount()));
        Fail(STATUS_POWER_CHECK);
    }
    const auto brakes = static_cast<std::uint8_t>(m_power_fpga.GetBrakeCount() + m_control_fpga.GetBrakeCount());
    if (m_control_factory.GetBrakeCount() > brakes) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "EDS parameter mismatch: Brake Count (System=%d greater than FPGA=%d)",
                static_cast<int>(m_control_factory.GetBrakeCount()), static_cast<int>(brakes));
        Fail(STATUS_CONTROL_CHECK);
    }
}

EStatus CSystemInfo::PrintControlBoardFile(const char* name, CFlashDriver* file_factory,
                                           CParameterFileReader::CCallbackBase& printer)
{
    const std::uint32_t bit = std::strcmp(name, POWER_FACTORY_FILE) == 0       ? STATUS_POWER_FACTORY
                              : std::strcmp(name, POWER_UPDATEABLE_FILE) == 0 ? STATUS_POWER_UPDATEABLE
                                                                               : STATUS_CONTROL_FACTORY;
    std::unique_ptr<IFile> file = OpenControlBoardFile(file_factory, name);
    if (!file) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed opening %s file", name);
        Fail(bit);
        return CmdStatus::UnknownFault;
    }
    CParameterFileReader reader(SYSTEM_INFO_READ_BUFFER_SIZE);
    const EStatus status = reader.Read(*file, printer, false);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed reading %s file", name);
        Fail(bit);
    }
    return status;
}

EStatus CSystemInfo::PrintPowerBoardFile(const char* name, IPowerBoardFiles* power_board,
                                         CParameterFileReader::CCallbackBase& printer)
{
    return power_board != nullptr && ReadPowerBoardFile(name, *power_board, printer) ? STATUS_SUCCESS : CmdStatus::UnknownFault;
}

EStatus CSystemInfo::ProgramControlFactory()
{
    if (m_file_factory == nullptr) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Control board flash driver is not valid.");
        // Nothing was written: the caller learns it.
        return CmdStatus::UnknownFault;
    }
    CParameterFileWriter writer;
    EStatus status = writer.WriteHeader(1);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed opening CParameterFileWriter object");
        return status;
    }
    status = m_control_factory.WriteFactoryDescription(writer);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed programming EDS file using CParameterFileWriter object");
        return status;
    }
    std::unique_ptr<IFile> file = IFileFactory::CreateFile(*m_file_factory, CONTROL_FACTORY_FILE);
    if (!file) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed opening ParamCtrlFactory flash file");
        return CmdStatus::InvalidData;
    }
    status = writer.WriteFile(*file, false);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed saving ParamCtrlFactory flash file");
    }
    return status;
}

namespace {

template <typename Set>
EStatus ProgramPowerSet(IPowerBoardFiles* power_board, Set& set, const char* name, const char* failure)
{
    if (power_board == nullptr) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Power board flash driver is not valid.");
        // Nothing was written: the caller learns it.
        return CmdStatus::UnknownFault;
    }
    CParameterFileWriter writer;
    EStatus status = writer.WriteHeader(1);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed opening CParameterFileWriter object");
        return status;
    }
    status = set.WriteDescription(writer);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "Failed programming EDS file using CParameterFileWriter object");
        return status;
    }
    status = power_board->WriteParameterFile(name, writer);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(CSystemInfo::SOURCE_PATH, Log::Thread, Log::Error, "%s", failure);
    }
    return status;
}

}  // namespace

EStatus CSystemInfo::ProgramPowerFactory()
{
    return ProgramPowerSet(m_power_board, m_power_factory, POWER_FACTORY_FILE,
                           "Failed saving ParamPowerFactory flash file");
}

EStatus CSystemInfo::ProgramPowerUpdateable()
{
    return ProgramPowerSet(m_power_board, m_power_updateable, POWER_UPDATEABLE_FILE,
                           "Failed saving ParamPowerUpdateable flash file");
}

std::uint8_t CSystemInfo::GetDriveType() const
{
    switch (m_control_factory.GetFeatureSelection()) {
    case 1: return 4;
    case 16: return 1;
    case 18: return 2;
    case 20: return 5;
    case 24: return 3;
    case 32: return 6;
    case 80: return 7;
    case 144: return 8;
    default: return 0;
    }
}

std::uint8_t CSystemInfo::FieldbusTypeFromFeatures(std::uint32_t features) const
{
    switch (features & 0xCFU) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 4;
    case 8: return 3;
    case 64: return 5;
    case 128: return 6;
    case 15: {
        const std::uint8_t drive_type = GetDriveType();
        return drive_type == 2 ? 2 : drive_type == 3 ? 3 : 0;
    }
    default: return 0;
    }
}

std::uint8_t CSystemInfo::GetFieldbusType() const
{
    if (CHwInterface::s_startup_override[1] != 0) {
        return 0;
    }
    return FieldbusTypeFromFeatures(m_control_factory.GetFeatureSelection());
}

bool CSystemInfo::IsPositionIndexer() const
{
    const std::uint32_t features = m_control_factory.GetFeatureSelection();
    if ((features & 0x1FU) == 0x1FU) {
        const std::uint8_t drive_type = GetDriveType();
        return drive_type >= 1 && drive_type <= 3;
    }
    return (features & 0x10U) != 0;
}

bool CSystemInfo::IsBoardTypeTwoToFour() const
{
    return CControlFactoryParams::IsDriveBoardType(m_control_factory.GetBoardType());
}

bool CSystemInfo::IsBoardTypeThree() const
{
    return m_control_factory.GetBoardType() == CControlFactoryParams::BOARD_TYPE_LINE_UP;
}

std::uint8_t CSystemInfo::GetCompareCount() const
{
    return m_control_factory.GetBoardType() == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY
               ? 0
               : m_control_fpga.GetCompareCount();
}

std::uint16_t CSystemInfo::GetAdjustedRegenLow() const
{
    const std::uint16_t regen_low = m_power_updateable.GetRegenLow();
    const std::uint16_t regen_high = m_power_updateable.GetRegenHigh();
    const std::uint16_t nominal = m_power_factory.GetVBusAcNominal();
    // Without a nominal mains voltage (not given, or 0) the threshold is not scaled.
    const double ratio =
        nominal == CPowerFactoryParams::NOT_SET || nominal == 0 ? 1.0 : static_cast<double>(m_mains_voltage) / nominal;
    const auto candidate = static_cast<std::uint16_t>(static_cast<std::uint32_t>(regen_low * ratio));
    const auto floor = static_cast<std::uint16_t>(regen_low - regen_high + REGEN_LOW_MARGIN);
    return candidate > floor ? candidate : floor;
}

std::uint16_t CSystemInfo::GetFanTempSensor(std::uint8_t board, std::size_t fan_index) const
{
    VRX_ASSERT_AT(board <= 1, CSystemInfo::SOURCE_PATH, __LINE__);
    return board == 0 ? m_control_factory.Fans().GetFanTempSensors(fan_index)
                      : m_power_updateable.Fans().GetFanTempSensors(fan_index);
}

const SFeedbackConfig* CSystemInfo::FindFeedback(std::uint16_t id) const
{
    for (const SFeedbackConfig& record : m_control_factory.Feedback()) {
        if (record.Id.Get() == id) {
            return &record;
        }
    }
    return nullptr;
}

std::vector<std::int16_t> CSystemInfo::GetSupportedFeedbackTypes(std::uint16_t feedback_id) const
{
    std::vector<std::int16_t> types{-1};
    if (const SFeedbackConfig* record = FindFeedback(feedback_id)) {
        for (std::uint16_t type : record->Types) {
            types.push_back(static_cast<std::int16_t>(type));
        }
    }
    if (feedback_id <= m_control_fpga.GetEmmCount()) {
        types.insert(types.end(), std::begin(ADAPTER_FEEDBACK_TYPES), std::end(ADAPTER_FEEDBACK_TYPES));
    }
    return types;
}

std::vector<SEeoConfig> CSystemInfo::GetEncoderOutputChannels()
{
    const std::vector<SEeoConfig>& board = GetControlFactoryParams().Eeo().GetRecords();
    std::vector<SEeoConfig> channels(board.begin(), board.end());
    for (const CSmartFeedbackAdapter* adapter : m_adapters) {
        channels.push_back(adapter->GetEeoItem());
    }
    return channels;
}
