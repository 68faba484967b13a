#include "Feedback/CHiperfaceAnalogFeedback.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "CCharBuf.h"
#include "CFpgaFeedback.h"
#include "CMotorDataFile.h"
#include "Log.h"
#include "Utilities.h"

static_assert(sizeof(CHiperfaceAnalogFeedback) <= CFeedback::DEVICE_STORAGE_SIZE,
              "a channel builds its device in its storage");

namespace {
constexpr const char* HIPERFACE_ANALOG_FEEDBACK_LOG_PATH = "base/src/Feedback/CHiperfaceAnalogFeedback";
constexpr const char* HIPERFACE_ANALOG_FEEDBACK_LOG_INIT_FAILED = "Failed initializing feedback %d";
constexpr const char* LOG_TYPE_LABEL_FAILED = "Failed initializing type label (%d)";
constexpr const char* HIPERFACE_ANALOG_FEEDBACK_LOG_SERIAL_FAILED = "Failed initializing serial number and program version label (%d)";
constexpr const char* LOG_EXTENDED_LABEL_FAILED = "Failed initializing extended type label (%d)";
constexpr const char* LOG_PARAMS_FAILED = "Failed initializing encoder params (%d)";
constexpr const char* HIPERFACE_ANALOG_FEEDBACK_LOG_POSITION_BITS_FAILED = "Failed to set number of position bits %d (%d)";
constexpr const char* LOG_UNKNOWN_TYPE = "Unknown hiperface extended encoder type: %d";
constexpr const char* LOG_ABSOLUTE_RESOLUTION_FAILED = "Failed to set absolute Resolution %d (%d)";
constexpr const char* HIPERFACE_ANALOG_FEEDBACK_LOG_RESOLUTION_FAILED = "Failed to set Resolution %d (%d)";
constexpr const char* LOG_MEMORY_FAILED = "Failed initializing available memory (%d)";
constexpr const char* LOG_FIELD_COUNT = "Unexpected number of data fields. Expected %d, Actual %d";
constexpr const char* LOG_FIELD_FAILED = "Failed reading encoder memory - data field %d (%d)";
constexpr const char* LOG_BUFFER_SIZE = "Buffer Size: %d";

constexpr std::uint32_t HIPERFACE_ANALOG_FEEDBACK_CMD_SERIAL = 1;
constexpr std::uint32_t HIPERFACE_ANALOG_FEEDBACK_TIMEOUT_SET_TYPE = 2000;

constexpr std::uint8_t ADDRESS = 0xFF;
constexpr std::uint8_t ACCESS_CODE = 0x55;
constexpr std::size_t FIELD_SIZE = 64;
constexpr std::size_t FIELD_DATA_OFFSET = 5;
constexpr std::uint8_t FIRST_MOTOR_FIELD = 6;
constexpr std::uint8_t LAST_MOTOR_FIELD = 11;
constexpr std::uint32_t MOTOR_IMAGE_OFFSET = 256;
constexpr std::uint8_t EXPECTED_DATA_FIELDS = 12;
constexpr std::uint8_t BLANK = 0x20;
constexpr std::size_t SERIAL_REPLY_LENGTH = 40;
constexpr std::size_t SERIAL_OFFSET = 2;
constexpr std::size_t SERIAL_LENGTH = 9;
constexpr std::size_t FIRMWARE_OFFSET = 11;
constexpr std::size_t FIRST_BLANK_ALLOWED = 12;
constexpr std::size_t LAST_BLANK_ALLOWED = 31;
constexpr std::size_t DATE_LENGTH = 8;
constexpr std::uint32_t LINEAR_PERIODS_WITHOUT_AXIS = 256;

// Extended type label fields.
constexpr std::size_t LABEL_TYPE = 1;
constexpr std::size_t LABEL_RESOLUTION = 2;
constexpr std::size_t LABEL_RANGE = 6;
constexpr std::size_t LABEL_DESIGNATION = 10;
constexpr std::size_t DESIGNATION_LENGTH = 18;
constexpr std::size_t LABEL_SELECTOR = 28;
constexpr std::size_t LABEL_VALUES = 30;
constexpr std::size_t VALUES_LENGTH = 30;

struct KnownType
{
    std::uint8_t code;
    std::uint8_t singleturn;
    std::uint8_t multiturn;
    std::uint32_t periods;
    const char* name;
};
constexpr KnownType KNOWN_TYPES[] = {
    {0x22, 15, 0, 1024, "SRS"},      {0x27, 15, 12, 1024, "SRM"},
    {0x32, 12, 0, 128, "SKS"},       {0x37, 12, 12, 128, "SKM"},
    {0x42, 9, 0, 16, "SEK 37/52"},   {0x47, 9, 12, 16, "SEL 37/52"},
};

const KnownType* FindKnownType(std::uint8_t code)
{
    for (const KnownType& type : KNOWN_TYPES) {
        if (type.code == code) {
            return &type;
        }
    }
    return nullptr;
}

const char* BAUD_RATES[] = {"600", "1200", "2400", "4800", "9600", "19200", "38400", "unknown"};

std::uint32_t BigEndian32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}
}  // namespace

CHiperfaceAnalogFeedback::CHiperfaceAnalogFeedback(CFpgaFeedback& fpga, CFeedbackUserParameters& parameters,
                                                   std::uint8_t resolution_format, std::int16_t type)
    : CMemoryFeedback(fpga, type), m_parameters(parameters), m_observer(parameters)
{
    SetResolutionFormat(resolution_format);
    SetMemorySize(IMAGE_LENGTH);
    SetChecksumMode(1);
}


EStatus CHiperfaceAnalogFeedback::Transact(const Request& request, std::uint8_t* reply)
{
    // The request bytes in address order, in little-endian 32-bit words.
    for (std::size_t offset = 0; offset < request.bytes.size(); offset += 4) {
        std::uint32_t word = 0;
        for (std::size_t i = 0; i < 4 && offset + i < request.bytes.size(); ++i) {
            word |= static_cast<std::uint32_t>(request.bytes[offset + i]) << (8 * i);
        }
        const EStatus status = Fpga().WriteData32(static_cast<std::uint32_t>(offset), word);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    return ExecuteFpgaCommand(HIPERFACE_ANALOG_FEEDBACK_CMD_SERIAL, static_cast<std::uint32_t>(request.bytes.size()), request.reply_length,
                              reply, request.timeout);
}

EStatus CHiperfaceAnalogFeedback::ReadTypeLabel()
{
    std::uint8_t reply[7] = {};
    const EStatus status = Transact(Request{{ADDRESS, 0x52}, sizeof(reply), 304}, reply);
    if (status == STATUS_SUCCESS) {
        m_interface_settings = reply[2];
        m_type_code = reply[3];
        m_memory_size = reply[4];
        m_options = reply[5];
    }
    return status;
}

EStatus CHiperfaceAnalogFeedback::ReadSerialNumber()
{
    std::uint8_t reply[SERIAL_REPLY_LENGTH] = {};
    const EStatus status = Transact(Request{{ADDRESS, 0x56}, SERIAL_REPLY_LENGTH, 502}, reply);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    std::memcpy(m_serial.data(), reply + SERIAL_OFFSET, SERIAL_LENGTH);
    m_serial[SERIAL_LENGTH] = '\0';
    const auto* blank = std::find(reply, reply + SERIAL_REPLY_LENGTH, BLANK);
    const auto position = static_cast<std::size_t>(blank - reply);
    if (position < FIRST_BLANK_ALLOWED || position > LAST_BLANK_ALLOWED) {
        return CmdStatus::InvalidData;
    }
    const std::size_t version_length = position - FIRMWARE_OFFSET;
    std::memcpy(m_firmware_version.data(), reply + FIRMWARE_OFFSET, version_length);
    m_firmware_version[version_length] = '\0';
    std::memcpy(m_firmware_date.data(), reply + position + 1, DATE_LENGTH);
    m_firmware_date[DATE_LENGTH] = '\0';
    return STATUS_SUCCESS;
}

EStatus CHiperfaceAnalogFeedback::ReadDataField(std::uint8_t field, std::uint8_t* destination)
{
    std::uint8_t reply[70] = {};
    const EStatus status =
        Transact(Request{{ADDRESS, 0x4A, field, 0x00, 0x40, ACCESS_CODE}, sizeof(reply), 706}, reply);
    if (status == STATUS_SUCCESS) {
        std::memcpy(destination, reply + FIELD_DATA_OFFSET, FIELD_SIZE);
    }
    return status;
}

EStatus CHiperfaceAnalogFeedback::ReadExtendedLabel()
{
    m_label_state = LABEL_UNVERIFIED;
    EStatus status = ReadDataField(EXTENDED_TYPE, m_label.data());
    if (status != STATUS_SUCCESS) {
        return status;
    }
    std::uint8_t check = 0;
    for (const std::uint8_t byte : m_label) {
        check ^= byte;
    }
    if (check != 0) {
        m_label_state = LABEL_INVALID;
        return CmdStatus::InvalidData;
    }
    m_label_resolution = BigEndian32(&m_label[LABEL_RESOLUTION]);
    m_label_range = BigEndian32(&m_label[LABEL_RANGE]);
    m_label_selector = static_cast<std::uint16_t>(m_label[LABEL_SELECTOR] << 8 | m_label[LABEL_SELECTOR + 1]);
    m_label_state = LABEL_VALID;
    return STATUS_SUCCESS;
}

bool CHiperfaceAnalogFeedback::IsLinear() const
{
    return m_type_code == EXTENDED_TYPE && (m_label[LABEL_TYPE] & 1U) != 0;
}

EStatus CHiperfaceAnalogFeedback::SetEncoderParameters()
{
    m_singleturn_bits = 0;
    m_multiturn_bits = 0;
    m_periods = 0;
    CFeedbackUserParameters::MechType mech = CFeedbackUserParameters::ROTARY;
    if (const KnownType* known = FindKnownType(m_type_code)) {
        m_singleturn_bits = known->singleturn;
        m_multiturn_bits = known->multiturn;
        m_periods = known->periods;
    } else if (m_type_code == EXTENDED_TYPE) {
        if (IsLinear()) {
            if (m_parameters.IsUsedByAxis()) {
                m_periods = m_label_resolution == 0
                                ? 0
                                : static_cast<std::uint64_t>(m_parameters.GetMotorPitch()) * 1000U / m_label_resolution;
            } else {
                m_periods = LINEAR_PERIODS_WITHOUT_AXIS;
            }
            const unsigned bits = BitsForCount(m_label_range) + 5U;
            m_singleturn_bits = static_cast<std::uint8_t>(std::min(bits, 32U));
            m_multiturn_bits = static_cast<std::uint8_t>(bits > 32U ? bits - 32U : 0U);
            mech = CFeedbackUserParameters::LINEAR;
        } else {
            m_periods = m_label_resolution;
            m_multiturn_bits = BitsForCount(m_label_range);
            const std::uint32_t low = m_label_resolution & 0xFFFFU;
            m_singleturn_bits = static_cast<std::uint8_t>(5 + (low == 0 ? 0 : std::countr_zero(low)));
        }
    } else {
        VRX_LOG(HIPERFACE_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_UNKNOWN_TYPE, static_cast<int>(m_type_code));
        return CmdStatus::InvalidData;
    }
    (void)m_parameters.SetMechType(mech);
    return STATUS_SUCCESS;
}

EStatus CHiperfaceAnalogFeedback::SendPositionBits()
{
    const std::uint32_t bits = static_cast<std::uint32_t>(m_multiturn_bits) << 8 | m_singleturn_bits;
    const EStatus status =
        ExecuteFpgaCommand(CMD_POSITION_BITS, bits, 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, HIPERFACE_ANALOG_FEEDBACK_LOG_POSITION_BITS_FAILED, static_cast<int>(bits),
                static_cast<int>(status));
    }
    return status;
}

bool CHiperfaceAnalogFeedback::Initialize()
{
    if (EnterSetupMode() != STATUS_SUCCESS) {
        return false;
    }
    // Every failure below leaves setup mode before it answers.
    const auto fail = [this] {
        (void)ExitSetupMode();
        return false;
    };
    EStatus status = ExecuteFpgaCommand(CMD_SET_TYPE, static_cast<std::uint32_t>(GetType()), 0, nullptr,
                                        HIPERFACE_ANALOG_FEEDBACK_TIMEOUT_SET_TYPE);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, HIPERFACE_ANALOG_FEEDBACK_LOG_INIT_FAILED,
                static_cast<int>(status));
        return fail();
    }
    status = ReadTypeLabel();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Warning, LOG_TYPE_LABEL_FAILED, static_cast<int>(status));
        return fail();
    }
    status = ReadSerialNumber();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, HIPERFACE_ANALOG_FEEDBACK_LOG_SERIAL_FAILED, static_cast<int>(status));
    }
    if (m_type_code == EXTENDED_TYPE) {
        status = ReadExtendedLabel();
        if (status != STATUS_SUCCESS) {
            VRX_LOG(HIPERFACE_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, LOG_EXTENDED_LABEL_FAILED, static_cast<int>(status));
            return fail();
        }
    }
    status = SetEncoderParameters();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, LOG_PARAMS_FAILED, static_cast<int>(status));
        return fail();
    }
    LoadMotorMemory();
    // A refused position-bits or resolution command fails the
    // initialisation; each logs its own failure.
    if (SendPositionBits() != STATUS_SUCCESS || SetResolution() != STATUS_SUCCESS) {
        return fail();
    }
    if (ExitSetupMode() != STATUS_SUCCESS) {
        return false;
    }
    return m_observer.Attach([this](std::uint64_t bits) { OnUserParametersChanged(bits); });
}

EStatus CHiperfaceAnalogFeedback::SetResolution()
{
    auto value = static_cast<std::uint32_t>(m_periods);
    const std::uint8_t format = GetResolutionFormat();
    (void)ExecuteFpgaCommand(CMD_RESOLUTION_FORMAT, format, 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
    if (format == 0) {
        value <<= 8;
    }
    EStatus status = STATUS_SUCCESS;
    if (IsLinear()) {
        const auto counted = static_cast<std::uint8_t>(m_singleturn_bits + m_multiturn_bits - 5);
        const unsigned shift = 32U - std::min<unsigned>(counted, 32U);
        const std::uint32_t factor = counted == 0 ? 1U : static_cast<std::uint32_t>(1ULL << shift);
        const std::uint32_t absolute = value * factor;
        status = ExecuteFpgaCommand(CMD_RESOLUTION, absolute, 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(HIPERFACE_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, LOG_ABSOLUTE_RESOLUTION_FAILED, static_cast<int>(absolute),
                    static_cast<int>(status));
            return status;
        }
    }
    status = ExecuteFpgaCommand(CMD_INCREMENTAL_RESOLUTION, value, 0, nullptr, CUniFeedback::TIMEOUT_SHORT);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, HIPERFACE_ANALOG_FEEDBACK_LOG_RESOLUTION_FAILED, static_cast<int>(value),
                static_cast<int>(status));
    }
    return status;
}

std::uint64_t CHiperfaceAnalogFeedback::GetResolution() const
{
    if (IsLinear()) {
        return m_label_resolution == 0 ? 0 : (1000000ULL << 24) / m_label_resolution;
    }
    return m_periods << 24;
}

std::uint64_t CHiperfaceAnalogFeedback::GetPositionResolution() const
{
    return IsLinear() ? m_parameters.GetLinearPositionResolution(GetResolution()) : 1ULL << 32;
}

EStatus CHiperfaceAnalogFeedback::ReadMotorMemory()
{
    std::uint8_t reply[5] = {};
    EStatus status = Transact(Request{{ADDRESS, 0x4E}, sizeof(reply), 292}, reply);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(HIPERFACE_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, LOG_MEMORY_FAILED, static_cast<int>(status));
        return status;
    }
    m_free_memory = reply[2];
    m_data_fields = reply[3];
    if (m_data_fields != EXPECTED_DATA_FIELDS) {
        VRX_LOG(HIPERFACE_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, LOG_FIELD_COUNT, static_cast<int>(EXPECTED_DATA_FIELDS),
                static_cast<int>(m_data_fields));
        return CmdStatus::InvalidData;
    }
    std::memset(Image(), 0, MOTOR_IMAGE_OFFSET);
    for (std::uint8_t field = FIRST_MOTOR_FIELD; field <= LAST_MOTOR_FIELD; ++field) {
        status = ReadDataField(field, Image() + MOTOR_IMAGE_OFFSET + (field - FIRST_MOTOR_FIELD) * FIELD_SIZE);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(HIPERFACE_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Error, LOG_FIELD_FAILED, static_cast<int>(field),
                    static_cast<int>(status));
            return status;
        }
    }
    return STATUS_SUCCESS;
}

void CHiperfaceAnalogFeedback::ConfigureMotorDataLayout()
{
    MotorDataFile().SetLayout(CMotorDataFile::HIPERFACE_LAYOUT);
}

void CHiperfaceAnalogFeedback::OnUserParametersChanged(std::uint64_t bits)
{
    if ((bits & CFeedbackUserParameters::CHANGE_MOTOR_PITCH) != 0 && IsLinear()) {
        Reconfigure();
    }
}

void CHiperfaceAnalogFeedback::Reconfigure()
{
    (void)EnterSetupMode();
    (void)SetEncoderParameters();
    (void)SendPositionBits();
    (void)SetResolution();
    (void)ExitSetupMode();
    m_parameters.Notify(CFeedbackUserParameters::CHANGE_DEVICE_RECONFIGURED);
}

void CHiperfaceAnalogFeedback::PrintDiagnostics(CCharBuf& out)
{
    CMemoryFeedback::PrintDiagnostics(out);
    out << "Rs485: " << BAUD_RATES[m_interface_settings & 7U] << " Bd";
    switch (m_interface_settings & 0x30U) {
    case 0x00: out << " No parity\r\n"; break;
    case 0x20: out << " Odd parity\r\n"; break;
    case 0x30: out << " Even parity\r\n"; break;
    default: out << "\r\n"; break;
    }
    out << "Options: " << m_options << " \r\n";
    out << "Memory:\r\n";
    out << static_cast<std::uint32_t>(m_memory_size) * 16U << " bytes total.\r\n";
    out << static_cast<std::uint32_t>(m_free_memory) * 16U << " bytes free.\r\n";
    out << m_data_fields << " Datafields defined.\r\n";
}

void CHiperfaceAnalogFeedback::PrintIdentity(CCharBuf& out)
{
    const std::uint32_t start = out.GetLength();
    CMemoryFeedback::PrintIdentity(out);
    out << "Serial number: " << m_serial.data() << "\r\n";
    if (m_firmware_version[0] != '\0') {
        out << "Firmware version: " << m_firmware_version.data() << "\r\n";
        out << "Firmware date: " << m_firmware_date.data() << "\r\n";
    }
    out << "Resolution: " << GetResolution() << "\r\n";
    out << "Single-turn bits: " << m_singleturn_bits << "\r\n";
    out << "Multi-turn bits: " << m_multiturn_bits << "\r\n";
    if (m_type_code != EXTENDED_TYPE) {
        const KnownType* known = FindKnownType(m_type_code);
        out.Printf("Encoder Type: %#2x %s\r\n", static_cast<unsigned>(m_type_code),
                   known != nullptr ? known->name : "Unknown!");
    } else {
        // The designation as text: up to its first zero byte.
        const auto* designation = reinterpret_cast<const char*>(&m_label[LABEL_DESIGNATION]);
        out.Printf("Encoder Type: %#2x ", static_cast<unsigned>(m_type_code));
        out << std::string_view(designation, strnlen(designation, DESIGNATION_LENGTH)) << "\r\n";
        out << "Extended Type Label:\r\n";
        const char* state = m_label_state == LABEL_VALID        ? "valid"
                            : m_label_state == LABEL_UNVERIFIED ? "unverified"
                                                                : "invalid";
        out << " Checksum: " << m_label[0] << " (" << state << ")\r\n";
        out << " Type: " << m_label[LABEL_TYPE] << "\r\n";
        out << " Resolution: " << m_label_resolution << "\r\n";
        out << " Range: " << m_label_range << "\r\n";
        out << " Designation: ";
        for (std::size_t i = 0; i < DESIGNATION_LENGTH; ++i) {
            out << static_cast<char>(m_label[LABEL_DESIGNATION + i]) << " ";
        }
        out << "\r\n";
        out << " Parameter Selector: " << m_label_selector << "\r\n";
        out << " Parameter Values: ";
        for (std::size_t i = 0; i < VALUES_LENGTH; ++i) {
            out << m_label[LABEL_VALUES + i] << " ";
        }
        out << "\r\n";
    }
    VRX_LOG(HIPERFACE_ANALOG_FEEDBACK_LOG_PATH, Log::Thread, Log::Info, LOG_BUFFER_SIZE, static_cast<int>(out.GetLength() - start));
}
