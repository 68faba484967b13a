// The FB#.* keywords of one feedback channel, registered in this order once
// per channel, and the channel operations only they use.
#include "CPositionFeedback_Commands.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CActionCommand.h"
#include "CCharBuf.h"
#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CFaultHandler.h"
#include "CFpgaCyclicDouble.h"
#include "CFpgaFeedback.h"
#include "CGantryControl.h"
#include "CHwInterface.h"
#include "CInfoCommand.h"
#include "CPositionFeedback.h"
#include "CReadOnlyArrayCommand.h"
#include "CReadOnlyCommand.h"
#include "CReadOnlyScaledCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteHiddenUntilAccessedCommand.h"
#include "CScaledFeedback.h"
#include "CService.h"
#include "CSmartFeedbackAdapter.h"
#include "CWriteOnlyCommand.h"
#include "DriveOperational.h"
#include "Feedback/CNoFeedback.h"
#include "Feedback/EncoderSafetyInfo.h"
#include "Log.h"
#include "Utilities.h"

namespace {

using CmdPolicy::Limits;

using UP = CFeedbackUserParameters;

constexpr const char* POSITION_FEEDBACK_COMMANDS_LOG_PATH = "drive/src/CPositionFeedback_Commands";
constexpr std::int32_t NV_PASS_FIRST = 0;
constexpr std::uint8_t MEMDUMP_TIMEOUT_SECONDS = 10;
constexpr std::uint16_t FAULT_LIST_LAST = 4;
constexpr std::uint8_t FIELDBUS_KIND_FIRST_DIRECTION = 4;
constexpr std::uint8_t FIELDBUS_KIND_LAST_DIRECTION = 5;
constexpr std::uint32_t SINE_GAIN_USER_ONE = 100000;
constexpr double SINE_GAIN_MAXIMUM = 1.5;

// FPGA feedback registers.
constexpr std::uint32_t REG_MODE = 20;
constexpr std::uint32_t MODE_BIT = 1U << 16U;
constexpr std::uint32_t REG_DSL_STATUS = 48;
constexpr std::uint32_t REG_SIGNAL_AMPLITUDE = 52;
constexpr std::uint32_t REG_SINE_COSINE = 56;
constexpr std::uint32_t REG_HALL_RAW = 76;
// Cyclic word of monitor 0 of adapter 1; each adapter has eight monitor words.
constexpr std::uint16_t MONITOR_WORD_FIRST = 96;

constexpr const char* UNITS_COUNTS = " [Counts]";
constexpr const char* UNITS_NM_PER_LINE = " [nm/line]";
constexpr const char* UNITS_LINES = " [lines/rev]";
constexpr const char* POSITION_FEEDBACK_COMMANDS_UNITS_HZ = " [Hz]";
constexpr const char* POSITION_FEEDBACK_COMMANDS_UNITS_PERCENT = " [%]";
constexpr const char* POSITION_FEEDBACK_COMMANDS_UNITS_DEGREES = " [deg]";
constexpr const char* UNITS_VRMS = " [Vrms]";
constexpr const char* UNITS_VOLTS = " [V]";
constexpr const char* UNITS_DEG_C = " [degC]";
constexpr const char* UNITS_RES_LINEAR = " [Enc Cnts/mm]";
constexpr const char* UNITS_RES_ROTARY = " [Enc Cnts/rev]";
constexpr const char* UNITS_PRES_LINEAR = " [Counts/mm]";
constexpr const char* UNITS_PRES_ROTARY = " [Counts/rev]";
constexpr const char* NO_FAULTS = "No faults";
constexpr const char* RESPONSE_IS_NULL = "response is null...";
constexpr const char* RID_ADDRESS_NOT_IN_RANGE = "RID address not in range (%s)";

// Signal scaling constants (raw counts per volt).
constexpr float K_AMPLITUDE_RESOLVER = 518.917F;
constexpr float K_AMPLITUDE = 10182.1F;
constexpr float K_SINCOS_RESOLVER = 782.784F;
constexpr float K_SINCOS_INCREMENTAL = 45527.1F;
constexpr float K_SINCOS = 15359.6F;

float SignalConstant(bool amplitude, std::int16_t identified)
{
    if (identified == FEEDBACK_RESOLVER) {
        return amplitude ? K_AMPLITUDE_RESOLVER : K_SINCOS_RESOLVER;
    }
    if (amplitude) {
        return K_AMPLITUDE;
    }
    return IsIncrementalType(identified) ? K_SINCOS_INCREMENTAL : K_SINCOS;
}

std::int32_t RoundHalfAway(float x)
{
    return static_cast<std::int32_t>(x >= 0.0F ? x + 0.5F : x - 0.5F);
}

// Raw signal counts to thousandths of a volt, in 32-bit floats.
std::int32_t SignalToUser(std::int16_t raw, float k)
{
    float x = static_cast<float>(raw) / k;
    x = x * 1000.0F;
    return RoundHalfAway(x);
}
std::int16_t SignalToInternal(std::int32_t user, float k)
{
    const float x = static_cast<float>(user) * k / 1000.0F;
    return static_cast<std::int16_t>(RoundHalfAway(x));
}

std::shared_ptr<CConvertCommandData> SignalConverter(CPositionFeedback* channel, bool amplitude)
{
    return std::make_shared<CConvertCommandDataReturnsValue<std::int32_t, std::int16_t>>(
        [channel, amplitude](std::int32_t user) {
            return SignalToInternal(user, SignalConstant(amplitude, channel->GetIdentifiedType()));
        },
        [channel, amplitude](std::int16_t raw) {
            return SignalToUser(raw, SignalConstant(amplitude, channel->GetIdentifiedType()));
        },
        [channel, amplitude] {
            return 1000.0 / static_cast<double>(SignalConstant(amplitude, channel->GetIdentifiedType()));
        });
}

template <typename T>
std::shared_ptr<CGetCmdDataReturnType<CPositionFeedback, T>> PositionFeedbackCommandsGetter(CPositionFeedback* channel, std::function<T(CPositionFeedback*)> function)
{
    return std::make_shared<CGetCmdDataReturnType<CPositionFeedback, T>>(channel, std::move(function));
}
template <typename T>
std::shared_ptr<CGetCmdDataReturnExpected<CPositionFeedback, T>> ExpectedGetter(CPositionFeedback* channel, std::function<CExpected<T>(CPositionFeedback*)> function)
{
    return std::make_shared<CGetCmdDataReturnExpected<CPositionFeedback, T>>(channel, std::move(function));
}
template <typename T>
std::shared_ptr<CSetCmdDataReturnEStatus<CPositionFeedback, T>> PositionFeedbackCommandsSetter(CPositionFeedback* channel, std::function<EStatus(CPositionFeedback*, T)> function)
{
    return std::make_shared<CSetCmdDataReturnEStatus<CPositionFeedback, T>>(channel, std::move(function));
}
std::shared_ptr<CActionCommandData> Action(CPositionFeedback* channel, std::function<EStatus(CPositionFeedback*)> function)
{
    return std::make_shared<CSimpleActionCommandData<CPositionFeedback>>(channel, std::move(function));
}

using PrintFunction = CInfoCommand<CPositionFeedback>::PrintFunction;
CCommand* Info(std::uint16_t id, const char* pattern, CPositionFeedback* channel, PrintFunction print, std::uint64_t flags = 0)
{
    const std::uint64_t all = ATT_GROUPED | flags;
    return new CInfoCommand<CPositionFeedback>(id, pattern, channel->GetNumber(), channel, std::move(print),
                               all & 0xFFFFFFFFULL, static_cast<std::uint32_t>(all >> 32U));
}

// Read-write keywords whose stored value lives in the user parameters.
template <typename T>
CReadWriteCommand<T>* ReadWrite(std::uint16_t id, const char* pattern, CPositionFeedback* channel, T default_value,
                                std::uint64_t flags, std::uint8_t fieldbus, std::function<T(CPositionFeedback*)> get,
                                std::function<EStatus(CPositionFeedback*, T)> set, std::shared_ptr<CCommandLimits> limits)
{
    return new CReadWriteCommand<T>(id, pattern, channel->GetNumber(), default_value, flags, 0, fieldbus, true,
                                    PositionFeedbackCommandsGetter<T>(channel, std::move(get)), PositionFeedbackCommandsSetter<T>(channel, std::move(set)),
                                    std::move(limits));
}

// Scans the selectable types once for the three Recordable decisions.
bool ListHoldsAny(const std::int64_t* types, std::uint16_t count, std::initializer_list<std::int16_t> set)
{
    for (std::uint16_t i = 0; i < count; ++i) {
        if (FeedbackTypeOneOf(static_cast<std::int16_t>(types[i]), set)) {
            return true;
        }
    }
    return false;
}

void CopyUnits(std::array<char, 28>& buffer, const char* text)
{
    std::strncpy(buffer.data(), text, buffer.size() - 1);
    buffer.back() = '\0';
}

}  // namespace

// ---------------------------------------------------------------------------
// Channel operations of the keywords

CScaledFeedback& CPositionFeedback::GetScaledFeedback()
{
    if (!m_scaled) {
        m_scaled = std::make_unique<CScaledFeedback>(m_id.Get(), &m_position);
    }
    return *m_scaled;
}

EStatus CPositionFeedback::ReadRegister(std::uint32_t offset, std::uint32_t& value) const
{
    value = 0;
    if (m_active_fpga == nullptr) {
        return CmdStatus::UnknownFault;
    }
    return m_active_fpga->ReadRegister32(offset, value);
}

EStatus CPositionFeedback::ReadOwnRegister(std::uint32_t offset, std::uint32_t& value) const
{
    value = 0;
    if (m_hardware.fpga == nullptr) {
        return CmdStatus::UnknownFault;
    }
    return m_hardware.fpga->ReadRegister32(offset, value);
}

EStatus CPositionFeedback::ReadFeedbackMode(bool& on) const
{
    std::uint32_t value = 0;
    const EStatus status = ReadRegister(REG_MODE, value);
    on = status == STATUS_SUCCESS && (value & MODE_BIT) != 0;
    return status;
}

bool CPositionFeedback::GetFeedbackMode() const
{
    bool on = false;
    (void)ReadFeedbackMode(on);
    return on;
}

void CPositionFeedback::SetFeedbackMode(bool on)
{
    if (m_active_fpga != nullptr) {
        m_active_fpga->RequestBit16(on);
    }
}

std::uint64_t CPositionFeedback::ReadResolution() const
{
    const bool linear = m_user_parameters.GetMechType().Value() == UP::LINEAR;
    CopyUnits(m_resolution_units, linear ? UNITS_RES_LINEAR : UNITS_RES_ROTARY);
    return m_device->GetResolution();
}

EStatus CPositionFeedback::GetHallState(std::uint8_t& state)
{
    std::uint32_t raw = 0;
    EStatus status = ReadRegister(REG_HALL_RAW, raw);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    state = static_cast<std::uint8_t>(raw);
    if (!IsDriveInterfaceSelected()) {
        return STATUS_SUCCESS;
    }
    std::uint32_t map = 0;
    status = ReadRegister(CFpgaFeedback::REG_HALL_MAP, map);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    return CFpgaFeedback::MapHallState(map, state);
}

EStatus CPositionFeedback::CheckSetMultiturns() const
{
    if (IsUsedByEnabledAxis()) {
        return CmdStatus::AxisEnabled;
    }
    return m_identified_type == FEEDBACK_HIPERFACE_DSL ? STATUS_SUCCESS : CmdStatus::InvalidFeedbackType;
}

EStatus CPositionFeedback::SetMultiturns(std::int32_t revolutions)
{
    const EStatus check = CheckSetMultiturns();
    if (check != STATUS_SUCCESS) {
        return check;
    }
    const EStatus status = GetDevice()->SetMultiturnPosition(static_cast<std::uint64_t>(m_position),
                                                            m_user_parameters.GetInitSigned(), revolutions);
    IdentifyType(m_identified_type, false);
    return status;
}

EStatus CPositionFeedback::SetFbusDirection(FbusDirection direction)
{
    if (direction > 1) {
        return CmdStatus::InvalidData;
    }
    m_fbus_direction = direction == 0 ? 1 : -1;
    return STATUS_SUCCESS;
}

std::vector<std::uint16_t> CPositionFeedback::GetActiveFaultNumbers() const
{
    std::vector<std::uint16_t> numbers;
    const auto source = static_cast<std::uint8_t>(m_id.Get() + 9U);
    if (source >= CFaultHandler::SOURCE_COUNT) {
        return numbers;
    }
    const std::uint32_t bits = GetFaultBits();
    const CFaultHandler::STableSource& table = CFaultHandler::GetTable(source);
    for (unsigned bit = 0; bit < 32U; ++bit) {
        const std::uint32_t mask = 1U << bit;
        if ((bits & mask) == 0) {
            continue;
        }
        for (const CFaultHandler::STableEntry& entry : table) {
            if ((entry.mask & mask) != 0) {
                if (entry.number != 0) {
                    numbers.push_back(
                        static_cast<std::uint16_t>(entry.number + CFaultHandler::GetNumberBase(source)));
                }
                break;
            }
        }
    }
    return numbers;
}

bool CPositionFeedback::IsMonitorLive(std::uint8_t index) const
{
    return m_adapter != nullptr && m_identified_type >= FEEDBACK_SFA_FIRST &&
           (m_state == STATE_IDENTIFIED || m_state == STATE_NO_MOTOR_DATA) && index < m_sfa_monitor_count;
}

bool CPositionFeedback::DoesMonitorSourceFit(MonitorSource source)
{
    switch (source) {
    case 1: return GetDevice()->HasHalls();
    case 2: return IsAnalogSignalType(m_identified_type);
    case 3:
    case 4: return IsAnalogSignalType(m_identified_type) || IsIncrementalType(m_identified_type);
    default: return false;
    }
}

EStatus CPositionFeedback::SetMonitorSource(std::uint8_t index, MonitorSource source)
{
    if (index >= MONITOR_COUNT) {
        return CmdStatus::InvalidIndex;
    }
    if (DoesMonitorSourceFit(source) && IsMonitorLive(index)) {
        const std::uint32_t code = source == 1   ? CSmartFeedbackAdapter::MONITOR_HALL_STATE
                                   : source == 2 ? CSmartFeedbackAdapter::MONITOR_SIGNAL_AMPLITUDE
                                                 : CSmartFeedbackAdapter::MONITOR_SINE_COSINE;
        const EStatus status =
            m_adapter->WriteRegister32(CSmartFeedbackAdapter::MONITOR_REGISTER_FIRST + 4U * index, code);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    m_monitor_sources[index] = source;
    return STATUS_SUCCESS;
}

bool CPositionFeedback::IsMonitorSourceInUse(std::uint8_t index)
{
    return IsMonitorLive(index) &&
           (IsAnalogSignalType(m_identified_type) || IsIncrementalType(m_identified_type) || GetDevice()->HasHalls());
}

bool CPositionFeedback::IsMonitorDataAvailable(std::uint8_t index)
{
    return index < MONITOR_COUNT && IsMonitorLive(index) && DoesMonitorSourceFit(m_monitor_sources[index]);
}

std::int32_t CPositionFeedback::GetMonitorData(std::uint8_t index)
{
    if (!IsMonitorDataAvailable(index) || m_services.cyclic == nullptr) {
        return 0;
    }
    const std::uint16_t adapter = m_adapter->GetId();
    const auto word =
        static_cast<std::uint16_t>(MONITOR_WORD_FIRST + 2U * (index + 8U * (static_cast<unsigned>(adapter) - 1U)));
    switch (m_monitor_sources[index]) {
    case 1: return static_cast<std::int32_t>(m_services.cyclic->Read16(word) & 0xFFU) * 1000;
    case 2: return SignalToUser(m_services.cyclic->ReadS16(word), SignalConstant(true, m_identified_type));
    case 3: return SignalToUser(m_services.cyclic->ReadS16(word), SignalConstant(false, m_identified_type));
    case 4:
        return SignalToUser(m_services.cyclic->ReadS16(static_cast<std::uint16_t>(word + 1U)),
                            SignalConstant(false, m_identified_type));
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Registration

void CPositionFeedback::RegisterCommands(CCommandList& list)
{
    RegisterIdentityCommands(list);
    RegisterEncoderCommands(list);
    RegisterPositionCommands(list);
    RegisterDeviceCommands(list);
    RegisterDslAndAccessCommands(list);
    if (m_adapter != nullptr) {
        RegisterSfaCommands(list);
    }
}

// Single-turn bits, the identity and diagnosis prints and the fault list.
void CPositionFeedback::RegisterIdentityCommands(CCommandList& list)
{
    CPositionFeedback* const self = this;
    const std::uint16_t n = m_id.Get();
    UP* const up = &m_user_parameters;

    // ---- identity, prints and faults ----
    list.RegisterCommand(ReadWrite<std::uint8_t>(
        395, "FB#.SINGLETURNBITS", self, 19, ATT_GROUPED | ATT_NV, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return c->m_user_parameters.GetSingleturnBits(); },
        [](CPositionFeedback* c, std::uint8_t v) { return c->m_user_parameters.SetSingleturnBits(v); },
        Limits<std::uint8_t>(1, 32)));
    list.GetCommandInstance(395, n)->SetInUseCallback([up] { return up->IsSingleturnBitsGuarded(); });

    list.RegisterCommand(Info(402, "FB#.DIAG", self, [](CPositionFeedback* c, CCharBuf& out) {
        out << "Identification State: 0x" << static_cast<std::int32_t>(c->m_state) << "\r\n";
        out << "Fault Bits: 0x";
        out.Printf("%04x", c->m_software_faults);
        out << "\r\n";
        out << "Motor id data valid: " << (c->GetDevice()->HasValidMotorData() ? "true" : "false") << "\r\n";
        c->GetDevice()->PrintDiagnostics(out);
        return STATUS_SUCCESS;
    }, ATT_NOLIST));

    list.RegisterCommand(Info(388, "FB#.INFO", self, [](CPositionFeedback* c, CCharBuf& out) {
        const char* text = FindFeedbackTypeText(c->m_identified_type);
        out << "Type: " << c->m_identified_type << " (" << (text != nullptr ? text : "Unknown") << ")\r\n";
        c->GetDevice()->PrintIdentity(out);
        return STATUS_SUCCESS;
    }));

    list.RegisterCommand(Info(404, "FB#.MEMVER", self, [](CPositionFeedback* c, CCharBuf& out) {
        CFeedback& device = *c->GetDevice();
        if (device.HasValidMotorData()) {
            const CExpected<std::uint8_t> version = device.GetMotorDataFile().GetMemoryVersion();
            if (version.HasValue()) {
                out << "0." << static_cast<std::uint32_t>(version.Value());
                return STATUS_SUCCESS;
            }
        }
        out << "0.0";
        return STATUS_SUCCESS;
    }, ATT_NOLIST));

    list.RegisterCommand(Info(403, "FB#.SAFETYFILE", self, [](CPositionFeedback* c, CCharBuf& out) {
        const EncoderSafetyInfo* info = c->GetDevice()->GetSafetyInfo();
        if (info == nullptr || info->state != EncoderSafetyInfo::STATE_COMPLETE) {
            return CmdStatus::DataNotFound;
        }
        const auto length =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(info->fill_length, EncoderSafetyInfo::BLOCK_SIZE));
        // The block is dumped in hexadecimal whatever format the reply uses.
        const CCharBuf::CNumberFormatGuard hex(out, CCharBuf::kModeHex);
        out.HexDump(info->data.data(), length, true);
        return STATUS_SUCCESS;
    }, ATT_NOLIST));

    list.RegisterCommand(Info(381, "FB#.FAULTS", self, [](CPositionFeedback* c, CCharBuf& out) {
        const std::vector<std::uint16_t> numbers = c->GetActiveFaultNumbers();
        if (numbers.empty()) {
            out << NO_FAULTS;
            return STATUS_SUCCESS;
        }
        const auto& texts = CFaultHandler::GetFaultDescriptions();
        for (const std::uint16_t number : numbers) {
            const auto it = texts.find(number);
            out << number << ": " << (it != texts.end() ? it->second : CFaultHandler::NO_DESCRIPTION) << "\r\n";
        }
        return STATUS_SUCCESS;
    }));

    for (std::uint16_t position = 0; position <= FAULT_LIST_LAST; ++position) {
        list.RegisterCommand(new CReadOnlyCommand<FaultNumber>(
            static_cast<std::uint16_t>(382 + position), "", n, 0, 0, 0, FieldbusDataType::Integer,
            PositionFeedbackCommandsGetter<FaultNumber>(self, [position](CPositionFeedback* c) {
                const std::vector<std::uint16_t> numbers = c->GetActiveFaultNumbers();
                return position < numbers.size() ? numbers[position] : FaultNumber{0};
            })));
    }
    list.RegisterCommand(new CReadOnlyArrayCommand<FaultNumber>(
        387, "", n, 0, FAULT_LIST_LAST, 0, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdArrayDataReturnExpected<CPositionFeedback, FaultNumber>>(
            self, [](CPositionFeedback* c, std::uint16_t index) -> CExpected<FaultNumber> {
                if (index > FAULT_LIST_LAST) {
                    return CExpected<FaultNumber>::Failure(CmdStatus::InvalidIndex);
                }
                const std::vector<std::uint16_t> numbers = c->GetActiveFaultNumbers();
                return index < numbers.size() ? numbers[index] : FaultNumber{0};
            })));

}

// The encoder description, Hall sensors and analog signals.
void CPositionFeedback::RegisterEncoderCommands(CCommandList& list)
{
    CPositionFeedback* const self = this;
    const std::uint16_t n = m_id.Get();
    UP* const up = &m_user_parameters;

    // ---- encoder description ----
    list.RegisterCommand(ReadWrite<std::uint8_t>(
        396, "FB#.MULTITURNBITS", self, 12, ATT_GROUPED | ATT_NV, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return c->m_user_parameters.GetMultiturnBits(); },
        [](CPositionFeedback* c, std::uint8_t v) { return c->m_user_parameters.SetMultiturnBits(v); }, Limits<std::uint8_t>(0, 32)));
    list.GetCommandInstance(396, n)->SetInUseCallback([up] { return up->IsMultiturnBitsGuarded(); });

    auto* mech = ReadWrite<UP::MechType>(
        397, "FB#.MECHTYPE", self, UP::ROTARY, ATT_GROUPED | ATT_NV | ATT_ENUM, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return static_cast<UP::MechType>(c->m_user_parameters.GetMechType().Value()); },
        [](CPositionFeedback* c, UP::MechType v) { return c->WriteMechType(v); },
        Limits<UP::MechType>(UP::ROTARY, UP::LINEAR));
    mech->SetEnumDescriptions(&MECH_TYPE_DESCRIPTION);
    list.RegisterCommand(mech);

    auto* pitch = ReadWrite<std::uint32_t>(
        398, "FB#.LINEPITCH", self, 20000000, ATT_GROUPED | ATT_NV | ATT_FLOAT, FieldbusDataType::Real,
        [](CPositionFeedback* c) { return c->m_user_parameters.GetLinePitch(); },
        [](CPositionFeedback* c, std::uint32_t v) {
            c->m_user_parameters.SetLinePitch(v);
            return STATUS_SUCCESS;
        },
        Limits<std::uint32_t>(1, 2000000000));
    pitch->SetUnits(UNITS_NM_PER_LINE);
    pitch->SetInUseCallback([up] { return up->IsLinePitchInUse(); });
    list.RegisterCommand(pitch);

    auto* bits = ReadWrite<std::uint16_t>(
        399, "FB#.BITS", self, 26, ATT_GROUPED | ATT_NV, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return c->m_user_parameters.GetBits().Value(); },
        [](CPositionFeedback* c, std::uint16_t v) { return c->m_user_parameters.SetBits(v); }, Limits<std::uint16_t>(0, 64));
    bits->SetInUseCallback([up] { return up->IsBitsInUse(); });
    list.RegisterCommand(bits);

    auto* res = new CReadOnlyCommand<std::uint64_t>(
        367, "FB#.RES", n, 0, ATT_GROUPED, 0, FieldbusDataType::Integer,
        PositionFeedbackCommandsGetter<std::uint64_t>(self, [](CPositionFeedback* c) { return c->ReadResolution(); }));
    res->SetUnitsTextCallback([self] { return self->m_resolution_units.data(); });
    res->SetInUseCallback([self] { return self->GetDevice()->IsResolutionAvailable(); });
    list.RegisterCommand(res);

    auto* pres = new CReadOnlyCommand<std::uint64_t>(
        368, "FB#.PRES", n, 0, ATT_GROUPED, 0, FieldbusDataType::Integer, PositionFeedbackCommandsGetter<std::uint64_t>(self, [](CPositionFeedback* c) {
            const bool linear = c->m_user_parameters.GetMechType().Value() == UP::LINEAR;
            CopyUnits(c->m_position_resolution_units, linear ? UNITS_PRES_LINEAR : UNITS_PRES_ROTARY);
            return c->GetDevice()->GetPositionResolution();
        }));
    pres->SetUnitsTextCallback([self] { return self->m_position_resolution_units.data(); });
    list.RegisterCommand(pres);

    // ---- Hall sensors ----
    std::uint16_t type_count = 0;
    const std::int64_t* types = m_user_parameters.GetSelectableTypes(type_count);
    const std::uint64_t hall_recordable = ListHoldsAny(types, type_count, {10, 12, 20}) ? ATT_RECORDABLE : 0;
    const std::uint64_t amplitude_recordable =
        ListHoldsAny(types, type_count, {20, 21, 30, 32, 33, 40}) ? ATT_RECORDABLE : 0;
    const std::uint64_t signal_recordable =
        ListHoldsAny(types, type_count, {10, 11, 13, 14, 20, 21, 30, 32, 33, 40}) ? ATT_RECORDABLE : 0;

    auto* hall_state = new CReadOnlyCommand<std::uint8_t>(
        361, "FB#.HALLSTATE", n, 0, ATT_GROUPED | hall_recordable, 0, FieldbusDataType::Integer,
        ExpectedGetter<std::uint8_t>(self, [](CPositionFeedback* c) -> CExpected<std::uint8_t> {
            std::uint8_t state = 0;
            const EStatus status = c->GetHallState(state);
            return CExpected<std::uint8_t>(state, status);
        }));
    hall_state->SetInUseCallback([self] { return self->GetDevice()->HasHalls(); });
    list.RegisterCommand(hall_state);

    const auto hall_map_available = [self] {
        return self->GetDevice()->HasHalls() && self->IsDriveInterfaceSelected();
    };
    static constexpr std::array<const char*, 3> HALL_NAMES{"FB#.HALLMAP.U", "FB#.HALLMAP.V", "FB#.HALLMAP.W"};
    static constexpr std::array<unsigned, 3> HALL_SHIFTS{8, 4, 0};
    for (std::uint8_t i = 0; i < 3; ++i) {
        auto* map = new CReadWriteCommand<std::uint8_t>(
            static_cast<std::uint16_t>(362 + i), HALL_NAMES[i], n, i, ATT_GROUPED | ATT_NV | hall_recordable, 0,
            FieldbusDataType::Integer, true,
            ExpectedGetter<std::uint8_t>(self,
                                         [i, hall_map_available](CPositionFeedback* c) -> CExpected<std::uint8_t> {
                                             if (!hall_map_available()) {
                                                 return c->m_hall_map_selectors[i];
                                             }
                                             std::uint32_t value = 0;
                                             const EStatus status = c->ReadOwnRegister(CFpgaFeedback::REG_HALL_MAP, value);
                                             return CExpected<std::uint8_t>(
                                                 static_cast<std::uint8_t>((value >> HALL_SHIFTS[i]) & 0xFU), status);
                                         }),
            PositionFeedbackCommandsSetter<std::uint8_t>(self,
                                 [i, hall_map_available](CPositionFeedback* c, std::uint8_t value) {
                                     c->m_hall_map_selectors[i] = value;
                                     if (!hall_map_available()) {
                                         return STATUS_SUCCESS;
                                     }
                                     if (c->m_hardware.fpga == nullptr) {
                                         return CmdStatus::UnknownFault;
                                     }
                                     CFpgaFeedback& fpga = *c->m_hardware.fpga;
                                     return i == 0   ? fpga.SetHallMapNibble2(value)
                                            : i == 1 ? fpga.SetHallMapNibble1(value)
                                                     : fpga.SetHallMapNibble0(value);
                                 }),
            Limits<std::uint8_t>(0, 7));
        map->SetInUseCallback(hall_map_available);
        list.RegisterCommand(map);
    }

    // ---- analog signals ----
    const auto analog_identified = [self] { return IsAnalogSignalType(self->m_identified_type); };
    const auto signal_identified = [self] {
        return IsAnalogSignalType(self->m_identified_type) || IsIncrementalType(self->m_identified_type);
    };
    const auto signal_getter = [self](std::uint32_t offset, unsigned shift) {
        return ExpectedGetter<std::int16_t>(self, [offset, shift](CPositionFeedback* c) -> CExpected<std::int16_t> {
            std::uint32_t value = 0;
            const EStatus status = c->ReadRegister(offset, value);
            return CExpected<std::int16_t>(static_cast<std::int16_t>(static_cast<std::uint16_t>(value >> shift)),
                                           status);
        });
    };
    auto* amplitude = new CReadOnlyScaledCommand<std::int32_t, std::int16_t>(
        378, "FB#.SIGNALAMPLITUDE", n, ATT_GROUPED | ATT_FLOAT | amplitude_recordable, 0, FieldbusDataType::None,
        signal_getter(REG_SIGNAL_AMPLITUDE, 0), SignalConverter(self, true));
    amplitude->SetUnits(UNITS_VRMS);
    amplitude->SetInUseCallback(analog_identified);
    list.RegisterCommand(amplitude);
    auto* cosine = new CReadOnlyScaledCommand<std::int32_t, std::int16_t>(
        379, "FB#.SIGNALCOS", n, ATT_GROUPED | ATT_FLOAT | signal_recordable, 0, FieldbusDataType::None,
        signal_getter(REG_SINE_COSINE, 16), SignalConverter(self, false));
    cosine->SetUnits(UNITS_VOLTS);
    cosine->SetInUseCallback(signal_identified);
    list.RegisterCommand(cosine);
    auto* sine = new CReadOnlyScaledCommand<std::int32_t, std::int16_t>(
        380, "FB#.SIGNALSIN", n, ATT_GROUPED | ATT_FLOAT | signal_recordable, 0, FieldbusDataType::None,
        signal_getter(REG_SINE_COSINE, 0), SignalConverter(self, false));
    sine->SetUnits(UNITS_VOLTS);
    sine->SetInUseCallback(signal_identified);
    list.RegisterCommand(sine);

}

// Identification, motor data, positions and calibration settings.
void CPositionFeedback::RegisterPositionCommands(CCommandList& list)
{
    CPositionFeedback* const self = this;
    const std::uint16_t n = m_id.Get();
    const auto analog_identified = [self] { return IsAnalogSignalType(self->m_identified_type); };

    // ---- identification, motor data, positions ----
    auto* last = new CReadWriteCommand<std::int16_t>(
        359, "FB#.LASTIDENTIFIED", n, FEEDBACK_NO_ENCODER, ATT_GROUPED | ATT_NV | ATT_ENUM, 0, FieldbusDataType::Integer, true,
        PositionFeedbackCommandsGetter<std::int16_t>(self, [](CPositionFeedback* c) { return c->m_last_identified_type; }),
        PositionFeedbackCommandsSetter<std::int16_t>(self,
                             [](CPositionFeedback* c, std::int16_t v) {
                                 c->m_last_identified_type = v;
                                 return STATUS_SUCCESS;
                             }),
        std::make_shared<CCommandLimitsRange<std::int16_t>>(m_user_parameters.GetIdentifiableTypes()));
    last->SetEnumDescriptions(&FEEDBACK_TYPE_DESCRIPTION);
    list.RegisterCommand(last);

    list.RegisterCommand(Info(401, "FB#.PRINTMOTORDATA", self, [](CPositionFeedback* c, CCharBuf& out) {
        c->GetDevice()->GetMotorDataFile().Print(out);
        return STATUS_SUCCESS;
    }));

    list.RegisterCommand(new CReadOnlyCommand<std::uint32_t>(
        400, "FB#.FAULTBITS", n, 0, ATT_GROUPED | ATT_RECORDABLE | ATT_NOLIST, 0, FieldbusDataType::Integer,
        PositionFeedbackCommandsGetter<std::uint32_t>(self, [](CPositionFeedback* c) { return c->GetFaultBits(); })));

    list.RegisterCommand(new CReadOnlyCommand<std::uint32_t>(
        375, "FB#.MECHPOS", n, 0, ATT_GROUPED | ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        PositionFeedbackCommandsGetter<std::uint32_t>(self, [](CPositionFeedback* c) { return static_cast<std::uint32_t>(c->m_position); })));
    list.GetCommandInstance(375, n)->SetUnits(UNITS_COUNTS);

    auto* position = new CReadOnlyCommand<std::int64_t>(376, "FB#.P", n, 0, ATT_GROUPED | ATT_RECORDABLE, 0,
                                                        FieldbusDataType::FeedbackPosition,
                                                        PositionFeedbackCommandsGetter<std::int64_t>(self, [](CPositionFeedback* c) { return c->m_position; }));
    position->SetUnits(UNITS_COUNTS);
    position->SetScaledInstance(n);
    position->SetFastAccessAddress(&m_position);
    list.RegisterCommand(position);

    // The board's fieldbus kind, asked at each query: 4 and 5 use the
    // fieldbus direction.
    const auto direction_in_use = [self] {
        if (self->m_hardware.hw == nullptr) {
            return false;
        }
        const std::uint8_t fieldbus_kind = self->m_hardware.hw->GetSystemInfo().GetFieldbusType();
        return fieldbus_kind >= FIELDBUS_KIND_FIRST_DIRECTION && fieldbus_kind <= FIELDBUS_KIND_LAST_DIRECTION;
    };
    auto* fbus_position = new CReadOnlyCommand<std::int64_t>(
        377, "FB#.FBUSP", n, 0, ATT_GROUPED | ATT_RECORDABLE, 0, FieldbusDataType::FeedbackPosition,
        PositionFeedbackCommandsGetter<std::int64_t>(self, [](CPositionFeedback* c) { return c->m_position * c->m_fbus_direction; }));
    fbus_position->SetUnits(UNITS_COUNTS);
    fbus_position->SetScaledInstance(n);
    fbus_position->SetInUseCallback(direction_in_use);
    list.RegisterCommand(fbus_position);

    auto* fbus_direction = ReadWrite<FbusDirection>(
        424, "FB#.FBUSDIR", self, 0, ATT_GROUPED | ATT_NV, FieldbusDataType::Integer, [](CPositionFeedback* c) { return c->GetFbusDirection(); },
        [](CPositionFeedback* c, FbusDirection v) { return c->SetFbusDirection(v); }, Limits<FbusDirection>(0, 1));
    fbus_direction->SetInUseCallback(direction_in_use);
    list.RegisterCommand(fbus_direction);

    // ---- calibration ----
    auto* tracking = ReadWrite<bool>(
        371, "FB#.TRACKINGCAL", self, true, ATT_GROUPED | ATT_NV, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return c->m_user_parameters.GetTrackingCal(); },
        [](CPositionFeedback* c, bool v) {
            c->m_user_parameters.SetTrackingCal(v);
            return STATUS_SUCCESS;
        },
        Limits<bool>(false, true));
    tracking->SetInUseCallback([] { return false; });
    list.RegisterCommand(tracking);

    auto* tracking_test = ReadWrite<bool>(
        CCommandList::AUTOMATIC_ID, "FB#.TRACKINGCALTEST", self, false, ATT_GROUPED | ATT_MAINTAINER, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return c->m_tracking_calibration_test != 0; },
        [](CPositionFeedback* c, bool v) {
            c->m_tracking_calibration_test = v ? 1 : 0;
            return IsAnalogSignalType(c->m_identified_type) ? c->GetDevice()->SetTrackingCalibration(v) : STATUS_SUCCESS;
        },
        Limits<bool>(false, true));
    tracking_test->SetInUseCallback(analog_identified);
    list.RegisterCommand(tracking_test);

    auto* threshold_resolver = ReadWrite<std::uint16_t>(
        373, "FB#.CALTHRESHRES", self, 3, ATT_GROUPED | ATT_NV, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return c->m_user_parameters.GetResolverCalThreshold(); },
        [](CPositionFeedback* c, std::uint16_t v) {
            c->m_user_parameters.SetResolverCalThreshold(v);
            return IsResolverType(c->m_identified_type)
                       ? c->GetDevice()->SetCalibrationThreshold(v, c->m_user_parameters.GetResolverPoles())
                       : STATUS_SUCCESS;
        },
        Limits<std::uint16_t>(0, 65535));
    threshold_resolver->SetUnits(POSITION_FEEDBACK_COMMANDS_UNITS_HZ);
    threshold_resolver->SetInUseCallback([self] { return IsResolverType(self->m_identified_type); });
    list.RegisterCommand(threshold_resolver);

    auto* threshold_sincos = ReadWrite<std::uint16_t>(
        374, "FB#.CALTHRESHSINCOS", self, 1536, ATT_GROUPED | ATT_NV, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return c->m_user_parameters.GetSinCosCalThreshold(); },
        [](CPositionFeedback* c, std::uint16_t v) {
            c->m_user_parameters.SetSinCosCalThreshold(v);
            return IsSinCosCalibrationType(c->m_identified_type)
                       ? c->GetDevice()->SetCalibrationThreshold(v, c->m_user_parameters.GetResolverPoles())
                       : STATUS_SUCCESS;
        },
        Limits<std::uint16_t>(0, 65535));
    threshold_sincos->SetUnits(POSITION_FEEDBACK_COMMANDS_UNITS_HZ);
    threshold_sincos->SetInUseCallback([self] { return IsSinCosCalibrationType(self->m_identified_type); });
    list.RegisterCommand(threshold_sincos);

}

// Device access, resolver, store-multiturn, calibration read-backs and SSI.
void CPositionFeedback::RegisterDeviceCommands(CCommandList& list)
{
    CPositionFeedback* const self = this;
    const std::uint16_t n = m_id.Get();
    UP* const up = &m_user_parameters;
    const auto analog_identified = [self] { return IsAnalogSignalType(self->m_identified_type); };

    // ---- device access ----
    list.RegisterCommand(ReadWrite<std::uint8_t>(
        405, "FB#.USERID", self, 0, ATT_GROUPED | ATT_NOLIST, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return c->GetDevice()->GetUserId(); },
        [](CPositionFeedback* c, std::uint8_t v) { return c->GetDevice()->SetUserId(v); }, Limits<std::uint8_t>(0, 15)));

    list.RegisterCommand(new CActionCommand(406, "FB#.RESET", n, ATT_GROUPED | ATT_NOLIST,
                                            Action(self, [](CPositionFeedback* c) { return c->GetDevice()->ResetEncoder(); })));

    auto* memdump = Info(357, "FB#.MEMDUMP", self, [](CPositionFeedback* c, CCharBuf& out) {
        if (c->IsUsedByEnabledAxis()) {
            return CmdStatus::AxisEnabled;
        }
        if (c->m_identified_type == FEEDBACK_NONE_IDENTIFIED) {
            return CmdStatus::UnknownEncoder;
        }
        return c->GetDevice()->PrintMotorMemory(out);
    }, ATT_MAINTAINER);
    memdump->SetExtendedTimeout(MEMDUMP_TIMEOUT_SECONDS);
    list.RegisterCommand(memdump);

    auto* identified = new CReadOnlyCommand<std::int16_t>(
        358, "FB#.IDENTIFIED", n, 0, ATT_GROUPED | ATT_ENUM, 0, FieldbusDataType::Integer,
        PositionFeedbackCommandsGetter<std::int16_t>(self, [](CPositionFeedback* c) { return c->m_identified_type; }));
    identified->SetEnumDescriptions(&FEEDBACK_TYPE_DESCRIPTION);
    list.RegisterCommand(identified);

    // ---- encoder lines and resolver ----
    auto* lines = ReadWrite<std::uint32_t>(
        365, "FB#.ENCLINES", self, 1024, ATT_GROUPED | ATT_NV, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return c->m_user_parameters.GetEncoderLines(); },
        [](CPositionFeedback* c, std::uint32_t v) { return c->m_user_parameters.SetEncoderLines(v); },
        Limits<std::uint32_t>(0, 0xFFFFFFFFU));
    lines->SetUnits(UNITS_LINES);
    lines->SetInUseCallback([self] {
        return self->m_user_parameters.GetMechType().Value() == UP::ROTARY && self->GetDevice()->UsesUserResolution();
    });
    list.RegisterCommand(lines);

    const auto is_resolver = [self] { return self->GetDevice()->IsResolver(); };
    auto* poles = ReadWrite<std::uint16_t>(
        366, "FB#.POLES", self, 2, ATT_GROUPED | ATT_NV, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return c->m_user_parameters.GetResolverPoles(); },
        [](CPositionFeedback* c, std::uint16_t v) { return c->m_user_parameters.SetResolverPoles(v); },
        Limits<std::uint16_t>(2, 510));
    poles->SetInUseCallback(is_resolver);
    list.RegisterCommand(poles);

    auto* ktr = ReadWrite<std::uint16_t>(
        369, "FB#.RESKTR", self, 500, ATT_GROUPED | ATT_NV | ATT_FLOAT, FieldbusDataType::Real,
        [](CPositionFeedback* c) { return c->m_user_parameters.GetResolverKtr(); },
        [](CPositionFeedback* c, std::uint16_t v) { return c->m_user_parameters.SetResolverKtr(v); },
        Limits<std::uint16_t>(250, 50000));
    ktr->SetInUseCallback(is_resolver);
    list.RegisterCommand(ktr);

    auto* ref_phase = ReadWrite<std::int32_t>(
        370, "FB#.RESREFPHASE", self, 2200, ATT_GROUPED | ATT_RECORDABLE | ATT_NV | ATT_FLOAT, FieldbusDataType::Real,
        [](CPositionFeedback* c) { return c->m_user_parameters.GetResolverRefPhase(); },
        [](CPositionFeedback* c, std::int32_t v) { return c->m_user_parameters.SetResolverRefPhase(v); },
        Limits<std::int32_t>(-180000, 180000));
    ref_phase->SetUnits(POSITION_FEEDBACK_COMMANDS_UNITS_DEGREES);
    ref_phase->SetInUseCallback(is_resolver);
    list.RegisterCommand(ref_phase);

    // ---- store multiturn ----
    const auto rotary = [up] { return up->GetMechType().Value() == UP::ROTARY; };
    auto* store_enable = ReadWrite<bool>(
        413, "FB#.STOREMULTITURN.ENABLE", self, false, ATT_GROUPED | ATT_NV, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return c->m_user_parameters.GetStoreMultiturnEnable(); },
        [](CPositionFeedback* c, bool v) { return c->SetStoreMultiturnEnable(v); }, Limits<bool>(false, true));
    store_enable->SetNvOrder(NV_PASS_FIRST);
    store_enable->SetInUseCallback(rotary);
    list.RegisterCommand(store_enable);

    auto* store_bits = ReadWrite<std::uint8_t>(
        414, "FB#.STOREMULTITURN.BITS", self, 2, ATT_GROUPED | ATT_NV, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return c->m_user_parameters.GetStoreMultiturnBits(); },
        [](CPositionFeedback* c, std::uint8_t v) { return c->m_user_parameters.SetStoreMultiturnBits(v); },
        Limits<std::uint8_t>(2, 8));
    store_bits->SetNvOrder(NV_PASS_FIRST);
    list.RegisterCommand(store_bits);

    // ---- sine/cosine calibration read-backs ----
    auto* gain = ReadWrite<std::uint32_t>(
        389, "FB#.INITCALSINEGAIN", self, SINE_GAIN_USER_ONE, ATT_GROUPED | ATT_FLOAT | ATT_FEEDBACK_PASSWORD, FieldbusDataType::Real,
        [](CPositionFeedback* c) {
            return static_cast<std::uint32_t>(std::lround(c->m_user_parameters.GetInitSineCalGain() * 100.0 * 1000.0));
        },
        [](CPositionFeedback* c, std::uint32_t v) {
            const double ratio = static_cast<double>(v) / SINE_GAIN_USER_ONE;
            if (ratio > SINE_GAIN_MAXIMUM) {
                return CmdStatus::AboveMaximum;
            }
            c->m_user_parameters.SetInitSineCalGain(ratio);
            c->m_user_parameters.Notify(UP::CHANGE_INIT_SINE_CAL_GAIN);
            return STATUS_SUCCESS;
        },
        Limits<std::uint32_t>(0, 150000));
    gain->SetUnits(POSITION_FEEDBACK_COMMANDS_UNITS_PERCENT);
    gain->SetInUseCallback(is_resolver);
    list.RegisterCommand(gain);

    list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(
        412, "", n, 0, 0, 0, FieldbusDataType::Integer,
        PositionFeedbackCommandsGetter<std::uint8_t>(self, [](CPositionFeedback* c) { return c->GetDevice()->GetMultiturnBits(); })));

    using Calibration = std::uint16_t (CFeedback::*)();
    struct SCalibration
    {
        std::uint16_t id;
        const char* name;
        Calibration read;
    };
    static constexpr std::array<SCalibration, 5> CALIBRATIONS{{
        {390, "FB#.CALSINGAIN", &CFeedback::GetSineGainCalibration},
        {391, "FB#.CALCOSGAIN", &CFeedback::GetCosineGainCalibration},
        {392, "FB#.CALSINOFFSET", &CFeedback::GetSineOffsetCalibration},
        {393, "FB#.CALCOSOFFSET", &CFeedback::GetCosineOffsetCalibration},
        {394, "FB#.CALPHASEOFFSET", &CFeedback::GetPhaseOffsetCalibration},
    }};
    for (const SCalibration& calibration : CALIBRATIONS) {
        const Calibration read = calibration.read;
        auto* keyword = new CReadOnlyCommand<std::int16_t>(
            calibration.id, calibration.name, n, 0, ATT_GROUPED | ATT_RECORDABLE | ATT_FEEDBACK_PASSWORD, 0, FieldbusDataType::Integer,
            PositionFeedbackCommandsGetter<std::int16_t>(self, [read](CPositionFeedback* c) {
                return IsAnalogSignalType(c->m_identified_type) ? static_cast<std::int16_t>((c->GetDevice()->*read)())
                                                          : std::int16_t{0};
            }));
        keyword->SetInUseCallback(analog_identified);
        list.RegisterCommand(keyword);
    }

    // ---- SSI and signed start ----
    auto* ssi = ReadWrite<UP::SsiType>(
        416, "FB#.SSITYPE", self, UP::SSI_TYPE_0, ATT_GROUPED | ATT_NV | ATT_ENUM, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return c->m_user_parameters.GetSsiType(); },
        [](CPositionFeedback* c, UP::SsiType v) { return c->m_user_parameters.SetSsiType(v); },
        Limits<UP::SsiType>(UP::SSI_TYPE_0, UP::SSI_TYPE_2));
    ssi->SetEnumDescriptions(&SSI_TYPE_DESCRIPTION);
    ssi->SetInUseCallback([up] { return up->GetFeedbackType() == 36 || up->GetFeedbackType() == 136; });
    list.RegisterCommand(ssi);

    auto* init_signed = ReadWrite<bool>(
        415, "FB#.INITSIGNED", self, true, ATT_GROUPED | ATT_NV, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return c->m_user_parameters.GetInitSigned(); },
        [](CPositionFeedback* c, bool v) { return c->m_user_parameters.SetInitSigned(v); }, Limits<bool>(false, true));
    init_signed->SetInUseCallback(rotary);
    list.RegisterCommand(init_signed);

}

// HIPERFACE DSL, raw access, selection, temperature, FPGA mode, scaled position.
void CPositionFeedback::RegisterDslAndAccessCommands(CCommandList& list)
{
    CPositionFeedback* const self = this;
    const std::uint16_t n = m_id.Get();
    UP* const up = &m_user_parameters;

    // ---- HIPERFACE DSL status ----
    const auto dsl_selected = [up] { return up->GetFeedbackType() == FEEDBACK_HIPERFACE_DSL; };
    const auto dsl_register = [](unsigned shift, std::uint32_t mask) {
        return [shift, mask](CPositionFeedback* c) -> CExpected<std::uint32_t> {
            std::uint32_t value = 0;
            const EStatus status = c->ReadOwnRegister(REG_DSL_STATUS, value);
            return CExpected<std::uint32_t>((value >> shift) & mask, status);
        };
    };
    list.RegisterCommand(new CReadOnlyCommand<std::uint32_t>(
        CCommandList::AUTOMATIC_ID, "FB#.ADATA1", n, 0, ATT_GROUPED | ATT_RECORDABLE | ATT_NOLIST, 0, FieldbusDataType::Integer,
        ExpectedGetter<std::uint32_t>(self, dsl_register(0, 0xFFFFFFFFU))));
    for (const bool rssi : {true, false}) {
        const auto read = dsl_register(rssi ? 28U : 16U, 0xFU);
        auto* keyword = new CReadOnlyCommand<std::uint8_t>(
            CCommandList::AUTOMATIC_ID, rssi ? "FB#.DSLRSSI" : "FB#.DSLQM", n, 0,
            ATT_GROUPED | ATT_RECORDABLE | ATT_NOLIST, 0, FieldbusDataType::Integer,
            ExpectedGetter<std::uint8_t>(self, [read](CPositionFeedback* c) -> CExpected<std::uint8_t> {
                const CExpected<std::uint32_t> value = read(c);
                return CExpected<std::uint8_t>(static_cast<std::uint8_t>(value.Value()), value.GetStatus());
            }));
        keyword->SetInUseCallback(dsl_selected);
        list.RegisterCommand(keyword);
    }
    auto* dsl_status = Info(CCommandList::AUTOMATIC_ID, "FB#.DSLSTATUSREGS", self, [](CPositionFeedback* c, CCharBuf& out) {
        c->GetDevice()->PrintStatusRegisters(out);
        return STATUS_SUCCESS;
    }, ATT_NOLIST);
    dsl_status->SetInUseCallback(dsl_selected);
    list.RegisterCommand(dsl_status);

    // ---- raw access and selection ----
    list.RegisterCommand(new FbxCmd(*this));
    list.RegisterCommand(new FbxRID(*this));
    list.RegisterCommand(new FbxSelect(*this, m_services.gantry));

    // ---- temperature and FPGA mode ----
    auto* temperature = new CReadOnlyCommand<std::int32_t>(
        425, "FB#.TEMPC", n, 0, ATT_GROUPED | ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Real,
        PositionFeedbackCommandsGetter<std::int32_t>(self, [](CPositionFeedback* c) { return c->GetDevice()->GetEncoderTemperature(); }));
    temperature->SetUnits(UNITS_DEG_C);
    temperature->SetInUseCallback(
        [self] { return self->GetDevice()->HasEncoderTemperature() && self->m_temperature_enabled; });
    list.RegisterCommand(temperature);

    auto* temperature_enable = ReadWrite<bool>(
        426, "FB#.TEMPCEN", self, false, ATT_GROUPED | ATT_NV, FieldbusDataType::Integer,
        [](CPositionFeedback* c) { return c->m_temperature_enabled; },
        [](CPositionFeedback* c, bool v) {
            c->m_temperature_enabled = v;
            return STATUS_SUCCESS;
        },
        Limits<bool>(false, true));
    temperature_enable->SetInUseCallback([self] { return self->GetDevice()->HasEncoderTemperature(); });
    list.RegisterCommand(temperature_enable);

    auto* mode = new CReadWriteCommand<bool>(
        427, "FB#.FBMODE", n, false, ATT_GROUPED | ATT_NOLIST, 0, FieldbusDataType::Integer, true,
        ExpectedGetter<bool>(self,
                             [](CPositionFeedback* c) -> CExpected<bool> {
                                 bool on = false;
                                 const EStatus status = c->ReadFeedbackMode(on);
                                 return CExpected<bool>(on, status);
                             }),
        PositionFeedbackCommandsSetter<bool>(self,
                     [](CPositionFeedback* c, bool v) {
                         if (c->m_active_fpga == nullptr) {
                             return CmdStatus::UnknownFault;
                         }
                         c->SetFeedbackMode(v);
                         return STATUS_SUCCESS;
                     }),
        Limits<bool>(false, true));
    mode->SetInUseCallback(dsl_selected);
    list.RegisterCommand(mode);

    // ---- scaled position, multi-turn count, DSL fault mode ----
    GetScaledFeedback().RegisterCommands(list);

    auto* multiturns = new CWriteOnlyCommand<std::int32_t>(
        428, "FB#.SETMULTITURNS", n, ATT_GROUPED, 0, FieldbusDataType::Integer,
        PositionFeedbackCommandsSetter<std::int32_t>(self, [](CPositionFeedback* c, std::int32_t v) { return c->SetMultiturns(v); }),
        Limits<std::int32_t>(INT32_MIN, INT32_MAX));
    multiturns->SetCheckBlockedStatusFunction(std::make_shared<CCheckBlockedStatusFunctionWithNoArg<CPositionFeedback>>(
        self, [](CPositionFeedback* c) { return c->CheckSetMultiturns(); }));
    multiturns->SetInUseCallback(dsl_selected);
    list.RegisterCommand(multiturns);

    list.RegisterCommand(new CReadWriteHiddenUntilAccessedCommand<UP::DslFaultMode>(
        430, "FB#.DSLFAULTMODE", n, 0, ATT_GROUPED | ATT_NV, 0, FieldbusDataType::Integer, true,
        PositionFeedbackCommandsGetter<UP::DslFaultMode>(self, [](CPositionFeedback* c) { return c->m_user_parameters.GetDslFaultMode(); }),
        PositionFeedbackCommandsSetter<UP::DslFaultMode>(self,
                                 [](CPositionFeedback* c, UP::DslFaultMode v) {
                                     c->m_user_parameters.SetDslFaultMode(v);
                                     return STATUS_SUCCESS;
                                 }),
        Limits<UP::DslFaultMode>(0, 1)));
}

void CPositionFeedback::RegisterSfaCommands(CCommandList& list)
{
    CPositionFeedback* const self = this;
    const std::uint16_t n = m_id.Get();
    static constexpr std::array<const char*, MONITOR_COUNT> SOURCE_NAMES{"FB#.MONITOR1.SOURCE", "FB#.MONITOR2.SOURCE"};
    static constexpr std::array<const char*, MONITOR_COUNT> DATA_NAMES{"FB#.MONITOR1.DATA", "FB#.MONITOR2.DATA"};
    static constexpr MonitorSource SOURCE_MINIMUM = 0;
    static constexpr MonitorSource SOURCE_MAXIMUM = 4;
    static constexpr MonitorSource SOURCE_DEFAULT = 0;
    for (std::uint8_t i = 0; i < MONITOR_COUNT; ++i) {
        auto* source = new CReadWriteCommand<MonitorSource>(
            static_cast<std::uint16_t>(408 + i), SOURCE_NAMES[i], n, SOURCE_DEFAULT, ATT_GROUPED | ATT_NV | ATT_ENUM,
            0, FieldbusDataType::Integer, true,
            std::make_shared<CGetCmdDataReturnExpectedWithArg<CPositionFeedback, MonitorSource, std::uint8_t>>(
                self, [](CPositionFeedback* c, std::uint8_t index) -> CExpected<MonitorSource> { return c->GetMonitorSource(index); },
                i),
            std::make_shared<CSetCmdDataReturnEStatusArg<CPositionFeedback, MonitorSource, std::uint8_t>>(
                self, [](CPositionFeedback* c, MonitorSource value, std::uint8_t index) { return c->SetMonitorSource(index, value); },
                i),
            Limits<MonitorSource>(SOURCE_MINIMUM, SOURCE_MAXIMUM));
        source->SetEnumDescriptions(&MONITOR_SOURCE_DESCRIPTION);
        source->SetInUseCallback([self, i] { return self->IsMonitorSourceInUse(i); });
        list.RegisterCommand(source);
    }
    for (std::uint8_t i = 0; i < MONITOR_COUNT; ++i) {
        auto* data = new CReadOnlyCommand<std::int32_t>(
            static_cast<std::uint16_t>(410 + i), DATA_NAMES[i], n, 0, ATT_GROUPED | ATT_RECORDABLE | ATT_FLOAT, 0,
            FieldbusDataType::None,
            std::make_shared<CGetCmdDataReturnTypeWithArg<CPositionFeedback, std::int32_t, std::uint8_t>>(
                self, [](CPositionFeedback* c, std::uint8_t index) { return c->GetMonitorData(index); }, i));
        data->SetInUseCallback([self, i] { return self->IsMonitorDataAvailable(i); });
        list.RegisterCommand(data);
    }
}

// ---------------------------------------------------------------------------
// FB#.SELECT

FbxSelect::FbxSelect(CPositionFeedback& channel, CGantryControl* gantry)
    : CCommand(ID, "FB#.SELECT", channel.GetNumber(),
               ATT_GROUPED | ATT_NV | ATT_ENUM | ATT_VALUE_LIST | ATT_INT16 | ATT_SIGNED, 0, FieldbusDataType::Integer),
      m_channel(channel),
      m_gantry(gantry)
{
    SetNvOrder(NV_PASS);
    SetExtendedTimeout(EXTENDED_TIMEOUT_SECONDS);
    SetEnumDescriptions(&FEEDBACK_TYPE_DESCRIPTION);
    DetermineDataType();
    CPositionFeedback* feedback = &channel;
    SetCheckBlockedStatusFunction(std::make_shared<CCheckBlockedStatusFunctionWithNoArg<CPositionFeedback>>(
        feedback, [](CPositionFeedback* c) {
            return c->GetUserParameters().IsUsedByEnabledAxis() ? CmdStatus::AxisEnabled : STATUS_SUCCESS;
        }));
    SetConfigConflictFunction([feedback] { return !feedback->IsUsable(); });
    SetConfigConflictCallback([feedback] {
        return CConfigConflictReasons{
            {feedback->GetConnectorModeKeyword(), CService::CONFLICT_NOT_FEEDBACK_MODE, CONFLICT_ELEMENT}};
    });
}

FbxSelect::~FbxSelect() = default;

EStatus FbxSelect::Execute(CCommandRequest& request)
{
    CFeedbackUserParameters& parameters = m_channel.GetUserParameters();
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal:
        request.value = CCommandValue::From<std::int16_t>(parameters.GetFeedbackType());
        UpdateEnumText(request.value);
        return STATUS_SUCCESS;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: return Write(request.value);
    case CmdOperation::Maximum:
    case CmdOperation::Minimum: {
        std::uint16_t count = 0;
        const std::int64_t* types = parameters.GetSelectableTypes(count);
        if (count == 0) {
            return CmdStatus::InvalidData;
        }
        const std::int64_t value = request.operation == CmdOperation::Maximum ? types[count - 1] : types[0];
        request.value = CCommandValue::From<std::int16_t>(static_cast<std::int16_t>(value));
        return STATUS_SUCCESS;
    }
    case CmdOperation::Default: {
        // Auto identification is the default of FB1 and FB2 only where the
        // channel can identify a type; otherwise the channel starts (and
        // resets) with No Encoder, as its construction does.
        std::int16_t type = CFeedbackUserParameters::GetDefaultFeedbackType(GetInstance());
        const std::vector<std::int16_t>& allowed = parameters.GetAllowedTypes();
        if (std::find(allowed.begin(), allowed.end(), type) == allowed.end()) {
            type = FEEDBACK_NO_ENCODER;
        }
        request.value = CCommandValue::From<std::int16_t>(type);
        return STATUS_SUCCESS;
    }
    case CmdOperation::ValueList: {
        std::uint16_t count = 0;
        const std::int64_t* types = parameters.GetSelectableTypes(count);
        request.SetList(count, types);
        return STATUS_SUCCESS;
    }
    case CmdOperation::EnumTexts: return WriteEnumList(request);
    default: return CmdStatus::InvalidData;
    }
}

EStatus FbxSelect::Write(std::uint64_t value)
{
    const EStatus blocked = GetBlockedStatus(CmdRequester::Interpreter);
    if (blocked != STATUS_SUCCESS) {
        return blocked;
    }
    // An active gantry waits for homing again even when the type is refused.
    if (m_gantry != nullptr) {
        m_gantry->RequireHomingAgain();
    }
    std::int16_t type = 0;
    if (CCommandValue(value).TryTo(type) != STATUS_SUCCESS) {
        return CmdStatus::InvalidData;
    }
    CFeedbackUserParameters& parameters = m_channel.GetUserParameters();
    const std::int16_t previous = parameters.GetFeedbackType();
    const EStatus status = parameters.SetFeedbackType(type);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (IsDriveOperational() && previous != type) {
        m_channel.Identify();
        parameters.Notify(CFeedbackUserParameters::CHANGE_SELECTION);
    }
    return STATUS_SUCCESS;
}

// ---------------------------------------------------------------------------
// FB#.CMD

FbxCmd::FbxCmd(CPositionFeedback& channel)
    : CCommand(ID, "FB#.CMD", channel.GetNumber(), ATT_GROUPED | ATT_INFO | ATT_MAINTAINER, 0, FieldbusDataType::Info),
      m_channel(channel)
{
    SetExtendedTimeout(EXTENDED_TIMEOUT_SECONDS);
}

EStatus FbxCmd::Execute(CCommandRequest& request) { return ExecuteOn(*m_channel.GetDevice(), request); }

EStatus FbxCmd::ExecuteOn(CFeedback& device, CCommandRequest& request)
{
    if (request.operation != CmdOperation::Read && request.operation != CmdOperation::ReadInternal) {
        return CmdStatus::InvalidData;
    }
    const ObjectData::Info arguments = request.GetInfo();
    if (arguments.count == 0 || arguments.count > 4 || arguments.texts == nullptr) {
        return CmdStatus::WrongArgumentCount;
    }
    std::array<std::uint32_t, 4> values{0, 0, 0, 1};
    for (std::uint16_t i = 0; i < arguments.count; ++i) {
        if (arguments.texts[i] == nullptr || !ParseUInt32(arguments.texts[i], values[i])) {
            return CmdStatus::InvalidData;
        }
    }
    const std::uint32_t length = values[2];
    const std::uint32_t timeout = values[3];
    if (length > MAX_RESPONSE_LENGTH || timeout > MAX_TIMEOUT) {
        return CmdStatus::InvalidData;
    }
    std::vector<std::uint8_t> buffer(length, 0);
    const EStatus status = device.ExecuteFpgaCommand(
        values[0], values[1], static_cast<std::uint16_t>(length), buffer.data(), timeout);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (request.output != nullptr) {
        request.output->HexDump(buffer.data(), static_cast<std::uint16_t>(length), false);
    }
    return STATUS_SUCCESS;
}

// ---------------------------------------------------------------------------
// FB#.RID

FbxRID::FbxRID(CPositionFeedback& channel)
    : CCommand(ID, "FB#.RID", channel.GetNumber(), ATT_GROUPED | ATT_STRING | ATT_MAINTAINER, 0, FieldbusDataType::Info),
      m_channel(channel)
{
    SetExtendedTimeout(EXTENDED_TIMEOUT_SECONDS);
}

EStatus FbxRID::Execute(CCommandRequest& request)
{
    if (request.operation != CmdOperation::Write) {
        return CmdStatus::InvalidData;
    }
    const char* text = request.GetText();
    if (text == nullptr || *text == '\0') {
        return CmdStatus::UnexpectedArgumentCount;
    }
    if (request.output == nullptr) {
        VRX_LOG_AT(300, POSITION_FEEDBACK_COMMANDS_LOG_PATH, Log::Thread, Log::Info, "%s", RESPONSE_IS_NULL);
        return CmdStatus::UnknownFault;
    }
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    if (words.size() < 2 || words.size() > 3) {
        return CmdStatus::UnexpectedArgumentCount;
    }
    // Parses a whole number in base 0; false when no digit was read.
    const auto parse = [](const std::string& word, long long& value) {
        char* end = nullptr;
        errno = 0;
        value = std::strtoll(word.c_str(), &end, 0);
        return end != word.c_str();
    };
    long long address = 0;
    if (!parse(words[0], address)) {
        VRX_LOG_AT(323, POSITION_FEEDBACK_COMMANDS_LOG_PATH, Log::Thread, Log::Error, RID_ADDRESS_NOT_IN_RANGE, words[0].c_str());
        return CmdStatus::InvalidData;
    }
    long long length_value = 0;
    if (!parse(words[1], length_value)) {
        return CmdStatus::InvalidData;
    }
    const auto length = static_cast<std::uint16_t>(length_value);
    if (length > MAX_LENGTH) {
        return CmdStatus::AboveMaximum;
    }
    CFeedback& device = *m_channel.GetDevice();
    if (words.size() == 2) {
        // The device writes `length` bytes; the value is the first eight.
        std::array<std::uint8_t, MAX_LENGTH + 1U> bytes{};
        const EStatus status = device.ReadDeviceParameter(static_cast<std::uint32_t>(address), length, bytes.data());
        if (status != STATUS_SUCCESS) {
            return status;
        }
        std::uint64_t value = 0;
        std::memcpy(&value, bytes.data(), sizeof(value));
        *request.output << value;
        return STATUS_SUCCESS;
    }
    long long value = 0;
    if (!parse(words[2], value)) {
        return CmdStatus::InvalidData;
    }
    const auto unsigned_value = static_cast<std::uint64_t>(value);
    return device.WriteDeviceParameter(static_cast<std::uint32_t>(address), length,
                                       static_cast<std::uint32_t>(unsigned_value),
                                       static_cast<std::uint32_t>(unsigned_value >> 32U));
}
