#include "CFeedbackMemorySimulation.h"

#include "AssertException.h"
#include "CFpga.h"

namespace offline {

namespace {
constexpr const char* SOURCE = "apps/offline/src/CFeedbackMemorySimulation";

constexpr std::uint32_t COMMAND_READ_RANGE = 2;
constexpr std::uint32_t COMMAND_READ_MEMORY = 6;
constexpr std::uint32_t STATUS_OK = 0;
constexpr std::uint32_t STATUS_WRONG_TYPE = 8;
// The FPGA's own ideal encoder (type 63), which the ideal and the block-model
// feedbacks (57 to 61) set: it needs no encoder on the channel, and answers
// where the drive selected one of them.
constexpr std::uint16_t TYPE_FPGA_IDEAL = 63;
constexpr std::int16_t TYPE_FIRST_MODEL_FEEDBACK = 57;
constexpr std::int16_t TYPE_LAST_MODEL_FEEDBACK = 61;
constexpr std::uint8_t MAX_MEMORY_VERSION = 4;

constexpr std::int16_t DEFAULT_TYPES[CFeedbackMemorySimulation::CHANNEL_COUNT] = {45, 45, 1, 1, 1};
constexpr std::uint8_t DEFAULT_MEMORY_VERSION = 4;

bool IsValidChannel(std::uint16_t channelId)
{
    return channelId >= 1 && channelId <= CFeedbackMemorySimulation::CHANNEL_COUNT;
}

// The 16-bit floating format of the motor memory: high byte the exponent e,
// low byte a sign bit and a 7-bit fraction m, value (1 + m/128) x 2^e. The
// pattern 0x8000 is zero. Positive values only.
constexpr std::uint16_t MotorFloat(double value)
{
    if (value == 0.0) {
        return 0x8000;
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

// Byte positions of the motor data fields in the image.
namespace image {
constexpr std::uint16_t INERTIA = 0x0F6;
constexpr std::uint16_t RESISTANCE = 0x0FA;
constexpr std::uint16_t TORQUE_CONSTANT = 0x0FC;
constexpr std::uint16_t BACK_EMF_CONSTANT = 0x0FE;
constexpr std::uint16_t VERSION = 0x080;
constexpr std::uint16_t VERSION_COMPLEMENT = 0x081;
constexpr std::uint16_t WEEK = 0x16E;
constexpr std::uint16_t YEAR = 0x16F;
constexpr std::uint16_t NAME = 0x170;
constexpr std::uint16_t NAME_LENGTH = 16;
constexpr std::uint16_t POLE_PAIRS = 0x180;
constexpr std::uint16_t BRAKE_HOLD = 0x1D0;
constexpr std::uint16_t MAX_D_CURRENT = 0x1D2;
constexpr std::uint16_t THERMAL_SENSOR = 0x1D4;
constexpr std::uint16_t THERMAL_THRESHOLD = 0x1D5;
constexpr std::uint16_t MOTOR_TYPE = 0x1D7;
constexpr std::uint16_t INDUCTION_VOLTS_PER_HERTZ = 0x1D8;
constexpr std::uint16_t INDUCTION_ROTOR_TIME = 0x1DA;
constexpr std::uint16_t INDUCTION_MAGNETIZING = 0x1DC;
constexpr std::uint16_t PHASE_ADVANCE_2 = 0x1DE;
constexpr std::uint16_t PHASE_ADVANCE_1 = 0x1E0;
constexpr std::uint16_t Q_SATURATION_CURRENT = 0x1E2;
constexpr std::uint16_t BRAKE_WORD = 0x1E5;
constexpr std::uint16_t PHASE = 0x1EA;
constexpr std::uint16_t MAX_SPEED = 0x1EC;
constexpr std::uint16_t MAX_VOLTAGE = 0x1EE;
constexpr std::uint16_t COIL_THERMAL = 0x1F0;
constexpr std::uint16_t LEGACY_COIL_THERMAL = 0x1F2;
constexpr std::uint16_t CONTINUOUS_CURRENT = 0x1F4;
constexpr std::uint16_t PEAK_CURRENT = 0x1F6;
constexpr std::uint16_t D_INDUCTANCE = 0x1FA;
constexpr std::uint16_t Q_INDUCTANCE = 0x1FC;
constexpr std::uint16_t LEGACY_THERMAL = 0x1FE;
constexpr std::uint16_t CHECKSUM = 0x1FF;
}  // namespace image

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
// The pattern of "equal to the peak current".
constexpr std::uint16_t MAX_D_CURRENT_IS_PEAK = 0x8000;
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
    const std::int16_t selected = m_selected(channelId);
    return selected == static_cast<std::int16_t>(TYPE_FPGA_IDEAL) ||
           (selected >= TYPE_FIRST_MODEL_FEEDBACK && selected <= TYPE_LAST_MODEL_FEEDBACK);
}

bool CFeedbackMemorySimulation::IsSimulatedType(std::int16_t type)
{
    switch (type) {
        case 0: case 1: case 10: case 11: case 12: case 13: case 14: case 20: case 21:
        case 30: case 31: case 34: case 36: case 40: case 41: case 45: case 46:
            return true;
        default:
            return false;
    }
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
    if (!IsSimulatedType(type)) {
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
            const bool ideal = wanted == TYPE_FPGA_IDEAL && IsIdealSelected(static_cast<std::uint16_t>(moduleIndex + 1U));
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
    MotorImage bytes{};
    const auto put8 = [&bytes](std::uint16_t position, std::uint8_t value) { bytes[position] = value; };
    const auto put16 = [&bytes](std::uint16_t position, std::uint16_t value) {
        bytes[position] = static_cast<std::uint8_t>(value & 0xFFu);
        bytes[position + 1u] = static_cast<std::uint8_t>(value >> 8);
    };
    // The version and its complement add up to 0xFF, so the checksum below
    // holds for every version.
    put8(image::VERSION, version);
    put8(image::VERSION_COMPLEMENT, static_cast<std::uint8_t>(255u - version));
    for (std::uint16_t i = 0; i < image::NAME_LENGTH && MOTOR_NAME[i] != '\0'; ++i) {
        put8(static_cast<std::uint16_t>(image::NAME + i), static_cast<std::uint8_t>(MOTOR_NAME[i]));
    }
    put8(image::YEAR, MOTOR_YEAR);
    put8(image::WEEK, MOTOR_WEEK);
    put8(image::POLE_PAIRS, MOTOR_POLE_PAIRS);
    put16(image::TORQUE_CONSTANT, MotorFloat(MOTOR_TORQUE_CONSTANT));
    put16(image::BACK_EMF_CONSTANT, MotorFloat(MOTOR_BACK_EMF_CONSTANT));
    put16(image::INERTIA, MotorFloat(MOTOR_INERTIA));
    put16(image::RESISTANCE, MotorFloat(MOTOR_RESISTANCE));
    put16(image::PEAK_CURRENT, MotorFloat(MOTOR_PEAK_CURRENT));
    put16(image::CONTINUOUS_CURRENT, MotorFloat(MOTOR_CONTINUOUS_CURRENT));
    put16(image::Q_INDUCTANCE, MotorFloat(MOTOR_INDUCTANCE));
    put16(image::D_INDUCTANCE, MotorFloat(MOTOR_INDUCTANCE));
    // Versions 0 and 1 take the coil thermal constant from here, times 30.
    put16(image::LEGACY_COIL_THERMAL, MotorFloat(MOTOR_COIL_THERMAL / 30.0));
    put8(image::LEGACY_THERMAL, MOTOR_LEGACY_THERMAL);
    // Version 2: no brake (brake word and delays 0), phase 0.
    put16(image::COIL_THERMAL, MotorFloat(MOTOR_COIL_THERMAL));
    put16(image::MAX_SPEED, MotorFloat(MOTOR_MAX_SPEED));
    put16(image::MAX_VOLTAGE, MotorFloat(MOTOR_MAX_VOLTAGE));
    put16(image::PHASE, 0);
    put16(image::BRAKE_WORD, 0);
    // Version 3: rotary permanent-magnet (type byte 0), no phase advance, no
    // induction data.
    put16(image::Q_SATURATION_CURRENT, MotorFloat(MOTOR_Q_SATURATION_CURRENT));
    put16(image::PHASE_ADVANCE_1, MotorFloat(0.0));
    put16(image::PHASE_ADVANCE_2, MotorFloat(0.0));
    put16(image::INDUCTION_MAGNETIZING, MotorFloat(0.0));
    put16(image::INDUCTION_ROTOR_TIME, MotorFloat(0.0));
    put16(image::INDUCTION_VOLTS_PER_HERTZ, MotorFloat(0.0));
    put8(image::MOTOR_TYPE, 0);
    put16(image::THERMAL_THRESHOLD, MotorFloat(MOTOR_THERMAL_THRESHOLD));
    put8(image::THERMAL_SENSOR, MOTOR_THERMAL_SENSOR);
    put16(image::MAX_D_CURRENT, MAX_D_CURRENT_IS_PEAK);
    // Version 4: no brake hold.
    put16(image::BRAKE_HOLD, 0);

    // The bytes from the version to the checksum add up to 0xFF.
    std::uint8_t sum = 0;
    for (std::uint16_t position = image::VERSION; position < image::CHECKSUM; ++position) {
        sum = static_cast<std::uint8_t>(sum + bytes[position]);
    }
    put8(image::CHECKSUM, static_cast<std::uint8_t>(0xFFu - sum));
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
