#include "CFeedbackMemorySimulation.h"

#include "AssertException.h"
#include "CFpga.h"
#include "CMotorDataFile.h"
#include "Feedback/FeedbackType.h"
#include "FeedbackTypeText.h"

namespace offline {

namespace {
constexpr const char* SOURCE = "apps/offline/src/CFeedbackMemorySimulation";

constexpr std::uint32_t COMMAND_READ_RANGE = 2;
constexpr std::uint32_t COMMAND_READ_MEMORY = 6;
constexpr std::uint32_t STATUS_OK = 0;
constexpr std::uint32_t STATUS_WRONG_TYPE = 8;
constexpr std::uint8_t MAX_MEMORY_VERSION = 4;

constexpr std::int16_t DEFAULT_TYPES[CFeedbackMemorySimulation::CHANNEL_COUNT] = {45, 45, 1, 1, 1};
constexpr std::uint8_t DEFAULT_MEMORY_VERSION = 4;

bool IsValidChannel(std::uint16_t channelId)
{
    return channelId >= 1 && channelId <= CFeedbackMemorySimulation::CHANNEL_COUNT;
}

// The 16-bit floating format of the motor memory: high byte the exponent e,
// low byte a sign bit and a 7-bit fraction m, value (1 + m/128) x 2^e; zero
// has a pattern of its own. Positive values only.
constexpr std::uint16_t MotorFloat(double value)
{
    if (value == 0.0) {
        return CMotorDataFile::RAW_ZERO;
    }
    int exponent = 0;
    while (value >= 2.0) {
        value /= 2.0;
        ++exponent;
    }
    while (value < 1.0) {
        value *= 2.0;
        --exponent;
    }
    int fraction = static_cast<int>((value - 1.0) * 128.0 + 0.5);
    if (fraction == 128) {
        fraction = 0;
        ++exponent;
    }
    return static_cast<std::uint16_t>((static_cast<unsigned>(exponent) & 0xFFu) << 8 | static_cast<unsigned>(fraction));
}
static_assert(MotorFloat(1.0) == 0x0000 && MotorFloat(2.0) == 0x0100 && MotorFloat(0.5) == 0xFF00 &&
              MotorFloat(1.5) == 0x0040);

// The simulated motor: a rotary permanent-magnet servo motor for the
// drives' 3 A class.
constexpr const char MOTOR_NAME[] = "VSM230-30-8P";
constexpr double MOTOR_PEAK_CURRENT = 9.0;          // A
constexpr double MOTOR_CONTINUOUS_CURRENT = 3.0;    // A
constexpr double MOTOR_TORQUE_CONSTANT = 0.5;       // N-m/A
constexpr double MOTOR_BACK_EMF_CONSTANT = 0.2890625;  // V/(rad/s), line to line: about KT / sqrt(3)
constexpr double MOTOR_INERTIA = 0.75;              // kg-cm2
constexpr double MOTOR_RESISTANCE = 3.5;            // ohm, line to line
constexpr double MOTOR_INDUCTANCE = 0.012;          // H, line to line, d and q alike
constexpr double MOTOR_MAX_SPEED = 5120.0;          // rpm
constexpr double MOTOR_MAX_VOLTAGE = 480.0;         // V
constexpr double MOTOR_Q_SATURATION_CURRENT = 18.0; // A
constexpr double MOTOR_COIL_THERMAL = 0.015625;     // Hz
constexpr double MOTOR_THERMAL_THRESHOLD = 1600.0;  // ohm, past the PTC's rated response
constexpr std::uint8_t MOTOR_POLE_PAIRS = 4;
constexpr std::uint8_t MOTOR_YEAR = 24;             // 2024
constexpr std::uint8_t MOTOR_WEEK = 10;
// A PTC thermistor (code 0) read through the feedback's digital channel (bit 7).
constexpr std::uint8_t MOTOR_THERMAL_SENSOR = 0x80;
// Memories older than version 3 give the PTC with a threshold code:
// 24 x 6810 / (128 - 24) = 1571 ohm.
constexpr std::uint8_t MOTOR_LEGACY_THERMAL = 24;
}  // namespace

CFeedbackMemorySimulation::CFeedbackMemorySimulation()
{
    for (std::size_t i = 0; i < CHANNEL_COUNT; ++i) {
        m_channels[i].type.store(DEFAULT_TYPES[i], std::memory_order_relaxed);
        m_channels[i].memoryVersion.store(DEFAULT_MEMORY_VERSION, std::memory_order_relaxed);
        m_channels[i].argument = 0;
    }
}

bool CFeedbackMemorySimulation::Attach(CFpgaGeneralPurposeFake* fpga, SelectedType selected)
{
    VRX_ASSERT_AT(fpga != nullptr, SOURCE, 25);
    m_fpga = fpga;
    m_selected = std::move(selected);
    return fpga->Attach(*this, &CFeedbackMemorySimulation::OnFpgaWrite);
}

bool CFeedbackMemorySimulation::IsIdealSelected(std::uint16_t channelId) const
{
    if (!m_selected) {
        return false;
    }
    // The FPGA's own ideal encoder, which the ideal and the block-model
    // feedbacks set: it needs no encoder on the channel, and answers where
    // the drive selected one of them.
    return IsModelOrIdealType(m_selected(channelId));
}

CExpected<std::int16_t> CFeedbackMemorySimulation::GetIdentified(std::uint16_t channelId) const
{
    if (!IsValidChannel(channelId)) {
        return CExpected<std::int16_t>::Failure(CmdStatus::InvalidIndex);
    }
    return m_channels[channelId - 1].type.load(std::memory_order_relaxed);
}

CExpected<std::uint8_t> CFeedbackMemorySimulation::GetMemoryVersion(std::uint16_t channelId) const
{
    if (!IsValidChannel(channelId)) {
        return CExpected<std::uint8_t>::Failure(CmdStatus::InvalidIndex);
    }
    return m_channels[channelId - 1].memoryVersion.load(std::memory_order_relaxed);
}

EStatus CFeedbackMemorySimulation::SetIdentified(std::uint16_t channelId, std::int16_t type)
{
    if (!IsValidChannel(channelId)) {
        return CmdStatus::InvalidIndex;
    }
    if (!IsSimulatedFeedbackType(type)) {
        return CmdStatus::InvalidData;
    }
    m_channels[channelId - 1].type.store(type, std::memory_order_relaxed);
    return STATUS_SUCCESS;
}

EStatus CFeedbackMemorySimulation::SetMemoryVersion(std::uint16_t channelId, std::uint8_t version)
{
    if (!IsValidChannel(channelId)) {
        return CmdStatus::InvalidIndex;
    }
    if (version > MAX_MEMORY_VERSION) {
        return CmdStatus::InvalidData;
    }
    m_channels[channelId - 1].memoryVersion.store(version, std::memory_order_relaxed);
    return STATUS_SUCCESS;
}

void CFeedbackMemorySimulation::OnFpgaWrite(CFpgaGeneralPurposeFake::WriteNotification notification)
{
    if (m_fpga == nullptr || notification.type != CFpgaGeneralPurposeFake::WRITE_U32) {
        return;
    }
    const auto moduleIndex = static_cast<std::uint16_t>((notification.address >> 18) & 7u);
    if (moduleIndex >= CHANNEL_COUNT) {
        // No encoder channel lives in modules 5 to 7.
        return;
    }
    const std::uint32_t base = GetFpgaModuleOffset(moduleIndex);
    Channel& channel = m_channels[moduleIndex];
    const auto value = static_cast<std::uint32_t>(notification.value);

    if (notification.address == base + ARGUMENT_REGISTER) {
        channel.argument = value;
    }
    if (notification.address == base + COMMAND_REGISTER) {
        const std::uint32_t command = value;
        const std::int16_t type = channel.type.load(std::memory_order_relaxed);
        if (command == COMMAND_READ_MEMORY) {
            const auto wanted = static_cast<std::uint16_t>(channel.argument & 0xFFFFu);
            const bool ideal = wanted == FEEDBACK_IDEAL && IsIdealSelected(static_cast<std::uint16_t>(moduleIndex + 1U));
            if (wanted != 0 && wanted != 1 && wanted != static_cast<std::uint16_t>(type) && !ideal) {
                // The drive asks for another encoder than the one on the
                // channel: that encoder does not answer.
                m_fpga->SimWrite32(base + STATUS_REGISTER, STATUS_WRONG_TYPE);
                return;
            }
            m_fpga->SimWrite32(base + STATUS_REGISTER, STATUS_OK);
        }
        switch (type) {
            case 0: case 1: case 10: case 11: case 12: case 13: case 14:
            case 20: case 21: case 34: case 36: case 40:
                break;
            case 30:
            case 31:
                if (command == COMMAND_READ_RANGE) {
                    HandleEnDatCommand2(base, channel.argument, type,
                                        channel.memoryVersion.load(std::memory_order_relaxed));
                } else if (command == COMMAND_READ_MEMORY) {
                    WriteMemoryAnswer(base, type, channel.memoryVersion.load(std::memory_order_relaxed));
                }
                break;
            case 41:
            case 45:
            case 46:
                // The HIPERFACE DSL device reads its motor data as a file
                // (command 2) after long messages have used the window.
                if (command == COMMAND_READ_MEMORY || (type == 46 && command == COMMAND_READ_RANGE)) {
                    WriteMemoryAnswer(base, type, channel.memoryVersion.load(std::memory_order_relaxed));
                }
                break;
            default:
                VRX_FAIL_AT(SOURCE, 144);
        }
    }
    m_fpga->SimWrite32(base + STATUS_REGISTER, STATUS_OK);
}

void CFeedbackMemorySimulation::HandleEnDatCommand2(std::uint32_t base, std::uint32_t argument, std::int16_t type,
                                                    std::uint8_t version)
{
    switch (argument) {
        case 0xA30504:
            m_fpga->SimWrite32(base + MEMORY_WINDOW, 1024);
            break;
        case 0xA30101:
            m_fpga->SimWrite32(base + MEMORY_WINDOW, 512);
            break;
        case 0xA9FF40:
            WriteMemoryAnswer(base, type, version);
            break;
        case 0xA10F04:
            WriteParameterAnswer(base, 1);
            break;
        case 0xA30F00:
            WriteParameterAnswer(base, 2);
            break;
        case 0xA50F00:
            WriteParameterAnswer(base, 3);
            break;
        default:
            m_fpga->SimWrite32(base + MEMORY_WINDOW, 0);
            break;
    }
}

void CFeedbackMemorySimulation::ClearWindow(std::uint32_t base)
{
    for (std::uint32_t offset = 0; offset < MEMORY_WINDOW_SIZE; offset += 4) {
        m_fpga->SimWrite32(base + MEMORY_WINDOW + offset, 0);
    }
}

CFeedbackMemorySimulation::MotorImage CFeedbackMemorySimulation::BuildMotorImage(std::uint8_t version)
{
    // The memory of the SFD family: its fields where the motor data file's
    // layout places them.
    using F = CMotorDataFile;
    const F::Layout& layout = F::SFD_LAYOUT;
    MotorImage bytes{};
    const auto put8 = [&bytes](F::EField field, std::uint8_t value) { bytes[layout[field]] = value; };
    const auto put16 = [&bytes](F::EField field, std::uint16_t value) {
        bytes[layout[field]] = static_cast<std::uint8_t>(value & 0xFFu);
        bytes[layout[field] + 1u] = static_cast<std::uint8_t>(value >> 8);
    };
    // The version and its complement add up to 0xFF.
    put8(F::VERSION, version);
    put8(F::VERSION_RESERVED, static_cast<std::uint8_t>(255u - version));
    for (std::size_t i = 0; i < F::NAME_CHARACTERS && MOTOR_NAME[i] != '\0'; ++i) {
        bytes[layout[F::NAME] + i] = static_cast<std::uint8_t>(MOTOR_NAME[i]);
    }
    put8(F::YEAR, MOTOR_YEAR);
    put8(F::WEEK, MOTOR_WEEK);
    put8(F::POLE_PAIRS, MOTOR_POLE_PAIRS);
    put16(F::TORQUE_CONSTANT, MotorFloat(MOTOR_TORQUE_CONSTANT));
    put16(F::BACK_EMF_CONSTANT, MotorFloat(MOTOR_BACK_EMF_CONSTANT));
    put16(F::INERTIA, MotorFloat(MOTOR_INERTIA));
    put16(F::RESISTANCE, MotorFloat(MOTOR_RESISTANCE));
    put16(F::PEAK_CURRENT, MotorFloat(MOTOR_PEAK_CURRENT));
    put16(F::CONTINUOUS_CURRENT, MotorFloat(MOTOR_CONTINUOUS_CURRENT));
    put16(F::Q_INDUCTANCE, MotorFloat(MOTOR_INDUCTANCE));
    put16(F::D_INDUCTANCE, MotorFloat(MOTOR_INDUCTANCE));
    // Versions 0 and 1 take the coil thermal constant from here, times 30.
    put16(F::LEGACY_COIL_THERMAL, MotorFloat(MOTOR_COIL_THERMAL / 30.0));
    put8(F::LEGACY_THERMAL, MOTOR_LEGACY_THERMAL);
    // Version 2: no brake (brake word and delays 0), phase 0.
    put16(F::COIL_THERMAL, MotorFloat(MOTOR_COIL_THERMAL));
    put16(F::MAX_SPEED, MotorFloat(MOTOR_MAX_SPEED));
    put16(F::MAX_VOLTAGE, MotorFloat(MOTOR_MAX_VOLTAGE));
    put16(F::PHASE, 0);
    put16(F::BRAKE_WORD, 0);
    // Version 3: rotary permanent-magnet (type byte 0), no phase advance, no
    // induction data, the maximum d-axis current equal to the peak current.
    put16(F::Q_SATURATION_CURRENT, MotorFloat(MOTOR_Q_SATURATION_CURRENT));
    put16(F::PHASE_ADVANCE_1, MotorFloat(0.0));
    put16(F::PHASE_ADVANCE_2, MotorFloat(0.0));
    put16(F::INDUCTION_MAGNETIZING, MotorFloat(0.0));
    put16(F::INDUCTION_ROTOR_TIME, MotorFloat(0.0));
    put16(F::INDUCTION_VOLTS_PER_HERTZ, MotorFloat(0.0));
    put8(F::MOTOR_TYPE, 0);
    put16(F::THERMAL_THRESHOLD, MotorFloat(MOTOR_THERMAL_THRESHOLD));
    put8(F::THERMAL_SENSOR, MOTOR_THERMAL_SENSOR);
    put16(F::MAX_D_CURRENT, F::RAW_ZERO);
    // Version 4: no brake hold.
    put16(F::BRAKE_HOLD, 0);

    // The checksum byte completes the range sum (the byte itself still 0 here).
    put8(F::CHECKSUM, static_cast<std::uint8_t>(F::VALID_CHECKSUM - F::RangeSum(layout, bytes.data(), bytes.size())));
    return bytes;
}

void CFeedbackMemorySimulation::WriteMotorImage(std::uint32_t base, std::int16_t type, std::uint8_t version)
{
    const MotorImage bytes = BuildMotorImage(version);
    // The SFD presents image bytes 128 to 511 with the two bytes of each
    // 16-bit half swapped; the HIPERFACE DSL file is the image as it is.
    const bool sfd = type == 41 || type == 45;
    const auto window_byte = [&bytes, sfd](std::uint32_t offset) -> std::uint32_t {
        if (!sfd) {
            return bytes[offset];
        }
        return offset < SFD_WINDOW_SIZE ? bytes[128u + (offset ^ 1u)] : 0u;
    };
    for (std::uint32_t offset = 0; offset < MOTOR_IMAGE_SIZE; offset += 4) {
        const std::uint32_t word = window_byte(offset) | window_byte(offset + 1) << 8 |
                                   window_byte(offset + 2) << 16 | window_byte(offset + 3) << 24;
        m_fpga->SimWrite32(base + MEMORY_WINDOW + offset, word);
    }
}

void CFeedbackMemorySimulation::WriteMemoryAnswer(std::uint32_t base, std::int16_t type, std::uint8_t version)
{
    const std::uint32_t m = version;
    switch (type) {
        case 30:
        case 31:
            ClearWindow(base);
            m_fpga->SimWrite32(base + MEMORY_WINDOW + 0x80, (255u - m) * 256u + m);
            break;
        case 41:
        case 45:
        case 46:
            WriteMotorImage(base, type, version);
            break;
        default:
            ClearWindow(base);
            break;
    }
}

void CFeedbackMemorySimulation::WriteParameterAnswer(std::uint32_t base, int answer)
{
    ClearWindow(base);
    switch (answer) {
        case 1:
            m_fpga->SimWrite32(base + MEMORY_WINDOW + 0x14, 0xC000);
            break;
        case 2:
            m_fpga->SimWrite32(base + MEMORY_WINDOW + 0x09, 0x00080000);
            m_fpga->SimWrite32(base + MEMORY_WINDOW + 0x0A, 8);
            break;
        default:
            m_fpga->SimWrite32(base + MEMORY_WINDOW + 0x1E, 0xC008);
            break;
    }
}

}  // namespace offline
