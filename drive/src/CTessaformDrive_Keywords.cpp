// The block keyword services of the block-model drive and the typed block
// keywords: name splitting, binding to existing keywords, flags, units,
// limits and conversions, and the creation of keywords over block values in
// model memory. Everything here runs on main while the model keywords are
// registered; the keywords made run on service_thread afterwards.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "AxisModelSignals.h"
#include "CAxis.h"
#include "CAxisManager.h"
#include "CCommandList.h"
#include "CReadWriteArrayCommand.h"
#include "CReadWriteArrayScaledCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CTessaformDrive.h"
#include "Convert/CConvert.h"
#include "Convert/CUnits.h"
#include "EnumDescription.h"
#include "Log.h"
#include "Tessaform/CTessaformDataObserverSetter.h"
#include "Tessaform/TfBlockCommands.h"
#include "parse_blocks/CParseBlock.h"
#include "CHwInterface.h"

namespace {

constexpr const char* TESSAFORM_DRIVE_KEYWORDS_SOURCE_PATH = "drive/src/CTessaformDrive";

// Data-type codes handed to the binding.
constexpr std::uint8_t TESSAFORM_DRIVE_KEYWORDS_CODE_U8 = 1;
constexpr std::uint8_t CODE_S16 = 3;
constexpr std::uint8_t CODE_S32 = 5;
constexpr std::uint8_t CODE_S64 = 7;
constexpr std::uint8_t TESSAFORM_DRIVE_KEYWORDS_CODE_DOUBLE = 14;

// The keyword flags a binding may not meet: read-only, action, write-only
// and flag 0x40.
constexpr std::uint64_t BIND_REFUSING_FLAGS = ATT_READONLY | ATT_ACTION | ATT_WRITEONLY | ATT_CUSTOM_HELP;

// Units types of block keywords.
enum EUnits : std::uint8_t
{
    UNITS_NONE = 0,
    UNITS_POSITION = 1,
    UNITS_VELOCITY = 2,
    UNITS_ACCELERATION = 3,
    UNITS_SECONDS = 4,
    UNITS_MILLISECONDS = 5,
    UNITS_ARMS = 6,
    UNITS_MILLIAMPS = 7,
    UNITS_HZ = 8,
    UNITS_ARMS_PER_VELOCITY = 9,
    UNITS_MARMS_PER_ACCELERATION = 10,
    UNITS_REV_PER_REV = 11,
    UNITS_MARMS_PER_VELOCITY = 12,
    UNITS_AMPS_PER_SECOND = 13,
    UNITS_COUNTS_PER_SAMPLE = 14,
    UNITS_ICMD_COUNTS = 15,
    UNITS_ACCELERATION_PER_AMP = 16,
};

// The upper limit of A/s block keywords, in A/s.
constexpr double AMPS_PER_SECOND_LIMIT = 2500000.0;

std::uint64_t Low(std::uint64_t flags) { return flags & 0xFFFFFFFFULL; }
std::uint32_t High(std::uint64_t flags) { return static_cast<std::uint32_t>(flags >> 32); }

// An integer block value shown in user units through a converter of
// doubles: the internal value is the converted one rounded to the nearest
// integer and bounded to the type.
template <typename T>
class CBlockIntegerConverter : public CConvertCommandDataT<T, T>
{
public:
    explicit CBlockIntegerConverter(std::shared_ptr<CConvertCommandData> inner) : m_inner(std::move(inner)) {}
    EStatus ToInternal(T user, T* internal) override { return Convert(user, internal, true); }
    EStatus ToUser(T internal, T* user) override { return Convert(internal, user, false); }

private:
    EStatus Convert(T in, T* out, bool to_internal)
    {
        std::uint64_t word = CCommandValue::From<double>(static_cast<double>(in));
        const EStatus status = to_internal ? m_inner->ToInternalInPlace(word) : m_inner->ToUserInPlace(word);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        *out = Bounded(std::bit_cast<double>(word));
        return STATUS_SUCCESS;
    }
    static T Bounded(double value)
    {
        if (std::isnan(value)) {
            return 0;
        }
        const double rounded = std::round(value);
        if (rounded >= static_cast<double>(std::numeric_limits<T>::max())) {
            return std::numeric_limits<T>::max();
        }
        if (rounded <= static_cast<double>(std::numeric_limits<T>::min())) {
            return std::numeric_limits<T>::min();
        }
        return static_cast<T>(rounded);
    }

    std::shared_ptr<CConvertCommandData> m_inner;
};

// The shared full-range limits of doubles and of the integer types.
std::shared_ptr<CCommandLimits> FullRangeDouble() { return CConvert::GetDoubleLimits(); }

template <typename T>
std::shared_ptr<CCommandLimits> FullRangeInteger()
{
    if constexpr (std::is_same_v<T, std::int64_t>) {
        return CConvert::GetInt64Limits();
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return CConvert::GetInt32Limits();
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        return CConvert::GetInt16Limits();
    } else {
        // No shared object covers the unsigned bytes: their own full range.
        static const auto limits = std::make_shared<CCommandLimitsMinMax<T>>(std::numeric_limits<T>::min(),
                                                                             std::numeric_limits<T>::max());
        return limits;
    }
}

// A limits object as integer limits of T (bounded to T's range): bounds of
// doubles truncated, integer bounds taken as they are.
template <typename T>
std::shared_ptr<CCommandLimits> IntegerLimitsOf(const std::shared_ptr<CCommandLimits>& limits)
{
    if (!limits) {
        return FullRangeInteger<T>();
    }
    const bool doubles = (limits->GetTypeFlags() & ATT_DOUBLE_IEEE) != 0;
    const auto bound = [doubles](std::uint64_t word) {
        if (!doubles) {
            // The word of a narrower integer bound is extended by its own type.
            return static_cast<T>(std::clamp<std::int64_t>(static_cast<std::int64_t>(word),
                                                           std::numeric_limits<T>::min(),
                                                           std::numeric_limits<T>::max()));
        }
        const double value = std::bit_cast<double>(word);
        if (std::isnan(value)) {
            return T{0};
        }
        if (value >= static_cast<double>(std::numeric_limits<T>::max())) {
            return std::numeric_limits<T>::max();
        }
        if (value <= static_cast<double>(std::numeric_limits<T>::min())) {
            return std::numeric_limits<T>::min();
        }
        return static_cast<T>(value);
    };
    return std::make_shared<CCommandLimitsMinMax<T>>(bound(limits->GetMinimum()), bound(limits->GetMaximum()));
}

// The internal value of a user value through a converter of doubles.
double InternalOf(CConvertCommandData& converter, double user)
{
    std::uint64_t word = CCommandValue::From<double>(user);
    if (converter.ToInternalInPlace(word) != STATUS_SUCCESS) {
        return user;
    }
    return std::bit_cast<double>(word);
}

std::shared_ptr<CCommandLimits> ZeroTo(double maximum)
{
    return std::make_shared<CCommandLimitsMinMax<double>>(0.0, maximum);
}

// The parts of a block keyword name: split result, instance, registration
// name and remainder.
struct SSplitName
{
    std::uint8_t result = 0;
    std::uint16_t instance = 1;
    std::string prefix;
    std::string remainder;
    std::string registration;
};

SSplitName Split(const std::string& name, std::uint16_t slot)
{
    SSplitName split;
    const bool strict = slot <= 4;
    split.result = CTessaformDrive::SplitKeywordName(split.prefix, name, split.instance, split.remainder, strict);
    split.registration = CTessaformDrive::KeywordRegistrationName(split.result, split.prefix, split.remainder);
    return split;
}

void LogParseFailure(std::uint16_t slot, const std::string& name)
{
    VRX_LOG(TESSAFORM_DRIVE_KEYWORDS_SOURCE_PATH, Log::Thread, Log::Error, "Model: %d, %s Keyword failed parsing: ", slot, name.c_str());
}

void LogUnableWithType(std::uint16_t slot, const std::string& name, std::uint8_t units)
{
    VRX_LOG(TESSAFORM_DRIVE_KEYWORDS_SOURCE_PATH, Log::Thread, Log::Error, "Model: %d, Unable to create TF keyword %s with type %d", slot,
            name.c_str(), units);
}

// The integer members' refusals of the units types they cannot show; true
// when the units type was one of them (logged).
bool RefuseIntegerUnits(std::uint16_t slot, const std::string& name, std::uint8_t units,
                        const std::shared_ptr<CConvertCommandData>& converter)
{
    const char* text = nullptr;
    switch (units) {
    case UNITS_MILLIAMPS: text = "Model: %d, %s - registered as integer Milliamps - units not available"; break;
    case UNITS_HZ:
        text = converter ? "Model: %d, %s - registered as integer Hz - units not available"
                         : "Model: %d, Unable to create TF keyword %s";
        break;
    case UNITS_ARMS_PER_VELOCITY:
        text = "Model: %d, %s - registered as integer Arms/rad/s/s - units not available";
        break;
    case UNITS_MARMS_PER_ACCELERATION:
        text = "Model: %d, %s - registered as integer mArms/rad/s/s - units not available";
        break;
    case UNITS_REV_PER_REV:
        text = converter ? "Model: %d, %s - registered as integer Rev/s/Rev - units not available"
                         : "Model: %d, Unable to create TF keyword %s";
        break;
    case UNITS_MARMS_PER_VELOCITY: text = "Model: %d, %s - registered as integer mArms/rad/s - units not available"; break;
    case UNITS_AMPS_PER_SECOND: text = "Model: %d, %s - registered as integer Amps/s - units not available"; break;
    case UNITS_ACCELERATION_PER_AMP:
        text = "Model: %d, %s - registered as integer rads/s^2/A - units not available";
        break;
    default: return false;
    }
    VRX_LOG(TESSAFORM_DRIVE_KEYWORDS_SOURCE_PATH, Log::Thread, Log::Error, text, slot, name.c_str());
    return true;
}

bool IsPlainFloatUnits(std::uint8_t units)
{
    return units == UNITS_NONE || units == UNITS_COUNTS_PER_SAMPLE || units == UNITS_ICMD_COUNTS;
}

// The axis's converter of doubles for a units type (empty when the type has
// none or the drive has no such axis).
std::shared_ptr<CConvertCommandData> AxisConverter(std::uint8_t units, std::uint16_t instance, bool has_axis)
{
    if (!has_axis || instance == 0 || instance > CConvert::AXIS_COUNT) {
        return {};
    }
    const CId axis(instance);
    switch (units) {
    case UNITS_POSITION: return CConvert::GetConverter(CConvert::KIND_POSITION_DOUBLE, axis);
    case UNITS_VELOCITY: return CConvert::GetConverter(CConvert::KIND_VELOCITY_DOUBLE, axis);
    case UNITS_ACCELERATION: return CConvert::GetConverter(CConvert::KIND_ACCELERATION_DOUBLE, axis);
    case UNITS_ARMS: return CConvert::GetConverter(CConvert::KIND_CURRENT_AMPS, axis);
    case UNITS_MILLIAMPS:
        // The axis's milliampere conversion, on floating-point block values.
        return std::make_shared<CConvertCommandDataWithIdReturnsValue<double, double>>(
            axis, &CConvert::CurrentMilliAmpsToInternal, &CConvert::CurrentMilliAmpsToUser);
    case UNITS_ARMS_PER_VELOCITY: return CConvert::GetConverter(CConvert::KIND_CURRENT_PER_VELOCITY, axis);
    case UNITS_MARMS_PER_ACCELERATION: return CConvert::GetConverter(CConvert::KIND_CURRENT_GAIN, axis);
    case UNITS_MARMS_PER_VELOCITY: return CConvert::GetConverter(CConvert::KIND_CURRENT_GAIN_PER_SAMPLE, axis);
    case UNITS_AMPS_PER_SECOND: return CConvert::GetConverter(CConvert::KIND_CURRENT_PER_SECOND, axis);
    case UNITS_ACCELERATION_PER_AMP: return CConvert::GetConverter(CConvert::KIND_ACCELERATION_PER_CURRENT, axis);
    default: return {};
    }
}

// The parts of a keyword name of the form "(^\D+)(\d+)\.(.+)": a run of
// non-digits at the start, a run of digits, a dot and at least one more
// character, the rest ending at the first line break. Both runs are
// maximal, so the form is matched in one pass (hundreds of names are split
// at every start).
struct SNameParts
{
    std::string_view letters;
    std::string_view digits;
    std::string_view rest;
};

bool MatchKeywordName(std::string_view name, SNameParts& parts)
{
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t digits_start = 0;
    while (digits_start < name.size() && !is_digit(name[digits_start])) {
        ++digits_start;
    }
    if (digits_start == 0 || digits_start == name.size()) {
        return false;
    }
    std::size_t dot = digits_start;
    while (dot < name.size() && is_digit(name[dot])) {
        ++dot;
    }
    if (dot == name.size() || name[dot] != '.') {
        return false;
    }
    std::size_t end = dot + 1;
    while (end < name.size() && name[end] != '\n' && name[end] != '\r') {
        ++end;
    }
    if (end == dot + 1) {
        return false;
    }
    parts.letters = name.substr(0, digits_start);
    parts.digits = name.substr(digits_start, dot - digits_start);
    parts.rest = name.substr(dot + 1, end - dot - 1);
    return true;
}

}  // namespace

// ---- services ----

std::uint8_t CTessaformDrive::SplitKeywordName(std::string& prefix, const std::string& name, std::uint16_t& instance,
                                               std::string& remainder, bool strict)
{
    SNameParts match;
    if (!MatchKeywordName(name, match)) {
        prefix = name;
        remainder.clear();
        return strict ? 0 : 2;
    }
    if (match.letters != "AXIS") {
        prefix = name;
        remainder.clear();
        instance = 1;
        return 2;
    }
    prefix = "AXIS";
    remainder = std::string(match.rest);
    const std::string_view digits = match.digits;
    std::uint64_t number = 0;
    bool fits = true;
    for (const char digit : digits) {
        number = number * 10 + static_cast<std::uint64_t>(digit - '0');
        if (number > std::numeric_limits<std::uint32_t>::max()) {
            fits = false;
            break;
        }
    }
    const auto low = static_cast<std::uint16_t>(number & 0xFFFFU);
    if (fits && low != 0) {
        instance = low;
        return 1;
    }
    return strict ? 0 : 2;
}

std::string CTessaformDrive::KeywordRegistrationName(std::uint8_t split_result, const std::string& prefix,
                                                     const std::string& remainder)
{
    return split_result == 1 ? prefix + "#." + remainder : prefix + remainder;
}

bool CTessaformDrive::BindExistingKeyword(std::uint16_t slot, const std::string& name, void* value,
                                          std::uint8_t data_type, const std::string& remainder,
                                          Tessaform::CTessaformModelInfo::BlockInfo* block)
{
    if (m_command_list == nullptr) {
        return false;
    }
    const CExpected<CCommand*> found = m_command_list->FindCommand(name);
    if (!found.HasValue()) {
        return false;
    }
    CCommand* keyword = found.Value();
    if (keyword->GetFastAccessAddress() == nullptr) {
        VRX_LOG(TESSAFORM_DRIVE_KEYWORDS_SOURCE_PATH, Log::Thread, Log::Error, NO_DATA_ADDRESS, slot, name.c_str());
        return true;
    }
    const std::uint64_t refusing = keyword->GetFlags() & BIND_REFUSING_FLAGS;
    if (refusing == 0) {
        if (!keyword->GetDataObserver()) {
            keyword->SetDataObserver(std::make_shared<Tessaform::CTessaformDataObserverSetter>(keyword->GetDataType()));
        }
        keyword->AddDataObserverTarget(value, data_type, block, keyword->GetWriteCallback());
        return true;
    }
    if (refusing == ATT_READONLY) {
        // A read-only keyword never takes a block value and the block gets
        // no keyword; the loop signals that interface blocks link are the
        // scan's to report (IsLoopSignalRemainder).
        (void)remainder;
        return true;
    }
    VRX_LOG(TESSAFORM_DRIVE_KEYWORDS_SOURCE_PATH, Log::Thread, Log::Error, "Model: %d, %s command attributes do not support linking to Tessaform",
            slot, name.c_str());
    return true;
}

void CTessaformDrive::AttachWriteHook(CCommand::WriteCallback hook, void* argument, void* value,
                                      const CExpected<CCommand*>& lookup)
{
    CCommand* keyword = lookup.Value();
    if (keyword == nullptr) {
        return;
    }
    keyword->SetWriteCallback(std::move(hook), argument);
    // The integer view of a double block value keeps its value address to
    // itself; every other keyword reads the value at its fast-access address.
    if (auto* view = dynamic_cast<Tessaform::TfUserBlockCommand*>(keyword)) {
        view->SetValueAddress(static_cast<double*>(value));
    } else {
        keyword->SetFastAccessAddress(value);
    }
    keyword->SetDataObserver(std::make_shared<Tessaform::CTessaformDataObserverSetter>(keyword->GetDataType()));
}

std::uint64_t CTessaformDrive::AttributesToFlags(std::uint32_t attributes, std::size_t size)
{
    const bool integer = (attributes & KeywordAttributes::INTEGER) != 0;
    std::uint64_t flags = 0;
    switch (size) {
    case 1: flags = ATT_INT8; break;
    case 2: flags = integer ? (ATT_SIGNED | ATT_INT16) : (ATT_INT16 | ATT_FLOAT); break;
    case 4: flags = integer ? (ATT_SIGNED | ATT_INT32) : (ATT_INT32 | ATT_FLOAT); break;
    case 8: flags = integer ? (ATT_SIGNED | ATT_INT64) : ATT_DOUBLE_IEEE; break;
    default: break;
    }
    if ((attributes & KeywordAttributes::NV) != 0) {
        flags |= ATT_NV;
    }
    if ((attributes & KeywordAttributes::READ_ONLY) != 0) {
        flags |= ATT_READONLY;
    }
    if ((attributes & KeywordAttributes::UNLISTED) != 0) {
        flags |= ATT_NOLIST;
    }
    if ((attributes & KeywordAttributes::RECORDABLE) != 0) {
        flags |= ATT_RECORDABLE;
    }
    if ((attributes & KeywordAttributes::TUNING) != 0) {
        flags |= ATT_TUNING;
    }
    if ((attributes & KeywordAttributes::TABLE) != 0) {
        flags |= ATT_NV_LAST;
    }
    return flags;
}

bool CTessaformDrive::IsLoopSignalRemainder(const std::string& remainder)
{
    static constexpr std::array<const char*, 6> SIGNALS = {"IL.FF", "VL.CMD", "VL.ERR", "VL.FB", "PL.CMD", "PL.ERR"};
    return std::any_of(SIGNALS.begin(), SIGNALS.end(), [&](const char* signal) { return remainder == signal; });
}

CAxis* CTessaformDrive::AxisOfInstance(std::uint16_t instance) const
{
    if (m_axisManager == nullptr || instance == 0 || instance > m_axisManager->GetAxisCount()) {
        return nullptr;
    }
    // The drive core hands over its own (mutable) axis manager; the lookup
    // of an axis is not const there.
    return const_cast<CAxisManager*>(m_axisManager)->GetAxis(CId(instance));
}

void CTessaformDrive::ConvertToInternal(std::uint16_t instance, double& value, std::uint8_t units,
                                        const std::shared_ptr<CConvertCommandData>& converter) const
{
    if (units == UNITS_NONE) {
        return;
    }
    std::shared_ptr<CConvertCommandData> used = converter;
    if (!used) {
        switch (units) {
        case UNITS_ARMS:
        case UNITS_MILLIAMPS:
        case UNITS_ARMS_PER_VELOCITY:
        case UNITS_AMPS_PER_SECOND:
        case UNITS_ACCELERATION_PER_AMP:
            used = AxisConverter(units, instance, AxisOfInstance(instance) != nullptr);
            break;
        default: break;
        }
    }
    if (used) {
        value = InternalOf(*used, value);
    }
}

std::shared_ptr<CCommandLimits> CTessaformDrive::GetUnitsLimits(std::uint16_t instance, std::uint8_t units) const
{
    CAxis* axis = AxisOfInstance(instance);
    if (axis == nullptr) {
        return FullRangeDouble();
    }
    CAxisLimits& limits = axis->GetControl().GetAxisLimits();
    const auto zero_to_internal = [&](double maximum) -> std::shared_ptr<CCommandLimits> {
        const std::shared_ptr<CConvertCommandData> converter = AxisConverter(units, instance, true);
        return ZeroTo(converter ? InternalOf(*converter, maximum) : maximum);
    };
    switch (units) {
    case UNITS_POSITION: return limits.GetPositionLimitsDouble();
    case UNITS_VELOCITY: return limits.GetVelocityLimitsDouble();
    case UNITS_ACCELERATION: return limits.GetAccelerationLimitsDouble();
    case UNITS_ARMS:
    case UNITS_MILLIAMPS:
    case UNITS_AMPS_PER_SECOND: {
        std::shared_ptr<CCommandLimits> current =
            instance <= CConvert::AXIS_COUNT ? CConvert::GetCurrentLimitsDouble(CId(instance)) : nullptr;
        return current ? current : FullRangeDouble();
    }
    case UNITS_ARMS_PER_VELOCITY: return zero_to_internal(1000.0);
    case UNITS_MARMS_PER_ACCELERATION: return zero_to_internal(10000.0);
    case UNITS_MARMS_PER_VELOCITY: return zero_to_internal(1000.0);
    case UNITS_ACCELERATION_PER_AMP: return zero_to_internal(1000000.0);
    default: return FullRangeDouble();
    }
}

const char* CTessaformDrive::GetUnitsText(std::uint8_t units, std::uint16_t instance) const
{
    switch (units) {
    case UNITS_POSITION:
    case UNITS_VELOCITY:
    case UNITS_ACCELERATION: {
        CAxis* axis = AxisOfInstance(instance);
        if (axis == nullptr) {
            return "";
        }
        const CUnits::ELabel label = units == UNITS_POSITION   ? CUnits::LABEL_POSITION
                                     : units == UNITS_VELOCITY ? CUnits::LABEL_VELOCITY
                                                               : CUnits::LABEL_ACCELERATION;
        return axis->GetUnits()->GetLabel(label);
    }
    case UNITS_SECONDS: return " [s]";
    case UNITS_MILLISECONDS: return " [ms]";
    case UNITS_ARMS: return " [Arms]";
    case UNITS_MILLIAMPS: return " [mA]";
    case UNITS_HZ: return " [Hz]";
    case UNITS_ARMS_PER_VELOCITY: return " [Arms/(rad/s)]";
    case UNITS_MARMS_PER_ACCELERATION: return " [mArms/(rad/s^2)]";
    case UNITS_REV_PER_REV: return " [(rev/s)/rev]";
    case UNITS_MARMS_PER_VELOCITY: return " [mArms/(rad/s)]";
    case UNITS_AMPS_PER_SECOND: return " [A/s]";
    case UNITS_COUNTS_PER_SAMPLE: return " [Counts/sample]";
    case UNITS_ICMD_COUNTS: return " [Icmd Counts]";
    case UNITS_ACCELERATION_PER_AMP: return " [(rad/s^2)/A]";
    default: return "";
    }
}

double CTessaformDrive::GetBlockRate(std::uint8_t sub_sample) { return sub_sample != 0 ? 4000.0 : CHwInterface::SAMPLE_RATE_HZ; }

std::uint16_t CTessaformDrive::FindLoopSignal(std::uint16_t code)
{
    return AxisModelSignals::LoopSignalKeywordId(static_cast<std::int16_t>(code));
}

CCommand* CTessaformDrive::RegisterBlockKeyword(std::uint16_t slot, const std::string& name, CCommand* keyword)
{
    if (keyword == nullptr) {
        return nullptr;
    }
    if (m_command_list == nullptr || m_command_list->TryRegisterCommand(keyword) == 0) {
        if (m_command_list == nullptr) {
            delete keyword;
        }
        VRX_LOG(TESSAFORM_DRIVE_KEYWORDS_SOURCE_PATH, Log::Thread, Log::Error, "Model: %d, Unable to create TF keyword %s", slot, name.c_str());
        return nullptr;
    }
    return keyword;
}

// ---- typed block keywords ----

namespace {

// What an integer member makes of a units type that it shows scaled: the
// converter, the limits and the fieldbus type; an empty converter means a
// plain keyword. A value shown in thousandths of its units (currents, and
// every scaled 16-bit array) takes the axis's own integer converter and
// limits, as the axis's keywords of those units do; the others show whole
// user units through the converter and limits of doubles.
struct SScaledIntegerPlan
{
    std::shared_ptr<CConvertCommandData> converter;
    std::shared_ptr<CCommandLimits> limits;
    std::uint8_t fieldbus = FieldbusDataType::Integer;
    bool thousandths = false;
};

// A scaled keyword over an integer block value or table: internal values of
// T, user values of TU.
template <typename T>
struct SScaledIntegerShape
{
    const char* name;
    std::uint16_t instance;
    T* value;
    bool array;
    std::uint16_t first;
    std::uint16_t last;
    std::uint64_t flags;
    std::uint8_t fieldbus;
    std::shared_ptr<CConvertCommandData> converter;
    std::shared_ptr<CCommandLimits> limits;
};

template <typename TU, typename T>
CCommand* MakeScaledIntegerKeyword(const SScaledIntegerShape<T>& shape)
{
    if (shape.array) {
        return new CReadWriteArrayScaledCommand<TU, T>(
            CCommandList::AUTOMATIC_ID, shape.name, shape.instance, T{0}, shape.first, shape.last, Low(shape.flags),
            High(shape.flags), shape.fieldbus, std::make_shared<CGetCmdArrayDataDirect<T>>(shape.value),
            std::make_shared<CSetCmdArrayDataDirect<T>>(shape.value), shape.limits, nullptr, shape.converter);
    }
    return new CReadWriteScaledCommand<TU, T>(CCommandList::AUTOMATIC_ID, shape.name, shape.instance, *shape.value,
                                              Low(shape.flags), High(shape.flags), shape.fieldbus,
                                              std::make_shared<CGetCmdDataDirect<T>>(shape.value),
                                              std::make_shared<CSetCmdDataDirect<T>>(shape.value), shape.converter,
                                              shape.limits);
}

// The axis's converter and limits of integer values in thousandths of the
// units type's user units.
void PlanThousandths(std::uint8_t units, CId axis_id, CAxis& axis, SScaledIntegerPlan& plan)
{
    CAxisLimits& limits = axis.GetControl().GetAxisLimits();
    switch (units) {
    case UNITS_POSITION:
        plan.converter = CConvert::GetPositionConverter(axis_id);
        plan.limits = limits.GetPositionLimits();
        break;
    case UNITS_VELOCITY:
        plan.converter = CConvert::GetVelocityConverter(axis_id);
        plan.limits = limits.GetVelocityLimits();
        break;
    case UNITS_ACCELERATION:
        plan.converter = CConvert::GetAccelerationConverter(axis_id);
        plan.limits = limits.GetAccelerationLimits();
        break;
    default:
        plan.converter = CConvert::GetCurrentConverter(axis_id);
        plan.limits = CConvert::GetCurrentLimits(axis_id);
        break;
    }
}

}  // namespace

// The integer members share one body: scalar (count 0 and `array` false) or
// array, with or without the units types that show scaled values.
template <typename T>
KeywordCreateResult CTessaformDrive::CreateIntegerKeyword(const SIntegerKeywordArgs<T>& args)
{
    const SSplitName split = Split(args.name, args.slot);
    if (split.result == 0) {
        LogParseFailure(args.slot, args.name);
        return {nullptr, 1};
    }
    if (BindExistingKeyword(args.slot, args.name, args.value, args.code, split.remainder, args.block)) {
        return {nullptr, 1};
    }
    std::uint64_t flags = AttributesToFlags(args.attributes, sizeof(T));
    if ((flags & ATT_DOUBLE_IEEE) != 0) {
        VRX_LOG(TESSAFORM_DRIVE_KEYWORDS_SOURCE_PATH, Log::Thread, Log::Error,
                "Model: %d, %s command attributes marked as IEEE DOUBLE, but block value is integer", args.slot,
                args.name.c_str());
        return {nullptr, 1};
    }
    // The integer classes carry their own type bits; a floating-point
    // attribute keeps its thousandths flag for the registration checks.
    flags |= CmdTypeFlags<T>();

    SScaledIntegerPlan plan;
    if (args.scaled_units) {
        CAxis* axis = AxisOfInstance(split.instance);
        const bool has_axis = axis != nullptr;
        switch (args.units) {
        case UNITS_POSITION:
        case UNITS_VELOCITY:
        case UNITS_ACCELERATION:
        case UNITS_ARMS:
            plan.thousandths = args.units == UNITS_ARMS || args.thousandths_scaled;
            if (plan.thousandths) {
                if (has_axis && split.instance <= CConvert::AXIS_COUNT) {
                    PlanThousandths(args.units, CId(split.instance), *axis, plan);
                }
            } else {
                plan.converter = AxisConverter(args.units, split.instance, has_axis);
                plan.limits = plan.converter ? GetUnitsLimits(split.instance, args.units) : nullptr;
            }
            plan.fieldbus = args.units == UNITS_POSITION   ? FieldbusDataType::AxisPosition
                            : args.units == UNITS_VELOCITY ? FieldbusDataType::Velocity
                            : args.units == UNITS_ARMS     ? FieldbusDataType::Real
                                                           : FieldbusDataType::Acceleration;
            break;
        default:
            if (RefuseIntegerUnits(args.slot, args.name, args.units, args.converter)) {
                return {nullptr, 0};
            }
            break;
        }
    }

    const char* units_text = args.units_text ? GetUnitsText(args.units, split.instance) : "";
    if (plan.converter) {
        if (plan.thousandths) {
            flags = (flags & ~ATT_SIGNED) | ATT_FLOAT | ATT_KEEP_CALLER_TYPE;
        }
    } else if (args.array) {
        flags |= ATT_GROUPED;
    }
    if (args.enumeration != nullptr) {
        flags |= ATT_ENUM;
    }

    CCommand* keyword = nullptr;
    const char* name = split.registration.c_str();
    // An empty table has no index: first 1, last 0.
    const std::uint16_t first = args.count == 0 ? 1 : 0;
    const auto last = static_cast<std::uint16_t>(args.count == 0 ? 0 : args.count - 1);
    if (plan.converter) {
        const SScaledIntegerShape<T> shape{
            name, split.instance, args.value, args.array, first, last, flags, plan.fieldbus,
            plan.thousandths ? plan.converter : std::make_shared<CBlockIntegerConverter<T>>(plan.converter),
            IntegerLimitsOf<T>(plan.limits)};
        // Thousandths of user units outgrow the block value's own type.
        keyword = plan.thousandths ? MakeScaledIntegerKeyword<std::int64_t>(shape) : MakeScaledIntegerKeyword<T>(shape);
    } else if (args.array) {
        keyword = new CReadWriteArrayCommand<T>(CCommandList::AUTOMATIC_ID, name, split.instance, T{0}, first, last,
                                                Low(flags), High(flags), FieldbusDataType::Integer,
                                                std::make_shared<CGetCmdArrayDataDirect<T>>(args.value),
                                                std::make_shared<CSetCmdArrayDataDirect<T>>(args.value),
                                                args.limits ? args.limits : FullRangeInteger<T>());
    } else {
        keyword = new CReadWriteCommand<T>(CCommandList::AUTOMATIC_ID, name, split.instance, *args.value, Low(flags),
                                           High(flags), FieldbusDataType::Integer, false,
                                           std::make_shared<CGetCmdDataDirect<T>>(args.value),
                                           std::make_shared<CSetCmdDataDirect<T>>(args.value),
                                           args.limits ? args.limits : FullRangeInteger<T>());
    }
    keyword->SetUnits(units_text);
    keyword->SetFastAccessAddress(args.value);
    if (args.array) {
        (void)keyword->ResetToDefault();
    }
    if (args.units == UNITS_POSITION && plan.converter) {
        keyword->SetScaledInstance(split.instance);
    }
    if (args.enumeration != nullptr) {
        keyword->SetEnumDescriptions(args.enumeration);
    }
    CCommand* registered = RegisterBlockKeyword(args.slot, args.name, keyword);
    return {registered, 0};
}

KeywordCreateResult CTessaformDrive::CreateInt64Keyword(std::uint16_t slot, const std::string& name,
                                                        std::int64_t* value, std::uint8_t units,
                                                        std::uint32_t attributes, const EnumDescription* enumeration,
                                                        Tessaform::CTessaformModelInfo::BlockInfo* block,
                                                        std::shared_ptr<CConvertCommandData> converter,
                                                        std::shared_ptr<CCommandLimits> limits)
{
    return CreateIntegerKeyword<std::int64_t>({slot, name, value, 0, units, attributes, enumeration, block,
                                               std::move(converter), std::move(limits), CODE_S64, false, true, true,
                                               false});
}

KeywordCreateResult CTessaformDrive::CreateInt32Keyword(std::uint16_t slot, const std::string& name,
                                                        std::int32_t* value, std::uint8_t units,
                                                        std::uint32_t attributes, const EnumDescription* enumeration,
                                                        Tessaform::CTessaformModelInfo::BlockInfo* block,
                                                        std::shared_ptr<CConvertCommandData> converter,
                                                        std::shared_ptr<CCommandLimits> limits)
{
    return CreateIntegerKeyword<std::int32_t>({slot, name, value, 0, units, attributes, enumeration, block,
                                               std::move(converter), std::move(limits), CODE_S32, false, false,
                                               false, false});
}

KeywordCreateResult CTessaformDrive::CreateUInt8Keyword(std::uint16_t slot, const std::string& name,
                                                        std::uint8_t* value, std::uint8_t units,
                                                        std::uint32_t attributes, const EnumDescription* enumeration,
                                                        Tessaform::CTessaformModelInfo::BlockInfo* block,
                                                        std::shared_ptr<CConvertCommandData> converter,
                                                        std::shared_ptr<CCommandLimits> limits)
{
    // Without limits from the caller an unsigned byte takes its full range.
    if (!limits) {
        limits = std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 255);
    }
    return CreateIntegerKeyword<std::uint8_t>({slot, name, value, 0, units, attributes, enumeration, block,
                                               std::move(converter), std::move(limits), TESSAFORM_DRIVE_KEYWORDS_CODE_U8, false, false, false,
                                               false});
}

KeywordCreateResult CTessaformDrive::CreateInt64ArrayKeyword(std::uint16_t slot, const std::string& name,
                                                             std::int64_t* value, std::uint16_t count,
                                                             std::uint8_t units, std::uint32_t attributes,
                                                             Tessaform::CTessaformModelInfo::BlockInfo* block,
                                                             std::shared_ptr<CConvertCommandData> converter,
                                                             std::shared_ptr<CCommandLimits> limits)
{
    return CreateIntegerKeyword<std::int64_t>({slot, name, value, count, units, attributes, nullptr, block,
                                               std::move(converter), std::move(limits), CODE_S64, true, true, true,
                                               false});
}

KeywordCreateResult CTessaformDrive::CreateInt32ArrayKeyword(std::uint16_t slot, const std::string& name,
                                                             std::int32_t* value, std::uint16_t count,
                                                             std::uint8_t units, std::uint32_t attributes,
                                                             Tessaform::CTessaformModelInfo::BlockInfo* block,
                                                             std::shared_ptr<CConvertCommandData> converter,
                                                             std::shared_ptr<CCommandLimits> limits)
{
    return CreateIntegerKeyword<std::int32_t>({slot, name, value, count, units, attributes, nullptr, block,
                                               std::move(converter), std::move(limits), CODE_S32, true, true, true,
                                               false});
}

KeywordCreateResult CTessaformDrive::CreateInt16ArrayKeyword(std::uint16_t slot, const std::string& name,
                                                             std::int16_t* value, std::uint16_t count,
                                                             std::uint8_t units, std::uint32_t attributes,
                                                             Tessaform::CTessaformModelInfo::BlockInfo* block,
                                                             std::shared_ptr<CConvertCommandData> converter,
                                                             std::shared_ptr<CCommandLimits> limits)
{
    return CreateIntegerKeyword<std::int16_t>({slot, name, value, count, units, attributes, nullptr, block,
                                               std::move(converter), std::move(limits), CODE_S16, true, true, true,
                                               true});
}

// ---- floating-point block keywords ----

bool CTessaformDrive::PlanDoubleKeyword(SDoublePlan& plan, std::uint16_t instance, std::uint8_t units,
                                        std::shared_ptr<CConvertCommandData> converter,
                                        std::shared_ptr<CCommandLimits> limits) const
{
    const bool has_axis = AxisOfInstance(instance) != nullptr;
    const auto axis_converter = [&] { return AxisConverter(units, instance, has_axis); };
    plan.fieldbus = FieldbusDataType::Real;
    switch (units) {
    case UNITS_POSITION:
        plan.converter = converter ? converter : axis_converter();
        plan.limits = limits ? limits : GetUnitsLimits(instance, units);
        plan.fieldbus = FieldbusDataType::AxisPosition;
        plan.scaled_instance = true;
        break;
    case UNITS_VELOCITY:
        plan.converter = converter ? converter : axis_converter();
        plan.limits = limits ? limits : GetUnitsLimits(instance, units);
        plan.fieldbus = FieldbusDataType::Velocity;
        break;
    case UNITS_ACCELERATION:
    case UNITS_MILLIAMPS:
        plan.converter = axis_converter();
        plan.limits = limits ? limits : GetUnitsLimits(instance, units);
        plan.fieldbus = FieldbusDataType::Acceleration16kHz;
        break;
    case UNITS_ARMS:
        plan.converter = axis_converter();
        plan.limits = GetUnitsLimits(instance, units);
        break;
    case UNITS_HZ:
        plan.converter = converter;
        plan.limits = ZeroTo(converter ? InternalOf(*converter, 1000.0) : 1000.0);
        break;
    case UNITS_REV_PER_REV:
        if (!converter) {
            return false;
        }
        plan.converter = converter;
        plan.limits = ZeroTo(InternalOf(*converter, 1000.0));
        break;
    case UNITS_ARMS_PER_VELOCITY:
    case UNITS_MARMS_PER_ACCELERATION:
    case UNITS_MARMS_PER_VELOCITY:
    case UNITS_ACCELERATION_PER_AMP:
        plan.converter = axis_converter();
        plan.limits = units == UNITS_ACCELERATION_PER_AMP && limits ? limits : GetUnitsLimits(instance, units);
        break;
    case UNITS_AMPS_PER_SECOND: {
        plan.converter = axis_converter();
        const double scale =
            has_axis && instance <= CConvert::AXIS_COUNT ? CConvert::GetDriveData(CId(instance)).peak_current : 0.0;
        plan.limits = scale > 0.0
                          ? ZeroTo(CConvert::CurrentPerSecondToInternal(CId(instance), AMPS_PER_SECOND_LIMIT))
                          : FullRangeDouble();
        break;
    }
    default:
        plan.converter = converter;
        plan.limits = limits ? limits : FullRangeDouble();
        break;
    }
    if (!plan.converter) {
        // Without a converter (no such axis, or none given) the value is a
        // plain floating-point one: 0 to 1000 Hz, the given limits of the
        // types without units, else the full range.
        plan.scaled_instance = false;
        const bool keeps_limits = units == UNITS_HZ || units == UNITS_SECONDS || units == UNITS_MILLISECONDS || units >= 17;
        if (!keeps_limits) {
            plan.limits = FullRangeDouble();
        }
    }
    // Limits of another value type cannot serve a floating-point keyword.
    if (!std::dynamic_pointer_cast<ICommandLimitsMinMax<double>>(plan.limits)) {
        plan.limits = FullRangeDouble();
    }
    return true;
}

KeywordCreateResult CTessaformDrive::CreateDoubleKeyword(std::uint16_t slot, const std::string& name, double* value,
                                                         std::uint8_t units, std::uint32_t attributes,
                                                         Tessaform::CTessaformModelInfo::BlockInfo* block,
                                                         std::shared_ptr<CConvertCommandData> converter,
                                                         std::shared_ptr<CCommandLimits> limits)
{
    const SSplitName split = Split(name, slot);
    if (split.result == 0) {
        return {nullptr, 1};
    }
    if (BindExistingKeyword(slot, name, value, TESSAFORM_DRIVE_KEYWORDS_CODE_DOUBLE, split.remainder, block)) {
        return {nullptr, 1};
    }
    std::uint64_t flags = AttributesToFlags(attributes, sizeof(double));
    const char* registration = split.registration.c_str();
    CCommand* keyword = nullptr;
    if (IsPlainFloatUnits(units)) {
        if ((flags & ATT_DOUBLE_IEEE) != 0) {
            keyword = new CReadWriteCommand<double>(CCommandList::AUTOMATIC_ID, registration, split.instance, *value,
                                                    Low(flags), High(flags), FieldbusDataType::Real, false,
                                                    std::make_shared<CGetCmdDataDirect<double>>(value),
                                                    std::make_shared<CSetCmdDataDirect<double>>(value),
                                                    FullRangeDouble());
            keyword->SetFastAccessAddress(value);
        } else {
            // The integer view keeps the value address to itself.
            keyword = new Tessaform::TfUserBlockCommand(CCommandList::AUTOMATIC_ID, registration, split.instance, value,
                                                        Low(flags), High(flags));
        }
    } else {
        flags = (flags & ~(ATT_SIGNED | ATT_INT64)) | ATT_DOUBLE_IEEE;
        SDoublePlan plan;
        if (!PlanDoubleKeyword(plan, split.instance, units, std::move(converter), std::move(limits))) {
            LogUnableWithType(slot, name, units);
            return {nullptr, 0};
        }
        auto getter = std::make_shared<CGetCmdDataDirect<double>>(value);
        auto setter = std::make_shared<CSetCmdDataDirect<double>>(value);
        if (plan.converter) {
            keyword = new CReadWriteScaledCommand<double, double>(CCommandList::AUTOMATIC_ID, registration,
                                                                  split.instance, *value, Low(flags), High(flags),
                                                                  plan.fieldbus, getter, setter, plan.converter,
                                                                  plan.limits);
        } else {
            keyword = new CReadWriteCommand<double>(CCommandList::AUTOMATIC_ID, registration, split.instance, *value,
                                                    Low(flags), High(flags), plan.fieldbus, false, getter, setter,
                                                    plan.limits);
        }
        if (plan.scaled_instance) {
            keyword->SetScaledInstance(split.instance);
        }
        keyword->SetFastAccessAddress(value);
    }
    keyword->SetUnits(GetUnitsText(units, split.instance));
    return {RegisterBlockKeyword(slot, name, keyword), 0};
}

KeywordCreateResult CTessaformDrive::CreateDoubleArrayKeyword(std::uint16_t slot, const std::string& name,
                                                              double* value, std::uint16_t count, std::uint8_t units,
                                                              std::uint32_t attributes,
                                                              Tessaform::CTessaformModelInfo::BlockInfo* block,
                                                              std::shared_ptr<CConvertCommandData> converter,
                                                              std::shared_ptr<CCommandLimits> limits)
{
    const SSplitName split = Split(name, slot);
    if (split.result == 0) {
        return {nullptr, 1};
    }
    if (BindExistingKeyword(slot, name, value, TESSAFORM_DRIVE_KEYWORDS_CODE_DOUBLE, split.remainder, block)) {
        return {nullptr, 1};
    }
    std::uint64_t flags = AttributesToFlags(attributes, sizeof(double));
    const char* registration = split.registration.c_str();
    const std::uint16_t first = count == 0 ? 1 : 0;
    const auto last = static_cast<std::uint16_t>(count == 0 ? 0 : count - 1);
    auto getter = std::make_shared<CGetCmdArrayDataDirect<double>>(value);
    auto setter = std::make_shared<CSetCmdArrayDataDirect<double>>(value);
    CCommand* keyword = nullptr;
    if (IsPlainFloatUnits(units)) {
        if ((flags & ATT_DOUBLE_IEEE) == 0) {
            LogUnableWithType(slot, name, units);
            return {nullptr, 0};
        }
        flags |= ATT_GROUPED;
        keyword = new CReadWriteArrayCommand<double>(CCommandList::AUTOMATIC_ID, registration, split.instance, 0.0, first,
                                                     last, Low(flags), High(flags), FieldbusDataType::Real, getter, setter,
                                                     FullRangeDouble());
    } else {
        flags = (flags & ~(ATT_SIGNED | ATT_INT64)) | ATT_DOUBLE_IEEE;
        SDoublePlan plan;
        const bool needs_converter = units == UNITS_HZ || units == UNITS_REV_PER_REV;
        if ((needs_converter && !converter) ||
            !PlanDoubleKeyword(plan, split.instance, units, std::move(converter), std::move(limits))) {
            LogUnableWithType(slot, name, units);
            return {nullptr, 0};
        }
        if (plan.converter) {
            keyword = new CReadWriteArrayScaledCommand<double, double>(
                CCommandList::AUTOMATIC_ID, registration, split.instance, 0.0, first, last, Low(flags), High(flags),
                plan.fieldbus, getter, setter, plan.limits, nullptr, plan.converter);
        } else {
            flags |= ATT_GROUPED;
            keyword = new CReadWriteArrayCommand<double>(CCommandList::AUTOMATIC_ID, registration, split.instance, 0.0,
                                                         first, last, Low(flags), High(flags), plan.fieldbus, getter,
                                                         setter, plan.limits);
        }
        if (plan.scaled_instance) {
            keyword->SetScaledInstance(split.instance);
        }
    }
    keyword->SetFastAccessAddress(value);
    keyword->SetUnits(GetUnitsText(units, split.instance));
    (void)keyword->ResetToDefault();
    return {RegisterBlockKeyword(slot, name, keyword), 0};
}
