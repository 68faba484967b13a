#include "CSmartFeedbackAdapter.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "AssertException.h"
#include "CActionCommand.h"
#include "CCharBuf.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CExternalModuleMaster.h"
#include "CFpgaCyclicDouble.h"
#include "CFpgaDigitalIO.h"
#include "CFpgaExternalModuleMaster.h"
#include "CFpgaFaults.h"
#include "CFpgaGeneralPurposeDouble.h"
#include "CGetCommandData.h"
#include "CIndex.h"
#include "CInfoCommand.h"
#include "CModuleMasterFiles.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CSystemInfo.h"
#include "DriveOperational.h"
#include "CmdStatus.h"
#include "HwEdsCommands.h"
#include "Log.h"
#include "NvParameterActivity.h"

namespace {

constexpr const char* SFA_LOG_PATH = "platform/zynq/zynq_lib/src/CSmartFeedbackAdapter";
constexpr const char* SFA_DEBUG_CLASS = "CSmartFeedbackAdapter";

// High attribute word of the keywords.
constexpr std::uint32_t SFA_NO_RETURN_VALUE = 0x20;
constexpr std::uint32_t SFA_NOT_LISTED = static_cast<std::uint32_t>(ATT_NOLIST >> 32);
constexpr std::uint32_t SFA_HIDDEN_BELOW_LEVEL_2 = static_cast<std::uint32_t>(ATT_PRODUCTION >> 32);
constexpr std::uint32_t SFA_REFUSED_AT_LEVEL_0 = static_cast<std::uint32_t>(ATT_MAINTAINER >> 32);
constexpr std::uint32_t SFA_HIDDEN_UNLESS_LEVEL_3 = static_cast<std::uint32_t>(ATT_SUPERUSER >> 32);
// The time-out extension of SFA#.CMD, as of the channels' FB#.CMD.
constexpr std::uint8_t SFA_CMD_EXTENDED_TIMEOUT_SECONDS = 5;
constexpr std::uint32_t SFA_ADAPTER_ENABLE_BIT = 1;
constexpr std::uint32_t SFA_CYCLIC_READ_FIELD = 0xF;
constexpr std::uint32_t SFA_CYCLIC_WRITE_FIELD = 0xF00;
constexpr std::uint8_t SFA_CYCLIC_WRITE_TABLE_SIZE = 16;
constexpr std::uint32_t SFA_CAPTURE_ARM_SET = 0x213;
constexpr std::uint32_t SFA_CAPTURE_ARM_CLEAR = 0x3D20;
constexpr std::uint32_t SFA_CAPTURE_ENABLE = 1;
constexpr std::uint16_t SFA_CYCLIC_WORDS_PER_ADAPTER = 16;
constexpr std::uint16_t SFA_CYCLIC_CURRENT_POSITION = 100;
// The adapters' feedback records start at byte 200 of the cyclic read area.
constexpr std::uint16_t SFA_CYCLIC_RECORD_FIRST_WORD = 100;
constexpr std::uint16_t SFA_CYCLIC_RECORD_ADAPTERS = 2;
const CSmartFeedbackAdapter::CyclicRecord SFA_ZERO_CYCLIC_RECORD{};

const CSmartFeedbackAdapter::CyclicRecord* SfaCyclicRecord(CFpgaCyclicDouble& cyclic, std::uint16_t instance)
{
    if (instance == 0 || instance > SFA_CYCLIC_RECORD_ADAPTERS) {
        return &SFA_ZERO_CYCLIC_RECORD;
    }
    std::uint16_t* first = cyclic.ReadAreaPointer() + SFA_CYCLIC_RECORD_FIRST_WORD +
                           SFA_CYCLIC_WORDS_PER_ADAPTER * (instance - 1U);
    return reinterpret_cast<const CSmartFeedbackAdapter::CyclicRecord*>(first);
}
// Adapters 1 and 2 drive encoder-output channels 3 and 4 on the connector of
// the feedback they serve; any further adapter names channel 1 and no
// connector. The three signal lines are always the adapter's DIOs 1, 2, 3.
SEeoConfig ConnectorDescriptor(std::uint16_t instance, std::uint8_t connector)
{
    constexpr std::uint16_t FIRST_ADAPTER_CHANNEL = 3;
    const bool known = instance == 1 || instance == 2;
    SEeoConfig descriptor;
    descriptor.Id = CId(known ? static_cast<std::uint16_t>(FIRST_ADAPTER_CHANNEL + instance - 1U) : 1U);
    descriptor.ConnectorId = known ? connector : 0;
    descriptor.AId = 1;
    descriptor.BId = 2;
    descriptor.ZId = 3;
    return descriptor;
}
constexpr std::uint32_t SFA_TIME_TICKS_PER_COUNT = 1562;
constexpr std::uint32_t SFA_FULL_SCALE_READING = 65535;
constexpr std::uint32_t SFA_FULL_SCALE_MARGIN = 100;
constexpr float SFA_RESISTOR_OHMS = 2210.0F;
constexpr std::uint32_t SFA_NO_RESISTANCE = 0xFFFFFFFFU;
// The version check: the high half of "VER" masked like this must be 0,
// 0x1000 or have its top four bits set.
constexpr std::uint32_t SFA_VERSION_MASK = 0xFF00;
constexpr std::uint32_t SFA_VERSION_EXPECTED = 0x1000;
constexpr std::uint32_t SFA_VERSION_TOP_BITS = 0xF000;
constexpr std::uint32_t SFA_SOFT_FAULT_KNOWN = 1;
constexpr std::uint32_t SFA_CB_COMMUNICATION = 1;
constexpr std::uint32_t SFA_CB_OVER_CURRENT = 2;

// SFA#.PRINTEDS: lists (read) or prints (write 0 factory, 1 FPGA) a description.
class SfaPrintEdsCommand : public CCommand
{
public:
    SfaPrintEdsCommand(CSfaEdsParams& eds, std::uint16_t instance)
        : CCommand(CCommandList::AUTOMATIC_ID, "SFA#.PRINTEDS", instance, ATT_INT8 | ATT_GROUPED,
                   SFA_NO_RETURN_VALUE | SFA_HIDDEN_BELOW_LEVEL_2, FieldbusDataType::Info),
          m_eds(eds)
    {
    }
    // Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override
    {
        if (request.output == nullptr) {
            return CmdStatus::UnknownFault;
        }
        CCharBuf& out = *request.output;
        switch (request.operation) {
        case CmdOperation::Read:
            out << std::uint32_t{0} << " = SFA Factory EDS \r\n" << std::uint32_t{1} << " = SFA FPGA EDS \r\n";
            return STATUS_SUCCESS;
        case CmdOperation::Write:
            if (request.value == 0) {
                return m_eds.PrintFactoryEds(out);
            }
            if (request.value == 1) {
                return m_eds.PrintFpgaEds(out);
            }
            return CmdStatus::AboveMaximum;
        default: return CmdStatus::InvalidData;
        }
    }

private:
    CSfaEdsParams& m_eds;
};

// SFA#.EDSPARAM: the description keyword over the adapter's factory description only.
class SfaEdsParamCommand : public HwEdsParamCommand
{
public:
    SfaEdsParamCommand(CSystemInfo& info, CSfaEdsParams& eds, std::uint16_t instance)
        : HwEdsParamCommand(info, CCommandList::AUTOMATIC_ID, "SFA#.EDSPARAM", instance, SFA_HIDDEN_BELOW_LEVEL_2),
          m_eds(eds)
    {
    }
    // Runs on service_thread.
    EStatus AccessFile(std::int64_t file_number, const SEdsTextRequest& request, CCharBuf& reply) override
    {
        if (file_number != 0) {
            VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Error, "Invalid file number %lld",
                    static_cast<long long>(file_number));
            return CmdStatus::InvalidData;
        }
        return m_eds.Factory().AccessByText(request, reply);
    }

private:
    CSfaEdsParams& m_eds;
};

// SFA#.PROGRAMEDS: writes the factory description back into the adapter's flash.
class SfaProgramEdsCommand : public CCommand
{
public:
    SfaProgramEdsCommand(CSystemInfo& info, CSmartFeedbackAdapter& adapter)
        : CCommand(CCommandList::AUTOMATIC_ID, "SFA#.PROGRAMEDS", adapter.GetId(),
                   ATT_INT8 | ATT_WRITEONLY | ATT_GROUPED, SFA_HIDDEN_BELOW_LEVEL_2),
          m_info(info),
          m_adapter(adapter)
    {
    }
    // Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override
    {
        if (request.operation != CmdOperation::Write) {
            return CmdStatus::InvalidData;
        }
        if (m_info.IsWriteLocked()) {
            return STATUS_LOCKED;
        }
        if (request.value != 0) {
            return CmdStatus::AboveMaximum;
        }
        return m_adapter.GetEdsParams().ProgramEds(m_adapter.GetFlash());
    }

private:
    static constexpr EStatus STATUS_LOCKED = CmdStatus::EdsLocked;
    CSystemInfo& m_info;
    CSmartFeedbackAdapter& m_adapter;
};

// SFA#.CMD: a raw command on the adapter's feedback module through a
// temporary feedback device of type none.
class SfaCmdCommand : public CCommand
{
public:
    SfaCmdCommand(CSmartFeedbackAdapter& adapter)
        : CCommand(CCommandList::AUTOMATIC_ID, "SFA#.CMD", adapter.GetId(), ATT_INFO | ATT_GROUPED,
                   SFA_REFUSED_AT_LEVEL_0, FieldbusDataType::Info),
          m_adapter(adapter)
    {
        SetExtendedTimeout(SFA_CMD_EXTENDED_TIMEOUT_SECONDS);
    }
    // Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override
    {
        return m_adapter.RunRawCommand(request);
    }

private:
    CSmartFeedbackAdapter& m_adapter;
};

template <typename F>
std::shared_ptr<CActionCommandData> SfaAction(CSmartFeedbackAdapter* adapter, F function)
{
    return std::make_shared<CSimpleActionCommandData<CSmartFeedbackAdapter>>(adapter, function);
}

}  // namespace

CSmartFeedbackAdapter::CSmartFeedbackAdapter(CExternalModuleMaster& master, CFpgaGeneralPurposeDouble& fpga,
                                             CFpgaCyclicDouble& cyclic, CFpgaFaults& faults, std::uint8_t connector)
    : m_master(master),
      m_instance(master.GetFpgaModuleMaster().GetInstance()),
      m_fpga(fpga),
      m_cyclic(cyclic),
      m_fpga_faults(faults),
      m_feedback_window(master, 0, FEEDBACK_WINDOW),
      m_feedback_data_window(master, 0, FEEDBACK_DATA_WINDOW),
      m_motor_temperature_window(master, 0, MOTOR_TEMPERATURE_WINDOW),
      m_digital_io_window(master, 0, DIGITAL_IO_WINDOW),
      m_capture_window(master, 0, CAPTURE_WINDOW),
      m_housekeeping_window(master, 0, HOUSEKEEPING_WINDOW),
      m_description_window(master, 0, DESCRIPTION_WINDOW),
      m_top_window(master, 0, TOP_WINDOW),
      m_feedback(static_cast<std::uint16_t>(m_instance - 1U), m_feedback_window, m_feedback_data_window),
      m_fault_decoder(master, fpga, m_instance),
      m_dio_manager(std::make_unique<CDigitalIoManager>(CFpgaDigitalIO(m_digital_io_window, cyclic),
                                                        CDigitalIoManager::NO_ENABLE_BIT, 0)),
      m_cyclic_base(static_cast<std::uint16_t>(SFA_CYCLIC_WORDS_PER_ADAPTER * (m_instance - 1U))),
      m_cyclic_record(SfaCyclicRecord(cyclic, m_instance)),
      m_housekeeping(m_housekeeping_window),
      m_flash_window(fpga, CIndex(static_cast<std::uint16_t>(m_instance - 1U)), FLASH_INTERFACE_OFFSET),
      m_flash_interface(m_flash_window),
      m_flash(master, m_flash_interface),
      m_eds(master, m_flash),
      m_connector_descriptor(ConnectorDescriptor(m_instance, connector))
{
    if (m_instance == 0 || m_instance > 255) {
        throw CIdAssertException();
    }
    (void)m_flash.RegisterReconfigureObserver(
        [this](CModuleMasterFlash::ReconfigureType type) { OnReconfigured(type); });
    m_flash.GetFileTable() = {{CSfaEdsParams::FALLBACK_FILE, 0x90000, 0, 0},
                              {CSfaEdsParams::OPERATIONAL_FILE, 0x90000, 0x90000, 0},
                              {CSfaEdsParams::FACTORY_FILE, 0x10000, 0x1E0000, 0},
                              {"ParamSfaUpdateable", 0x10000, 0x1F0000, 0}};
    const auto number = static_cast<std::uint8_t>(m_instance);
    CDebugVariable::RegisterIndexed(SFA_DEBUG_CLASS, number, "m_faults", &m_faults);
    CDebugVariable::RegisterIndexed(SFA_DEBUG_CLASS, number, "m_initialized", &m_initialized);
    CDebugVariable::RegisterIndexed(SFA_DEBUG_CLASS, number, "m_download_on_init", &m_download_on_init);
}

// The connector goes before the DIO manager whose channels it holds.
CSmartFeedbackAdapter::~CSmartFeedbackAdapter()
{
    m_x41_connector = nullptr;
    m_connector.reset();
}

EStatus CSmartFeedbackAdapter::RunRawCommand(CCommandRequest& request)
{
    return m_raw_command ? m_raw_command(m_feedback, request) : CmdStatus::UnknownFault;
}

bool CSmartFeedbackAdapter::IsLinkUp() const { return m_master.IsLinkUp(); }

EStatus CSmartFeedbackAdapter::WriteRegister32(std::uint32_t offset, std::uint32_t value)
{
    return m_feedback.WriteRegister32(offset, value);
}


void CSmartFeedbackAdapter::SetAvailableImage(bool warning, const char* version, const std::uint8_t* data,
                                              std::uint32_t length)
{
    m_available_warning = warning ? 1 : 0;
    m_available_version.fill('\0');
    if (version != nullptr) {
        std::strncpy(m_available_version.data(), version, m_available_version.size() - 1);
    }
    m_available_image = data;
    m_available_length = length;
}

std::uint32_t CSmartFeedbackAdapter::SfaFaultRegister() const
{
    return SFA_FAULT_REGISTER_1 + 4U * (m_instance - 1U);
}

std::uint32_t& CSmartFeedbackAdapter::ControlBoardFaultWord() const
{
    // The register image holds the words of the first two adapters.
    static std::uint32_t none = 0;
    const std::size_t word = CFpgaFaults::SOFT_FAULT_EMM_1 + m_instance - 1U;
    if (word >= CFpgaFaults::IMAGE_WORDS) {
        none = 0;
        return none;
    }
    return CFpgaFaults::RegisterImage()[word];
}

EStatus CSmartFeedbackAdapter::Initialize()
{
    if (!IsDriveOperational() || !NvParameters::IsNoLoadOrSaveRunning()) {
        return CmdStatus::UnknownFault;
    }
    if (m_initialized == 0) {
        const EStatus status = InitializeDevice();
        if (status != STATUS_SUCCESS) {
            VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Info, "Failing initializing SFA, Downloading FPGA");
            return m_download_on_init != 0 ? DownloadFpgaAndInitializeDevice() : status;
        }
    }
    if (m_download_on_init == 0) {
        return STATUS_SUCCESS;
    }
    const char* installed = m_eds.GetInstalledVersion();
    if (std::strncmp(installed, m_available_version.data(), CSfaEdsParams::VERSION_SIZE) == 0) {
        return STATUS_SUCCESS;
    }
    VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Info,
            "CB-Flash SFA Fpga version [%s] different from installed [%s]. Downloading CB-Flash version",
            m_available_version.data(), installed);
    return DownloadFpgaAndInitializeDevice();
}

EStatus CSmartFeedbackAdapter::InitializeDevice()
{
    for (CModuleMasterFlash::SFileEntry& entry : m_flash.GetFileTable()) {
        entry.valid = 0;
    }
    (void)ShutDown();
    IFpgaModuleMaster& emm = m_master.GetFpgaModuleMaster();
    m_fpga.SetBits32(emm.GetBase() + CFpgaExternalModuleMaster::ADAPTER_ENABLE, SFA_ADAPTER_ENABLE_BIT);
    EStatus status = InitializeEmmCommunication(CONNECT_TIMEOUT_MS);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = m_eds.ReadFpgaInfo();
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_flash.SetFpgaIdentifier(m_eds.Fpga().GetType());
    if (m_eds.Fpga().GetIcapCount() == 0) {
        status = m_flash.BeginFlashAccess();
        if (status != STATUS_SUCCESS) {
            return status;
        }
        status = m_flash.ReconfigureResident();
        if (status != STATUS_SUCCESS) {
            VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Error, "Initialize Reconfigure Resident failed %d",
                    static_cast<int>(status));
            return status;
        }
        if (m_eds.Fpga().GetFlashCount() == 0) {
            VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Error, "Flash interface not supported by FPGA");
            return CmdStatus::UnknownFault;
        }
    }
    status = m_flash.BeginFlashAccess();
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = m_flash.InitializeFlashDriver();
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = m_eds.ReadFlashEds();
    if (status != STATUS_SUCCESS) {
        m_flash.EndFlashAccess();
        return status;
    }
    status = m_flash.ReconfigureOperational();
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_master.EnableRun();
    m_initialized = 1;
    VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Debug, "SFA Initialized");
    return STATUS_SUCCESS;
}

EStatus CSmartFeedbackAdapter::InitializeEmmCommunication(std::uint16_t timeout_ms)
{
    m_emm_initialized = 0;
    const EStatus status = m_master.Connect(timeout_ms);
    if (status != STATUS_SUCCESS) {
        m_emm_initialized = 1;
        VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Warning, "Failed to initialize EMM communication, status=%d",
                static_cast<int>(status));
        return status;
    }
    m_fpga.Write32(SfaFaultRegister(), 1);
    m_emm_initialized = 1;
    return STATUS_SUCCESS;
}

void CSmartFeedbackAdapter::OnReconfigured(CModuleMasterFlash::ReconfigureType type)
{
    m_initialized = 0;
    m_flash.SetFpgaIdentifier(0);
    if (InitializeEmmCommunication(RECONFIGURE_CONNECT_TIMEOUT_MS) != STATUS_SUCCESS ||
        m_eds.ReadFpgaInfo() != STATUS_SUCCESS) {
        return;
    }
    m_flash.SetFpgaIdentifier(m_eds.Fpga().GetType());
    if (type == CModuleMasterFlash::Operational) {
        if (ConfigureDevice() != STATUS_SUCCESS) {
            return;
        }
        m_master.EnableRun();
        m_initialized = 1;
    }
    m_notifier.Notify(type != CModuleMasterFlash::Resident ? OperationalImage : OtherImage);
}

EStatus CSmartFeedbackAdapter::ConfigureDevice()
{
    IFpgaModuleMaster& emm = m_master.GetFpgaModuleMaster();
    const std::uint8_t reads = m_eds.Fpga().GetCyclicReadCount();
    const std::uint8_t writes = m_eds.Fpga().GetCyclicWriteCount();
    m_fpga.ModifyBits32(emm.GetBase() + CFpgaExternalModuleMaster::CYCLIC_COUNTS,
                        SFA_CYCLIC_READ_FIELD | SFA_CYCLIC_WRITE_FIELD,
                        (std::uint32_t{reads} & SFA_CYCLIC_READ_FIELD) | ((std::uint32_t{writes} << 8) & SFA_CYCLIC_WRITE_FIELD));
    for (std::uint8_t i = 0; i < writes && i < SFA_CYCLIC_WRITE_TABLE_SIZE; ++i) {
        m_fpga.Write32(emm.GetBase() + CFpgaExternalModuleMaster::CYCLIC_WRITE_TABLE + 4U * i, i);
    }
    const CDigitalIoCfgGroup& dios = m_eds.Factory().DigitalIo();
    if (dios.GetCount() == 0) {
        VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Error, "Digital IO config not created");
        return CmdStatus::UnknownFault;
    }
    // The connector's DIO list is collected again below.
    (void)m_dio_manager->CreateDigitalIos(dios);
    m_dio_manager->AssignConnectorToDios(CONNECTOR_NUMBER);
    if (!m_connector) {
        VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Error, "m_hw_connector is nullptr");
        return CmdStatus::UnknownFault;
    }
    return m_connector->Initialize();
}

EStatus CSmartFeedbackAdapter::DownloadFpgaAndInitializeDevice()
{
    EStatus status = m_pre_download_check();
    if (status != STATUS_SUCCESS) {
        return status;
    }
    struct SDownloading
    {
        std::uint8_t& flag;
        explicit SDownloading(std::uint8_t& f) : flag(f) { flag = 1; }
        ~SDownloading() { flag = 0; }
        SDownloading(const SDownloading&) = delete;
        SDownloading& operator=(const SDownloading&) = delete;
    } downloading(m_downloading);

    CModuleMasterFiles files(m_flash);
    status = files.BeginFileAccess();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Error, "Sfa begin file access error: %d", static_cast<int>(status));
        return status;
    }
    status = files.WriteFile(CSfaEdsParams::OPERATIONAL_FILE, m_available_image, m_available_length, nullptr);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Error, "Sfa WriteFile error: %d", static_cast<int>(status));
        const bool restored = files.WasResidentAtBegin() || m_flash.ReconfigureOperational() == STATUS_SUCCESS;
        if (restored && !files.WasAccessActiveAtBegin()) {
            m_flash.EndFlashAccess();
        }
        return status;
    }
    if (!files.WasResidentAtBegin()) {
        const EStatus reconfigured = m_flash.ReconfigureOperational();
        if (reconfigured != STATUS_SUCCESS) {
            VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Error, "Sfa end file access error: %d",
                    static_cast<int>(reconfigured));
            return reconfigured;
        }
    }
    if (!files.WasAccessActiveAtBegin()) {
        m_flash.EndFlashAccess();
    }
    VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Info, "Downloaded SFA FPGA version: %s", m_available_version.data());
    status = InitializeDevice();
    if (status == STATUS_SUCCESS) {
        m_notifier.Notify(ImageDownloaded);
    }
    return status;
}

EStatus CSmartFeedbackAdapter::ShutDown()
{
    m_initialized = 0;
    m_master.DisableRun();
    (void)m_master.DisableLink();
    IFpgaModuleMaster& emm = m_master.GetFpgaModuleMaster();
    m_fpga.ClearBits32(emm.GetBase() + CFpgaExternalModuleMaster::ADAPTER_ENABLE, SFA_ADAPTER_ENABLE_BIT);
    VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Debug, "SFA ShutDown");
    return STATUS_SUCCESS;
}

EStatus CSmartFeedbackAdapter::ClearFaults()
{
    if (!IsDriveOperational()) {
        return CmdStatus::UnknownFault;
    }
    m_fpga.Write32(SfaFaultRegister(), ControlBoardFaultWord());
    m_master.ClearFaults();
    m_eds.ClearReadFailures();
    m_flash.ClearStatusFlags();
    return ClearSoftFaults();
}

EStatus CSmartFeedbackAdapter::ClearSoftFaults()
{
    EStatus status = Initialize();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Error, "Initialize status:%d", static_cast<int>(status));
        return status;
    }
    CFpgaModule& window = m_fault_decoder.GetWindow();
    const std::uint32_t registers[] = {CSfaFpgaFaults::REG_GLOBAL_SOFT_FAULTS, CSfaFpgaFaults::REG_LINK_SOFT_FAULTS,
                                       CSfaFpgaFaults::REG_FEEDBACK_FAULTS};
    for (std::size_t i = 0; i < std::size(registers); ++i) {
        status = window.Write32(registers[i], 0xFFFFFFFFU);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Warning, "ClearSoftFaults[%d] Error:%d", static_cast<int>(i),
                    static_cast<int>(status));
            return status;
        }
    }
    return STATUS_SUCCESS;
}

void CSmartFeedbackAdapter::UpdateFaults()
{
    if (m_emm_initialized == 0) {
        return;
    }
    CFpgaModule& window = m_fault_decoder.GetWindow();
    std::uint32_t global = 0;
    std::uint32_t link = 0;
    std::uint32_t feedback = 0;
    (void)window.Read32(CSfaFpgaFaults::REG_GLOBAL_SOFT_FAULTS, global);
    (void)window.Read32(CSfaFpgaFaults::REG_LINK_SOFT_FAULTS, link);
    (void)window.Read32(CSfaFpgaFaults::REG_FEEDBACK_FAULTS, feedback);
    std::uint32_t sfa = 0;
    if ((global & SFA_SOFT_FAULT_KNOWN) != 0) {
        sfa |= FAULT_UNDER_VOLTAGE;
    }
    if ((link & SFA_SOFT_FAULT_KNOWN) != 0) {
        sfa |= FAULT_COMMUNICATION;
    }
    const std::uint32_t global_rest = global & ~SFA_SOFT_FAULT_KNOWN;
    const std::uint32_t link_rest = link & ~SFA_SOFT_FAULT_KNOWN;
    if (global_rest != 0 || link_rest != 0) {
        sfa |= CSfaFpgaFaults::FAULT_UNRECOGNIZED_FEEDBACK;
    }
    m_fault_decoder.DecodeFeedbackFaults(feedback, sfa);
    if ((global_rest != 0 || link_rest != 0) && sfa != m_last_sfa_faults) {
        VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Info, "Unrecognized faults, gbl[0x%X], ems[0x%X], fbk[0x%X]",
                static_cast<unsigned>(global_rest), static_cast<unsigned>(link_rest),
                static_cast<unsigned>(feedback));
    }
    std::uint32_t faults = sfa;
    const std::uint32_t control_board = ControlBoardFaultWord();
    if ((control_board & SFA_CB_COMMUNICATION) != 0) {
        faults |= FAULT_COMMUNICATION;
    }
    if ((control_board & SFA_CB_OVER_CURRENT) != 0) {
        faults |= FAULT_OVER_CURRENT;
    }
    const std::uint8_t channel_fault = m_master.IsFaulted() ? 1 : 0;
    if (channel_fault != 0) {
        faults |= FAULT_COMMUNICATION;
    }
    const std::uint32_t flash_flags = m_flash.GetStatusFlags();
    if ((flash_flags & CModuleMasterFlash::FLAG_RESIDENT_FAILED) != 0) {
        faults |= FAULT_RESIDENT_FPGA;
        m_initialized = 0;
    }
    if ((flash_flags & CModuleMasterFlash::FLAG_OPERATIONAL_FAILED) != 0) {
        faults |= FAULT_OPERATIONAL_FPGA;
        m_initialized = 0;
    }
    const std::uint32_t version = (m_eds.Fpga().GetVersion() >> 16) & SFA_VERSION_MASK;
    if (version != 0 && version != SFA_VERSION_EXPECTED && (version & SFA_VERSION_TOP_BITS) != SFA_VERSION_TOP_BITS) {
        faults |= FAULT_VERSION;
        if (m_version_mismatch_reported == 0) {
            VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Error,
                    "SFA FPGA version mismatch: FPGA Version (FPGA EDS = 0x%04X different than FPGA topchip = "
                    "0x%04X)",
                    static_cast<unsigned>(version), static_cast<unsigned>(SFA_VERSION_EXPECTED));
            m_version_mismatch_reported = 1;
        }
    } else {
        m_version_mismatch_reported = 0;
    }
    faults |= m_eds.GetReadFailures();
    if (sfa != m_last_sfa_faults || control_board != m_last_control_board_faults ||
        channel_fault != m_last_service_channel_fault) {
        VRX_LOG(SFA_LOG_PATH, Log::Thread, Log::Debug, "SFA%d faults:0x%X [SFA:0x%X, CB:0x%X, SC:%d]",
                static_cast<int>(m_instance), static_cast<unsigned>(faults), static_cast<unsigned>(sfa),
                static_cast<unsigned>(control_board), static_cast<int>(channel_fault));
    }
    m_last_sfa_faults = sfa;
    m_last_control_board_faults = control_board;
    m_last_service_channel_fault = channel_fault;
    m_faults = faults;
    m_warnings = m_fault_decoder.GetWarnings() | (m_available_warning != 0 ? WARNING_IMAGE : 0U);
    if (m_initialized != 0 && (control_board & (SFA_CB_COMMUNICATION | SFA_CB_OVER_CURRENT)) != 0) {
        m_initialized = 0;
    }
}

EStatus CSmartFeedbackAdapter::PrintFlashFileVersions(CCharBuf& output)
{
    if (!IsLinkUp()) {
        return CmdStatus::CommunicationError;
    }
    for (const CModuleMasterFlash::SFileEntry& entry : m_flash.GetFileTable()) {
        if (entry.valid == 0) {
            continue;
        }
        const char* version = "Unversioned";
        if (entry.name == CSfaEdsParams::OPERATIONAL_FILE) {
            version = m_eds.GetInstalledVersion();
        } else if (entry.name == CSfaEdsParams::FALLBACK_FILE) {
            version = m_eds.GetFallbackVersion();
        }
        output << entry.name.c_str() << "(SFA " << m_instance << "):" << version << "\r\n";
    }
    return STATUS_SUCCESS;
}

std::uint32_t CSmartFeedbackAdapter::ResistanceFromReading(std::uint32_t reading)
{
    // The rule comes first: near full scale there is no divisor to use. A
    // reading above full scale wraps to a large divisor.
    const std::uint32_t rest = SFA_FULL_SCALE_READING - reading;
    if (rest < SFA_FULL_SCALE_MARGIN) {
        return SFA_NO_RESISTANCE;
    }
    const float ohms = static_cast<float>(reading) * SFA_RESISTOR_OHMS / static_cast<float>(rest);
    return static_cast<std::uint32_t>(std::round(ohms));
}

EStatus CSmartFeedbackAdapter::GetMotorTempResistance(std::uint32_t& ohms)
{
    if (m_initialized == 0) {
        return CmdStatus::UnknownFault;
    }
    std::uint32_t reading = 0;
    const EStatus status = m_motor_temperature_window.Read32(0, reading);
    if (status == STATUS_SUCCESS) {
        ohms = ResistanceFromReading(reading);
    }
    return status;
}

EStatus CSmartFeedbackAdapter::ReadMotorTempSensor(std::uint16_t& reading)
{
    if (m_initialized == 0) {
        return CmdStatus::UnknownFault;
    }
    return m_motor_temperature_window.Read16(0, reading);
}

EStatus CSmartFeedbackAdapter::SetCaptureArmed(bool armed)
{
    std::uint32_t value = 0;
    EStatus status = m_capture_window.Read32(0, value);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    value = armed ? ((value & ~SFA_CAPTURE_ARM_CLEAR) | SFA_CAPTURE_ARM_SET) : (value & ~SFA_CAPTURE_ENABLE);
    status = m_capture_window.Write32(0, value);
    if (status == STATUS_SUCCESS) {
        m_armed = armed ? 1 : 0;
    }
    return status;
}

EStatus CSmartFeedbackAdapter::DisarmHomingCapture()
{
    constexpr std::uint16_t DISARMED = 0x10;
    m_armed = 0;
    return m_capture_window.Write16(0, DISARMED);
}

EStatus CSmartFeedbackAdapter::PrintDiagnostics(CCharBuf& output)
{
    const CFeedbackCfgGroup& feedback = m_eds.Factory().Feedback();
    if (feedback.GetCount() == 0) {
        return CmdStatus::DataNotFound;
    }
    constexpr double TURN = 4294967296.0;
    const auto low = m_cyclic.Read16(static_cast<std::uint16_t>(m_cyclic_base + SFA_CYCLIC_CURRENT_POSITION));
    const auto high = m_cyclic.Read16(static_cast<std::uint16_t>(m_cyclic_base + SFA_CYCLIC_CURRENT_POSITION + 1U));
    const auto current = static_cast<std::int32_t>((std::uint32_t{high} << 16) | low);
    const auto elapsed = static_cast<std::uint16_t>(m_current_time - m_capture_time);
    const auto captured =
        static_cast<std::int32_t>(m_captured_position - static_cast<std::int32_t>(elapsed / SFA_TIME_TICKS_PER_COUNT));
    const SFeedbackConfig& first = feedback.GetRecord(0);
    output << "m_armed = " << m_armed << "\r\n";
    output << "count = " << m_capture_count << "\r\n";
    output << "current_pos  = " << current * 360.0 / TURN << "   " << current << "\r\n";
    output << "captured_pos = " << captured * 360.0 / TURN << "     " << captured << "\r\n";
    output << "circuit_type = " << first.CircuitType << "\r\n";
    char types[32];
    std::snprintf(types, sizeof(types), "%#llx", static_cast<unsigned long long>(first.TypesSupported));
    output << "types_supported = " << types << "\r\n";
    return STATUS_SUCCESS;
}

EStatus CSmartFeedbackAdapter::GetResolverGain(double& value) const
{
    const CFeedbackCfgGroup& feedback = m_eds.Factory().Feedback();
    if (feedback.GetCount() == 0) {
        return CmdStatus::DataNotFound;
    }
    value = feedback.GetFirstResolverGainPct();
    return STATUS_SUCCESS;
}

EStatus CSmartFeedbackAdapter::GetResolverPhase(double& value) const
{
    const CFeedbackCfgGroup& feedback = m_eds.Factory().Feedback();
    if (feedback.GetCount() == 0) {
        return CmdStatus::DataNotFound;
    }
    value = feedback.GetFirstResolverPhaseAdj();
    return STATUS_SUCCESS;
}

void CSmartFeedbackAdapter::RegisterCommands(CCommandList& list, CSystemInfo& info)
{
    using A = CSmartFeedbackAdapter;
    const std::uint16_t n = m_instance;
    constexpr std::uint16_t AUTO = CCommandList::AUTOMATIC_ID;
    m_master.RegisterCommands(list);
    if (m_connector) {
        m_connector->RegisterCommands(list);
    }
    list.RegisterCommand(new CActionCommand(AUTO, "SFA#.INIT", n, ATT_GROUPED | (std::uint64_t{SFA_HIDDEN_BELOW_LEVEL_2} << 32),
                                            SfaAction(this, [](A* a) { return a->Initialize(); })));
    list.RegisterCommand(new CActionCommand(AUTO, "SFA#.SHUTDOWN", n,
                                            ATT_GROUPED | (std::uint64_t{SFA_HIDDEN_UNLESS_LEVEL_3} << 32),
                                            SfaAction(this, [](A* a) { return a->ShutDown(); })));
    list.RegisterCommand(new CReadOnlyCommand<std::uint32_t>(AUTO, "SFA#.FAULTS", n, 0, ATT_GROUPED, SFA_HIDDEN_UNLESS_LEVEL_3,
                                              FieldbusDataType::Integer,
                                              std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&m_faults)));
    list.RegisterCommand(new CActionCommand(AUTO, "SFA#.CLRFAULTS", n,
                                            ATT_GROUPED | (std::uint64_t{SFA_HIDDEN_UNLESS_LEVEL_3} << 32),
                                            SfaAction(this, [](A* a) { return a->ClearFaults(); })));
    list.RegisterCommand(new CReadOnlyCommand<double>(
        AUTO, "SFA#.RESPHASE", n, 0, ATT_GROUPED, SFA_NOT_LISTED, FieldbusDataType::Real,
        std::make_shared<CGetCmdDataReturnStatusWithArgReference<A, double>>(
            this, [](A* a, double& value) { return a->GetResolverPhase(value); })));
    list.RegisterCommand(new CReadOnlyCommand<double>(
        AUTO, "SFA#.RESGAIN", n, 0, ATT_GROUPED, SFA_NOT_LISTED, FieldbusDataType::Real,
        std::make_shared<CGetCmdDataReturnStatusWithArgReference<A, double>>(
            this, [](A* a, double& value) { return a->GetResolverGain(value); })));
    list.RegisterCommand(new CInfoCommand<A>(
        AUTO, "SFA#.INFO", n, this,
        [](A* a, CCharBuf& out) {
            return a->m_eds.PrintInformation(out, a->m_initialized != 0, a->m_available_version.data());
        },
        ATT_GROUPED, 0));
    list.RegisterCommand(new SfaCmdCommand(*this));
    list.RegisterCommand(new SfaPrintEdsCommand(m_eds, n));
    list.RegisterCommand(new SfaEdsParamCommand(info, m_eds, n));
    list.RegisterCommand(new SfaProgramEdsCommand(info, *this));
    list.RegisterCommand(new CInfoCommand<A>(
        AUTO, "SFA#.DIAG", n, this, [](A* a, CCharBuf& out) { return a->PrintDiagnostics(out); }, ATT_GROUPED,
        SFA_NOT_LISTED));
    list.RegisterCommand(new CReadWriteCommand<bool>(
        AUTO, "SFA#.CAP.ARM", n, false, ATT_GROUPED, SFA_REFUSED_AT_LEVEL_0, 0, true,
        std::make_shared<CGetCmdDataReturnType<A, bool>>(this, [](A* a) { return a->m_armed != 0; }),
        std::make_shared<CSetCmdDataReturnEStatus<A, bool>>(this,
                                                            [](A* a, bool armed) { return a->SetCaptureArmed(armed); }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));
    list.RegisterCommand(new CReadOnlyCommand<std::uint16_t>(AUTO, "SFA#.CAP.COUNT", n, 0, ATT_GROUPED, SFA_REFUSED_AT_LEVEL_0,
                                              FieldbusDataType::Integer,
                                              std::make_shared<CGetCmdDataDirect<std::uint16_t>>(&m_capture_count)));
    auto* resistance = new CReadOnlyCommand<std::uint32_t>(
        AUTO, "TEST.SFA#RESISTANCE", n, 0, ATT_GROUPED, SFA_HIDDEN_BELOW_LEVEL_2, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnStatusWithArgReference<A, std::uint32_t>>(
            this, [](A* a, std::uint32_t& ohms) { return a->GetMotorTempResistance(ohms); }));
    resistance->SetUnits(" [Ohm]");
    list.RegisterCommand(resistance);
    auto* update = new CActionCommand(ID_UPDATE, "SFA#.UPDATE", n, ATT_GROUPED,
                                      SfaAction(this, [](A* a) { return a->DownloadFpgaAndInitializeDevice(); }));
    update->SetExtendedTimeout(m_update_timeout);
    list.RegisterCommand(update);
}
