#include "CMotorDataFile.h"

#include <cmath>
#include <cstring>

#include "CCharBuf.h"

namespace {

constexpr CMotorDataFileNone::Layout::value_type A = CMotorDataFileNone::ABSENT;
constexpr double RAD_PER_SECOND_TO_KRPM = 104.71975511965978;
constexpr double TWO_POW_63 = 9223372036854775808.0;
constexpr double TWO_POW_64 = 18446744073709551616.0;
constexpr std::uint32_t COIL_THERMAL_MINIMUM = 265;
constexpr std::uint32_t COIL_THERMAL_MAXIMUM = 16000000;

// Fields of one byte; the others (but texts) are 16-bit.
bool IsByteField(std::size_t index)
{
    switch (index) {
    case 4:
    case 5:
    case 6:
    case 12:
    case 13:
    case 17:
    case 18:
    case 20:
    case 22:
    case 26:
    case 27:
    case 28:
    case 36:
    case 38: return true;
    default: return false;
    }
}

// Truncation toward zero to a signed 64-bit integer, clamped at its bounds
// (NaN gives 0).
std::int64_t TruncateToInt64(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= TWO_POW_63) {
        return INT64_MAX;
    }
    if (value < -TWO_POW_63) {
        return INT64_MIN;
    }
    return static_cast<std::int64_t>(value);
}

// Unsigned conversion: truncated toward zero; 2^32 or more, -1 or less and
// infinite products give 0xFFFFFFFF.
std::uint32_t SaturateUnsigned(double product)
{
    if (std::isnan(product) || product >= 4294967296.0 || product <= -1.0) {
        return 0xFFFFFFFFU;
    }
    return static_cast<std::uint32_t>(std::trunc(product) < 0.0 ? 0.0 : product);
}

void PrintThousandths(CCharBuf& out, const char* label, std::int64_t value, const char* unit)
{
    const char* sign = value < 0 ? "-" : "";
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    out.Printf("%s: %s%llu.%03llu", label, sign, static_cast<unsigned long long>(magnitude / 1000),
               static_cast<unsigned long long>(magnitude % 1000));
    if (*unit != '\0') {
        out.Printf(" [%s]", unit);
    }
    out << "\r\n";
}

void PrintDecimal(CCharBuf& out, const char* label, std::int64_t value, const char* unit)
{
    out.Printf("%s: %lld", label, static_cast<long long>(value));
    if (*unit != '\0') {
        out.Printf(" [%s]", unit);
    }
    out << "\r\n";
}

template <typename T>
void PrintIf(CCharBuf& out, const char* label, const CExpected<T>& value, const char* unit, bool thousandths)
{
    if (!value.HasValue()) {
        return;
    }
    if (thousandths) {
        PrintThousandths(out, label, static_cast<std::int64_t>(value.Value()), unit);
    } else {
        PrintDecimal(out, label, static_cast<std::int64_t>(value.Value()), unit);
    }
}

const char* ThermalSensorText(std::uint8_t code)
{
    switch (code) {
    case 0: return "QLM standard single PTC thermistor";
    case 1: return "Generic NTC thermistor";
    case 2: return "KTY83-110 thermistor";
    case 3: return "KTY84-130 thermistor";
    case 4: return "PTC + KTY83-110 thermistor";
    case 5: return "Thermal switch";
    case 6: return "QLM7T standard PTC + PT1000 thermistors";
    case 7: return "QLM7T series PTC thermistors";
    case 8: return "PT1000 thermistor";
    case 127: return "No thermal sensor";
    default: return nullptr;
    }
}

}  // namespace

const CMotorDataFileNone::Layout CMotorDataFile::SFD_LAYOUT = {
    0x0FC, 0x0FE, 0x0F6, A,     0x16F, 0x16E, 0x1FE, 0x0FA, 0x1F6, 0x1F4, 0x1FC, 0x1FA, 0x180, 0x1FF, 0x1F8,
    0x0F8, 0x1F2, 0x080, 0x081, 0x170, 0x082, 0x1F0, 0x1E4, 0x1EC, 0x1EE, 0x1EA, 0x1E7, 0x1E8, 0x1E9, 0x1E5,
    0x1E2, 0x1E0, 0x1DE, 0x1DC, 0x1DA, 0x1D8, 0x1D7, 0x1D5, 0x1D4, 0x1D2, 0x1D0, 0x16A, 0x15C};
const CMotorDataFileNone::Layout CMotorDataFile::BISS_ANALOG_LAYOUT = {
    0x106, 0x108, 0x100, A,     0x16E, 0x16D, 0x1FD, 0x104, 0x1F5, 0x1F3, 0x1FB, 0x1F9, 0x17F, 0x1FE, 0x1F7,
    0x102, 0x1F1, 0x0C8, 0x0C9, 0x16F, 0x0CA, 0x1EF, 0x1E3, 0x1EB, 0x1ED, 0x1E9, 0x1E6, 0x1E7, 0x1E8, 0x1E4,
    0x1E1, 0x1DF, 0x1DD, 0x1DB, 0x1D9, 0x1D7, 0x1D6, 0x1D4, 0x1D3, 0x1D1, 0x1CF, A,     A};
const CMotorDataFileNone::Layout CMotorDataFile::HIPERFACE_LAYOUT = {
    0x17C, 0x17E, 0x176, A,     0x1EF, 0x1EE, 0x27E, 0x17A, 0x276, 0x274, 0x27C, 0x27A, 0x200, 0x27F, 0x278,
    0x178, 0x272, 0x100, 0x101, 0x1F0, 0x102, 0x270, 0x264, 0x26C, 0x26E, 0x26A, 0x267, 0x268, 0x269, 0x265,
    0x262, 0x260, 0x25E, 0x25C, 0x25A, 0x258, 0x257, 0x255, 0x254, 0x252, 0x250, A,     A};

MotorDataFloat CMotorDataFile::DecodeFloat(std::uint16_t raw)
{
    if (raw == RAW_ZERO) {
        return {};
    }
    const auto exponent = static_cast<std::int8_t>(raw >> 8);
    const std::uint32_t low = raw & 0xFFU;
    const auto mantissa = static_cast<std::int32_t>((low << 23) + (std::uint32_t{1} << 30));
    return {mantissa, static_cast<std::uint16_t>(30 - exponent)};
}

CMotorDataFile::CMotorDataFile()
{
    m_layout.fill(ABSENT);
}

bool CMotorDataFile::IsInImage(std::size_t index, std::size_t width) const
{
    const std::size_t position = m_layout[index];
    return position != ABSENT && position + width <= m_length;
}

void CMotorDataFile::ReadField(std::size_t index)
{
    const std::size_t width = IsByteField(index) ? 1 : 2;
    if (!IsInImage(index, width)) {
        m_fields[index] = 0;
        return;
    }
    const std::uint8_t* at = m_image + m_layout[index];
    std::uint16_t value = at[0];
    m_running_sum = static_cast<std::uint8_t>(m_running_sum + at[0]);
    if (width == 2) {
        value = static_cast<std::uint16_t>(value | at[1] << 8);
        m_running_sum = static_cast<std::uint8_t>(m_running_sum + at[1]);
    }
    m_fields[index] = value;
}

void CMotorDataFile::ReadText(std::size_t index, char* target, std::size_t count)
{
    if (!IsInImage(index, count)) {
        return;
    }
    const std::uint8_t* at = m_image + m_layout[index];
    for (std::size_t i = 0; i < count; ++i) {
        target[i] = static_cast<char>(at[i]);
        m_running_sum = static_cast<std::uint8_t>(m_running_sum + at[i]);
    }
    target[count] = '\0';
}

EStatus CMotorDataFile::Decode(std::size_t length, const std::uint8_t* image, bool field_sum)
{
    if (image == nullptr || length == 0) {
        return CmdStatus::DataNotFound;
    }
    m_image = image;
    m_length = length;
    m_computed_checksum = 0;
    m_running_sum = 0;
    if (!IsInImage(VERSION, 1)) {
        return CmdStatus::InvalidData;
    }
    const std::uint8_t version = image[m_layout[VERSION]];
    m_running_sum = version;
    if (version == 0 || version == 0xFF) {
        return CmdStatus::InvalidData;
    }
    m_version = version;
    m_fields[VERSION] = version;

    m_name.fill('\0');
    ReadText(NAME, m_name.data(), NAME_CHARACTERS);
    for (std::size_t index = 0; index <= 20; ++index) {
        if (index != 3 && index != VERSION && index != NAME) {
            ReadField(index);
        }
    }
    const auto read_range = [this](std::size_t first, std::size_t last) {
        for (std::size_t index = first; index <= last; ++index) {
            ReadField(index);
        }
    };
    if (version >= 2) {
        read_range(21, 29);
    }
    if (version >= 3) {
        read_range(30, 39);
    }
    if (version >= 4) {
        ReadField(BRAKE_HOLD);
    }
    if (version >= 5) {
        ReadText(ID_TEXT, m_id_text.data(), ID_TEXT_CHARACTERS);
        ReadText(NAME_EXTENSION, m_name.data() + NAME_CHARACTERS, NAME_EXTENSION_CHARACTERS);
    }

    m_computed_checksum = field_sum ? m_running_sum : RangeSum(m_layout, image, length);
    m_image = nullptr;
    m_length = 0;
    return m_computed_checksum == VALID_CHECKSUM ? STATUS_SUCCESS : CmdStatus::AboveMaximum;
}

std::uint8_t CMotorDataFile::RangeSum(const Layout& layout, const std::uint8_t* image, std::size_t length)
{
    const std::size_t first = layout[VERSION];
    const std::size_t last = layout[CHECKSUM];
    if (image == nullptr || first == ABSENT || last == ABSENT || last < first || last >= length) {
        return 0;
    }
    std::uint8_t sum = 0;
    for (std::size_t at = first; at <= last; ++at) {
        sum = static_cast<std::uint8_t>(sum + image[at]);
    }
    return sum;
}

// ---- accessors ----

CExpected<std::uint32_t> CMotorDataFile::Unsigned(std::size_t index, double factor) const
{
    return SaturateUnsigned(Float(index).ToDouble() * factor);
}

CExpected<std::int32_t> CMotorDataFile::Signed(std::size_t index, double factor) const
{
    if (m_version < 3) {
        return CExpected<std::int32_t>::Failure(CmdStatus::VersionLacksParameter);
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(TruncateToInt64(Float(index).ToDouble() * factor)));
}

CExpected<MotorDataFloat> CMotorDataFile::Induction(std::size_t index) const
{
    return m_version >= 3 ? Float(index) : MotorDataFloat{};
}

CExpected<std::uint8_t> CMotorDataFile::GetMotorType() const
{
    if (m_version < 3) {
        return CExpected<std::uint8_t>::Failure(CmdStatus::VersionLacksParameter);
    }
    const std::uint16_t b = m_fields[MOTOR_TYPE];
    return static_cast<std::uint8_t>((b & 0x3FU) * 2U + ((b >> 6) & 1U));
}

EStatus CMotorDataFile::GetMotorName(std::string& name) const
{
    name = m_name.data();
    return STATUS_SUCCESS;
}

CExpected<std::uint16_t> CMotorDataFile::GetPoles() const
{
    return static_cast<std::uint16_t>(m_fields[POLE_PAIRS] * 2U);
}

CExpected<std::uint16_t> CMotorDataFile::GetPhase() const
{
    if (m_version < 2 || m_fields[PHASE] == 0xFFFF) {
        return std::uint16_t{0};
    }
    return m_fields[PHASE];
}

CExpected<std::uint32_t> CMotorDataFile::GetPeakCurrent() const { return Unsigned(PEAK_CURRENT, 1000.0); }
CExpected<std::uint32_t> CMotorDataFile::GetContinuousCurrent() const { return Unsigned(CONTINUOUS_CURRENT, 1000.0); }

CExpected<std::uint16_t> CMotorDataFile::GetMaxVoltage() const
{
    if (m_version < 2) {
        return CExpected<std::uint16_t>::Failure(CmdStatus::VersionLacksParameter);
    }
    if (m_fields[MAX_VOLTAGE] == 0) {
        return CExpected<std::uint16_t>::Failure(NO_DATA);
    }
    return static_cast<std::uint16_t>(TruncateToInt64(Float(MAX_VOLTAGE).ToDouble()));
}

CExpected<std::uint32_t> CMotorDataFile::GetInertia() const { return Unsigned(INERTIA, 1000.0); }
CExpected<std::uint32_t> CMotorDataFile::GetTorqueConstant() const { return Unsigned(TORQUE_CONSTANT, 1000.0); }
CExpected<std::uint32_t> CMotorDataFile::GetBackEmfConstant() const
{
    return Unsigned(BACK_EMF_CONSTANT, RAD_PER_SECOND_TO_KRPM * 1000.0);
}

CExpected<std::uint16_t> CMotorDataFile::GetMaxSpeed() const
{
    if (m_version < 2) {
        return CExpected<std::uint16_t>::Failure(CmdStatus::VersionLacksParameter);
    }
    const auto speed = static_cast<std::uint16_t>(TruncateToInt64(Float(MAX_SPEED).ToDouble()));
    return speed == 0 ? CExpected<std::uint16_t>::Failure(NO_DATA) : CExpected<std::uint16_t>(speed);
}

CExpected<std::uint32_t> CMotorDataFile::GetResistance() const { return Unsigned(RESISTANCE, 1000.0); }
CExpected<std::uint32_t> CMotorDataFile::GetQAxisInductance() const { return Unsigned(Q_INDUCTANCE, 1000000.0); }
CExpected<std::uint32_t> CMotorDataFile::GetDAxisInductance() const { return Unsigned(D_INDUCTANCE, 1000000.0); }
CExpected<std::int32_t> CMotorDataFile::GetQAxisSaturationCurrent() const
{
    return Signed(Q_SATURATION_CURRENT, 1000.0);
}

CExpected<std::int32_t> CMotorDataFile::GetMaxDAxisCurrent() const
{
    if (m_version >= 3 && m_fields[MAX_D_CURRENT] == RAW_ZERO) {
        const CExpected<std::uint32_t> peak = GetPeakCurrent();
        return peak.HasValue() ? CExpected<std::int32_t>(static_cast<std::int32_t>(peak.Value()))
                               : CExpected<std::int32_t>::Failure(peak.GetStatus());
    }
    return Signed(MAX_D_CURRENT, 1000.0);
}

CExpected<std::int32_t> CMotorDataFile::GetPhaseAdvanceConstant1() const { return Signed(PHASE_ADVANCE_1, 32768.0); }
CExpected<std::int32_t> CMotorDataFile::GetPhaseAdvanceConstant2() const { return Signed(PHASE_ADVANCE_2, 32768.0); }

CExpected<std::uint32_t> CMotorDataFile::GetCoilThermalConstant() const
{
    double hertz = 0.0;
    if (m_version < 2) {
        hertz = Float(LEGACY_COIL_THERMAL).ToDouble() * 30.0;
    } else {
        const MotorDataFloat value = Float(COIL_THERMAL);
        if (value.mantissa == 0) {
            return CExpected<std::uint32_t>::Failure(NO_DATA);
        }
        hertz = value.ToDouble();
    }
    const double millihertz_thousandths = hertz * 1000000.0;
    if (!(millihertz_thousandths >= 0.0) || millihertz_thousandths >= TWO_POW_64) {
        return COIL_THERMAL_MAXIMUM;
    }
    const auto value = static_cast<std::uint64_t>(millihertz_thousandths);
    if (value == 0) {
        return CExpected<std::uint32_t>::Failure(NO_DATA);
    }
    if (value < COIL_THERMAL_MINIMUM) {
        return COIL_THERMAL_MINIMUM;
    }
    return value > COIL_THERMAL_MAXIMUM ? COIL_THERMAL_MAXIMUM : static_cast<std::uint32_t>(value);
}

CExpected<std::uint16_t> CMotorDataFile::GetBrakeCharacteristics() const
{
    if (m_version < 2) {
        return CExpected<std::uint16_t>::Failure(CmdStatus::VersionLacksParameter);
    }
    return m_fields[BRAKE_WORD];
}

CExpected<std::uint16_t> CMotorDataFile::GetBrakeApplyDelay() const
{
    if (m_version < 2) {
        return CExpected<std::uint16_t>::Failure(CmdStatus::VersionLacksParameter);
    }
    const std::uint16_t delay = m_fields[BRAKE_APPLY_DELAY];
    return delay == 0 ? CExpected<std::uint16_t>::Failure(NO_DATA) : CExpected<std::uint16_t>(delay);
}

CExpected<std::uint16_t> CMotorDataFile::GetBrakeReleaseDelay() const
{
    if (m_version < 2) {
        return CExpected<std::uint16_t>::Failure(CmdStatus::VersionLacksParameter);
    }
    const std::uint16_t delay = m_fields[BRAKE_RELEASE_DELAY];
    return delay == 0 ? CExpected<std::uint16_t>::Failure(NO_DATA) : CExpected<std::uint16_t>(delay);
}

CExpected<std::uint8_t> CMotorDataFile::GetThermalSensorType() const
{
    if (m_version >= 3) {
        return static_cast<std::uint8_t>(m_fields[THERMAL_SENSOR] & 0x7FU);
    }
    const std::uint16_t legacy = m_fields[LEGACY_THERMAL];
    return legacy == 0 ? CExpected<std::uint8_t>::Failure(NO_DATA)
                       : CExpected<std::uint8_t>(static_cast<std::uint8_t>((legacy >> 7) & 1U));
}

CExpected<std::uint32_t> CMotorDataFile::GetThermalSensorFaultThreshold() const
{
    if (m_version >= 3) {
        if (m_fields[THERMAL_THRESHOLD] == 0) {
            return CExpected<std::uint32_t>::Failure(NO_DATA);
        }
        return static_cast<std::uint32_t>(TruncateToInt64(Float(THERMAL_THRESHOLD).ToDouble()));
    }
    const std::uint32_t code = m_fields[LEGACY_THERMAL] & 0x7FU;
    if (code == 0) {
        return CExpected<std::uint32_t>::Failure(NO_DATA);
    }
    return code * m_reference_resistance / (128U - code);
}

CExpected<std::uint16_t> CMotorDataFile::GetManufacturingYear() const
{
    const std::uint16_t year = m_fields[YEAR];
    return year == 0 ? CExpected<std::uint16_t>::Failure(NO_DATA)
                     : CExpected<std::uint16_t>(static_cast<std::uint16_t>(2000U + year));
}

CExpected<std::uint8_t> CMotorDataFile::GetManufacturingWeek() const
{
    const auto week = static_cast<std::uint8_t>(m_fields[WEEK] & 0x3FU);
    return week >= 1 && week <= 52 ? CExpected<std::uint8_t>(week) : CExpected<std::uint8_t>::Failure(NO_DATA);
}

CExpected<MotorDataFloat> CMotorDataFile::GetInductionMagnetizingCurrent() const
{
    return Induction(INDUCTION_MAGNETIZING);
}
CExpected<MotorDataFloat> CMotorDataFile::GetInductionRotorTimeConstant() const
{
    return Induction(INDUCTION_ROTOR_TIME);
}
CExpected<MotorDataFloat> CMotorDataFile::GetInductionVoltsPerHertz() const
{
    return Induction(INDUCTION_VOLTS_PER_HERTZ);
}

CExpected<std::uint8_t> CMotorDataFile::GetThermalSensorConnection() const
{
    if (m_version < 4) {
        return CExpected<std::uint8_t>::Failure(CmdStatus::VersionLacksParameter);
    }
    return static_cast<std::uint8_t>((m_fields[THERMAL_SENSOR] >> 7) & 1U);
}

CExpected<bool> CMotorDataFile::HasBrakeHold() const
{
    if (m_version < 4) {
        return CExpected<bool>::Failure(CmdStatus::VersionLacksParameter);
    }
    return m_fields[BRAKE_HOLD] != 0;
}

CExpected<std::uint16_t> CMotorDataFile::GetBrakeNormalVoltageTime() const
{
    if (m_version < 4) {
        return CExpected<std::uint16_t>::Failure(CmdStatus::VersionLacksParameter);
    }
    const std::uint16_t hold = m_fields[BRAKE_HOLD];
    if (hold == 0) {
        return CExpected<std::uint16_t>::Failure(NO_DATA);
    }
    const std::uint16_t steps = hold >> 12;
    return static_cast<std::uint16_t>(steps != 0 ? steps * 100U : m_fields[BRAKE_RELEASE_DELAY] * 3U);
}

CExpected<std::uint16_t> CMotorDataFile::GetBrakeReducedVoltage() const
{
    if (m_version < 4) {
        return CExpected<std::uint16_t>::Failure(CmdStatus::VersionLacksParameter);
    }
    const std::uint16_t hold = m_fields[BRAKE_HOLD];
    if (hold == 0) {
        return CExpected<std::uint16_t>::Failure(NO_DATA);
    }
    return static_cast<std::uint16_t>((hold & 0x0FFFU) * 100U);
}

EStatus CMotorDataFile::GetMotorIdText(std::string& text) const
{
    if (m_version < 5) {
        return CmdStatus::VersionLacksParameter;
    }
    text = m_id_text.data();
    return STATUS_SUCCESS;
}

// ---- the text dump ----

void CMotorDataFile::Print(CCharBuf& out) const
{
    out.Printf("Memory version: 0.%u\r\n", static_cast<unsigned>(m_version));
    PrintIf(out, "Year", GetManufacturingYear(), "", false);
    PrintIf(out, "Week", GetManufacturingWeek(), "", false);
    const CExpected<std::uint8_t> type = GetMotorType();
    if (type.HasValue()) {
        switch (type.Value()) {
        case 0: out << "Motor type: Rotary PM\r\n"; break;
        case 1: out << "Motor type: Linear PM\r\n"; break;
        case 4: out << "Motor type: Rotary induction\r\n"; break;
        default: out.Printf("Motor type: Unrecognized (%u)\r\n", static_cast<unsigned>(type.Value())); break;
        }
    }
    std::string name;
    (void)GetMotorName(name);
    out << "Motor name: " << name.c_str() << "\r\n";
    PrintIf(out, "Poles", GetPoles(), "", false);
    PrintIf(out, "Phase", GetPhase(), "", false);
    PrintIf(out, "Peak current", GetPeakCurrent(), "A", true);
    PrintIf(out, "Continuous current", GetContinuousCurrent(), "A", true);
    PrintIf(out, "Max voltage", GetMaxVoltage(), "V", false);
    PrintIf(out, "Inertia", GetInertia(), "kg-cm2", true);
    PrintIf(out, "Torque constant", GetTorqueConstant(), "N-m/A", true);
    PrintIf(out, "Back emf constant", GetBackEmfConstant(), "V/krpm", true);
    PrintIf(out, "Max speed", GetMaxSpeed(), "RPM", false);
    PrintIf(out, "Resistance", GetResistance(), "ohm", true);
    PrintIf(out, "Q-axis inductance", GetQAxisInductance(), "mH", true);
    PrintIf(out, "D-axis inductance", GetDAxisInductance(), "mH", true);
    PrintIf(out, "Q-axis saturation current", GetQAxisSaturationCurrent(), "A", true);
    PrintIf(out, "Max D-axis current", GetMaxDAxisCurrent(), "A", true);
    PrintIf(out, "Phase advance constant 1", GetPhaseAdvanceConstant1(), "", false);
    PrintIf(out, "Phase advance constant 2", GetPhaseAdvanceConstant2(), "", false);
    PrintIf(out, "Coil thermal constant", GetCoilThermalConstant(), "mHz", true);

    const CExpected<std::uint16_t> brake = GetBrakeCharacteristics();
    if (brake.HasValue()) {
        const std::uint16_t word = brake.Value();
        out << "Brake characteristics: ";
        if (word == 0) {
            out << "No brake\r\n";
        } else {
            out << ((word & 0x8000U) != 0 ? "AC actuated, " : "DC actuated, ");
            out << ((word & 0x4000U) != 0 ? "normally disengaged\r\n" : "normally engaged\r\n");
            PrintThousandths(out, "Brake normal voltage", static_cast<std::int64_t>(word & 0x3FFFU) * 100, "V");
        }
    }
    const CExpected<std::uint16_t> hold_time = GetBrakeNormalVoltageTime();
    const CExpected<std::uint16_t> hold_voltage = GetBrakeReducedVoltage();
    if (hold_time.HasValue() && hold_voltage.HasValue() && hold_time.Value() == 0 && hold_voltage.Value() == 0) {
        out << "Brake hold time and voltage: Always use normal brake voltage\r\n";
    } else {
        PrintIf(out, "Brake normal voltage time", hold_time, "msec", false);
        PrintIf(out, "Brake reduced voltage", hold_voltage, "V", true);
    }
    PrintIf(out, "Brake apply delay", GetBrakeApplyDelay(), "msec", false);
    PrintIf(out, "Brake release delay", GetBrakeReleaseDelay(), "msec", false);

    const CExpected<std::uint8_t> sensor = GetThermalSensorType();
    if (sensor.HasValue()) {
        const char* text = ThermalSensorText(sensor.Value());
        if (text != nullptr) {
            out << "Thermal sensor type: " << text << "\r\n";
        } else {
            out.Printf("Thermal sensor type: Unrecognized (%u)\r\n", static_cast<unsigned>(sensor.Value()));
        }
    }
    const CExpected<std::uint8_t> connection = GetThermalSensorConnection();
    if (connection.HasValue()) {
        out << "Thermal sensor source connection: "
            << (connection.Value() == 0 ? "Discrete wire"
                                        : connection.Value() == 1 ? "Feedback digital communication channel"
                                                                  : "Unrecognized")
            << "\r\n";
    }
    PrintIf(out, "Thermal sensor fault threshold", GetThermalSensorFaultThreshold(), "ohm", false);

    const struct
    {
        const char* label;
        CExpected<MotorDataFloat> value;
        const char* unit;
    } induction[] = {
        {"Induction motor magnetizing current", GetInductionMagnetizingCurrent(), "A"},
        {"Induction motor rotor time constant", GetInductionRotorTimeConstant(), "sec"},
        {"Induction motor volts per hertz", GetInductionVoltsPerHertz(), "V/Hz"},
    };
    for (const auto& line : induction) {
        if (line.value.HasValue()) {
            out.Printf("%s: %f [%s]\r\n", line.label, line.value.Value().ToDouble(), line.unit);
        }
    }
}
