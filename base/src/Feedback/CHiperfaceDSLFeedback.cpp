#include "Feedback/CHiperfaceDSLFeedback.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "CCharBuf.h"
#include "CFpgaFeedback.h"
#include "CMotorDataFile.h"
#include "Feedback/EncoderSafetyInfo.h"
#include "Log.h"
#include "SteadyClock.h"
#include "Utilities.h"

static_assert(sizeof(CHiperfaceDSLFeedback) <= CFeedback::DEVICE_STORAGE_SIZE,
              "a channel builds its device in its storage");

namespace {
constexpr const char* HIPERFACE_DSL_FEEDBACK_LOG_PATH = "base/src/Feedback/CHiperfaceDSLFeedback";
constexpr const char* HIPERFACE_DSL_FEEDBACK_LOG_INIT_FAILED = "Failed initializing feedback %d";
constexpr const char* LOG_ST0_FAILED = "Error executing read of ST0";
constexpr const char* LOG_RESET_START = "Device reset start";
constexpr const char* LOG_RESET_FAILED = "Failed to reset encoder (%d)";
constexpr const char* LOG_MOTOR_TEMPERATURE_FAILED = "Failed to start motor temperature sensor monitoring (%d)";
constexpr const char* LOG_ENCODER_TEMPERATURE_FAILED = "Failed to start encoder temperature sensor monitoring (%d)";
constexpr const char* LOG_TYPE_NAME_FAILED = "Failed to read type name (%d)";
constexpr const char* HIPERFACE_DSL_FEEDBACK_LOG_SERIAL_FAILED = "Failed to read serial number (%d)";
constexpr const char* LOG_USER_ID_READ_FAILED = "Failed to read user defined id (%d)";
constexpr const char* LOG_FILTERS_FAILED = "Failed to set the special mode filters";
constexpr const char* HIPERFACE_DSL_FEEDBACK_LOG_OBSERVER_FAILED = "Failed observing feedback parameters";
constexpr const char* LOG_RESOLUTION_READ_FAILED = "Failed to read resolution (%d)";
constexpr const char* LOG_RANGE_READ_FAILED = "Failed to read range (%d)";
constexpr const char* LOG_ENCODER_RESOLUTION_FAILED = "Failed to set encoder resolution (%d)";
constexpr const char* HIPERFACE_DSL_FEEDBACK_LOG_POSITION_BITS_FAILED = "Failed to set number of position bits (%d)";
constexpr const char* LOG_LENGTH_INVALID = "Length is not valid (%d)";
constexpr const char* LOG_INVALID_FILENAME = "Invalid filename (%s)";
constexpr const char* LOG_FILE_FAILED = "Fail to read the file (%s)";
constexpr const char* HIPERFACE_DSL_FEEDBACK_LOG_ENTER_SETUP_FAILED = "Failed to get into Setupmode (%d)";
constexpr const char* HIPERFACE_DSL_FEEDBACK_LOG_EXIT_SETUP_FAILED = "Failed to exit Setupmode (%d)";
constexpr const char* LOG_ACCESS_LEVEL_FAILED = "Failed to set access level (%d)";
constexpr const char* LOG_ACCESS_RESET_FAILED = "Failed to reset access level (%d)";
constexpr const char* LOG_USER_ID_FAILED = "Failed to set user defined id (%d)";
constexpr const char* LOG_POSITION_FAILED = "Failed to set position (%d)";
constexpr const char* LOG_REVOLUTIONS_TOO_LARGE = "Number of revolutions %d too large for supported number of bits %d";

constexpr std::uint32_t HIPERFACE_DSL_FEEDBACK_CMD_SERIAL = 1;
constexpr std::uint32_t CMD_MONITORING = 4;
constexpr std::uint32_t HIPERFACE_DSL_FEEDBACK_CMD_SPECIAL_MODES = 41;
constexpr std::uint32_t HIPERFACE_DSL_FEEDBACK_TIMEOUT_SET_TYPE = 3000;
constexpr std::uint32_t TIMEOUT_LONG_MESSAGE = 255;
constexpr std::uint32_t TIMEOUT_FILE = 8960;

constexpr std::uint32_t LONG_MESSAGE = 0x2000000;
constexpr std::uint32_t STATUS_REGISTER_READ = 0x3000000;
constexpr std::uint32_t STATUS_REGISTER_CLEAR = 0x3008000;
constexpr std::uint32_t FIRST_STATUS_REGISTER = 0x60;
constexpr std::uint32_t STATUS_REGISTER_COUNT = 8;
constexpr std::uint32_t TEMPERATURE_STATE_REGISTER = 0x2800;
constexpr std::uint32_t ENCODER_ID_REGISTERS[] = {0xD00, 0xE00, 0xF00};
constexpr std::uint8_t RESET_REQUEST = 0x80;

constexpr std::uint32_t MOTOR_TEMPERATURE_MONITORING = 0x7A000000;
constexpr std::uint32_t ENCODER_TEMPERATURE_MONITORING = 0x54C10000;
constexpr std::uint8_t TEMPERATURE_READY = 0x54;
constexpr std::uint8_t TEMPERATURE_DONE = 0x5A;
constexpr std::uint32_t TEMPERATURE_POLL_NS = 24750000;
constexpr std::uint32_t REG_ADDITIONAL_DATA = 44;

constexpr std::uint32_t SPECIAL_FILTERS_FAULT_MODE = 6146;
constexpr std::uint32_t SPECIAL_FILTERS = 1282;

constexpr std::uint16_t HEADER_OPEN_FILE = 0x303D;
constexpr std::size_t FILE_NAME_LENGTH = 8;
constexpr std::uint16_t OPEN_FILE_REPLY = 12;
constexpr const char* MOTOR_FILE = "HALV-ID";
constexpr const char* SAFETY_FILE = "HALVSAFE";
constexpr std::uint16_t SAFETY_FILE_LENGTH = 32;
constexpr std::uint32_t SAFETY_FILL_LIMIT = 224;

struct Resource
{
    std::uint16_t offset;
    std::uint16_t header;
    std::uint16_t length;
};
constexpr Resource RESOLUTION = {0, 0x8178, 4};
constexpr Resource RANGE = {0, 0x8278, 4};
constexpr Resource ENCODER_TYPE = {0, 0x8074, 2};
constexpr Resource TYPE_NAME[] = {{0, 0x837C, 8}, {2048, 0x837C, 8}, {4096, 0x8374, 2}};
constexpr Resource SERIAL_NUMBER[] = {{0, 0x847C, 8}, {2048, 0x8474, 2}};

constexpr std::uint32_t ACCESS_LEVEL_USER = 3;
constexpr std::uint32_t ACCESS_LEVEL_POSITION = 4;

std::uint32_t MostSignificantFirst(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// A password setting; 0 when unset (the program's start refuses one that is
// not a 32-bit number). Never logged.
std::uint32_t PasswordSetting(const char* name)
{
    return NumberSetting(name, 0).value_or(0);
}
}  // namespace

CHiperfaceDSLFeedback::CHiperfaceDSLFeedback(CFpgaFeedback& fpga, CFeedbackUserParameters& parameters,
                                             EncoderSafetyInfo* safety_info)
    : CMemoryFeedback(fpga, FEEDBACK_HIPERFACE_DSL), m_parameters(parameters), m_observer(parameters)
{
    m_safety_info = safety_info;
    SetMemorySize(DEFAULT_IMAGE_LENGTH);
    SetChecksumMode(0);
}


EStatus CHiperfaceDSLFeedback::ReadRegister(std::uint32_t data, std::uint8_t& value)
{
    return ExecuteFpgaCommand(HIPERFACE_DSL_FEEDBACK_CMD_SERIAL, data, 1, &value, CUniFeedback::TIMEOUT_SHORT);
}

EStatus CHiperfaceDSLFeedback::ReadLongMessage(std::uint16_t offset, std::uint16_t header, std::uint32_t word0,
                                               std::uint32_t word1, std::uint8_t* destination, std::uint16_t length)
{
    EStatus status = Fpga().WriteData32(0, word0);
    if (status == STATUS_SUCCESS) {
        status = Fpga().WriteData32(4, word1);
    }
    if (status == STATUS_SUCCESS) {
        status = Fpga().WriteData32(8, static_cast<std::uint32_t>(offset) << 16 | header);
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    return ExecuteFpgaCommand(HIPERFACE_DSL_FEEDBACK_CMD_SERIAL, LONG_MESSAGE, length & 0xFFU, destination, TIMEOUT_LONG_MESSAGE);
}

EStatus CHiperfaceDSLFeedback::ReadFileData(std::uint8_t* destination, std::uint16_t length)
{
    const std::uint32_t blocks = (static_cast<std::uint32_t>(length) + 7U) / 8U;
    return ExecuteFpgaCommand(CUniFeedback::CMD_READ_MEMORY, blocks << 16, length, destination, TIMEOUT_FILE);
}

namespace {
// The length code of a parameter access; false for a length without one.
bool LengthCode(std::uint16_t length, std::uint16_t& code)
{
    switch (length) {
    case 0: code = 0; return true;
    case 2: code = 0x400; return true;
    case 4: code = 0x800; return true;
    case 8: code = 0xC00; return true;
    default: return false;
    }
}

std::uint16_t Swapped(std::uint16_t header) { return static_cast<std::uint16_t>(header << 8 | header >> 8); }
}  // namespace

EStatus CHiperfaceDSLFeedback::ReadParameter(std::uint32_t address, std::uint16_t length, std::uint8_t* destination)
{
    std::uint16_t code = 0;
    if (!LengthCode(length, code)) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_LENGTH_INVALID, static_cast<int>(length));
        return CmdStatus::UnknownFault;
    }
    const auto header = static_cast<std::uint16_t>(address + 0x5000U + code);
    return ReadLongMessage(0, Swapped(header), 0, 0, destination, length);
}

EStatus CHiperfaceDSLFeedback::WriteParameter(std::uint32_t address, std::uint16_t length, std::uint32_t low,
                                              std::uint32_t high)
{
    std::uint16_t code = 0;
    if (!LengthCode(length, code)) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_LENGTH_INVALID, static_cast<int>(length));
        return CmdStatus::UnknownFault;
    }
    const auto header = static_cast<std::uint16_t>((address | 0x1000U) + code);
    std::uint8_t reply[8] = {};
    return ReadLongMessage(0, Swapped(header), low, high, reply, length);
}

EStatus CHiperfaceDSLFeedback::ReadDeviceParameter(std::uint32_t address, std::uint16_t length,
                                                   std::uint8_t* destination)
{
    const EStatus enter = EnterSetupMode();
    if (enter != STATUS_SUCCESS) {
        return enter;
    }
    const EStatus read = ReadParameter(address, length, destination);
    const EStatus exit = ExitSetupMode();
    return read != STATUS_SUCCESS ? read : exit;
}

EStatus CHiperfaceDSLFeedback::WriteDeviceParameter(std::uint32_t address, std::uint16_t length, std::uint32_t low,
                                                    std::uint32_t high)
{
    const EStatus enter = EnterSetupMode();
    if (enter != STATUS_SUCCESS) {
        return enter;
    }
    const EStatus write = WriteParameter(address, length, low, high);
    const EStatus exit = ExitSetupMode();
    return write != STATUS_SUCCESS ? write : exit;
}

EStatus CHiperfaceDSLFeedback::ReadFile(const char* name, std::uint8_t* destination, std::uint16_t length)
{
    const std::size_t name_length = strnlen(name, FILE_NAME_LENGTH + 1);
    if (name_length > FILE_NAME_LENGTH) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_INVALID_FILENAME, name);
        return CmdStatus::AccessDenied;
    }
    std::uint8_t padded[FILE_NAME_LENGTH] = {};
    std::memcpy(padded, name, name_length);
    std::uint32_t words[2] = {};
    for (std::size_t i = 0; i < FILE_NAME_LENGTH; ++i) {
        words[i / 4] |= static_cast<std::uint32_t>(padded[i]) << (8 * (i % 4));
    }
    std::uint8_t reply[OPEN_FILE_REPLY] = {};
    EStatus status = ReadLongMessage(0, HEADER_OPEN_FILE, words[0], words[1], reply, OPEN_FILE_REPLY);
    if (status == STATUS_SUCCESS) {
        status = ReadFileData(destination, length);
    }
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_FILE_FAILED, name);
    }
    return status;
}

bool CHiperfaceDSLFeedback::IsLinear() const
{
    const CExpected<std::uint8_t> mech = m_parameters.GetMechType();
    return mech.HasValue() && mech.Value() == CFeedbackUserParameters::LINEAR;
}

EStatus CHiperfaceDSLFeedback::ConfigureBits()
{
    std::uint8_t bytes[4] = {};
    EStatus status = ReadLongMessage(RESOLUTION.offset, RESOLUTION.header, 0, 0, bytes, RESOLUTION.length);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_RESOLUTION_READ_FAILED, static_cast<int>(status));
        return status;
    }
    const std::uint32_t resolution = MostSignificantFirst(bytes, 4);
    status = ReadLongMessage(RANGE.offset, RANGE.header, 0, 0, bytes, RANGE.length);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_RANGE_READ_FAILED, static_cast<int>(status));
        return status;
    }
    const std::uint32_t range = MostSignificantFirst(bytes, 4);
    std::uint8_t type_bytes[2] = {};
    const EStatus type_status =
        ReadLongMessage(ENCODER_TYPE.offset, ENCODER_TYPE.header, 0, 0, type_bytes, ENCODER_TYPE.length);
    const bool linear = type_status == STATUS_SUCCESS && (MostSignificantFirst(type_bytes, 2) & 1U) != 0;
    if (linear) {
        (void)m_parameters.SetMechType(CFeedbackUserParameters::LINEAR);
        m_parameters.SetLinePitch(resolution * 1000U);
        std::uint32_t count = 0;
        if (m_parameters.IsUsedByAxis()) {
            m_singleturn_bits = BitsForCount(range);
            const unsigned __int128 scaled = static_cast<unsigned __int128>(m_parameters.GetMotorPitch())
                                             << (32U - m_singleturn_bits);
            count = resolution == 0 ? 0 : static_cast<std::uint32_t>(scaled * 1000U / resolution);
        } else {
            m_singleturn_bits = 32;
        }
        status = ExecuteFpgaCommand(CUniFeedback::CMD_RESOLUTION, count, 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_ENCODER_RESOLUTION_FAILED, static_cast<int>(status));
        }
        m_multiturn_bits = 0;
    } else {
        if (type_status == STATUS_SUCCESS) {
            (void)m_parameters.SetMechType(CFeedbackUserParameters::ROTARY);
        }
        m_singleturn_bits = BitsForCount(resolution);
        m_multiturn_bits = BitsForCount(range);
    }
    const std::uint32_t bits = static_cast<std::uint32_t>(m_multiturn_bits) << 8 | m_singleturn_bits;
    status = ExecuteFpgaCommand(CUniFeedback::CMD_POSITION_BITS, bits, 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, HIPERFACE_DSL_FEEDBACK_LOG_POSITION_BITS_FAILED, static_cast<int>(status));
    }
    return STATUS_SUCCESS;
}

bool CHiperfaceDSLFeedback::Initialize()
{
    m_initialized = 0;
    if (!EnterSetupAndSetType(HIPERFACE_DSL_FEEDBACK_TIMEOUT_SET_TYPE, HIPERFACE_DSL_FEEDBACK_LOG_PATH, HIPERFACE_DSL_FEEDBACK_LOG_INIT_FAILED)) {
        return false;
    }
    // A failure below answers at once and leaves the module in setup mode.
    EStatus status = STATUS_SUCCESS;

    std::uint8_t st0 = 0;
    const EStatus st0_status = ReadRegister(STATUS_REGISTER_READ | FIRST_STATUS_REGISTER << 8, st0);
    if (st0_status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_ST0_FAILED);
    }
    if ((st0 & RESET_REQUEST) != 0) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Debug, LOG_RESET_START);
        status = WriteParameter(PARAM_RESET, 0, 0, 0);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_RESET_FAILED, static_cast<int>(status));
            return false;
        }
    } else if (st0_status != STATUS_SUCCESS) {
        return false;
    }
    for (std::uint32_t i = 0; i < STATUS_REGISTER_COUNT; ++i) {
        (void)ExecuteFpgaCommand(HIPERFACE_DSL_FEEDBACK_CMD_SERIAL, STATUS_REGISTER_CLEAR | (FIRST_STATUS_REGISTER + i) << 8, 0, nullptr,
                                 CUniFeedback::TIMEOUT_SHORT);
    }

    if (ConfigureBits() != STATUS_SUCCESS) {
        return false;
    }
    status = ExecuteFpgaCommand(CMD_MONITORING, MOTOR_TEMPERATURE_MONITORING, 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_MOTOR_TEMPERATURE_FAILED, static_cast<int>(status));
        return false;
    }

    m_type_name.fill('\0');
    m_serial.fill('\0');
    std::size_t filled = 0;
    status = STATUS_SUCCESS;
    for (const Resource& part : TYPE_NAME) {
        status = ReadLongMessage(part.offset, part.header, 0, 0,
                                 reinterpret_cast<std::uint8_t*>(m_type_name.data()) + filled, part.length);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_TYPE_NAME_FAILED, static_cast<int>(status));
            break;
        }
        filled += part.length;
    }
    if (status == STATUS_SUCCESS) {
        filled = 0;
        for (const Resource& part : SERIAL_NUMBER) {
            status = ReadLongMessage(part.offset, part.header, 0, 0,
                                     reinterpret_cast<std::uint8_t*>(m_serial.data()) + filled, part.length);
            if (status != STATUS_SUCCESS) {
                VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, HIPERFACE_DSL_FEEDBACK_LOG_SERIAL_FAILED, static_cast<int>(status));
                break;
            }
            filled += part.length;
        }
    }
    if (m_safety_info != nullptr) {
        m_safety_info->identity.fill(0);
        m_safety_info->SetIdentity(m_singleturn_bits, m_multiturn_bits,
                                   std::string_view(m_type_name.data(), strnlen(m_type_name.data(), TYPE_NAME_LENGTH)),
                                   std::string_view(m_serial.data(), strnlen(m_serial.data(), SERIAL_LENGTH)));
    }

    m_memory_file = 1;
    m_safety_file = 0;
    LoadMotorMemory();

    m_encoder_id = 0;
    for (const std::uint32_t reg : ENCODER_ID_REGISTERS) {
        std::uint8_t value = 0;
        (void)ReadRegister(reg, value);
        m_encoder_id = m_encoder_id << 8 | value;
    }

    std::uint8_t user_id[2] = {};
    status = ReadParameter(PARAM_USER_ID, 2, user_id);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_USER_ID_READ_FAILED, static_cast<int>(status));
        m_user_id = 0;
    } else {
        m_user_id = user_id[1];
    }

    const std::uint32_t filters = m_parameters.GetDslFaultMode() == 1 ? SPECIAL_FILTERS_FAULT_MODE : SPECIAL_FILTERS;
    if (ExecuteFpgaCommand(HIPERFACE_DSL_FEEDBACK_CMD_SPECIAL_MODES, filters, 0, nullptr, CUniFeedback::TIMEOUT_SHORT) != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, LOG_FILTERS_FAILED);
    }
    if (ExitSetupMode() != STATUS_SUCCESS) {
        return false;
    }

    if (!m_observer.Attach([this](std::uint64_t bits) { OnUserParametersChanged(bits); })) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, HIPERFACE_DSL_FEEDBACK_LOG_OBSERVER_FAILED);
        return false;
    }
    m_initialized = 1;
    return true;
}

std::uint64_t CHiperfaceDSLFeedback::GetResolution() const
{
    if (IsLinear()) {
        const std::uint32_t pitch = m_parameters.GetLinePitch();
        return pitch == 0 ? 0 : 1000000000ULL / pitch;
    }
    return m_singleturn_bits >= 64 ? 0 : 1ULL << m_singleturn_bits;
}

std::uint64_t CHiperfaceDSLFeedback::GetPositionResolution() const
{
    return IsLinear() ? m_parameters.GetLinearPositionResolution(GetResolution()) : 1ULL << 32;
}

EStatus CHiperfaceDSLFeedback::ReadMotorMemory()
{
    if (m_memory_file == 0) {
        return CmdStatus::InvalidData;
    }
    return ReadFile(MOTOR_FILE, Image(), DEFAULT_IMAGE_LENGTH);
}

EStatus CHiperfaceDSLFeedback::ReadSafetyData()
{
    if (m_safety_file == 0 || m_safety_info == nullptr) {
        return CmdStatus::InvalidData;
    }
    EncoderSafetyInfo& info = *m_safety_info;
    if (info.state != EncoderSafetyInfo::STATE_EMPTY) {
        info.data.fill(0);
        info.fill_length = 0;
    }
    info.state = EncoderSafetyInfo::STATE_FILLING;
    std::uint8_t block[SAFETY_FILE_LENGTH] = {};
    const EStatus status = ReadFile(SAFETY_FILE, block, SAFETY_FILE_LENGTH);
    if (status == STATUS_SUCCESS && info.state == EncoderSafetyInfo::STATE_FILLING &&
        info.fill_length <= SAFETY_FILL_LIMIT) {
        std::memcpy(info.data.data() + info.fill_length, block, SAFETY_FILE_LENGTH);
        info.fill_length += SAFETY_FILE_LENGTH;
        info.state = EncoderSafetyInfo::STATE_COMPLETE;
    } else {
        info.Clear();
    }
    return CmdStatus::InvalidData;
}

void CHiperfaceDSLFeedback::ConfigureMotorDataLayout() { MotorDataFile().SetLayout(CMotorDataFile::SFD_LAYOUT); }

EStatus CHiperfaceDSLFeedback::SetUserId(std::uint8_t id)
{
    EStatus status = EnterSetupMode();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, HIPERFACE_DSL_FEEDBACK_LOG_ENTER_SETUP_FAILED, static_cast<int>(status));
        return status;
    }
    status = WriteParameter(PARAM_ACCESS_LEVEL, 8, ACCESS_LEVEL_USER, PasswordSetting(LEVEL3_PASSWORD_SETTING));
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_ACCESS_LEVEL_FAILED, static_cast<int>(status));
    }
    status = WriteParameter(PARAM_USER_ID, 2, static_cast<std::uint32_t>(id) << 8, 0);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_USER_ID_FAILED, static_cast<int>(status));
    }
    status = WriteParameter(PARAM_ACCESS_LEVEL, 8, 0, 0);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_ACCESS_RESET_FAILED, static_cast<int>(status));
    }
    status = ExitSetupMode();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, HIPERFACE_DSL_FEEDBACK_LOG_EXIT_SETUP_FAILED, static_cast<int>(status));
    }
    m_user_id = id;
    return status;
}

EStatus CHiperfaceDSLFeedback::ResetEncoder()
{
    EStatus status = EnterSetupMode();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, HIPERFACE_DSL_FEEDBACK_LOG_ENTER_SETUP_FAILED, static_cast<int>(status));
        return status;
    }
    status = WriteParameter(PARAM_RESET, 0, 0, 0);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_RESET_FAILED, static_cast<int>(status));
    }
    status = ExitSetupMode();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, HIPERFACE_DSL_FEEDBACK_LOG_EXIT_SETUP_FAILED, static_cast<int>(status));
    }
    return status;
}

EStatus CHiperfaceDSLFeedback::SetMultiturnPosition(std::uint64_t position, bool is_signed, std::int32_t revolutions)
{
    const std::uint8_t m = m_multiturn_bits;
    const std::int64_t k = revolutions > 0 ? static_cast<std::int64_t>(revolutions) + 1 : revolutions;
    const bool fits = is_signed ? BitsForCount(static_cast<std::uint32_t>(k < 0 ? -k : k)) + 1 <= m
                                : BitsForCount(static_cast<std::uint32_t>(k)) <= m;
    if (!fits) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, LOG_REVOLUTIONS_TOO_LARGE, static_cast<int>(revolutions),
                static_cast<int>(m));
        return CmdStatus::InvalidData;
    }
    // Any failure up to the last access-level write leaves setup mode and answers.
    const auto fail = [this](const char* text, EStatus status) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, text, static_cast<int>(status));
        (void)ExitSetupMode();
        return status;
    };
    EStatus status = EnterSetupMode();
    if (status != STATUS_SUCCESS) {
        return fail(HIPERFACE_DSL_FEEDBACK_LOG_ENTER_SETUP_FAILED, status);
    }
    status = WriteParameter(PARAM_ACCESS_LEVEL, 8, ACCESS_LEVEL_POSITION, PasswordSetting(LEVEL4_PASSWORD_SETTING));
    if (status != STATUS_SUCCESS) {
        return fail(LOG_ACCESS_LEVEL_FAILED, status);
    }
    const unsigned s = m_singleturn_bits > 32 ? 32U : m_singleturn_bits;
    const unsigned width = s + m;
    const std::uint64_t angle = (position & 0xFFFFFFFFULL) >> (32U - s);
    std::uint64_t value = angle | static_cast<std::uint64_t>(static_cast<std::int64_t>(revolutions)) << s;
    if (width < 64) {
        value &= (1ULL << width) - 1U;
    }
    status = WriteParameter(PARAM_POSITION, 8, static_cast<std::uint32_t>(value),
                            static_cast<std::uint32_t>(value >> 32));
    if (status != STATUS_SUCCESS) {
        return fail(LOG_POSITION_FAILED, status);
    }
    status = WriteParameter(PARAM_ACCESS_LEVEL, 8, 0, 0);
    if (status != STATUS_SUCCESS) {
        return fail(LOG_ACCESS_RESET_FAILED, status);
    }
    status = ExitSetupMode();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, HIPERFACE_DSL_FEEDBACK_LOG_EXIT_SETUP_FAILED, static_cast<int>(status));
    }
    return status;
}

void CHiperfaceDSLFeedback::ReadMotorTemperature(std::uint32_t& value, bool& valid, bool& supported)
{
    std::uint32_t word = 0;
    valid = Fpga().ReadRegister32(REG_ADDITIONAL_DATA, word) == STATUS_SUCCESS;
    value = (word & 0xFFU) << 24 | (word >> 8 & 0xFFU) << 16 | (word >> 16 & 0xFFU) << 8 | word >> 24;
    supported = true;
}

bool CHiperfaceDSLFeedback::ReadsTemperatureState(std::uint8_t state)
{
    std::uint8_t value = 0;
    return ReadRegister(TEMPERATURE_STATE_REGISTER, value) == STATUS_SUCCESS && (value & 0x7FU) == state;
}

bool CHiperfaceDSLFeedback::WaitTemperatureState(std::uint8_t state)
{
    const std::uint32_t start = GetSteadyClockNs32();
    do {
        if (ReadsTemperatureState(state)) {
            return true;
        }
    } while (GetSteadyClockNs32() - start < TEMPERATURE_POLL_NS);
    return false;
}

void CHiperfaceDSLFeedback::MeasureEncoderTemperature()
{
    if (m_initialized == 0) {
        return;
    }
    if (m_measuring == 0) {
        m_measuring = 1;
        const EStatus status =
            ExecuteFpgaCommand(CMD_MONITORING, ENCODER_TEMPERATURE_MONITORING, 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(HIPERFACE_DSL_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_ENCODER_TEMPERATURE_FAILED, static_cast<int>(status));
        }
    }
    (void)WaitTemperatureState(TEMPERATURE_READY);
    std::uint32_t word = 0;
    if (ReadsTemperatureState(TEMPERATURE_READY) &&
        Fpga().ReadRegister32(REG_ADDITIONAL_DATA, word) == STATUS_SUCCESS) {
        // The first two bytes of the register, most significant first.
        m_temperature = (word & 0xFFU) << 8 | (word >> 8 & 0xFFU);
        (void)ExecuteFpgaCommand(CMD_MONITORING, MOTOR_TEMPERATURE_MONITORING, 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
    } else {
        m_temperature = 0;
    }
    if (WaitTemperatureState(TEMPERATURE_DONE)) {
        m_measuring = 0;
    }
}

bool CHiperfaceDSLFeedback::IsEncoderTemperatureReady() const
{
    if (m_measuring == 0) {
        return false;
    }
    // The question is put to the encoder; the device's own state stays as it is.
    return const_cast<CHiperfaceDSLFeedback*>(this)->ReadsTemperatureState(TEMPERATURE_READY);
}

void CHiperfaceDSLFeedback::PrintStatusRegisters(CCharBuf& out)
{
    for (std::uint32_t i = 0; i < STATUS_REGISTER_COUNT; ++i) {
        std::uint8_t value = 0;
        if (ReadRegister(STATUS_REGISTER_READ | (FIRST_STATUS_REGISTER + i) << 8, value) != STATUS_SUCCESS) {
            out << "Error reading register ENC_ST" << i << "\r\n";
        } else {
            out.Printf("ENC_ST%u: 0x%X\r\n", static_cast<unsigned>(i), static_cast<unsigned>(value));
        }
    }
}

void CHiperfaceDSLFeedback::PrintIdentity(CCharBuf& out)
{
    CMemoryFeedback::PrintIdentity(out);
    out << "Model number: " << m_type_name.data() << "\r\n";
    out << "Serial number: " << m_serial.data() << "\r\n";
    out << "Single-turn bits: " << m_singleturn_bits << "\r\n";
    out << "Multi-turn bits: " << m_multiturn_bits << "\r\n";
    out << "Encoder ID: " << m_encoder_id << "\r\n";
}

void CHiperfaceDSLFeedback::OnUserParametersChanged(std::uint64_t bits)
{
    if ((bits & CFeedbackUserParameters::CHANGE_MOTOR_PITCH) != 0) {
        Reconfigure();
    }
}

void CHiperfaceDSLFeedback::Reconfigure()
{
    if (!IsLinear()) {
        return;
    }
    (void)EnterSetupMode();
    (void)ConfigureBits();
    (void)ExitSetupMode();
    m_parameters.Notify(CFeedbackUserParameters::CHANGE_DEVICE_RECONFIGURED);
}
