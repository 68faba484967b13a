// The listing keywords of the interpreter: help, the keyword lists by
// attribute, the error list, the values that differ from their defaults, the
// NV checksum, the configuration conflicts and the blocked keywords.
#include "CService.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CStatusMessage.h"
#include "Checksums.h"
#include "CmdStatus.h"
#include "Log.h"
#include "ServiceFormatting.h"
#include "Utilities.h"

using namespace ServiceFormat;

namespace {


constexpr std::size_t PREFIX_MAX = 63;

const char* const CONFLICT_TEMPLATES[CService::CONFLICT_TEMPLATE_COUNT] = {
    "No config conflict",
    "{1} not set to action table",
    "{1} not set to output",
    "{1} not set to input",
    "{1} not set to GPIO mode",
    "{1} not set to EEO mode",
    "{1} not set to feedback mode",
    "{1} prevents independent control of Axis 2",
    "{1} forcing brake state",
    "{0} selects the same feedback as {1}",
    "{1} is not an array parameter, but index {2} of {0} is not 0",
    "Value of index {2} of {0} out of index range of {1}",
    "{1} is configured for dual channel use",
    "{1} is not configured for dual channel use",
    "No SMM fitted",
    "PIN/POUT exceeds maximum value 32",
    "{0} not selecting a feedback",
    "{0} is configured for single-shot during registration move",
    "{0} MT select bit is being used by another action {1}",
    "{0} is configured to use a Z-pulse on a feedback that does not support it",
};

bool BeginsWithNoCase(const std::string& name, const std::string& prefix)
{
    return prefix.size() <= name.size() && EqualsIgnoreCase(std::string_view(name).substr(0, prefix.size()), prefix);
}

void BuildCrcTable(SCrc16& crc)
{
    for (std::uint32_t i = 0; i < 256; ++i) {
        auto value = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 0x8000U) != 0 ? static_cast<std::uint16_t>((value << 1) ^ 0x1021U)
                                           : static_cast<std::uint16_t>(value << 1);
        }
        crc.table[i] = value;
    }
    crc.value = 0xFFFF;
}

void CrcBytes(SCrc16& crc, const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        const auto piece = static_cast<std::uint16_t>(std::min<std::size_t>(length, 0x8000U));
        Crc16Update(crc, bytes, piece);
        bytes += piece;
        length -= piece;
    }
}

void CrcValue(SCrc16& crc, std::uint64_t value, std::size_t count)
{
    std::uint8_t bytes[8];
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    CrcBytes(crc, bytes, count);
}

}  // namespace

const char* CService::GetConflictTemplate(std::size_t index)
{
    return index < CONFLICT_TEMPLATE_COUNT ? CONFLICT_TEMPLATES[index] : "Error";
}

EStatus CService::PrintTuningParameters(CCharBuf& buffer, std::uint16_t axis)
{
    for (std::int32_t order = 0; order <= 4; ++order) {
        for (const SKeywordEntry& entry : m_table) {
            CCommand* command = CommandOf(entry);
            if (command->GetNvOrder() == order && (command->GetFlags() & ATT_TUNING) != 0 &&
                std::strstr(command->GetName(), "AXIS") != nullptr && entry.instance == axis) {
                buffer << command->GetName() << "\r\n";
            }
        }
    }
    return STATUS_SUCCESS;
}

void CService::PrintKeywordList(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& list, CCharBuf& buffer)
{
    for (const auto& [id, instance] : list) {
        if (m_commands == nullptr || !m_commands->IsInstanceAvailable(id, instance)) {
            continue;
        }
        const CCommand* command = m_commands->GetCommandInstance(id, instance);
        if (IsListed(command->GetFlags())) {
            buffer << command->GetName() << "\r\n";
        }
    }
}

EStatus CService::PrintBufferCapacity(CCharBuf& buffer)
{
    CCharBuf::CNumberFormatGuard decimal(buffer, CCharBuf::kModeDecimal);
    buffer << "telnet capacity: " << buffer.GetCapacity() << "\r\n";
    return STATUS_SUCCESS;
}

EStatus CService::ListByAttribute(CCharBuf& buffer, std::uint64_t mask)
{
    for (const SKeywordEntry& entry : m_table) {
        const CCommand* command = CommandOf(entry);
        if ((command->GetFlags() & mask) != 0) {
            buffer << command->GetName() << "\r\n";
        }
    }
    return STATUS_SUCCESS;
}

EStatus CService::PrintErrorList(CCharBuf& buffer)
{
    for (EStatus code = 1; code < CStatusMessage::TABLE_SIZE; ++code) {
        buffer << ErrorReplyText(code) << "\r\n";
    }
    return STATUS_SUCCESS;
}

EStatus CService::PrintList(std::uint16_t count, const char* const* arguments, CCharBuf& buffer)
{
    std::string prefix;
    if (count >= 1 && arguments != nullptr && arguments[0] != nullptr) {
        prefix.assign(arguments[0], strnlen(arguments[0], PREFIX_MAX));
    }
    for (const SKeywordEntry& entry : m_table) {
        if (entry.hidden) {
            continue;
        }
        if (IsListed(CommandOf(entry)->GetFlags()) && BeginsWithNoCase(entry.name, prefix)) {
            buffer << entry.name << "\r\n";
        }
    }
    return STATUS_SUCCESS;
}

EStatus CService::PrintRecordableList(CCharBuf& buffer)
{
    for (const SKeywordEntry& entry : m_table) {
        if (CommandOf(entry)->IsRecordable()) {
            buffer << entry.name << "\r\n";
        }
    }
    return STATUS_SUCCESS;
}

EStatus CService::PrintDifVar(CCharBuf& buffer)
{
    for (std::int32_t order = 0; order <= 4; ++order) {
        for (const SKeywordEntry& entry : m_table) {
            CCommand* command = CommandOf(entry);
            const std::uint64_t flags = command->GetFlags();
            if ((flags & ATT_NV) == 0 || (flags & (ATT_HIDDEN | ATT_EXCLUDED | ATT_READONLY | ATT_MAINTAINER)) != 0 ||
                command->GetNvOrder() != order) {
                continue;
            }
            const EStatus status = PrintDifference(*command, buffer);
            if (status != STATUS_SUCCESS) {
                return status;
            }
        }
    }
    return STATUS_SUCCESS;
}

EStatus CService::PrintDifference(CCommand& command, CCharBuf& buffer)
{
    const std::uint8_t code = command.GetDataType();
    const std::uint64_t flags = command.GetFlags();
    const char* name = command.GetName();
    // Thousandths as a read shows them (a 64-bit unsigned value unsigned).
    auto number = [this, flags](std::uint64_t v) {
        return (flags & ATT_FLOAT) != 0 ? FormatValue(v, flags) : std::to_string(static_cast<std::int64_t>(v));
    };
    auto text_of = [](std::uint64_t v) { return TextOf(v) != nullptr ? TextOf(v) : ""; };

    if (code == DataType::None || code == 11 || code >= 24) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "DIFVAR %s", name);
        return CmdStatus::UnknownDataType;
    }
    std::uint64_t value = 0;
    std::uint64_t deflt = 0;
    // A keyword may give its value and its default in one text area that
    // every read overwrites: the value's text is kept before the default is read.
    if (code == DataType::Text) {
        EStatus status = command.GetValue(value);
        std::string text;
        if (status == STATUS_SUCCESS) {
            text = text_of(value);
            status = command.GetDefaultValue(deflt);
        }
        if (status != STATUS_SUCCESS) {
            return status;
        }
        if (text != text_of(deflt)) {
            buffer << name << " " << text << " (" << text_of(deflt) << ")\r\n";
        }
        return STATUS_SUCCESS;
    }
    if (code == DataType::ArrayS64 || code == DataType::ArrayText || code >= DataType::ArrayDouble) {
        std::uint16_t first = 0;
        std::uint16_t last = 0;
        EStatus status = command.GetIndexRange(first, last);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        for (std::uint32_t index = first; index <= last; ++index) {
            std::string shown;
            status = command.GetValue(value, index);
            if (status == STATUS_SUCCESS) {
                if (code == DataType::ArrayText) {
                    shown = text_of(value);
                }
                status = command.GetDefaultValue(deflt, index);
            }
            if (status != STATUS_SUCCESS) {
                return status;
            }
            std::string shown_default;
            bool differs = false;
            if (code == DataType::ArrayText) {
                shown_default = text_of(deflt);
                differs = shown != shown_default;
            } else if (code == DataType::ArrayDouble) {
                differs = std::bit_cast<double>(value) != std::bit_cast<double>(deflt);
                shown = FormatDouble("%f", std::bit_cast<double>(value));
                shown_default = FormatDouble("%f", std::bit_cast<double>(deflt));
            } else {
                differs = value != deflt;
                shown = number(value);
                shown_default = number(deflt);
            }
            if (differs) {
                buffer << name << " " << index << " " << shown << " (" << shown_default << ")\r\n";
            }
        }
        return STATUS_SUCCESS;
    }
    // The value the parameter files carry, which a keyword may hold apart
    // from what a read answers (a capture channel's own setting under a
    // motion task's claim): such a keyword differs when that value does.
    std::uint64_t read = 0;
    EStatus status = command.GetListedValue(value);
    if (status == STATUS_SUCCESS) {
        status = command.GetValue(read);
    }
    if (status == STATUS_SUCCESS) {
        status = command.GetDefaultValue(deflt);
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const CExpected<bool> is_default = command.IsDefault();
    const bool differs =
        (value == read && is_default.HasValue()) ? !is_default.Value() : value != deflt;
    if (!differs) {
        return STATUS_SUCCESS;
    }
    auto show = [&](std::uint64_t v) {
        switch (code) {
        case DataType::Double:
        case DataType::Float: return FormatDouble("%f", std::bit_cast<double>(v));
        case DataType::IpAddress: return DottedIPv4(v);
        default: return number(v);
        }
    };
    buffer << name << " " << show(value) << " (" << show(deflt) << ")\r\n";
    return STATUS_SUCCESS;
}

EStatus CService::AddToNvChecksum(SCrc16& crc, CCommand& command, std::uint16_t instance)
{
    const std::uint16_t id = command.GetId();
    const std::uint8_t code = command.GetDataType();
    const bool whole_array =
        code == DataType::ArrayS64 || (code >= DataType::ArrayDouble && code <= DataType::ArrayU64);
    std::uint64_t value = 0;
    EStatus status = STATUS_SUCCESS;
    // An array contributes its whole data, not its first element; an empty
    // one (a block model's table of length 0) has no element to read. A text
    // array reads each element of its range below, which need not hold 0.
    if (!whole_array && code != DataType::ArrayText) {
        status = m_commands->GetRawValue(id, value, 0, instance);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    switch (code) {
    case DataType::S8:
    case DataType::U8: CrcValue(crc, value, 1); break;
    case DataType::S16:
    case DataType::U16: CrcValue(crc, value, 2); break;
    case DataType::S32:
    case DataType::U32:
    case DataType::IpAddress:
    case DataType::Float: CrcValue(crc, value, 4); break;
    case DataType::S64:
    case DataType::U64:
    case DataType::Double: CrcValue(crc, value, 8); break;
    case DataType::Text: {
        const char* text = TextOf(value);
        if (text != nullptr) {
            CrcBytes(crc, text, std::strlen(text));
        }
        break;
    }
    case DataType::ArrayText: {
        std::uint16_t first = 0;
        std::uint16_t last = 0;
        status = command.GetIndexRange(first, last);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        for (std::uint32_t index = first; index <= last; ++index) {
            status = m_commands->GetRawValue(id, value, index, instance);
            if (status != STATUS_SUCCESS) {
                return status;
            }
            const char* text = TextOf(value);
            if (text != nullptr) {
                CrcBytes(crc, text, std::strlen(text));
            }
        }
        break;
    }
    default:
        if (whole_array) {
            std::uint32_t count = 0;
            const void* address = nullptr;
            status = command.GetArrayData(count, address);
            if (status != STATUS_SUCCESS) {
                return status;
            }
            if (address != nullptr) {
                CrcBytes(crc, address, static_cast<std::size_t>(count) * 8U);
            }
            break;
        }
        return CmdStatus::UnknownFault;
    }
    return STATUS_SUCCESS;
}

EStatus CService::ComputeNvChecksum(std::uint32_t& value)
{
    SCrc16 crc{};
    BuildCrcTable(crc);
    for (const SKeywordEntry& entry : m_table) {
        CCommand* command = CommandOf(entry);
        const std::uint64_t flags = command->GetFlags();
        if ((flags & ATT_NV) == 0 || (flags & (ATT_HIDDEN | ATT_EXCLUDED | ATT_MAINTAINER)) != 0) {
            continue;
        }
        const EStatus status = AddToNvChecksum(crc, *command, entry.instance);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    value = crc.value;
    return STATUS_SUCCESS;
}

EStatus CService::PrintConfigConflicts(CCharBuf& buffer)
{
    for (const SKeywordEntry& entry : m_table) {
        const CCommand* command = CommandOf(entry);
        if (!command->HasConfigConflict()) {
            continue;
        }
        const std::string own = command->GetName();
        for (const CConfigConflictReason& reason : command->GetConfigConflictReasons()) {
            const std::string index_text = reason.element_index < 0 ? "" : std::to_string(reason.element_index);
            std::string message;
            for (const char* p = GetConflictTemplate(reason.template_index); *p != '\0'; ++p) {
                if (p[0] == '{' && p[1] >= '0' && p[1] <= '2' && p[2] == '}') {
                    message += p[1] == '0' ? own : p[1] == '1' ? reason.name : index_text;
                    p += 2;
                } else {
                    message += *p;
                }
            }
            buffer << own << (reason.element_index < 0 ? "" : "#") << index_text << ", " << reason.name << ", [";
            char number[8];
            std::snprintf(number, sizeof(number), "%03d", static_cast<int>(reason.template_index));
            buffer << number << "] " << message << "\r\n";
        }
    }
    return STATUS_SUCCESS;
}

EStatus CService::PrintConflictTemplates(CCharBuf& buffer)
{
    for (std::size_t i = 0; i < CONFLICT_TEMPLATE_COUNT; ++i) {
        char number[8];
        std::snprintf(number, sizeof(number), "[%03d] ", static_cast<int>(i));
        buffer << number << CONFLICT_TEMPLATES[i] << "\r\n";
    }
    return STATUS_SUCCESS;
}

EStatus CService::PrintBlockedCommands(CCharBuf& buffer)
{
    for (const SKeywordEntry& entry : m_table) {
        const EStatus status = CommandOf(entry)->GetBlockedStatus(CmdRequester::Interpreter);
        if (status != STATUS_SUCCESS) {
            char number[8];
            std::snprintf(number, sizeof(number), "%04d", static_cast<int>(status));
            buffer << entry.name << ", [" << number << "], " << CStatusMessage::GetText(status) << "\r\n";
        }
    }
    return STATUS_SUCCESS;
}

int CService::FindOption(const char* option, std::uint16_t count, const char* const* arguments)
{
    if (option == nullptr || arguments == nullptr) {
        return -1;
    }
    const std::size_t length = std::strlen(option);
    for (std::uint16_t i = 0; i < count; ++i) {
        if (arguments[i] != nullptr && std::strncmp(arguments[i], option, length) == 0) {
            return i;
        }
    }
    return -1;
}

bool CService::IsHiddenFromHelpAll(const CommandContext& context, bool unlisted) const
{
    // The listing rule, with unlisted keywords shown on request.
    const std::uint64_t flags = context.command->GetFlags();
    return flags == 0 || !IsListed(unlisted ? flags & ~ATT_NOLIST : flags);
}

EStatus CService::PrintHelp(std::uint16_t count, const char* const* arguments, CCharBuf& buffer)
{
    const char* name = (count >= 1 && arguments != nullptr) ? arguments[0] : "";
    std::uint16_t id = 0;
    std::uint16_t instance = 1;
    if (!FindKeyword(name, id, instance)) {
        return CmdStatus::NotFound;
    }
    CommandContext context;
    context.print_only = true;
    context.reply = &buffer;
    CCommandRequest request;
    request.output = &buffer;
    CCommand* command = m_commands->GetCommandInstance(id, instance);
    SelectHandler(command, request, context);
    const std::uint64_t flags = command->GetFlags();
    const std::uint8_t level = GetRoleLevel();
    if ((flags & (ATT_HIDDEN | ATT_EXCLUDED)) != 0) {
        return CmdStatus::NotFound;
    }
    if (((flags & ATT_MAINTAINER) != 0 && level == 0) || ((flags & ATT_FEEDBACK_PASSWORD) != 0 && level == 0) ||
        ((flags & ATT_PRODUCTION) != 0 && level < 2) || ((flags & ATT_SUPERUSER) != 0 && level != 3) ||
        ((flags & ATT_ADMIN_ONLY) != 0 && !IsAdminUser())) {
        return CmdStatus::InsufficientPrivilege;
    }
    if (command->CheckCondition()) {
        return CmdStatus::InvalidData;
    }
    bool index_given = false;
    if ((flags & ATT_ARRAY) != 0) {
        if (count == 2) {
            std::uint32_t index = 0;
            if (!ParseUInt32(arguments[1], index)) {
                return CmdStatus::InvalidIndex;
            }
            std::uint16_t first = 0;
            std::uint16_t last = 0;
            const EStatus status = command->GetIndexRange(first, last);
            if (status != STATUS_SUCCESS) {
                return status;
            }
            if (index < first || index > last) {
                return CmdStatus::InvalidIndex;
            }
            request.argument = index;
            index_given = true;
        } else if (count != 1) {
            return CmdStatus::HelpUsage;
        }
    } else if (count == 2) {
        if (std::strcmp(arguments[1], "/noenum") != 0) {
            return CmdStatus::WrongArgument;
        }
        context.no_enum = true;
    } else if (count != 1) {
        return CmdStatus::WrongArgumentCount;
    }
    return PrintCommandHelp(request, context, index_given, true);
}

EStatus CService::PrintHelpAll(std::uint16_t count, const char* const* arguments, CCharBuf& buffer)
{
    const bool attributes = FindOption("/attributes", count, arguments) >= 0;
    const bool unlisted = FindOption("/unlisted", count, arguments) >= 0;
    const bool no_enum = FindOption("/noenum", count, arguments) >= 0;
    for (const SKeywordEntry& entry : m_table) {
        if (entry.hidden) {
            continue;
        }
        CommandContext context;
        context.print_only = true;
        context.reply = &buffer;
        context.no_enum = no_enum || attributes;
        CCommandRequest request;
        request.output = &buffer;
        SelectHandler(CommandOf(entry), request, context);
        if (IsHiddenFromHelpAll(context, unlisted)) {
            continue;
        }
        PrintCommandHelp(request, context, false, !attributes);
        buffer << "\r\n";
    }
    return STATUS_SUCCESS;
}

std::string CService::FormatValue(std::uint64_t value, std::uint64_t flags) const
{
    const bool is_signed = (flags & ATT_SIGNED) != 0;
    if ((flags & ATT_FLOAT) != 0) {
        if ((flags & ATT_INT64) != 0) {
            return is_signed ? FixedPoint3ToString(static_cast<std::int64_t>(value)) : UFixedPoint3ToString(value);
        }
        return FixedPoint3ToString32(static_cast<std::int32_t>(value));
    }
    if ((flags & ATT_IPADDRESS) != 0) {
        return DottedIPv4(value);
    }
    if ((flags & ATT_DOUBLE_IEEE) != 0) {
        return FormatDouble("%lf", static_cast<double>(static_cast<std::int64_t>(value)));
    }
    if (is_signed) {
        if ((flags & ATT_INT8) != 0) {
            return std::to_string(static_cast<std::int8_t>(value));
        }
        if ((flags & ATT_INT16) != 0) {
            return std::to_string(static_cast<std::int16_t>(value));
        }
        if ((flags & ATT_INT32) != 0) {
            return std::to_string(static_cast<std::int32_t>(value));
        }
        if ((flags & ATT_INT64) != 0) {
            return std::to_string(static_cast<std::int64_t>(value));
        }
        return "";
    }
    if ((flags & ATT_INT8) != 0) {
        return std::to_string(static_cast<std::uint8_t>(value));
    }
    if ((flags & ATT_INT16) != 0) {
        return std::to_string(static_cast<std::uint16_t>(value));
    }
    if ((flags & ATT_INT32) != 0) {
        return std::to_string(static_cast<std::uint32_t>(value));
    }
    if ((flags & ATT_INT64) != 0) {
        return std::to_string(value);
    }
    return "";
}

EStatus CService::PrintCommandHelp(CCommandRequest& request, CommandContext& context, bool index_given,
                                   bool with_actual_value)
{
    CCommand& command = *context.command;
    CCharBuf& buffer = *context.reply;
    const std::uint64_t flags = command.GetFlags();
    const bool is_array = (flags & ATT_ARRAY) != 0;
    request.output = &buffer;

    if ((flags & ATT_CUSTOM_HELP) != 0 && (flags & ATT_INFO) == 0) {
        request.id = command.GetId();
        request.operation = CmdOperation::Help;
        return command.Execute(request);
    }

    const char* access = "";
    if ((flags & (ATT_INFO | ATT_ACTION)) == 0) {
        const std::uint64_t bits = flags & (ATT_READONLY | ATT_WRITEONLY | ATT_CUSTOM_HELP);
        access = bits == ATT_READONLY ? " [ReadOnly]" : bits == 0 ? " [ReadWrite]" : bits == ATT_WRITEONLY ? " [WriteOnly]" : "";
    }
    const char* type = "";
    if (is_array) {
        type = " [Array]";
    } else if ((flags & ATT_REGISTER) != 0) {
        type = " [Register]";
    } else if ((flags & ATT_FLOAT) != 0) {
        type = " [Float]";
    } else if ((flags & ATT_FLOAT_IEEE) != 0) {
        type = " [FloatIEEE] [Float]";
    } else if ((flags & ATT_DOUBLE_IEEE) != 0) {
        type = " [DoubleIEEE] [Float]";
    } else if ((flags & (ATT_INT8 | ATT_INT16 | ATT_INT32 | ATT_INT64)) != 0 && (flags & ATT_IPADDRESS) == 0) {
        type = " [Integer]";
    } else if ((flags & (ATT_STRING | ATT_IPADDRESS)) != 0) {
        type = " [String]";
    } else if ((flags & ATT_ACTION) != 0) {
        type = " [ActionCommand]";
    } else if ((flags & ATT_INFO) != 0) {
        type = " [Info]";
    }
    const auto index = static_cast<std::uint16_t>(request.argument);
    bool not_in_use = false;
    if (!is_array) {
        not_in_use = !command.IsInUse();
    } else if (index_given) {
        not_in_use = !command.IsElementInUse(index);
    }

    std::string name = command.GetNameString().substr(0, 63);
    buffer << "Help for: " << name << type;
    if ((flags & ATT_NO_RETURN_VALUE) != 0) {
        buffer << " [NoReturnValue]";
    }
    if (command.IsRecordable()) {
        buffer << " [Recordable] [Trigger]";
    }
    if ((flags & ATT_NV) != 0) {
        buffer << " [NV]";
    }
    buffer << access;
    if ((flags & ATT_AUTOSET) != 0) {
        buffer << " [AutoSet]";
    }
    if ((flags & ATT_SETUP_REQUIRED) != 0) {
        buffer << " [Setup_Required]";
    }
    if (command.IsBlocked(CmdRequester::Interpreter)) {
        buffer << " [Blocked]";
    }
    if ((flags & ATT_GROUPED) != 0) {
        buffer << " [Grouped]";
    }
    if (not_in_use) {
        buffer << " [NotInUse]";
    }
    if (command.HasConfigConflict()) {
        buffer << " [ConfigConflict]";
    }
    if ((flags & ATT_NOLIST) != 0) {
        buffer << " [NoList]";
    }
    if ((flags & ATT_ENUM) != 0) {
        buffer << " [Enum]";
    }
    if (command.GetFastAccessAddress() != nullptr) {
        buffer << " [FastAccess]";
    }

    std::uint16_t first = 0;
    std::uint16_t last = 0;
    bool have_range = false;
    if (is_array) {
        const char* item = (flags & ATT_FLOAT) != 0         ? "Float"
                           : (flags & ATT_STRING) != 0      ? "String"
                           : (flags & ATT_DOUBLE_IEEE) != 0 ? "DoubleIEEE"
                           : (flags & ATT_ACTION) != 0      ? "ActionCommand"
                           : (flags & ATT_INFO) != 0        ? "Info"
                                                            : "Integer";
        buffer << "\r\nItem type = " << item;
        have_range = command.GetIndexRange(first, last) == STATUS_SUCCESS;
        if (have_range) {
            buffer << "\r\nIndex range = [" << static_cast<std::uint32_t>(first) << " to "
                   << static_cast<std::uint32_t>(last) << "]";
        }
        if (index_given) {
            buffer << "\r\nIndex = " << static_cast<std::uint32_t>(index);
        }
    }
    const std::uintptr_t element = index_given ? index : (is_array && have_range ? first : 0);
    // Minimum, maximum, default and the values of a value list, one form for all.
    auto limit_text = [&](std::uint64_t v) {
        if ((flags & ATT_FLOAT_IEEE) != 0) {
            return FormatDouble("%f", std::bit_cast<double>(v));
        }
        if ((flags & ATT_DOUBLE_IEEE) != 0) {
            return FormatDouble("%lf", std::bit_cast<double>(v));
        }
        return FormatValue(v, flags);
    };

    if ((flags & (ATT_INFO | ATT_IPADDRESS | ATT_READONLY | ATT_ACTION | ATT_STRING)) == 0) {
        if ((flags & ATT_VALUE_LIST) != 0) {
            CCommandRequest list;
            list.id = command.GetId();
            list.operation = CmdOperation::ValueList;
            list.argument = element;
            list.output = &buffer;
            if (command.Execute(list) == STATUS_SUCCESS && list.GetListAddress() != nullptr) {
                const auto* values = static_cast<const std::uint64_t*>(list.GetListAddress());
                buffer << "\r\nRange: [";
                for (std::uint32_t i = 0; i < list.GetListCount(); ++i) {
                    buffer << (i == 0 ? "" : ", ") << limit_text(values[i]);
                }
                buffer << "]";
            } else {
                buffer << "\r\n";
            }
        } else {
            std::uint64_t v = 0;
            if (command.GetMinValue(v, element) == STATUS_SUCCESS) {
                buffer << "\r\nMinval = " << limit_text(v);
            }
            if (command.GetMaxValue(v, element) == STATUS_SUCCESS) {
                buffer << "\r\nMaxval = " << limit_text(v);
            }
        }
    }
    if ((flags & (ATT_REGISTER | ATT_INFO | ATT_READONLY | ATT_WRITEONLY | ATT_ACTION | ATT_NO_RETURN_VALUE)) == 0) {
        std::uint64_t v = 0;
        const EStatus status = command.GetDefaultValue(v, element);
        if ((flags & ATT_STRING) != 0) {
            if (command.GetId() == 1 || status != STATUS_SUCCESS) {
                buffer << "\r\nDefault = " << command.GetAuxText();
            } else {
                buffer << "\r\nDefault = " << TextOf(v);
            }
        } else if (status == STATUS_SUCCESS) {
            buffer << "\r\nDefault = " << limit_text(v);
        }
    }
    const std::uint64_t no_actual = ATT_REGISTER | ATT_ARRAY | ATT_INFO | ATT_ACTION | ATT_WRITEONLY | ATT_NO_RETURN_VALUE;
    if (with_actual_value && ((flags & no_actual) == 0 || index_given)) {
        buffer << "\r\nActual value = ";
        if (is_array) {
            // The element is read first; a text array's handler prints in
            // print-only mode the text that read left in the request.
            request.id = command.GetId();
            request.operation = CmdOperation::Read;
            request.value = 0;
            request.argument = index;
            if (command.Execute(request) == STATUS_SUCCESS) {
                context.argument_count = 1;
                context.array_values.clear();
                (this->*context.handler)(request, context);
            }
        } else {
            request.id = command.GetId();
            request.operation = CmdOperation::Read;
            request.value = 0;
            request.argument = 0;
            if (command.Execute(request) == STATUS_SUCCESS) {
                context.argument_count = 0;
                (this->*context.handler)(request, context);
            }
        }
        if ((flags & ATT_ENUM) != 0 && !context.no_enum) {
            buffer << "\r\nValues = ";
            // An array keyword checks the element of the list request too.
            CCommandRequest values;
            values.id = command.GetId();
            values.operation = CmdOperation::EnumTexts;
            values.argument = element;
            values.output = &buffer;
            command.Execute(values);
        }
    }
    if (command.GetExtendedTimeout() != 0) {
        buffer << "\r\nExtended timeout = " << static_cast<std::uint32_t>(command.GetExtendedTimeout()) << " [s]";
    }
    return STATUS_SUCCESS;
}
