#include "CCommonDeviceObjects.h"

#include <memory>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CAnalogOutput.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CControlFactoryParams.h"
#include "CDigitalIo.h"
#include "CDigitalIoManager.h"
#include "CDriveProfile.h"
#include "CEmptyCommand.h"
#include "CFpgaDigitalIO.h"
#include "CManager.h"
#include "CModularDeviceProfile.h"
#include "CObjectDictionary.h"
#include "CObjectDictionaryHelper.h"
#include "CSdoLog.h"
#include "CSystemInfo.h"
#include "CSingleConnectionEnforcer.h"
#include "CTcpIp.h"
#include "CX22Connector.h"
#include "IpAddressCommand.h"
#include "FpgaPwmInterface.h"

namespace CanOpen {

namespace {

// Keyword ids of the objects (instance n for "#" keywords, else 1).
constexpr std::uint16_t kCommonDevice_IdAinValue = 4;
constexpr std::uint16_t kCommonDevice_IdAinCutoff = 5;
constexpr std::uint16_t kCommonDevice_IdAinDeadband = 6;
constexpr std::uint16_t kCommonDevice_IdAinDeadbandMode = 7;
constexpr std::uint16_t kCommonDevice_IdAinOffset = 8;
constexpr std::uint16_t kCommonDevice_IdAoutValueUser = 10;
constexpr std::uint16_t kCommonDevice_IdAoutValue = 11;
constexpr std::uint16_t kCommonDevice_IdFbusAoutValue = 13;
constexpr std::uint16_t kCommonDevice_IdAoutOffset = 14;
constexpr std::uint16_t kCommonDevice_IdAoutCutoff = 15;
constexpr std::uint16_t kCommonDevice_IdAoutSource = 16;
constexpr std::uint16_t kCommonDevice_IdDinFilter = 205;
constexpr std::uint16_t kCommonDevice_IdDinInversion = 206;
constexpr std::uint16_t kCommonDevice_IdDinStates = 239;
constexpr std::uint16_t kCommonDevice_IdDoutSource = 242;
constexpr std::uint16_t kCommonDevice_IdDoutSourceId = 243;
constexpr std::uint16_t kCommonDevice_IdDoutStates = 244;
constexpr std::uint16_t kCommonDevice_IdFbusDoutStates = 245;
constexpr std::uint16_t kCommonDevice_IdDioStates = 246;
constexpr std::uint16_t kCommonDevice_IdDioDirection = 247;
constexpr std::uint16_t kCommonDevice_IdDioInversion = 248;
constexpr std::uint16_t kCommonDevice_IdDioFilter = 249;
constexpr std::uint16_t kCommonDevice_IdDioStateUser = 251;
constexpr std::uint16_t kCommonDevice_IdDioSource = 252;
constexpr std::uint16_t kCommonDevice_IdDioSourceId = 253;
constexpr std::uint16_t kCommonDevice_IdDioTermination = 254;
constexpr std::uint16_t kCommonDevice_IdCustomIdentifier = 296;
constexpr std::uint16_t kCommonDevice_IdFaultNumbers = 299;
constexpr std::uint16_t kCommonDevice_IdFaultTimes = 300;
constexpr std::uint16_t kCommonDevice_IdRunTime = 307;
constexpr std::uint16_t kCommonDevice_IdName = 308;
constexpr std::uint16_t kCommonDevice_IdNvCheck = 312;
constexpr std::uint16_t kCommonDevice_IdNvLoad = 313;
constexpr std::uint16_t kCommonDevice_IdTemperature = 328;
constexpr std::uint16_t kCommonDevice_IdCpuPercent = 336;
constexpr std::uint16_t kCommonDevice_IdFault3008Action = 352;
constexpr std::uint16_t kCommonDevice_IdLoopback = 464;
constexpr std::uint16_t kCommonDevice_IdLoopbackWrite = 465;
constexpr std::uint16_t kCommonDevice_IdMonitorSync = 467;
constexpr std::uint16_t kCommonDevice_IdSdoLogEnable = 470;
constexpr std::uint16_t kCommonDevice_IdSdoLogMode = 472;
constexpr std::uint16_t kCommonDevice_IdEmergencyResend = 474;
constexpr std::uint16_t kCommonDevice_IdSdLogEnable = 505;
constexpr std::uint16_t kCommonDevice_IdRegenPower = 855;
constexpr std::uint16_t kCommonDevice_IdRegenPowerFiltered = 856;
constexpr std::uint16_t kCommonDevice_IdRegenResistance = 857;
constexpr std::uint16_t kCommonDevice_IdRegenTimeConstant = 858;
constexpr std::uint16_t kCommonDevice_IdRegenType = 859;
constexpr std::uint16_t kCommonDevice_IdRegenPowerRating = 862;
constexpr std::uint16_t kCommonDevice_IdVbusAcNominal = 887;
constexpr std::uint16_t kCommonDevice_IdVbusDcNominal = 888;
constexpr std::uint16_t kCommonDevice_IdVbusValue = 889;
constexpr std::uint16_t kCommonDevice_IdVbusUndervoltageFault = 891;
constexpr std::uint16_t kCommonDevice_IdVbusOvervoltageWarning = 892;
constexpr std::uint16_t kCommonDevice_IdVbusUndervoltageWarning = 893;
constexpr std::uint16_t kCommonDevice_IdVbusUndervoltageMode = 896;
constexpr std::uint16_t kCommonDevice_IdVbusThreePhase = 900;
constexpr std::uint16_t kCommonDevice_IdVbusDcOperation = 901;
constexpr std::uint16_t kCommonDevice_IdModbusEnable = 991;
constexpr std::uint16_t kCommonDevice_IdModbusEndian = 992;
constexpr std::uint16_t kCommonDevice_IdModbusErrorMode = 994;
constexpr std::uint16_t kCommonDevice_IdModbusKeepAlive = 997;
constexpr std::uint16_t kCommonDevice_IdModbusWatchdog = 1003;
constexpr std::uint16_t kCommonDevice_IdLogSource = 1188;
constexpr std::uint16_t kCommonDevice_IdFirmwareMajor = 1723;
constexpr std::uint16_t kCommonDevice_IdFirmwareMinor = 1724;
constexpr std::uint16_t kCommonDevice_IdFirmwareRevision = 1725;
constexpr std::uint16_t kCommonDevice_IdFirmwareBranch = 1726;

constexpr std::uint8_t kCommonDevice_MilliWhole = 1;
constexpr std::uint8_t kCommonDevice_MilliThousandths = 2;
constexpr std::uint32_t kCommonDevice_LengthFirmwareVersion = 64;
constexpr std::uint32_t kCommonDevice_LengthName = 30;
constexpr std::uint32_t kCommonDevice_LengthIdentifier = 32;
constexpr std::uint32_t kCommonDevice_LengthDisplay = 64;
constexpr std::uint8_t kCommonDevice_AnalogMaxNumber = 2;

// The fault-action and input-filter keywords carry their values as plain
// bytes; the objects are UNSIGNED8 entries over them.
using CommonDeviceObjects_FaultAction = std::uint8_t;
using CommonDeviceObjects_InputFilter = std::uint8_t;

// Whether the place holds a registered keyword: the command list keeps its
// empty placeholder where no keyword is registered.
bool CommonDeviceObjects_IsRegistered(const CCommand* command)
{
    return command != nullptr && dynamic_cast<const CEmptyCommand*>(command) == nullptr;
}

// Element instance - 1 of the keyword entry `id`; an element that does not
// exist stops start-up.
CCommand& CommonDeviceObjects_Keyword(const CCommandList& list, std::uint16_t id, std::uint16_t instance)
{
    const std::vector<CCommand*>& places = list.InstancesOf(id);
    VRX_ASSERT_AT(instance != 0 && instance <= places.size() && places[instance - 1U] != nullptr,
                  CCommand::ASSERT_PATH, CCommand::INSTANCE_ASSERT_LINE);
    return *places[instance - 1U];
}

bool CommonDeviceObjects_HasKeyword(const CCommandList& list, std::uint16_t id)
{
    const std::vector<CCommand*>& places = list.InstancesOf(id);
    return !places.empty() && CommonDeviceObjects_IsRegistered(places.front());
}

// One sub-index of a record, the attributes the groups share spelled out.
struct SCommonDeviceObjects_Entry
{
    CObjectDictionary& dictionary;
    CCommandList& list;
    std::uint16_t index;
    std::uint16_t instance;

    template <typename T>
    void Command(std::uint8_t sub_index, const char* name, std::uint8_t access, std::uint8_t pdo_mapping,
                 std::uint16_t id, std::uint8_t milli_mode = 0) const
    {
        CObjectDictionaryHelper::AddCommandObject<T>(dictionary, name, index, sub_index, access, pdo_mapping,
                                                     CommonDeviceObjects_Keyword(list, id, instance), instance,
                                                     milli_mode, false, false);
    }
    // The enumeration form: read-write, not mappable, milli mode 0.
    template <typename T>
    void Enumeration(std::uint8_t sub_index, const char* name, std::uint16_t id) const
    {
        Command<T>(sub_index, name, ACCESS_READ_WRITE, PDO_MAPPING_NONE, id);
    }
    void Action(std::uint8_t sub_index, const char* name, std::uint16_t id) const
    {
        CObjectDictionaryHelper::AddActionObject(dictionary, name, index, sub_index,
                                                 CommonDeviceObjects_Keyword(list, id, instance), instance, false);
    }
    void Header(const char* name) const
    {
        CObjectDictionaryHelper::AddNumElementsObject(dictionary, name, index, OBJECT_CODE_RECORD, instance,
                                                      ACCESS_READ_ONLY);
    }
    // The module identifier on sub-indices 0 to `last`.
    void Module(std::uint32_t ident, std::uint8_t last) const
    {
        const std::vector<EnumValueText> texts{EnumValueText(ident)};
        for (std::uint16_t sub_index = 0; sub_index <= last; ++sub_index) {
            CObjectDictionaryHelper::SetEnumInfo(dictionary, index, static_cast<std::uint8_t>(sub_index), texts);
        }
    }
};

// The custom identifier's text adapters: the legacy pair over the keyword,
// where a null text is a failure (status 1) in both directions.
class CCommonDeviceObjects_IdentifierGetter : public CGetCmdDataLecacy<const char*>
{
public:
    using CGetCmdDataLecacy<const char*>::CGetCmdDataLecacy;
    EStatus Get(std::uint64_t& value) override
    {
        const EStatus status = CGetCmdDataLecacy<const char*>::Get(value);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        return value == 0 ? CmdStatus::UnknownFault : STATUS_SUCCESS;
    }
};

class CCommonDeviceObjects_IdentifierSetter : public CSetCmdDataLecacy<const char*>
{
public:
    using CSetCmdDataLecacy<const char*>::CSetCmdDataLecacy;

protected:
    EStatus Write(const char* value, const CCommandRequest* request) override
    {
        if (value == nullptr) {
            return CmdStatus::UnknownFault;
        }
        return CSetCmdDataLecacy<const char*>::Write(value, request);
    }
};

// The observer of an output's source. The objects may go before the outputs
// do: their destructor clears the shared place, and the observer then does
// nothing.
class CCommonDeviceObjects_SourceObserver : public CNotifier<CId, 1>::CObserver
{
public:
    explicit CCommonDeviceObjects_SourceObserver(std::shared_ptr<CCommonDeviceObjects*> owner)
        : m_owner(std::move(owner))
    {
    }
    // Runs on the thread that changed the source.
    void Update(CId output) override
    {
        if (*m_owner != nullptr) {
            (*m_owner)->OnOutputSourceChanged(output);
        }
    }

private:
    std::shared_ptr<CCommonDeviceObjects*> m_owner;
};

std::uint32_t CommonDeviceObjects_MaskBit(std::uint32_t number)
{
    return 1U << ((number - 1U) % 32U);
}

}  // namespace

CCommonDeviceObjects::CCommonDeviceObjects(CSystemInfo& system_info, CDigitalIoManager& digital_io)
    : m_system_info(system_info), m_digital_io(digital_io), m_alive(std::make_shared<CCommonDeviceObjects*>(this))
{
}

CCommonDeviceObjects::~CCommonDeviceObjects()
{
    *m_alive = nullptr;
}

std::uint8_t CCommonDeviceObjects::GetDeviceKind() const
{
    return m_system_info.GetControlFactoryParams().GetBoardType();
}

void CCommonDeviceObjects::CreateObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    CreateFirmwareObjects(dictionary, list);
    CreateDrvObjects(dictionary, list);
    CreateDigitalInputObjects(dictionary, list);
    CreateDigitalOutputObjects(dictionary, list);
    CreateDigitalIoObjects(dictionary, list);
    CreateAnalogInputObjects(dictionary, list);
    CreateAnalogOutputObjects(dictionary, list);
    CreateRegenObjects(dictionary, list);
    CreateCanOpenObjects(dictionary, list);
    CreateBusVoltageObjects(dictionary, list);
    CreateFaultHistoryObjects(dictionary, list);
    CreateSdCardObjects(dictionary, list);
    CreateLogObjects(dictionary, list);
    CreateIpObjects(dictionary, list);
    CreateModbusObjects(dictionary, list);
    CreatePwmObjects(dictionary, list);
}

const char* CCommonDeviceObjects::GetFirmwareVersionText() const
{
    return m_system_info.GetFirmwareVersion();
}

const char* CCommonDeviceObjects::GetSerialNumberText() const
{
    return m_system_info.GetSerialNumber();
}

void CCommonDeviceObjects::CreateFirmwareObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    const SCommonDeviceObjects_Entry record{dictionary, list, INDEX_FIRMWARE, 1};
    record.Header("Firmware");
    record.Command<std::uint32_t>(1, "Major firmware version", ACCESS_READ_ONLY, PDO_MAPPING_NONE,
                                  kCommonDevice_IdFirmwareMajor);
    record.Command<std::uint32_t>(2, "Minor firmware version", ACCESS_READ_ONLY, PDO_MAPPING_NONE,
                                  kCommonDevice_IdFirmwareMinor);
    record.Command<std::uint32_t>(3, "Firmware revision", ACCESS_READ_ONLY, PDO_MAPPING_NONE,
                                  kCommonDevice_IdFirmwareRevision);
    record.Command<std::uint32_t>(4, "Firmware branch", ACCESS_READ_ONLY, PDO_MAPPING_NONE,
                                  kCommonDevice_IdFirmwareBranch);
    using Self = CCommonDeviceObjects;
    CObjectDictionaryHelper::AddStringDataObject(
        dictionary, "Firmware version", INDEX_FIRMWARE, 5, ACCESS_READ_ONLY, kCommonDevice_LengthFirmwareVersion, 1,
        CATEGORY_OPTIONAL, false, false, 0,
        std::make_shared<CGetCmdDataReturnType<Self, const char*>>(
            this, [](Self* self) { return self->GetFirmwareVersionText(); }),
        nullptr);
}

void CCommonDeviceObjects::CreateDrvObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    const SCommonDeviceObjects_Entry record{dictionary, list, INDEX_DRV, 1};
    record.Header("DRV.*");
    CObjectDictionaryHelper::AddStringCommandObject(dictionary, "DRV.NAME", INDEX_DRV, 1, ACCESS_READ_WRITE,
                                                    CommonDeviceObjects_Keyword(list, kCommonDevice_IdName, 1),
                                                    kCommonDevice_LengthName, 1);
    CCommand* identifier = &CommonDeviceObjects_Keyword(list, kCommonDevice_IdCustomIdentifier, 1);
    CObjectDictionaryHelper::AddStringDataObject(
        dictionary, "DRV.CUSTOMIDENTIFIER", INDEX_DRV, 2, ACCESS_READ_WRITE, kCommonDevice_LengthIdentifier, 1,
        CATEGORY_OPTIONAL, false, false, 0, std::make_shared<CCommonDeviceObjects_IdentifierGetter>(identifier),
        std::make_shared<CCommonDeviceObjects_IdentifierSetter>(identifier));
    record.Command<std::uint32_t>(3, "DRV.NVCHECK", ACCESS_READ_ONLY, PDO_MAPPING_NONE, kCommonDevice_IdNvCheck);
    record.Action(4, "DRV.NVSAVE", NvParameters::CManager::ID_NVSAVE);
    record.Action(5, "DRV.NVLOAD", kCommonDevice_IdNvLoad);
    record.Command<std::uint32_t>(6, "DRV.RUNTIME", ACCESS_READ_ONLY, PDO_MAPPING_NONE, kCommonDevice_IdRunTime);
    record.Action(7, "DRV.RSTVAR", NvParameters::CManager::ID_RSTVAR);
    record.Command<std::int32_t>(8, "DRV.TEMP", ACCESS_READ_ONLY, PDO_MAPPING_NONE, kCommonDevice_IdTemperature,
                                 kCommonDevice_MilliWhole);
    using Self = CCommonDeviceObjects;
    CObjectDictionaryHelper::AddStringDataObject(
        dictionary, "Drive HW serial number", INDEX_DRV, 9, ACCESS_CONSTANT, kCommonDevice_LengthIdentifier, 1,
        CATEGORY_OPTIONAL, false, false, 0,
        std::make_shared<CGetCmdDataReturnType<Self, const char*>>(
            this, [](Self* self) { return self->GetSerialNumberText(); }),
        nullptr);
    record.Command<std::uint16_t>(10, "DRV.CPUPERCENT", ACCESS_READ_ONLY, PDO_MAPPING_TX,
                                  kCommonDevice_IdCpuPercent, kCommonDevice_MilliWhole);
    record.Enumeration<CommonDeviceObjects_FaultAction>(11, "DRV.FAULT3008.ACTION", kCommonDevice_IdFault3008Action);
    // The display texts: a board without a display registers no display
    // keywords, and the objects, which every device lists, are then
    // placeholders that answer 297.
    const struct
    {
        std::uint8_t sub_index;
        const char* name;
        std::uint16_t id;
    } display[] = {{12, "DISPLAY.MONITOR.LABEL", ID_DISPLAY_MONITOR_LABEL},
                   {13, "DISPLAY.MONITOR.VALUE", ID_DISPLAY_MONITOR_VALUE}};
    for (const auto& text : display) {
        if (CommonDeviceObjects_HasKeyword(list, text.id)) {
            CObjectDictionaryHelper::AddStringCommandObject(dictionary, text.name, INDEX_DRV, text.sub_index,
                                                            ACCESS_READ_WRITE,
                                                            CommonDeviceObjects_Keyword(list, text.id, 1),
                                                            kCommonDevice_LengthDisplay, 1);
        } else {
            CObjectDictionaryHelper::AddStringDataObject(
                dictionary, text.name, INDEX_DRV, text.sub_index, ACCESS_READ_WRITE, kCommonDevice_LengthDisplay, 1,
                CATEGORY_OPTIONAL, false, false, 0, std::make_shared<CGetCmdSubIndexDoesNotExist>(),
                std::make_shared<CSetCmdSubIndexDoesNotExist>());
        }
    }
}

void CCommonDeviceObjects::CreateDigitalInputObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    const SCommonDeviceObjects_Entry states{dictionary, list, INDEX_INPUT_STATES, 1};
    states.Command<std::uint32_t>(0, "Digital input states", ACCESS_READ_ONLY, PDO_MAPPING_TX,
                                  kCommonDevice_IdDinStates);
    for (const auto& input : m_digital_io.GetInputs()) {
        const CId id(static_cast<std::uint16_t>(input->GetNumber()));
        const SCommonDeviceObjects_Entry record{dictionary, list,
                                                static_cast<std::uint16_t>(INDEX_INPUT_BASE + id.Get()), id.Get()};
        record.Header("DIN#.*");
        record.Enumeration<CDigitalIo::InputInversion>(1, "DIN#.INV", kCommonDevice_IdDinInversion);
        record.Enumeration<CommonDeviceObjects_InputFilter>(2, "DIN#.FILTER", kCommonDevice_IdDinFilter);
        if (input->GetConnectorId() == CX22Connector::NUMBER) {
            record.Module(CModularDeviceProfile::MODULE_X22, 2);
        }
    }
}

void CCommonDeviceObjects::CreateDigitalOutputObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    const auto& outputs = m_digital_io.GetOutputs();
    if (outputs.empty()) {
        return;
    }
    const SCommonDeviceObjects_Entry states{dictionary, list, INDEX_OUTPUT_STATES, 1};
    states.Command<std::uint32_t>(0, "Digital output states", ACCESS_READ_ONLY, PDO_MAPPING_TX,
                                  kCommonDevice_IdDoutStates);

    const SCommonDeviceObjects_Entry control{dictionary, list, INDEX_OUTPUT_CONTROL, 1};
    control.Header("Digital output control");
    control.Command<std::uint32_t>(1, "Physical outputs", ACCESS_READ_WRITE, PDO_MAPPING_RX,
                                   kCommonDevice_IdFbusDoutStates);
    using Self = CCommonDeviceObjects;
    CObjectDictionaryHelper::AddDataObject<std::uint32_t>(
        dictionary, "Output mask", INDEX_OUTPUT_CONTROL, 2, ACCESS_READ_WRITE, PDO_MAPPING_NONE, 1,
        CATEGORY_OPTIONAL, false, false, CObject::DEFAULT_WRITE_STATE, 0,
        std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&m_output_mask),
        std::make_shared<CSetCmdDataReturnVoid<Self, std::uint32_t>>(
            this, [](Self* self, std::uint32_t mask) { self->SetOutputMask(mask); }),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 0xFFFFFFFFU));

    for (const auto& output : outputs) {
        const CId id(static_cast<std::uint16_t>(output->GetNumber()));
        auto* observer = new CCommonDeviceObjects_SourceObserver(m_alive);
        if (!output->GetOutputSourceNotifier().AppendObserver(observer)) {
            delete observer;
        }
        const SCommonDeviceObjects_Entry record{dictionary, list,
                                                static_cast<std::uint16_t>(INDEX_OUTPUT_BASE + id.Get()), id.Get()};
        record.Header("DOUT#.*");
        record.Enumeration<CDigitalIo::OutputSource>(1, "DOUT#.SOURCE", kCommonDevice_IdDoutSource);
        record.Command<std::uint8_t>(2, "DOUT#.SOURCEID", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                     kCommonDevice_IdDoutSourceId);
        if (output->GetConnectorId() == CX22Connector::NUMBER) {
            record.Module(CModularDeviceProfile::MODULE_X22, 2);
        }
    }
}

void CCommonDeviceObjects::CreateDigitalIoObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    if (GetDeviceKind() == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY) {
        return;
    }
    const auto& dios = m_digital_io.GetDios();
    if (dios.empty()) {
        // A board without bidirectional I/O still lists the states word.
        CObjectDictionaryHelper::AddReadOnlyDataObject<std::uint32_t>(
            dictionary, "Digital IO states", INDEX_DIO_STATES, 0, ACCESS_READ_ONLY, PDO_MAPPING_TX, 1,
            CATEGORY_OPTIONAL, false, false, 0, std::make_shared<CGetCmdSubIndexDoesNotExist>());
        return;
    }
    const SCommonDeviceObjects_Entry states{dictionary, list, INDEX_DIO_STATES, 1};
    states.Command<std::uint32_t>(0, "Digital IO states", ACCESS_READ_ONLY, PDO_MAPPING_TX,
                                  kCommonDevice_IdDioStates);
    for (const auto& dio : dios) {
        const CId id(static_cast<std::uint16_t>(dio->GetNumber()));
        const SCommonDeviceObjects_Entry record{dictionary, list,
                                                static_cast<std::uint16_t>(INDEX_DIO_BASE + id.Get()), id.Get()};
        record.Header("DIO#.*");
        record.Enumeration<CFpgaDigitalIO::Direction>(1, "DIO#.DIR", kCommonDevice_IdDioDirection);
        record.Enumeration<CDigitalIo::InputInversion>(2, "DIO#.INV", kCommonDevice_IdDioInversion);
        record.Enumeration<CommonDeviceObjects_InputFilter>(3, "DIO#.FILTER", kCommonDevice_IdDioFilter);
        record.Command<bool>(4, "DIO#.STATEU", ACCESS_READ_WRITE, PDO_MAPPING_RX, kCommonDevice_IdDioStateUser);
        record.Enumeration<CDigitalIo::OutputSource>(5, "DIO#.SOURCE", kCommonDevice_IdDioSource);
        record.Command<std::uint8_t>(6, "DIO#.SOURCEID", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                     kCommonDevice_IdDioSourceId);
        record.Command<bool>(7, "DIO#.TERM", ACCESS_READ_WRITE, PDO_MAPPING_NONE, kCommonDevice_IdDioTermination);
        if (dio->GetConnectorId() == CX22Connector::NUMBER) {
            record.Module(CModularDeviceProfile::MODULE_X22, 7);
        } else if (dio->GetConnectorId() == CONNECTOR_X23) {
            record.Module(CModularDeviceProfile::MODULE_X23, 7);
        }
    }
}

void CCommonDeviceObjects::CreateAnalogInputObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    for (const SAnalogIoConfig& input : m_system_info.GetControlFactoryParams().AnalogInputs()) {
        const CId id(input.Id);
        const SCommonDeviceObjects_Entry record{
            dictionary, list, static_cast<std::uint16_t>(INDEX_ANALOG_INPUT_BASE + id.Get()), id.Get()};
        record.Header("AIN#.*");
        record.Command<std::int16_t>(1, "AIN#.VALUE", ACCESS_READ_ONLY, PDO_MAPPING_TX, kCommonDevice_IdAinValue,
                                     kCommonDevice_MilliThousandths);
        record.Command<std::uint32_t>(2, "AIN#.CUTOFF", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                      kCommonDevice_IdAinCutoff, kCommonDevice_MilliThousandths);
        record.Command<std::uint16_t>(3, "AIN#.DEADBANDMODE", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                      kCommonDevice_IdAinDeadbandMode);
        record.Command<std::int16_t>(4, "AIN#.DEADBAND", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                     kCommonDevice_IdAinDeadband, kCommonDevice_MilliThousandths);
        record.Command<std::int16_t>(5, "AIN#.OFFSET", ACCESS_READ_WRITE, PDO_MAPPING_NONE, kCommonDevice_IdAinOffset,
                                     kCommonDevice_MilliThousandths);
        if (id.Get() == 2) {
            record.Module(CModularDeviceProfile::MODULE_X22, 5);
        }
        VRX_ASSERT_AT(id.Get() <= kCommonDevice_AnalogMaxNumber, SOURCE_PATH, LINE_ANALOG_INPUT_NUMBER);
    }
}

void CCommonDeviceObjects::CreateAnalogOutputObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    for (const SAnalogIoConfig& output : m_system_info.GetControlFactoryParams().AnalogOutputs()) {
        const CId id(output.Id);
        const SCommonDeviceObjects_Entry record{
            dictionary, list, static_cast<std::uint16_t>(INDEX_ANALOG_OUTPUT_BASE + id.Get()), id.Get()};
        record.Header("AOUT#.*");
        record.Command<std::int16_t>(1, "AOUT#.VALUE", ACCESS_READ_ONLY, PDO_MAPPING_TX, kCommonDevice_IdAoutValue,
                                     kCommonDevice_MilliThousandths);
        record.Command<std::int16_t>(2, "AOUT# Fieldbus Value", ACCESS_READ_WRITE, PDO_MAPPING_RX,
                                     kCommonDevice_IdFbusAoutValue, kCommonDevice_MilliThousandths);
        record.Enumeration<CAnalogOutput::OutputSource>(3, "AOUT#.SOURCE", kCommonDevice_IdAoutSource);
        record.Command<std::uint32_t>(4, "AOUT#.CUTOFF", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                      kCommonDevice_IdAoutCutoff, kCommonDevice_MilliThousandths);
        record.Command<std::int16_t>(5, "AOUT#.OFFSET", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                     kCommonDevice_IdAoutOffset, kCommonDevice_MilliThousandths);
        record.Command<std::int16_t>(6, "AOUT#.VALUEU", ACCESS_READ_WRITE, PDO_MAPPING_RX,
                                     kCommonDevice_IdAoutValueUser, kCommonDevice_MilliThousandths);
        if (id.Get() == 2) {
            record.Module(CModularDeviceProfile::MODULE_X22, 5);
        }
        VRX_ASSERT_AT(id.Get() <= kCommonDevice_AnalogMaxNumber, SOURCE_PATH, LINE_ANALOG_OUTPUT_NUMBER);
    }
}

void CCommonDeviceObjects::CreateRegenObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    const SCommonDeviceObjects_Entry record{dictionary, list, INDEX_REGEN, 1};
    record.Header("REGEN.*");
    record.Command<std::uint32_t>(1, "REGEN.POWERFILTERED", ACCESS_READ_ONLY, PDO_MAPPING_TX,
                                  kCommonDevice_IdRegenPowerFiltered);
    record.Command<std::uint32_t>(2, "REGEN.POWER", ACCESS_READ_ONLY, PDO_MAPPING_TX, kCommonDevice_IdRegenPower);
    record.Command<std::int8_t>(3, "REGEN.TYPE", ACCESS_READ_WRITE, PDO_MAPPING_NONE, kCommonDevice_IdRegenType);
    record.Command<std::uint16_t>(4, "REGEN.WATTEXT", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                  kCommonDevice_IdRegenPowerRating);
    record.Command<std::uint32_t>(5, "REGEN.TEXT", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                  kCommonDevice_IdRegenTimeConstant, kCommonDevice_MilliThousandths);
    record.Command<std::uint16_t>(6, "REGEN.REXT", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                  kCommonDevice_IdRegenResistance);
}

void CCommonDeviceObjects::CreateCanOpenObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    const SCommonDeviceObjects_Entry record{dictionary, list, INDEX_CANOPEN, 1};
    record.Header("CANOPEN.*");
    record.Command<bool>(1, "CANOPEN.MONITORSYNC", ACCESS_READ_WRITE, PDO_MAPPING_NONE, kCommonDevice_IdMonitorSync);
    if (GetDeviceKind() == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY) {
        // A power supply has no unit-mode flag; the object it lists answers
        // 297 to every access.
        CObjectDictionaryHelper::AddDataObject<bool>(
            dictionary, "CANOPEN.TUNESTAGEUNITS", INDEX_CANOPEN, 2, ACCESS_READ_WRITE, PDO_MAPPING_NONE, 1,
            CATEGORY_OPTIONAL, false, false, CObject::DEFAULT_WRITE_STATE, 0,
            std::make_shared<CGetCmdSubIndexDoesNotExist>(), std::make_shared<CSetCmdSubIndexDoesNotExist>(),
            std::make_shared<CCommandLimitsMinMax<bool>>(false, true));
    } else {
        record.Command<bool>(2, "CANOPEN.TUNESTAGEUNITS", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                             CDriveProfile::ID_TUNESTAGEUNITS);
    }
    record.Command<std::uint8_t>(3, "Tx Loopback", ACCESS_READ_ONLY, PDO_MAPPING_TX, kCommonDevice_IdLoopback);
    record.Command<std::uint8_t>(4, "Rx Loopback", ACCESS_READ_WRITE, PDO_MAPPING_RX, kCommonDevice_IdLoopbackWrite);
    record.Command<bool>(5, "CANOPEN.EMCYRESEND", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                         kCommonDevice_IdEmergencyResend);
    record.Command<bool>(6, "CANOPEN.SDOLOGEN", ACCESS_READ_WRITE, PDO_MAPPING_NONE, kCommonDevice_IdSdoLogEnable);
    record.Enumeration<CSdoLog::Mode>(7, "CANOPEN.SDOLOGMODE", kCommonDevice_IdSdoLogMode);
}

void CCommonDeviceObjects::CreateBusVoltageObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    const SCommonDeviceObjects_Entry record{dictionary, list, INDEX_VBUS, 1};
    record.Header("VBUS.*");
    record.Command<std::int32_t>(1, "VBUS.VALUE", ACCESS_READ_ONLY, PDO_MAPPING_TX, kCommonDevice_IdVbusValue,
                                 kCommonDevice_MilliWhole);
    record.Command<std::uint16_t>(2, "VBUS.UVFTHRESH", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                  kCommonDevice_IdVbusUndervoltageFault);
    record.Command<std::uint16_t>(3, "VBUS.UVWTHRESH", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                  kCommonDevice_IdVbusUndervoltageWarning);
    record.Command<std::uint8_t>(4, "VBUS.UVMODE", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                 kCommonDevice_IdVbusUndervoltageMode);
    record.Command<std::uint16_t>(5, "VBUS.ACNOMINAL", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                  kCommonDevice_IdVbusAcNominal);
    record.Command<std::uint16_t>(6, "VBUS.DCNOMINAL", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                  kCommonDevice_IdVbusDcNominal);
    record.Command<bool>(7, "VBUS.DCOPERATION", ACCESS_READ_WRITE, PDO_MAPPING_NONE, kCommonDevice_IdVbusDcOperation);
    record.Command<std::uint16_t>(8, "VBUS.OVWTHRESH", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                  kCommonDevice_IdVbusOvervoltageWarning);
    record.Command<bool>(9, "VBUS.THREEPHASE", ACCESS_READ_WRITE, PDO_MAPPING_NONE, kCommonDevice_IdVbusThreePhase);
}

void CCommonDeviceObjects::CreateFaultHistoryObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    CObjectDictionaryHelper::AddCommandArray<std::uint32_t>(
        dictionary, "Fault history: fault number", INDEX_FAULT_NUMBERS, ACCESS_READ_ONLY,
        CommonDeviceObjects_Keyword(list, kCommonDevice_IdFaultNumbers, 1), 1);
    CObjectDictionaryHelper::AddCommandArray<std::uint32_t>(
        dictionary, "Fault history: fault timestamp", INDEX_FAULT_TIMES, ACCESS_READ_ONLY,
        CommonDeviceObjects_Keyword(list, kCommonDevice_IdFaultTimes, 1), 1);
}

void CCommonDeviceObjects::CreateSdCardObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    // A drive in a central power supply's line-up has no SD card.
    if (GetDeviceKind() == CControlFactoryParams::BOARD_TYPE_LINE_UP) {
        return;
    }
    const SCommonDeviceObjects_Entry record{dictionary, list, INDEX_SD, 1};
    record.Header("SD.*");
    record.Command<bool>(1, "SD.LOGEN", ACCESS_READ_WRITE, PDO_MAPPING_NONE, kCommonDevice_IdSdLogEnable);
}

void CCommonDeviceObjects::CreateLogObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    const SCommonDeviceObjects_Entry record{dictionary, list, INDEX_LOG, 1};
    record.Header("LOG.*");
    record.Command<std::uint32_t>(1, "LOG.SOURCE", ACCESS_READ_WRITE, PDO_MAPPING_NONE, kCommonDevice_IdLogSource);
}

void CCommonDeviceObjects::CreateIpObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    const SCommonDeviceObjects_Entry record{dictionary, list, INDEX_IP, 1};
    record.Header("IP.*");
    record.Command<std::uint32_t>(1, "IP.ADDRESS", ACCESS_READ_WRITE, PDO_MAPPING_NONE, IpAddressCommandAddress::ID);
    record.Command<std::uint8_t>(2, "IP.DEFAULTINTERFACE", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                 CTcpIp::ID_DEFAULT_INTERFACE);
    record.Command<std::uint32_t>(3, "IP.GATEWAY", ACCESS_READ_WRITE, PDO_MAPPING_NONE, IpGatewayCommand::ID);
    record.Command<std::uint16_t>(4, "IP.MODE", ACCESS_READ_WRITE, PDO_MAPPING_NONE, CTcpIp::ID_MODE);
    record.Command<std::uint8_t>(5, "IP.PROTOCOL", ACCESS_READ_WRITE, PDO_MAPPING_NONE, CSingleConnectionEnforcer::ID_PROTOCOL);
    record.Command<std::uint32_t>(6, "IP.SUBNET", ACCESS_READ_WRITE, PDO_MAPPING_NONE, IpSubnetCommand::ID);
    record.Action(7, "IP.RESET", CTcpIp::ID_RESET);
}

void CCommonDeviceObjects::CreateModbusObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    const SCommonDeviceObjects_Entry record{dictionary, list, INDEX_MODBUS, 1};
    record.Header("MODBUS.*");
    record.Command<bool>(1, "MODBUS.EN", ACCESS_READ_WRITE, PDO_MAPPING_NONE, kCommonDevice_IdModbusEnable);
    record.Command<std::uint8_t>(2, "MODBUS.ENDIAN", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                 kCommonDevice_IdModbusEndian);
    record.Command<std::uint8_t>(3, "MODBUS.ERRORMODE", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                 kCommonDevice_IdModbusErrorMode);
    record.Command<bool>(4, "MODBUS.KEEPALIVE", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                         kCommonDevice_IdModbusKeepAlive);
    record.Command<std::uint16_t>(5, "MODBUS.WATCHDOG", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                  kCommonDevice_IdModbusWatchdog);
}

void CCommonDeviceObjects::CreatePwmObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    // One PWM output per registered instance of its period keyword: the
    // hardware interface registers both keywords for each output it has.
    const std::vector<CCommand*>& periods = list.InstancesOf(FpgaPwmInterface::ID_PERIOD);
    std::size_t count = 0;
    while (count < periods.size() && CommonDeviceObjects_IsRegistered(periods[count])) {
        ++count;
    }
    for (std::size_t n = 1; n <= count; ++n) {
        const CId id(static_cast<std::uint16_t>(n));
        const SCommonDeviceObjects_Entry record{dictionary, list,
                                                static_cast<std::uint16_t>(INDEX_PWM_BASE + id.Get()), id.Get()};
        record.Header("PWM#.*");
        record.Command<std::uint16_t>(1, "PWM#.PERIOD", ACCESS_READ_WRITE, PDO_MAPPING_NONE,
                                      FpgaPwmInterface::ID_PERIOD);
        record.Command<std::uint32_t>(2, "PWM#.DUTYCYCLE", ACCESS_READ_WRITE, PDO_MAPPING_RX,
                                      FpgaPwmInterface::ID_DUTY_CYCLE, kCommonDevice_MilliThousandths);
    }
}

void CCommonDeviceObjects::SetOutputMask(std::uint32_t mask)
{
    const std::uint32_t old_mask = m_output_mask;
    m_output_mask = mask;
    for (const auto& output : m_digital_io.GetOutputs()) {
        const std::uint32_t bit = CommonDeviceObjects_MaskBit(output->GetNumber());
        if ((mask & bit) != 0 && (old_mask & bit) == 0) {
            (void)output->SetOutputSource(CDigitalIo::SOURCE_FIELDBUS);
        } else if ((mask & bit) == 0 && (old_mask & bit) != 0) {
            (void)output->SetOutputSource(CDigitalIo::SOURCE_USER);
        }
    }
}

void CCommonDeviceObjects::OnOutputSourceChanged(CId output)
{
    const std::uint8_t number = output.ToUint8();
    for (const auto& candidate : m_digital_io.GetOutputs()) {
        if (candidate->GetNumber() != number) {
            continue;
        }
        const std::uint32_t bit = CommonDeviceObjects_MaskBit(number);
        if (candidate->GetSource() == CDigitalIo::SOURCE_FIELDBUS) {
            m_output_mask |= bit;
        } else {
            m_output_mask &= ~bit;
        }
        return;
    }
}

}  // namespace CanOpen
