#include "Feedback/CEndatFeedback.h"

#include <cstring>

#include "CCharBuf.h"
#include "CFpgaFeedback.h"
#include "CMotorDataFile.h"
#include "Feedback/EncoderSafetyInfo.h"
#include "Feedback/FeedbackType.h"
#include "Log.h"
#include "Utilities.h"

static_assert(sizeof(CEndatFeedback) <= CFeedback::DEVICE_STORAGE_SIZE, "a channel builds its device in its storage");

namespace {
constexpr const char* ENDAT_FEEDBACK_LOG_PATH = "base/src/Feedback/CEndatFeedback";

constexpr const char* LOG_ENTER_SETUP = "Failed entering setup mode %d";
constexpr const char* LOG_INITIALIZING = "Failed initializing feedback %d";
constexpr const char* LOG_PARAMETERS_1 = "Failed to read Parameters_Of_The_Encoder_Manufacturer_Part_1 (%d)";
constexpr const char* LOG_PARAMETERS_2 = "Failed to read Parameters_Of_The_Encoder_Manufacturer_Part_2 (%d)";
constexpr const char* LOG_PARAMETERS_3 = "Failed to read Parameters_Of_The_Encoder_Manufacturer_Part_3 (%d)";
constexpr const char* LOG_CHECKSUM = "Invalid parameters of encoder checksum. expected: %d calculated: %d";
constexpr const char* LOG_PARAMETERS = "Failed to read encoder parameters %d";
constexpr const char* LOG_INIT_FUNCTION_READ = "Failed to read init function (offset: %d, size: %d, status: %d";
constexpr const char* LOG_INIT_FUNCTION = "Failed to read init function %d";
constexpr const char* LOG_POSITION_BITS = "Failed to set position bits %d";
constexpr const char* LOG_NOT_POWER_OF_TWO = "Single turn resolution was not power of two (%d)";
constexpr const char* LOG_UNKNOWN_MECH_TYPE = "Unknown mech type %d";
constexpr const char* LOG_NUMBER_OF_BITS = "Failed to set number of position bits (%d)";
constexpr const char* LOG_RESOLUTION = "Failed to set resolution %d";
constexpr const char* LOG_FB_RESOLUTION = "Failed to set FB Resolution (%d)";
constexpr const char* LOG_STEP_ZERO = "measuring step length equals 0";
constexpr const char* LOG_SCALING_FACTOR = "Failed to read scaling factor (offset: %d, status: %d";
constexpr const char* LOG_STEPS_LOW = "Failed to read low word of measuring steps (offset: %d, status: %d";
constexpr const char* LOG_STEPS_HIGH = "Failed to read high word of measuring steps (offset: %d, status: %d";
constexpr const char* LOG_SPECIAL_MODE = "Failed to set special mode before setting additional data (%d)";
constexpr const char* LOG_TEMPERATURE_DATA = "Failed to set motor temperature as additional data (%d)";
constexpr const char* LOG_RECOVERY_NOT_ALLOWED = "Recovery time is not allowed to be set.";
constexpr const char* LOG_RECOVERY = "Failed reduce recovery time";
constexpr const char* LOG_DESIGNATION = "Failed to read encoder designation (offset: %d, size: %d, status: %d";
constexpr const char* LOG_RESET = "Failed to reset before exit setup mode %d";
constexpr const char* LOG_ANALOG = "Analog signals not supported";
constexpr const char* LOG_CLOCK = "Failed to set the clock frequency";
constexpr const char* LOG_SAFETY_CYCLE = "Failed to start the safety cycle";
constexpr const char* LOG_END_OFFSET = "Failed to get end offset (%d)";
constexpr const char* LOG_OEM_1 = "Failed to read OEM Part 1 (offset: %d, size: %d, status: %d";
constexpr const char* LOG_OEM_2 = "Failed to read OEM Part2 (offset: %d, size: %d, status: %d";

constexpr std::uint32_t ENDAT_FEEDBACK_TIMEOUT_SET_TYPE = 2000;
constexpr std::uint32_t TIMEOUT_RESET = 60;
constexpr std::uint32_t TIMEOUT_PER_BYTE = 12;

constexpr std::uint32_t SPECIAL_MODE_ADDITIONAL_DATA = 6;
constexpr std::uint32_t ADDITIONAL_DATA_TEMPERATURE = 0x4C0000;
constexpr std::uint32_t ADDITIONAL_DATA_SAFETY_CYCLE = 0x14C0000;
constexpr std::uint32_t RESET_BEFORE_EXIT = 1;
constexpr std::uint16_t LAST_WORD = 255;

// Parameter words.
constexpr std::size_t W_POSITION_BITS = 9;
constexpr std::size_t W_ENCODER_MODEL = 10;
constexpr std::size_t W_PERIODS_LOW = 11;
constexpr std::size_t W_REVOLUTIONS = 13;
constexpr std::size_t W_STEP_LOW = 16;
constexpr std::size_t W_ID_NUMBER = 20;
constexpr std::size_t W_COMMAND_SET = 33;
constexpr std::size_t W_ORDERING = 36;
constexpr std::uint16_t LINEAR_MODEL_LIMIT = 0x7000;

// Where the three parts of the parameter block lie.
struct SBlockPart
{
    std::uint8_t area;
    std::uint16_t first;
    std::uint16_t bytes;
    std::size_t word;
    const char* failure;
};
constexpr SBlockPart BLOCK_PARTS[] = {
    {CEndatFeedback::AREA_PARAMETERS_1, 4, 24, 0, LOG_PARAMETERS_1},
    {CEndatFeedback::AREA_PARAMETERS_2, 0, 32, 12, LOG_PARAMETERS_2},
    {CEndatFeedback::AREA_PARAMETERS_3, 0, 32, 28, LOG_PARAMETERS_3},
};

// The words of the init function and of the designation.
constexpr std::uint16_t INIT_FUNCTION_WORD = 3;
constexpr std::uint16_t DESIGNATION_FIRST_WORD = 0x11;
constexpr std::uint16_t DESIGNATION_WORDS = 4;
constexpr std::uint16_t SCALING_FACTOR_WORD = 27;
constexpr std::uint16_t STEPS_LOW_WORD = 28;
constexpr std::uint16_t STEPS_HIGH_WORD = 29;

// The OEM areas that hold the motor data image.
constexpr std::uint16_t OEM_1_FIRST = 64;
constexpr std::uint16_t OEM_1_BYTES = 384;
constexpr std::uint16_t OEM_2_FIRST = 0;
constexpr std::uint16_t OEM_2_BYTES = 128;

// The safety data block: (area, first word, bytes) in the order of the block.
struct SSafetyPart
{
    std::uint8_t area;
    std::uint16_t first;
    std::uint16_t bytes;
};
constexpr SSafetyPart SAFETY_PARTS[] = {
    {CEndatFeedback::AREA_PARAMETERS_22, 0, 128}, {CEndatFeedback::AREA_PARAMETERS_1, 4, 24},
    {CEndatFeedback::AREA_PARAMETERS_2, 0, 32},   {CEndatFeedback::AREA_PARAMETERS_3, 0, 32},
    {CEndatFeedback::AREA_PARAMETERS_4, 0, 6},
};
constexpr std::size_t SAFETY_PERMISSION_BYTE = 4;
constexpr std::uint8_t SAFETY_RECOVERY_ALLOWED = 0x2;

constexpr std::uint64_t MICRO = 1000000;
constexpr std::uint64_t NANO = 1000000000;

const char* const WORD_LABELS[CEndatFeedback::LABELLED_WORDS] = {
    "Mask_0: ",
    "Mask_1: ",
    "Mask_2: ",
    "Mask 3: ",
    "Version_Of_The_EnDat_Interface: ",
    "Memory_Allocation_For_Parameters_Of_The_OEM[0]: ",
    "Memory_Allocation_For_Parameters_Of_The_OEM[1]: ",
    "Memory_Allocation_For_Compensation_Values[0]: ",
    "Memory_Allocation_For_Compensation_Values[1]: ",
    "Number_Of_Clock_Pulses_For_Transfer_Of_The_Position_Value: ",
    "Encoder_Model: ",
    "Signal_Period_Length_Or_Signal_Periods_Per_Revolution[0]: ",
    "Signal_Period_Length_Or_Signal_Periods_Per_Revolution[1]: ",
    "Distinguishable_Revolutions: ",
    "Nominal_Increment_Of_Reference_Marks: ",
    "Position_Of_The_First_Reference_Mark: ",
    "Measuring_Step_Length_Or_Measuring_Steps_Per_Revolution_With_Serial_Data_Transfer[0]: ",
    "Measuring_Step_Length_Or_Measuring_Steps_Per_Revolution_With_Serial_Data_Transfer[1]: ",
    "Datum_Shift_Signal_Signal_From_The_Encoder_Manufacturer[0]: ",
    "Datum_Shift_Signal_Signal_From_The_Encoder_Manufacturer[1]: ",
    "ID_Number[0]: ",
    "ID_Number[1]: ",
    "ID_Number[2]: ",
    "Serial_Number[0]: ",
    "Serial_Number[1]: ",
    "Serial_Number[2]: ",
    "Direction_Of_Rotation_Or_Traverse: ",
    "Status_Of_Configuration_Diagnostics: ",
    "Maximum_Mechanically_Permissible_Linear_Velocity_Or_Shaft_Speed: ",
    "Accuracy_Depending_On_Linear_Velocity_Or_Shaft_Speed: ",
    "Accuracy_Depending_On_Linear_Velocity_Or_Shaft_Speed_Area_II: ",
    "Support_Of_Error_Messages_1: ",
    "Support_Of_Warnings: ",
    "EnDat_Command_Set: ",
    "Measuring_Length: ",
    "Maximum_Processing_Time_Position_Value: ",
    "EnDat ordering designation: ",
};

const char* ModelText(std::uint8_t model)
{
    switch (model) {
    case 0: return "Incremental Linear without distance reference marks";
    case 1: return "Incremental Linear with distance reference marks";
    case 2: return "Incremental Linear Battery Backup without distance reference marks";
    case 3: return "Incremental Linear Battery Backup with distance reference marks";
    case 4: return "Absolute linear without cycle coding";
    case 6: return "Absolute linear with cycle coding";
    case 8: return "Incremental Rotary without distance reference marks";
    case 9: return "Incremental Rotary with distance reference marks";
    case 10: return "Incremental Rotary Battery Backup without distance reference marks";
    case 11: return "Incremental Rotary Battery Backup with distance reference marks";
    case 12: return "Single turn rotary";
    case 13: return "Multi-turn rotary with battery backup";
    case 14: return "Multi-turn rotary with gears";
    case 15: return "EIB - External";
    default: return "Unknown";
    }
}

// A quotient whose divisor may come from the encoder: 0 for a zero divisor.
std::uint64_t Divide(std::uint64_t dividend, std::uint64_t divisor) { return divisor == 0 ? 0 : dividend / divisor; }

// value << shift with the bits shifted out of 64 lost.
std::uint64_t ShiftLeft(std::uint64_t value, std::uint64_t shift) { return shift >= 64 ? 0 : value << shift; }

// A text built from encoder bytes ends at the first zero byte.
void EndAtZero(std::string& text)
{
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }
}
}  // namespace

CEndatFeedback::CEndatFeedback(CFpgaFeedback& fpga, std::int16_t type, CFeedbackUserParameters& user,
                               EncoderSafetyInfo* safety_info, std::uint8_t resolution_format)
    : CMemoryFeedback(fpga, type), m_user(user), m_observer(user, [this](std::uint64_t bits) { OnUserParametersChanged(bits); })
{
    m_safety_info = safety_info;
    SetResolutionFormat(resolution_format);
    SetMemorySize(DEFAULT_IMAGE_LENGTH);
    SetChecksumMode(0);
}

// The parameter observer detaches itself when the device goes.
CEndatFeedback::~CEndatFeedback() = default;

bool CEndatFeedback::IsRotary() const
{
    return m_user.GetMechType().Value() == CFeedbackUserParameters::ROTARY;
}

bool CEndatFeedback::IsLinear() const
{
    return m_user.GetMechType().Value() == CFeedbackUserParameters::LINEAR;
}

std::uint32_t CEndatFeedback::Word32(std::size_t low) const
{
    return static_cast<std::uint32_t>(m_parameters[low + 1]) << 16 | m_parameters[low];
}

std::uint8_t CEndatFeedback::Byte(std::size_t offset) const
{
    const std::uint16_t word = m_parameters[offset / 2];
    return static_cast<std::uint8_t>(offset % 2 == 0 ? word & 0xFFU : word >> 8);
}

EStatus CEndatFeedback::ReadEndatMemory(std::uint8_t area, std::uint16_t first, std::uint8_t* destination,
                                        std::uint16_t count)
{
    const std::uint32_t last = static_cast<std::uint32_t>(first) + count / 2U - 1U;
    if (count % 2 != 0 || count == 0 || last > LAST_WORD) {
        VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_END_OFFSET, static_cast<int>(CmdStatus::InvalidData));
        return CmdStatus::InvalidData;
    }
    const std::uint32_t data = (static_cast<std::uint32_t>(area) << 16 & 0xFFFFFFU) | last << 8 | first;
    return ExecuteFpgaCommand(CMD_READ_MEMORY, data, static_cast<std::uint16_t>((last - first + 1U) * 2U), destination,
                              count * TIMEOUT_PER_BYTE + TIMEOUT_PER_BYTE);
}

EStatus CEndatFeedback::WriteEndatMemory(std::uint8_t area, std::uint16_t first, const std::uint16_t* words,
                                         std::uint16_t count)
{
    const auto n = static_cast<std::uint16_t>(count & 0x7FFFU);
    if (n == 0 || static_cast<std::uint32_t>(first) + n - 1U > LAST_WORD) {
        return CmdStatus::InvalidData;
    }
    const std::uint32_t last = static_cast<std::uint32_t>(first) + n - 1U;
    EStatus status = WriteDataWords(0, words, n);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const std::uint32_t data = (static_cast<std::uint32_t>(area) << 16 & 0xFFFFFFU) | last << 8 | first;
    return ExecuteFpgaCommand(CMD_WRITE_MEMORY, data, 0, nullptr, n * TIMEOUT_PER_BYTE + TIMEOUT_PER_BYTE);
}

EStatus CEndatFeedback::WriteDataWords(std::uint32_t /*ignored*/, const std::uint16_t* words, std::uint16_t count)
{
    if (count != 0 && words == nullptr) {
        return CmdStatus::InvalidData;
    }
    for (std::uint32_t i = 0; i < count; i += 2) {
        std::uint32_t value = words[i];
        if (i + 1 < count) {
            value |= static_cast<std::uint32_t>(words[i + 1]) << 16;
        }
        const EStatus status = Fpga().WriteData32(i * 2, value);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    return STATUS_SUCCESS;
}

EStatus CEndatFeedback::ReadParameters()
{
    std::array<std::uint8_t, PARAMETER_WORDS * 2> bytes{};
    for (const SBlockPart& part : BLOCK_PARTS) {
        const EStatus status = ReadEndatMemory(part.area, part.first, bytes.data() + part.word * 2, part.bytes);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, part.failure, static_cast<int>(status));
            return status;
        }
    }
    // The words arrive little-endian.
    for (std::size_t i = 0; i < PARAMETER_WORDS; ++i) {
        m_parameters[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < CHECKSUM_WORD; ++i) {
        sum = static_cast<std::uint16_t>(sum + m_parameters[i]);
    }
    if (sum != m_parameters[CHECKSUM_WORD]) {
        VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Debug, LOG_CHECKSUM, static_cast<int>(m_parameters[CHECKSUM_WORD]),
                static_cast<int>(sum));
        return CmdStatus::InvalidData;
    }
    return STATUS_SUCCESS;
}

void CEndatFeedback::Decode()
{
    (void)m_user.SetMechType(m_parameters[W_ENCODER_MODEL] < LINEAR_MODEL_LIMIT ? CFeedbackUserParameters::LINEAR
                                                                               : CFeedbackUserParameters::ROTARY);
    m_model = static_cast<std::uint8_t>(m_parameters[W_ENCODER_MODEL] >> 12);
    m_position_bits = static_cast<std::uint16_t>(m_parameters[W_POSITION_BITS] & 0x7FFFU);
    m_measuring_step = m_parameters[W_STEP_LOW];
    m_endat22 = (m_parameters[W_COMMAND_SET] & 3U) == 1 ? 1 : 0;
    m_safety = (m_parameters[W_COMMAND_SET] & 0xCU) == 4 ? 1 : 0;

    const std::uint16_t id_word = m_parameters[W_ID_NUMBER];
    m_model_number = std::to_string(Word32(W_ID_NUMBER + 1)) + "-" + static_cast<char>(id_word >> 8) +
                     static_cast<char>(id_word & 0xFFU);
    EndAtZero(m_model_number);
    const std::uint32_t serial = static_cast<std::uint32_t>(Byte(47)) | static_cast<std::uint32_t>(Byte(48)) << 8 |
                                 static_cast<std::uint32_t>(Byte(49)) << 16 |
                                 static_cast<std::uint32_t>(Byte(50)) << 24;
    m_serial_number =
        std::string(1, static_cast<char>(Byte(51))) + "-" + std::to_string(serial) + "-" + static_cast<char>(Byte(46));
    EndAtZero(m_serial_number);
}

EStatus CEndatFeedback::SetPositionBits()
{
    std::uint8_t singleturn = 0;
    std::uint8_t multiturn = 0;
    if (IsRotary()) {
        const std::uint32_t steps = Word32(W_STEP_LOW);
        if (steps == 0 || (steps & 0x80000000U) != 0) {
            VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_NOT_POWER_OF_TWO, static_cast<int>(steps));
            return CmdStatus::UnknownFault;
        }
        singleturn = BitsForCount(steps);
        multiturn = BitsForCount(m_parameters[W_REVOLUTIONS]);
    } else if (IsLinear()) {
        if (m_position_bits > 31) {
            singleturn = 32;
            multiturn = static_cast<std::uint8_t>(m_position_bits - 32U);
        } else {
            singleturn = static_cast<std::uint8_t>(m_position_bits);
        }
    } else {
        VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_UNKNOWN_MECH_TYPE,
                static_cast<int>(m_user.GetMechType().Value()));
        return CmdStatus::InvalidData;
    }
    m_singleturn_bits = singleturn;
    m_multiturn_bits = multiturn;
    const EStatus status = ExecuteFpgaCommand(CMD_POSITION_BITS, static_cast<std::uint32_t>(multiturn) << 8 | singleturn,
                                              0, nullptr, CUniFeedback::TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_NUMBER_OF_BITS, static_cast<int>(status));
    }
    return status;
}

EStatus CEndatFeedback::ReadScaling(std::uint16_t& factor, std::uint32_t& steps)
{
    struct SScalingWord
    {
        std::uint16_t word;
        const char* failure;
    };
    const SScalingWord words[] = {
        {SCALING_FACTOR_WORD, LOG_SCALING_FACTOR},
        {STEPS_LOW_WORD, LOG_STEPS_LOW},
        {STEPS_HIGH_WORD, LOG_STEPS_HIGH},
    };
    std::uint16_t values[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        std::uint8_t bytes[2] = {};
        const EStatus status = ReadEndatMemory(AREA_PARAMETERS_22, words[i].word, bytes, 2);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, words[i].failure, static_cast<int>(words[i].word),
                    static_cast<int>(status));
            return CmdStatus::InvalidData;
        }
        values[i] = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    }
    factor = values[0] & 7U;
    steps = static_cast<std::uint32_t>(values[2]) << 16 | values[1];
    return STATUS_SUCCESS;
}

EStatus CEndatFeedback::SetResolution()
{
    const std::uint32_t format = GetResolutionFormat();
    const auto formatted = [format](std::uint64_t value) {
        const auto data = static_cast<std::uint32_t>(value);
        return format == 0 ? data << 8 : data;
    };
    if (GetType() == FEEDBACK_ENDAT_DIGITAL && IsRotary()) {
        m_resolution = ShiftLeft(1, m_singleturn_bits);
        return STATUS_SUCCESS;
    }
    if (IsRotary()) {
        const std::uint32_t value = formatted(Word32(W_PERIODS_LOW));
        (void)ExecuteFpgaCommand(CMD_RESOLUTION_FORMAT, format, 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
        const EStatus status =
            ExecuteFpgaCommand(CMD_INCREMENTAL_RESOLUTION, value, 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_FB_RESOLUTION, static_cast<int>(status));
        }
        m_resolution = static_cast<std::uint64_t>(value) << 24;
        return status;
    }
    if (!IsLinear()) {
        VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_UNKNOWN_MECH_TYPE,
                static_cast<int>(m_user.GetMechType().Value()));
        return CmdStatus::InvalidData;
    }
    const std::uint64_t pitch = static_cast<std::uint64_t>(m_user.GetMotorPitch()) * 1000U;
    const std::uint64_t periods = Word32(W_PERIODS_LOW);
    const std::uint64_t step = m_measuring_step;
    std::uint64_t count = 0;
    if (step != 0) {
        count = pitch / step;
        m_resolution = MICRO / step;
    } else if (m_endat22 == 0) {
        VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_STEP_ZERO);
        return CmdStatus::InvalidData;
    } else {
        std::uint16_t factor = 0;
        std::uint32_t steps = 0;
        const EStatus status = ReadScaling(factor, steps);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        switch (factor) {
        case 1:
            count = Divide(steps * pitch, periods);
            m_resolution = Divide(steps * MICRO, periods);
            break;
        case 2:
            count = Divide(ShiftLeft(pitch, steps), periods);
            m_resolution = Divide(ShiftLeft(MICRO, steps), periods);
            break;
        case 3:
            count = Divide(pitch * 1000U, steps);
            m_resolution = Divide(NANO, steps);
            break;
        default:
            count = 0;
            break;
        }
    }
    if (m_user.IsUsedByAxis()) {
        if (m_position_bits < 32) {
            count = (count & 0xFFFFFFFFU) * (std::uint64_t{1} << (32U - m_position_bits)) & 0xFFFFFFFFU;
        }
    } else if (GetType() == FEEDBACK_ENDAT_ANALOG) {
        count = m_position_bits > 31 ? Divide(periods * 256U, step)
                                     : Divide(periods * ShiftLeft(1, 40U - m_position_bits), step);
    } else {
        count = 0;
    }
    (void)ExecuteFpgaCommand(CMD_RESOLUTION_FORMAT, format, 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
    EStatus status = ExecuteFpgaCommand(CMD_RESOLUTION, formatted(count), 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_FB_RESOLUTION, static_cast<int>(status));
        return status;
    }
    if (GetType() != FEEDBACK_ENDAT_ANALOG) {
        return STATUS_SUCCESS;
    }
    m_resolution = Divide(MICRO << 24, periods);
    const std::uint64_t offset = m_user.IsUsedByAxis() ? Divide(pitch, periods) : 256U;
    (void)ExecuteFpgaCommand(CMD_RESOLUTION_FORMAT, format, 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
    status =
        ExecuteFpgaCommand(CMD_INCREMENTAL_RESOLUTION, formatted(offset), 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_FB_RESOLUTION, static_cast<int>(status));
    }
    return status;
}

std::uint64_t CEndatFeedback::GetPositionResolution() const
{
    if (!IsLinear()) {
        return std::uint64_t{1} << 32;
    }
    if (m_user.IsUsedByAxis()) {
        return Divide(std::uint64_t{1000} << 32, m_user.GetMotorPitch());
    }
    return GetResolution();
}

EStatus CEndatFeedback::SetShortRecoveryTime()
{
    if (m_safety_info == nullptr || m_safety_info->state != EncoderSafetyInfo::STATE_COMPLETE) {
        return STATUS_SUCCESS;
    }
    if ((m_safety_info->data[SAFETY_PERMISSION_BYTE] & SAFETY_RECOVERY_ALLOWED) == 0) {
        VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, LOG_RECOVERY_NOT_ALLOWED);
        return CmdStatus::RecoveryTime;
    }
    if ((m_init_function & 3U) == 1) {
        return STATUS_SUCCESS;
    }
    m_init_function_recovery = static_cast<std::uint16_t>((m_init_function & 0xFFFDU) | 1U);
    return WriteEndatMemory(AREA_INIT_FUNCTION, INIT_FUNCTION_WORD, &m_init_function_recovery, 1);
}

void CEndatFeedback::ReadDesignation()
{
    m_designation.fill('\0');
    for (std::uint16_t i = 0; i < DESIGNATION_WORDS; ++i) {
        const auto word = static_cast<std::uint16_t>(DESIGNATION_FIRST_WORD + i);
        std::uint8_t bytes[2] = {};
        EStatus status = ReadEndatMemory(AREA_PARAMETERS_22, word, bytes, 2);
        if (status != STATUS_SUCCESS) {
            status = ReadEndatMemory(AREA_PARAMETERS_22, word, bytes, 2);
        }
        if (status != STATUS_SUCCESS) {
            VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, LOG_DESIGNATION, static_cast<int>(word), 2,
                    static_cast<int>(status));
            continue;
        }
        m_designation[2U * i] = static_cast<char>(bytes[0]);
        m_designation[2U * i + 1U] = static_cast<char>(bytes[1]);
    }
    m_designation[m_designation.size() - 1] = '\0';
}

bool CEndatFeedback::Initialize()
{
    EStatus status = EnterSetupMode();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, LOG_ENTER_SETUP, static_cast<int>(status));
        return false;
    }
    // A failure after this point logs and answers at once; the module stays
    // in setup mode.
    const auto fail = [](const char* text, EStatus failure) {
        VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, text, static_cast<int>(failure));
        return false;
    };
    const bool digital = GetType() == FEEDBACK_ENDAT_DIGITAL;

    status = ExecuteFpgaCommand(CMD_SET_TYPE, static_cast<std::uint32_t>(GetType()), 0, nullptr, ENDAT_FEEDBACK_TIMEOUT_SET_TYPE);
    if (status != STATUS_SUCCESS) {
        return fail(LOG_INITIALIZING, status);
    }
    status = ReadParameters();
    if (status != STATUS_SUCCESS) {
        return fail(LOG_PARAMETERS, status);
    }
    if (digital) {
        std::uint8_t bytes[2] = {};
        status = ReadEndatMemory(AREA_INIT_FUNCTION, INIT_FUNCTION_WORD, bytes, 2);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_INIT_FUNCTION_READ, static_cast<int>(INIT_FUNCTION_WORD),
                    2, static_cast<int>(status));
            return fail(LOG_INIT_FUNCTION, status);
        }
        m_init_function = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    }
    Decode();
    status = SetPositionBits();
    if (status != STATUS_SUCCESS) {
        return fail(LOG_POSITION_BITS, status);
    }
    status = SetResolution();
    if (status != STATUS_SUCCESS) {
        return fail(LOG_RESOLUTION, status);
    }
    if (m_endat22 != 0 && digital) {
        status = ExecuteFpgaCommand(CMD_SPECIAL_MODE, SPECIAL_MODE_ADDITIONAL_DATA, 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_SPECIAL_MODE, static_cast<int>(status));
        } else if (m_safety != 0) {
            status = ExecuteFpgaCommand(CMD_ADDITIONAL_DATA, ADDITIONAL_DATA_TEMPERATURE, 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
            if (status != STATUS_SUCCESS) {
                VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_TEMPERATURE_DATA, static_cast<int>(status));
            }
        }
    }
    if (IsRotary()) {
        LoadMotorMemory();
    }
    if (digital && m_safety != 0 && SetShortRecoveryTime() != STATUS_SUCCESS) {
        VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, LOG_RECOVERY);
        return false;
    }
    if (m_endat22 != 0) {
        ReadDesignation();
    }
    if (digital) {
        status = ExecuteFpgaCommand(CMD_RESET, RESET_BEFORE_EXIT, 0, nullptr, TIMEOUT_RESET);
        if (status != STATUS_SUCCESS) {
            return fail(LOG_RESET, status);
        }
    }
    if (GetType() == FEEDBACK_ENDAT_ANALOG) {
        const std::uint16_t ordering = m_parameters[W_ORDERING];
        if (ordering != 0 && ordering != 0xFFFF && (ordering < 0x3000 || ordering > 0x30FF)) {
            VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, LOG_ANALOG);
            return false;
        }
    } else if (digital && m_safety != 0) {
        if (ExecuteFpgaCommand(CMD_SPECIAL_MODE, SPECIAL_MODE_ADDITIONAL_DATA, 0, nullptr, CUniFeedback::TIMEOUT_SHORT) !=
            STATUS_SUCCESS) {
            VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, LOG_CLOCK);
        } else if (ExecuteFpgaCommand(CMD_ADDITIONAL_DATA, ADDITIONAL_DATA_SAFETY_CYCLE, 0, nullptr, CUniFeedback::TIMEOUT_SHORT) !=
                   STATUS_SUCCESS) {
            VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, LOG_SAFETY_CYCLE);
        }
    }
    if (ExitSetupMode() != STATUS_SUCCESS) {
        return false;
    }
    return m_observer.Attach();
}

void CEndatFeedback::OnUserParametersChanged(std::uint64_t bits)
{
    if ((bits & (CFeedbackUserParameters::CHANGE_MECH_TYPE | CFeedbackUserParameters::CHANGE_MOTOR_PITCH)) != 0) {
        Reconfigure();
    }
}

void CEndatFeedback::Reconfigure()
{
    (void)EnterSetupMode();
    (void)SetPositionBits();
    (void)SetResolution();
    (void)ExitSetupMode();
    m_user.Notify(CFeedbackUserParameters::CHANGE_DEVICE_RECONFIGURED);
}

EStatus CEndatFeedback::ReadMotorMemory()
{
    EStatus status = ReadEndatMemory(AREA_OEM_1, OEM_1_FIRST, Image(), OEM_1_BYTES);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_OEM_1, static_cast<int>(OEM_1_FIRST),
                static_cast<int>(OEM_1_BYTES), static_cast<int>(status));
        return status;
    }
    status = ReadEndatMemory(AREA_OEM_2, OEM_2_FIRST, Image() + OEM_1_BYTES, OEM_2_BYTES);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(ENDAT_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_OEM_2, static_cast<int>(OEM_2_FIRST),
                static_cast<int>(OEM_2_BYTES), static_cast<int>(status));
    }
    return status;
}

EStatus CEndatFeedback::ReadSafetyData()
{
    if (m_safety_info == nullptr) {
        return CmdStatus::InvalidData;
    }
    EncoderSafetyInfo& record = *m_safety_info;
    if (record.state != EncoderSafetyInfo::STATE_EMPTY) {
        record.data.fill(0);
        record.fill_length = 0;
    }
    record.state = EncoderSafetyInfo::STATE_FILLING;
    std::array<std::uint8_t, EncoderSafetyInfo::BLOCK_SIZE> block{};
    std::size_t offset = 0;
    for (const SSafetyPart& part : SAFETY_PARTS) {
        const EStatus status = ReadEndatMemory(part.area, part.first, block.data() + offset, part.bytes);
        if (status != STATUS_SUCCESS) {
            record.Clear();
            return status;
        }
        offset += part.bytes;
    }
    if (record.state != EncoderSafetyInfo::STATE_FILLING) {
        return STATUS_SUCCESS;
    }
    if (record.fill_length != 0) {
        return CmdStatus::BufferOverflow;
    }
    record.data = block;
    record.fill_length += EncoderSafetyInfo::BLOCK_SIZE;
    record.state = EncoderSafetyInfo::STATE_COMPLETE;
    return STATUS_SUCCESS;
}

void CEndatFeedback::ConfigureMotorDataLayout() { MotorDataFile().SetLayout(CMotorDataFile::SFD_LAYOUT); }

void CEndatFeedback::ReadMotorTemperature(std::uint32_t& value, bool& valid, bool& supported)
{
    valid = false;
    supported = false;
    if (m_safety == 0) {
        return;
    }
    supported = true;
    std::uint32_t word = 0;
    if (Fpga().ReadRegister32(REG_TEMPERATURE, word) != STATUS_SUCCESS || (word >> 16 & 0x1FU) != 0x0C) {
        return;
    }
    const double x = static_cast<double>(word & 0xFFFFU);
    value = static_cast<std::uint32_t>((x * 0.0001394 - 0.4119) * x + 574.81);
    valid = true;
}

void CEndatFeedback::PrintIdentity(CCharBuf& out)
{
    CMemoryFeedback::PrintIdentity(out);
    out << "Encoder model: " << static_cast<std::uint32_t>(m_model) << " (" << ModelText(m_model) << ")\r\n";
    if (m_endat22 != 0) {
        out << "Encoder designation: " << m_designation.data() << "\r\n";
    }
    out << "Model number: " << m_model_number << "\r\n";
    out << "Serial number: " << m_serial_number << "\r\n";
    out << "Cycles per rev.: " << GetResolution() << "\r\n";
    out << "Single-turn bits: " << static_cast<std::uint32_t>(m_singleturn_bits) << "\r\n";
    out << "Multi-turn bits: " << static_cast<std::uint32_t>(m_multiturn_bits) << "\r\n";
    out << "EnDat protocol: " << (m_endat22 != 0 ? "2.2\r\n" : "2.1\r\n");
    out << "Ordering designation: ";
    const std::uint16_t ordering = m_parameters[W_ORDERING];
    if (ordering != 0 && ordering != 0xFFFF) {
        out << "EnDat" << static_cast<char>(ordering >> 8) << static_cast<char>(ordering & 0xFFU) << "\r\n";
    } else {
        out << "none\r\n";
    }
}

void CEndatFeedback::PrintDiagnostics(CCharBuf& out)
{
    CMemoryFeedback::PrintDiagnostics(out);
    for (std::size_t i = 0; i < LABELLED_WORDS; ++i) {
        out << WORD_LABELS[i] << m_parameters[i] << "\r\n";
    }
    out << "Init function after bootup: " << m_init_function << "\r\n";
    out << "Init function after setting recovery time: " << m_init_function_recovery << "\r\n";
    out << "Checksum: " << m_parameters[CHECKSUM_WORD] << "\r\n";
}
