// The safe motion monitor's service keywords: direct access to any module
// parameter (SAFE.PARAM), the text commands of the parameter set, firmware
// verification, password and free text, and the data monitor words. They
// check their arguments here and forward to the card, which builds the
// module requests.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <strings.h>

#include "AssertException.h"
#include "CCharBuf.h"
#include "CCommandList.h"
#include "Log.h"
#include "Safety/CSafeMotionKeywords.h"
#include "Safety/CSafeMotionMonitor.h"
#include "SecretWords.h"

namespace Safety {

namespace {

constexpr const char* kSafeCmd_Path = "base/src/Safety/CSafeServiceCommands";
constexpr std::size_t kSafeCmd_MaxTypeWord = 7;
constexpr std::size_t kSafeCmd_MaxBoolWord = 7;
constexpr std::size_t kSafeCmd_MaxText = 255;

// An integer in any C notation (decimal, 0x hexadecimal, leading-0 octal),
// read up to the first character that does not belong to it. False when the
// text does not start with a number or the value lies outside the range.
bool SafeCmd_ParseInteger(const char* text, std::int64_t minimum, std::int64_t maximum, std::int64_t& value)
{
    if (text == nullptr) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 0);
    if (end == text || errno == ERANGE || parsed < minimum || parsed > maximum) {
        return false;
    }
    value = parsed;
    return true;
}

// The type words of SAFE.PARAM with their module type codes and value sizes
// (0: the length comes with the request).
struct SafeCmdParamType
{
    const char* word;
    std::uint8_t code;
    std::uint8_t size;
};

constexpr SafeCmdParamType kSafeCmd_ParamTypes[] = {
    {"BOOL", 1, 1}, {"U8", 2, 1}, {"U16", 3, 2}, {"U32", 4, 4}, {"S32", 5, 4}, {"STRING", 6, 0}, {"ARRAY", 7, 0},
};

const SafeCmdParamType* SafeCmd_FindParamType(const char* word)
{
    if (std::strlen(word) > kSafeCmd_MaxTypeWord) {
        return nullptr;
    }
    for (const SafeCmdParamType& type : kSafeCmd_ParamTypes) {
        if (strcasecmp(word, type.word) == 0) {
            return &type;
        }
    }
    return nullptr;
}

// Prints a scalar read from the module as its type is shown.
void SafeCmd_PrintScalar(CCharBuf& output, std::uint8_t code, const std::uint8_t* bytes)
{
    switch (code) {
    case 1: output << (bytes[0] != 0); break;
    case 2: output << bytes[0]; break;
    case 3: {
        std::uint16_t value = 0;
        std::memcpy(&value, bytes, sizeof(value));
        output << value;
        break;
    }
    case 4: {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes, sizeof(value));
        output << value;
        break;
    }
    default: {
        std::int32_t value = 0;
        std::memcpy(&value, bytes, sizeof(value));
        output << value;
        break;
    }
    }
}

// The value word of a scalar write in the type's storage; false for a value
// that cannot be written (a BOOL other than TRUE and FALSE; 0, no number or
// out of the type's range for the integers).
bool SafeCmd_ParseScalar(const char* word, std::uint8_t code, std::uint8_t (&bytes)[4])
{
    if (code == 1) {
        if (std::strlen(word) > kSafeCmd_MaxBoolWord) {
            return false;
        }
        if (strcasecmp(word, "FALSE") == 0) {
            bytes[0] = 0;
            return true;
        }
        if (strcasecmp(word, "TRUE") == 0) {
            bytes[0] = 1;
            return true;
        }
        return false;
    }
    std::int64_t value = 0;
    bool fits = false;
    switch (code) {
    case 2: fits = SafeCmd_ParseInteger(word, 0, 0xFF, value); break;
    case 3: fits = SafeCmd_ParseInteger(word, 0, 0xFFFF, value); break;
    case 4: fits = SafeCmd_ParseInteger(word, 0, 0xFFFFFFFFLL, value); break;
    default: fits = SafeCmd_ParseInteger(word, INT32_MIN, INT32_MAX, value); break;
    }
    if (!fits || value == 0) {
        return false;
    }
    if (code == 2) {
        bytes[0] = static_cast<std::uint8_t>(value);
    } else if (code == 3) {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(bytes, &v, sizeof(v));
    } else {
        const auto v = static_cast<std::uint32_t>(value);
        std::memcpy(bytes, &v, sizeof(v));
    }
    return true;
}

// Overwrites a buffer in a way the compiler keeps.
void SafeCmd_Wipe(char* data, std::size_t size)
{
    volatile char* bytes = data;
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
}

void SafeCmd_LogError(const char* text)
{
    VRX_LOG(kSafeCmd_Path, Log::Thread, Log::Error, "%s", text);
}

// The argument text of a text command: only write requests carry one (any
// other operation answers 3), and an empty one answers 268.
EStatus SafeCmd_WriteText(const CCommandRequest& request, const char*& text)
{
    if (request.operation != CmdOperation::Write && request.operation != CmdOperation::WriteInternal) {
        return CmdStatus::InvalidData;
    }
    text = request.GetText();
    if (text == nullptr || *text == '\0') {
        SafeCmd_LogError("No arguments provided");
        return CmdStatus::UnexpectedArgumentCount;
    }
    return STATUS_SUCCESS;
}

}  // namespace

// ---- the argument words ----

CSafeCommandWords::CSafeCommandWords(const char* text)
{
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    m_text.assign(length + 1, '\0');
    if (length != 0) {
        std::memcpy(m_text.data(), text, length);
    }
    // Words end at blanks; a blank run separates like one blank. Words past
    // the last place are only counted.
    std::size_t pos = 0;
    while (pos < length) {
        while (pos < length && m_text[pos] == ' ') {
            m_text[pos++] = '\0';
        }
        if (pos >= length) {
            break;
        }
        if (m_count < MAX_WORDS) {
            m_words[m_count] = m_text.data() + pos;
        }
        ++m_count;
        while (pos < length && m_text[pos] != ' ') {
            ++pos;
        }
    }
}

CSafeCommandWords::~CSafeCommandWords() { SafeCmd_Wipe(m_text.data(), m_text.size()); }

EStatus CSafeWordsCommand::Execute(CCommandRequest& request)
{
    const char* text = nullptr;
    if (const EStatus status = SafeCmd_WriteText(request, text); status != STATUS_SUCCESS) {
        return status;
    }
    const CSafeCommandWords words(text);
    if (words.Count() > m_words) {
        SafeCmd_LogError("Too many arguments provided");
        return CmdStatus::UnexpectedArgumentCount;
    }
    if (words.Count() < m_words) {
        SafeCmd_LogError(words.Count() == 0 ? "No arguments provided" : "Not enough arguments provided");
        return CmdStatus::UnexpectedArgumentCount;
    }
    return Run(words);
}

// ---- SAFE.PARAM ----

EStatus CSafeParamCommand::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal: {
        if (request.output == nullptr) {
            return CmdStatus::InvalidData;
        }
        const ObjectData::Info arguments = request.GetInfo();
        const std::uint16_t count = arguments.texts == nullptr ? 0 : arguments.count;
        return ReadOrWrite(*request.output, count, arguments.texts);
    }
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: return CmdStatus::ReadOnly;
    default: return CmdStatus::InvalidData;
    }
}

EStatus CSafeParamCommand::ReadOrWrite(CCharBuf& output, std::uint16_t count, const char* const* words)
{
    if (count < 2) {
        return CmdStatus::InvalidData;
    }
    std::int64_t parsed = 0;
    if (!SafeCmd_ParseInteger(words[0], 1, 0xFFFF, parsed)) {
        return CmdStatus::InvalidData;
    }
    const auto number = static_cast<std::uint16_t>(parsed);
    const SafeCmdParamType* type = SafeCmd_FindParamType(words[1]);
    if (type == nullptr) {
        return CmdStatus::InvalidData;
    }
    if (type->size != 0) {
        if (count == 2) {
            std::uint8_t bytes[4] = {};
            const std::uint16_t status = m_card.ReadValue(number, bytes, type->code, type->size);
            if (status == 0) {
                SafeCmd_PrintScalar(output, type->code, bytes);
            }
            return status;
        }
        if (count != 3) {
            return CmdStatus::InvalidData;
        }
        std::uint8_t bytes[4] = {};
        if (!SafeCmd_ParseScalar(words[2], type->code, bytes)) {
            return CmdStatus::InvalidData;
        }
        return m_card.WriteParameter(number, bytes, type->code, type->size);
    }
    if (type->code == CParameterEntry::TYPE_TEXT) {
        if (count != 3) {
            return CmdStatus::InvalidData;
        }
        std::int64_t length = 0;
        if (SafeCmd_ParseInteger(words[2], 1, static_cast<std::int64_t>(kSafeCmd_MaxText), length)) {
            char text[kSafeCmd_MaxText + 1] = {};
            const std::uint16_t status =
                m_card.ReadValue(number, text, type->code, static_cast<std::uint8_t>(length));
            if (status == 0) {
                text[length] = '\0';
                output << static_cast<const char*>(text);
            }
            return status;
        }
        const std::size_t size = std::strlen(words[2]);
        if (size == 0 || size > kSafeCmd_MaxText) {
            return CmdStatus::InvalidData;
        }
        return m_card.WriteParameter(number, words[2], type->code, static_cast<std::uint8_t>(size));
    }
    // ARRAY: a length to read, or the bytes to write.
    if (count < 3) {
        return CmdStatus::InvalidData;
    }
    if (count == 3) {
        std::int64_t length = 0;
        if (!SafeCmd_ParseInteger(words[2], 1, static_cast<std::int64_t>(kSafeCmd_MaxText), length)) {
            return CmdStatus::InvalidData;
        }
        std::uint8_t bytes[kSafeCmd_MaxText] = {};
        const std::uint16_t status = m_card.ReadValue(number, bytes, type->code, static_cast<std::uint8_t>(length));
        if (status == 0) {
            for (std::int64_t i = 0; i < length; ++i) {
                output << bytes[i] << " ";
            }
        }
        return status;
    }
    std::uint8_t bytes[kSafeCmd_MaxText] = {};
    const std::size_t size = std::min<std::size_t>(count - 2U, kSafeCmd_MaxText);
    for (std::size_t i = 0; i < size; ++i) {
        std::int64_t value = 0;
        if (!SafeCmd_ParseInteger(words[i + 2], 1, 0xFF, value)) {
            return CmdStatus::InvalidData;
        }
        bytes[i] = static_cast<std::uint8_t>(value);
    }
    return m_card.WriteParameter(number, bytes, type->code, static_cast<std::uint8_t>(size));
}

// ---- the text commands ----

CSafeValidate::CSafeValidate(std::uint16_t id, const char* name, CSafeMotionMonitor& card)
    : CSafeWordsCommand(id, name, SAFE_TEXT_COMMAND, card, 4, SecretWords::Word(1)), m_monitor(card)
{
}

EStatus CSafeValidate::Run(const CSafeCommandWords& words)
{
    std::int64_t safe_id = 0;
    if (!SafeCmd_ParseInteger(words[3], 0, 255, safe_id)) {
        VRX_LOG(kSafeCmd_Path, Log::Thread, Log::Error,
                "Provided SafeID is not a numerical value or is out of range (%s)", words[3]);
        return CmdStatus::InvalidData;
    }
    return m_monitor.ValidateParameters(words[0], words[1], words[2], static_cast<std::uint8_t>(safe_id));
}

EStatus CSafeVerifyFw::Run(const CSafeCommandWords& words)
{
    std::int64_t checksum = 0;
    if (!SafeCmd_ParseInteger(words[2], 0, 0xFFFFFFFFLL, checksum)) {
        VRX_LOG(kSafeCmd_Path, Log::Thread, Log::Error,
                "Provided checksum is not a numerical value or is out of range (%s)", words[2]);
        return CmdStatus::InvalidData;
    }
    return m_card.SetVerifyFirmwareInformation(words[0], words[1], static_cast<std::uint32_t>(checksum));
}

namespace {

std::uint32_t SafeCmd_InvalidateSelector(std::uint16_t id)
{
    if (id == CSafeInvalidateCommands::ID_INVALIDATE) {
        return 0;
    }
    if (id == CSafeInvalidateCommands::ID_CLEAR_SAFE_ID) {
        return 1;
    }
    throw std::runtime_error("Invalid object id passed to CSafeInvalidateCommands");
}

}  // namespace

CSafeInvalidateCommands::CSafeInvalidateCommands(std::uint16_t id, const char* name, CSafeMotionMonitor& card)
    : CSafeWordsCommand(id, name, SAFE_TEXT_COMMAND, card, 3, SecretWords::Word(1)),
      m_monitor(card),
      m_selector(SafeCmd_InvalidateSelector(id))
{
}

EStatus CSafeInvalidateCommands::GetBlockedStatus(std::uint16_t /*requester*/) const
{
    return m_monitor.IsAnyAxisActive() ? CmdStatus::AxisEnabled : STATUS_SUCCESS;
}

EStatus CSafeInvalidateCommands::Run(const CSafeCommandWords& words)
{
    return m_monitor.InvalidateParameters(words[0], words[1], words[2], m_selector);
}

EStatus CSafeChangePassword::Run(const CSafeCommandWords& words)
{
    return m_card.ChangePassword(words[0], words[1]);
}

EStatus CSafeSmmCommand::Execute(CCommandRequest& request)
{
    const char* text = nullptr;
    if (const EStatus status = SafeCmd_WriteText(request, text); status != STATUS_SUCCESS) {
        return status;
    }
    const std::size_t length = std::strlen(text);
    if (length > MAX_TEXT) {
        return CmdStatus::InvalidData;
    }
    // The text, carriage return, line feed and the terminating zero.
    char line[MAX_TEXT + 3] = {};
    std::memcpy(line, text, length);
    line[length] = '\r';
    line[length + 1] = '\n';
    const std::uint16_t status =
        m_card.WriteParameter(PSEUDO_PARAMETER, line, CParameterEntry::TYPE_TEXT,
                              static_cast<std::uint8_t>(length + 3U));
    SafeCmd_Wipe(line, sizeof(line));
    return status;
}

// ---- the data monitor words ----

namespace {

struct SafeCmdMonitorField
{
    std::uint8_t position;
    std::uint8_t width;
    std::uint64_t flags;
};

constexpr SafeCmdMonitorField kSafeCmd_MonitorFields[] = {
    {0, 8, ATT_VALUE_LIST | ATT_INT64},
    {12, 2, ATT_INT64},
    {8, 3, ATT_INT64},
};

constexpr std::uint8_t kSafeCmd_FullModule = 3;

bool SafeCmd_IsOneOf(std::uint8_t value, std::initializer_list<std::uint8_t> list)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Sources whose instance the user chooses.
bool SafeCmd_SourceHasInstances(std::uint8_t source)
{
    return SafeCmd_IsOneOf(source, {2, 4, 9, 11, 14, 16, 17, 18, 19, 20});
}

std::uint64_t SafeCmd_MonitorFlags(std::uint8_t field)
{
    VRX_ASSERT_AT(field <= CSafeMonitorSourceParameter::FIELD_INSTANCE, kSafeCmd_Path, 420);
    return kSafeCmd_MonitorFields[field].flags;
}

}  // namespace

CSafeMonitorSourceParameter::CSafeMonitorSourceParameter(CSafeMotionMonitor& card, const char* name,
                                                         std::uint16_t parameter, std::uint16_t* word,
                                                         std::uint8_t field)
    : CCommand(CCommandList::AUTOMATIC_ID, name, 1, SafeCmd_MonitorFlags(field), 0, FieldbusDataType::Integer),
      m_card(card),
      m_parameter(parameter),
      m_word(word),
      m_field(field),
      m_position(kSafeCmd_MonitorFields[field].position),
      m_width(kSafeCmd_MonitorFields[field].width)
{
    VRX_ASSERT_AT(word != nullptr, kSafeCmd_Path, 430);
    if (m_field == FIELD_SOURCE) {
        m_value_list = {0, 1, 2, 4};
        if (m_card.GetSafetyOption() == kSafeCmd_FullModule) {
            for (std::uint64_t source = 5; source <= 20; ++source) {
                m_value_list.push_back(source);
            }
        }
    }
}

std::uint16_t CSafeMonitorSourceParameter::DeriveModuleWord(std::uint16_t word, std::uint8_t source10_instances)
{
    const auto source = static_cast<std::uint8_t>(word & 0xFFU);
    auto instance = static_cast<std::uint8_t>((word >> 8) & 0x7U);
    if (source == 0 || source > 20) {
        return 0x1000;
    }
    if (SafeCmd_IsOneOf(source, {1, 3, 12, 13, 15})) {
        instance = 1;
    } else if (SafeCmd_IsOneOf(source, {5, 6, 7, 8})) {
        instance = 0;
    } else if (source == 10) {
        if (instance == 0 || source10_instances == 1) {
            instance = 1;
        }
    } else if (instance == 0) {
        instance = 1;
    }
    return static_cast<std::uint16_t>((word & ~0x0700U) | (static_cast<unsigned>(instance) << 8));
}

std::uint32_t CSafeMonitorSourceParameter::Minimum() const { return m_field == FIELD_AXIS ? 1U : 0U; }

std::uint32_t CSafeMonitorSourceParameter::Maximum() const
{
    if (m_field == FIELD_SOURCE) {
        return m_card.GetSafetyOption() == kSafeCmd_FullModule ? 20U : 4U;
    }
    if (m_field == FIELD_AXIS) {
        return m_card.GetAxisCount();
    }
    const std::uint8_t source = Source();
    if (SafeCmd_IsOneOf(source, {2, 11, 14, 16, 18, 19, 20})) {
        return 3;
    }
    if (SafeCmd_IsOneOf(source, {4, 9, 17})) {
        return 2;
    }
    if (source == 10) {
        return m_card.GetSource10InstanceCount() > 1 ? 2U : 0U;
    }
    if (source == 0 || source > 20) {
        return 4;
    }
    return 0;
}

EStatus CSafeMonitorSourceParameter::Execute(CCommandRequest& request)
{
    const auto mask = static_cast<std::uint16_t>((1U << m_width) - 1U);
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal: request.value = (*m_word >> m_position) & mask; return STATUS_SUCCESS;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: {
        const std::uint64_t value = request.value;
        if (value > 0xFFFFU) {
            return CmdStatus::AboveMaximum;
        }
        if (value < Minimum()) {
            return CmdStatus::BelowMinimum;
        }
        if (value > Maximum()) {
            return CmdStatus::AboveMaximum;
        }
        const auto field_mask = static_cast<std::uint16_t>(mask << m_position);
        const auto word = static_cast<std::uint16_t>(((value << m_position) & field_mask) | (*m_word & ~field_mask));
        // The word keeps what the user wrote, whatever the module answers.
        *m_word = word;
        std::uint16_t module_word = DeriveModuleWord(word, m_card.GetSource10InstanceCount());
        const std::uint16_t status =
            m_card.WriteParameter(m_parameter, &module_word, CParameterEntry::TYPE_U16, sizeof(module_word));
        return status;
    }
    case CmdOperation::Maximum:
        if (m_field == FIELD_SOURCE) {
            return CmdStatus::InvalidData;
        }
        request.value = Maximum();
        return STATUS_SUCCESS;
    case CmdOperation::Minimum:
        if (m_field == FIELD_SOURCE) {
            return CmdStatus::InvalidData;
        }
        request.value = Minimum();
        return STATUS_SUCCESS;
    case CmdOperation::Default: request.value = m_field == FIELD_AXIS ? 1U : 0U; return STATUS_SUCCESS;
    case CmdOperation::ValueList:
        if (m_field != FIELD_SOURCE) {
            return CmdStatus::InvalidData;
        }
        request.SetList(static_cast<std::uint32_t>(m_value_list.size()), m_value_list.data());
        return STATUS_SUCCESS;
    default: return CmdStatus::InvalidData;
    }
}

bool CSafeMonitorSourceParameter::IsInUse() const
{
    const std::uint8_t source = Source();
    switch (m_field) {
    case FIELD_SOURCE: return true;
    case FIELD_AXIS: return source != 0 && source != 4;
    default:
        return SafeCmd_SourceHasInstances(source) || (source == 10 && m_card.GetSource10InstanceCount() > 1);
    }
}

}  // namespace Safety
