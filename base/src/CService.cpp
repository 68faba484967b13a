#include "CService.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "AssertException.h"
#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CDrvMemAddrCommand.h"
#include "CDrvMemCommand.h"
#include "CDrvMemDataCommand.h"
#include "CEmptyCommand.h"
#include "CFeedbackPasswordCommand.h"
#include "CId.h"
#include "CInfoCommand.h"
#include "CMemoryAccess.h"
#include "CMessageServiceObject.h"
#include "CReadFormatCommand.h"
#include "CReadOnlyCommand.h"
#include "CStatusMessage.h"
#include "CWriteOnlyCommand.h"
#include "CDriveUserManager.h"
#include "Checksums.h"
#include "CmdStatus.h"
#include "Log.h"
#include "Utilities.h"
#include "Zel/ZelCharBuf.h"

namespace {

constexpr EStatus SERVICE_STATUS_NOT_FOUND = 85;
constexpr EStatus STATUS_MINUS_NOT_ALLOWED = 89;
constexpr EStatus STATUS_NO_FLOAT = 90;
constexpr EStatus STATUS_PASSWORD_PROTECTED = 93;
constexpr EStatus STATUS_EMPTY_LINE = 276;
constexpr EStatus STATUS_TOO_MANY_DECIMALS = 360;
constexpr EStatus STATUS_HELP_USAGE = 51;
constexpr EStatus STATUS_ERROR_LIST_LAST = 380;

constexpr std::uint8_t MONITOR_ACTION_FAULT = 2;
constexpr std::size_t REGISTER_TEXT_MAX = 127;
constexpr std::size_t PREFIX_MAX = 63;
constexpr std::uint16_t ALIAS_TARGET_ID = 222;
// What ends every reply: CR LF and the prompt.
constexpr std::string_view REPLY_END = "\r\n-->";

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

// Upper case of an ASCII letter; every other byte stays as it is (the
// interpreter's names are ASCII and it runs in the "C" locale).
constexpr char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The hash of a name over its upper-case bytes, taken eight at a time (the
// last word padded with zeros), so that a lookup costs a few
// multiplications rather than one per character.
constexpr std::size_t HASH_WORD = sizeof(std::uint64_t);
constexpr std::uint64_t HASH_SEED = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t HASH_MULTIPLIER = 0xFF51AFD7ED558CCDULL;
constexpr std::uint32_t EMPTY_SLOT = 0xFFFFFFFFU;

// The eight bytes of `word` with the ASCII letters a-z in upper case, as
// UpperAscii does byte by byte. No byte carries into the next: the sums stay
// below 0x100 and only bytes from 'a' up lose 0x20.
std::uint64_t UpperWord(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t top_bits = ones * 0x80U;
    const std::uint64_t low_bits = word & (ones * 0x7FU);
    const std::uint64_t from_a = low_bits + ones * (0x80U - 'a');
    const std::uint64_t past_z = low_bits + ones * (0x80U - 'z' - 1U);
    const std::uint64_t lower = from_a & ~past_z & ~word & top_bits;
    return word - (lower >> 2);
}

// Copies the `length` bytes of `name` in upper case to `upper` (room for
// `length` rounded up to eight, the rest of the last word zeros) and returns
// their hash.
std::uint32_t UpperAndHash(const char* name, std::size_t length, char* upper)
{
    std::uint64_t hash = HASH_SEED;
    for (std::size_t at = 0; at < length; at += HASH_WORD) {
        std::uint64_t word = 0;
        if (length - at >= HASH_WORD) {
            std::memcpy(&word, name + at, HASH_WORD);
        } else {
            for (std::size_t i = 0; at + i < length; ++i) {
                word |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[at + i])) << (8 * i);
            }
        }
        word = UpperWord(word);
        std::memcpy(upper + at, &word, HASH_WORD);
        hash = (hash ^ word) * HASH_MULTIPLIER;
        hash = (hash << 31) | (hash >> 33);
    }
    hash ^= hash >> 33;
    hash *= HASH_MULTIPLIER;
    hash ^= hash >> 29;
    return static_cast<std::uint32_t>(hash);
}

std::uint32_t HashOf(std::string_view key)
{
    std::string upper(key.size() + HASH_WORD, '\0');
    return UpperAndHash(key.data(), key.size(), upper.data());
}

bool BeginsWithNoCase(const std::string& name, const std::string& prefix)
{
    return prefix.size() <= name.size() && EqualsIgnoreCase(std::string_view(name).substr(0, prefix.size()), prefix);
}

std::string DottedIPv4(std::uint64_t value)
{
    char text[20];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", static_cast<unsigned>((value >> 24) & 0xFFU),
                  static_cast<unsigned>((value >> 16) & 0xFFU), static_cast<unsigned>((value >> 8) & 0xFFU),
                  static_cast<unsigned>(value & 0xFFU));
    return text;
}

std::string FormatDouble(const char* format, double value)
{
    char text[400];
    const int n = std::snprintf(text, sizeof(text), format, value);
    return n > 0 ? std::string(text) : std::string();
}

std::string SettingOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return (value != nullptr && *value != '\0') ? std::string(value) : std::string(fallback);
}

// Parser result → interpreter status; 0 stays 0 and 1 (thousandths) stays 1.
EStatus TranslateParseResult(std::uint8_t result)
{
    switch (result) {
    case PARSE_INTEGER:
    case PARSE_THOUSANDTHS: return result;
    case PARSE_OUT_OF_RANGE: return CmdStatus::OutOfDataRange;
    case PARSE_MINUS_NOT_ALLOWED: return STATUS_MINUS_NOT_ALLOWED;
    case PARSE_DECIMALS_CUT: return STATUS_TOO_MANY_DECIMALS;
    default: return CmdStatus::WrongArgument;
    }
}

// One numeric argument by the keyword's attributes: thousandths for Float
// keywords, a fraction refused elsewhere. Value is std::int64_t or, for
// unsigned 64-bit keywords, std::uint64_t.
template <typename Value>
EStatus ConvertInteger(std::uint64_t flags, const char* text, std::uint64_t& out)
{
    Value value = 0;
    std::uint8_t result = PARSE_INVALID;
    if constexpr (std::is_signed_v<Value>) {
        result = ParseInt64Text(flags, text, value);
    } else {
        result = ParseUInt64Text(flags, text, value);
    }
    const EStatus status = TranslateParseResult(result);
    if (status > PARSE_THOUSANDTHS) {
        return status;
    }
    if (result == PARSE_THOUSANDTHS && (flags & ATT_FLOAT) == 0) {
        return STATUS_NO_FLOAT;
    }
    out = static_cast<std::uint64_t>(value);
    if (result == PARSE_INTEGER && (flags & ATT_FLOAT) != 0) {
        out *= 1000U;
    }
    return STATUS_SUCCESS;
}

void WriteText(CCharBuf& buffer, const std::string& text)
{
    buffer << text;
}

std::vector<std::string> SplitAt(const std::string& text, char separator, bool skip_empty)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!skip_empty || !part.empty()) {
            parts.push_back(std::move(part));
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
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

const char* ServiceTextOf(std::uint64_t value)
{
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(value));
}

}  // namespace

std::string FixedPoint3ToString32(std::int32_t value)
{
    return FixedPoint3ToString(value);
}

// ---------------------------------------------------------------- context

CService::CommandContext::CommandContext()
{
    reply = &null_buffer;
}

CService::CommandContext::~CommandContext() = default;

void CService::CommandContext::SetLine(std::string_view text)
{
    line.assign(text);
    work = line;
    // The parser fills the tokens it finds.
    for (std::string& token : tokens) {
        token.clear();
    }
    argument_count = 0;
    array_texts.clear();
    array_values.clear();
    found = false;
    command = nullptr;
    handler = nullptr;
}

// ---------------------------------------------------------------- set-up

CService::CService()
    : m_relock_word(RELOCK_WORD),
      m_unlock_word(SettingOr(PWDFB_WORD_SETTING, DEFAULT_PWDFB_WORD)),
      m_crash_word(SettingOr(CRASH_WORD_SETTING, DEFAULT_CRASH_WORD))
{
    m_aliases.push_back({"REC.TRIGPRMLIST", ALIAS_TARGET_ID, 1, true, ToUpperAscii("REC.TRIGPRMLIST")});
    m_aliases.push_back({"REC.RECPRMLIST", ALIAS_TARGET_ID, 1, true, ToUpperAscii("REC.RECPRMLIST")});
}

CService::~CService() = default;

void CService::SetUserManager(UserMgmt::CDriveUserManager* manager)
{
    if (manager == nullptr) {
        SetRoleSource({}, {});
        return;
    }
    SetRoleSource([manager] { return manager->RoleLevel(); }, [manager] { return manager->IsAdmin(); });
}

void CService::SetRoleSource(RoleLevelFunction level, AdminFunction is_admin)
{
    m_role_level = std::move(level);
    m_is_admin = std::move(is_admin);
}

std::uint8_t CService::GetRoleLevel() const
{
    return m_role_level ? m_role_level() : 0;
}

bool CService::IsAdminUser() const
{
    return m_is_admin ? m_is_admin() : false;
}

const char* CService::GetConflictTemplate(std::size_t index)
{
    return index < CONFLICT_TEMPLATE_COUNT ? CONFLICT_TEMPLATES[index] : "Error";
}

void CService::RegisterCommands(CCommandList& list)
{
    using Info = CInfoCommand<CService>;
    using InfoArgs = CInfoCommandWithArguments<CService>;
    auto attribute_list = [this](std::uint16_t id, const char* name, std::uint64_t mask, std::uint64_t flags) {
        auto* command = new Info(id, name, this, [mask](CService* s, CCharBuf& b) { return s->ListByAttribute(b, mask); });
        command->AddFlags(flags);
        return command;
    };
    list.RegisterCommand(attribute_list(322, "DRV.HIDDENLIST", ATT_HIDDEN, ATT_MAINTAINER));
    list.RegisterCommand(attribute_list(323, "DRV.MAINTAINERLIST", ATT_MAINTAINER, ATT_MAINTAINER));
    list.RegisterCommand(attribute_list(324, "DRV.SUPERUSERLIST", ATT_SUPERUSER, ATT_MAINTAINER));
    list.RegisterCommand(attribute_list(325, "DRV.UNLISTEDLIST", ATT_NOLIST, ATT_NOLIST));
    list.RegisterCommand(attribute_list(327, "DRV.PRODUCTIONLIST", ATT_PRODUCTION, ATT_MAINTAINER));

    auto* errors = new Info(215, "DRV.ERRORLIST", this, [](CService* s, CCharBuf& b) { return s->PrintErrorList(b); });
    errors->AddFlags(ATT_MAINTAINER);
    list.RegisterCommand(errors);
    list.RegisterCommand(new InfoArgs(
        216, "DRV.LIST", this,
        [](CService* s, CCharBuf& b, std::uint16_t n, const char* const* a) { return s->PrintList(n, a, b); }, 0, 1));
    list.RegisterCommand(
        new Info(222, "DRV.RECPRMLIST", this, [](CService* s, CCharBuf& b) { return s->PrintRecordableList(b); }));
    list.RegisterCommand(new Info(331, "DRV.DIFVAR", this, [](CService* s, CCharBuf& b) { return s->PrintDifVar(b); }));
    list.RegisterCommand(CReadOnlyCommand<unsigned int>::Make(
        312, "DRV.NVCHECK", 0, 0, 1,
        std::make_shared<CGetCmdDataReturnStatusWithArgReference<CService, unsigned int>>(
            this, [](CService* s, unsigned int& v) { return s->ComputeNvChecksum(v); })));
    list.RegisterCommand(
        new Info(1732, "DRV.CONFIGCONFLICTS", this, [](CService* s, CCharBuf& b) { return s->PrintConfigConflicts(b); }));
    list.RegisterCommand(new Info(CCommand::AUTOMATIC_ID, "DRV.CONFIGCONFLICTLIST", this,
                                  [](CService* s, CCharBuf& b) { return s->PrintConflictTemplates(b); }));
    list.RegisterCommand(CWriteOnlyCommand<const char*>::MakeSingleInstance(
        209, "DRV.CRASH", ATT_MAINTAINER, 0, 12,
        std::make_shared<CSetCmdDataReturnEStatus<CService, const char*>>(
            this, [](CService* s, const char* t) { return s->CrashTest(t); }),
        std::make_shared<CCommandLimitsCharData<const char*>>(40)));
    list.RegisterCommand(new CDrvMemAddrCommand(*this));
    list.RegisterCommand(new CDrvMemDataCommand(*this));
    auto* memlist = new Info(220, "DRV.MEMLIST", this, [](CService* s, CCharBuf& b) { return s->PrintMemList(b); });
    memlist->AddFlags(ATT_MAINTAINER);
    list.RegisterCommand(memlist);
    list.RegisterCommand(new CReadFormatCommand());
    list.RegisterCommand(new CFeedbackPasswordCommand(*this));
    list.RegisterCommand(
        new Info(334, "DRV.BLOCKEDCMDS", this, [](CService* s, CCharBuf& b) { return s->PrintBlockedCommands(b); }));
    list.RegisterCommand(new CDrvMemCommand(*this));
    list.RegisterCommand(new InfoArgs(
        207, "DRV.HELP", this,
        [](CService* s, CCharBuf& b, std::uint16_t n, const char* const* a) { return s->PrintHelp(n, a, b); }, 0, 2));
    auto* helpall = new InfoArgs(
        208, "DRV.HELPALL", this,
        [](CService* s, CCharBuf& b, std::uint16_t n, const char* const* a) { return s->PrintHelpAll(n, a, b); }, 0,
        2);
    helpall->SetExtendedTimeout(30);
    list.RegisterCommand(helpall);
}

void CService::AddKeyword(const char* name, std::uint16_t id, std::uint16_t instance, bool hidden)
{
    const char* text = name != nullptr ? name : "";
    m_table.push_back({text, id, instance, hidden, ToUpperAscii(text)});
}

void CService::GenerateKeywords()
{
    m_table.clear();
    if (m_commands != nullptr) {
        const CCommand* placeholder = CEmptyCommand::Instance();
        std::size_t places = m_aliases.size();
        for (std::uint16_t id = 0; id < CCommandList::ID_COUNT; ++id) {
            places += m_commands->InstancesOf(id).size();
        }
        m_table.reserve(places);
        for (std::uint16_t id = 0; id < CCommandList::ID_COUNT; ++id) {
            for (const CCommand* command : m_commands->InstancesOf(id)) {
                if (command == nullptr || command == placeholder) {
                    continue;
                }
                const char* name = command->GetName();
                if (name != nullptr && *name != '\0') {
                    AddKeyword(name, id, command->GetInstance(), false);
                }
            }
        }
    }
    for (const SKeywordEntry& alias : m_aliases) {
        AddKeyword(alias.name.c_str(), alias.id, alias.instance, alias.hidden);
    }
    // Sorted by the upper-case names as bytes, so that a lookup compares bytes
    // only and the names are found whatever their case.
    std::sort(m_table.begin(), m_table.end(),
              [](const SKeywordEntry& a, const SKeywordEntry& b) { return a.key < b.key; });
    BuildIndex();
}

std::size_t CService::SearchSorted(std::string_view key) const
{
    if (m_table.empty()) {
        return 0;
    }
    std::size_t low = 0;
    std::size_t high = m_table.size() - 1;
    while (low <= high) {
        const std::size_t middle = low + (high - low) / 2;
        const int order = std::string_view(m_table[middle].key).compare(key);
        if (order == 0) {
            return middle;
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            if (middle == 0) {
                break;
            }
            high = middle - 1;
        }
    }
    return m_table.size();
}

void CService::BuildIndex()
{
    std::size_t slots = 16;
    while (slots < m_table.size() * 2) {
        slots *= 2;
    }
    m_index.assign(slots, SIndexSlot{EMPTY_SLOT, 0});
    const std::size_t mask = slots - 1;
    for (std::size_t i = 0; i < m_table.size(); ++i) {
        const std::string& key = m_table[i].key;
        if (i != 0 && key == m_table[i - 1].key) {
            continue;
        }
        // A name held twice resolves to the entry the sorted search finds.
        const std::size_t position = SearchSorted(key);
        const std::uint32_t hash = HashOf(key);
        std::size_t slot = hash & mask;
        while (m_index[slot].position != EMPTY_SLOT) {
            slot = (slot + 1) & mask;
        }
        m_index[slot] = SIndexSlot{static_cast<std::uint32_t>(position), hash};
    }
}

bool CService::FindKeyword(const char* name, std::uint16_t& id, std::uint16_t& instance) const
{
    if (name == nullptr || *name == '\0' || m_index.empty()) {
        return false;
    }
    // The probe is put in upper case and hashed a word at a time; longer
    // names are never found.
    const std::size_t length = strnlen(name, MAX_NAME_LENGTH + 1);
    if (length > MAX_NAME_LENGTH) {
        return false;
    }
    char upper[MAX_NAME_LENGTH + HASH_WORD];
    const std::uint32_t hash = UpperAndHash(name, length, upper);
    const std::size_t mask = m_index.size() - 1;
    for (std::size_t slot = hash & mask; m_index[slot].position != EMPTY_SLOT; slot = (slot + 1) & mask) {
        if (m_index[slot].hash != hash) {
            continue;
        }
        const SKeywordEntry& entry = m_table[m_index[slot].position];
        if (entry.key.size() == length && std::memcmp(entry.key.data(), upper, length) == 0) {
            id = entry.id;
            instance = entry.instance;
            return true;
        }
    }
    return false;
}

CCommand* CService::CommandOf(const SKeywordEntry& entry) const
{
    return m_commands->GetCommandInstance(entry.id, entry.instance);
}

// ---------------------------------------------------------------- one line

void CService::ExecuteLine(CMessageServiceObject* message, std::uint32_t multiplier)
{
    CCommandRequest request;
    CommandContext& context = m_context;
    EStatus status = PrepareOutput(request, message, context);
    if (status == STATUS_SUCCESS) {
        status = ParseLine(request, context);
    }
    if (status == STATUS_SUCCESS) {
        CCommand* command = context.command;
        const std::uint8_t extended = command->GetExtendedTimeout();
        m_monitor_countdown = multiplier * (extended != 0 ? extended * 1000U : STANDARD_TIMEOUT_MS);
        m_monitor_instance = command->GetInstance();
        m_monitor_id = command->GetId();
        m_timeout.instance = m_monitor_instance;
        m_timeout.id = m_monitor_id;
        status = CheckAccessAndDispatch(request, message->m_length, context);
        if (status == STATUS_SUCCESS && request.id != 0) {
            status = m_commands->GetCommandInstance(request.id, command->GetInstance())->Execute(request);
        }
        m_monitor_countdown = MONITOR_IDLE;
    }
    CCharBuf& reply = *context.reply;
    if (status != STATUS_SUCCESS && status != STATUS_EMPTY_LINE) {
        reply << ErrorReplyText(status);
        request.id = 0;
        request.operation = 0;
        request.value = 0;
    }
    reply << REPLY_END;
    if (!reply.GetHold() && !reply.IsEmpty()) {
        reply.OnFull();
    }
    reply.EndOfReply();
}

EStatus CService::PrepareOutput(CCommandRequest& request, CMessageServiceObject* message, CommandContext& context)
{
    context.reply = &context.null_buffer;
    if (message == nullptr) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Service object is null");
        return CmdStatus::InvalidAddress;
    }
    const std::size_t length = strnlen(message->m_text, CMessageServiceObject::MAX_TEXT_LENGTH);
    context.SetLine(std::string_view(message->m_text, length));
    EStatus status = STATUS_SUCCESS;
    CCharBuf* sender = message->m_reply_buffer != nullptr ? message->m_reply_buffer : &context.null_buffer;
    switch (message->m_channel) {
    case 0:
    case 3:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        // The Zel port's reply goes to the requester the message names.
        if (auto* zel = dynamic_cast<ZelCharBuf*>(sender); zel != nullptr && message->m_channel == 11) {
            zel->SetDestination(message->m_channel_data);
        }
        request.requester = CmdRequester::Interpreter;
        context.reply = sender;
        status = length == 0 ? STATUS_EMPTY_LINE : STATUS_SUCCESS;
        break;
    case 1:
        request.requester = CmdRequester::Forwarded;
        context.reply = sender;
        break;
    default:
        request.requester = CmdRequester::Interpreter;
        context.reply = &context.null_buffer;
        break;
    }
    context.reply->SetHold(message->m_more_follows != 0);
    return status;
}

EStatus CService::ParseLine(CCommandRequest& request, CommandContext& context)
{
    std::string& work = context.work;
    const std::size_t length = work.size();
    if (length == 0) {
        return SERVICE_STATUS_NOT_FOUND;
    }
    context.no_enum = false;
    bool keyword_known = false;
    std::size_t token_start = 0;
    // A token ends at each blank (which becomes its terminator) and at the
    // last character.
    for (std::size_t pos = 0; pos < length; ++pos) {
        const void* found = std::memchr(work.data() + pos, ' ', length - pos);
        const bool blank = found != nullptr;
        pos = blank ? static_cast<std::size_t>(static_cast<const char*>(found) - work.data()) : length - 1;
        if (blank) {
            work[pos] = '\0';
        }
        const char* token = work.c_str() + token_start;
        if (!keyword_known) {
            std::uint16_t id = 0;
            std::uint16_t instance = 1;
            if (m_commands == nullptr || !FindKeyword(token, id, instance)) {
                return SERVICE_STATUS_NOT_FOUND;
            }
            CCommand* command = m_commands->GetCommandInstance(id, instance);
            if (command == nullptr) {
                return SERVICE_STATUS_NOT_FOUND;
            }
            SelectHandler(command, request, context);
            context.tokens[0].assign(token, (blank ? pos : length) - token_start);
            if ((command->GetFlags() & (ATT_ARRAY | ATT_STRING)) != 0) {
                if (!blank || pos + 1 >= length) {
                    context.tokens[1].clear();
                    return STATUS_SUCCESS;
                }
                context.argument_count = 1;
                context.tokens[1] = context.line.substr(pos + 1);
                return STATUS_SUCCESS;
            }
            keyword_known = true;
        } else if (*token != '\0') {
            ++context.argument_count;
            if (context.argument_count >= 6) {
                return CmdStatus::WrongArgumentCount;
            }
            context.tokens[context.argument_count] = token;
        }
        token_start = pos + 1;
    }
    for (std::size_t i = context.argument_count + 1U; i < context.tokens.size(); ++i) {
        context.tokens[i].clear();
    }
    return keyword_known ? STATUS_SUCCESS : SERVICE_STATUS_NOT_FOUND;
}

void CService::SelectHandler(CCommand* command, CCommandRequest& request, CommandContext& context)
{
    context.command = command;
    context.found = true;
    request.id = command->GetId();
    const std::uint64_t flags = command->GetFlags();
    m_print_result = (flags & ATT_NO_RETURN_VALUE) == 0;
    if ((flags & ATT_ARRAY) != 0) {
        if ((flags & ATT_DOUBLE_IEEE) != 0) {
            context.handler = &CService::HandleDoubleArray;
        } else if ((flags & ATT_ACTION) != 0) {
            context.handler = &CService::HandleArrayAction;
        } else if ((flags & ATT_INFO) != 0) {
            context.handler = &CService::HandleArrayInfo;
        } else if ((flags & ATT_STRING) != 0) {
            context.handler = &CService::HandleStringArray;
        } else {
            context.handler = &CService::HandleArray;
        }
    } else if ((flags & ATT_READONLY) != 0) {
        context.handler = &CService::HandleReadOnly;
    } else if ((flags & ATT_ACTION) != 0) {
        context.handler = &CService::HandleAction;
    } else if ((flags & ATT_STRING) != 0) {
        context.handler = (flags & ATT_REGISTER) != 0 ? &CService::HandleRegister : &CService::HandleString;
    } else if ((flags & ATT_INFO) != 0) {
        context.handler = &CService::HandleInfo;
    } else {
        context.handler = &CService::HandleReadWrite;
    }
}

EStatus CService::CheckRoleAccess(const CCommand& command) const
{
    const std::uint64_t flags = command.GetFlags();
    if ((flags & ATT_HIDDEN) != 0) {
        return SERVICE_STATUS_NOT_FOUND;
    }
    const std::uint8_t level = GetRoleLevel();
    if ((flags & ATT_FEEDBACK_PASSWORD) != 0 && m_feedback_protected) {
        return SERVICE_STATUS_NOT_FOUND;
    }
    if ((flags & ATT_SUPERUSER) != 0 && level != 3) {
        return SERVICE_STATUS_NOT_FOUND;
    }
    if ((flags & ATT_PRODUCTION) != 0 && level < 2) {
        return SERVICE_STATUS_NOT_FOUND;
    }
    if ((flags & ATT_MAINTAINER) != 0 && level == 0) {
        return CmdStatus::InsufficientPrivilege;
    }
    // Admin-only keywords are not merely unlisted: nobody but the admin user
    // may run them, and to everyone else they do not exist.
    if ((flags & ATT_ADMIN_ONLY) != 0 && !IsAdminUser()) {
        return SERVICE_STATUS_NOT_FOUND;
    }
    return STATUS_SUCCESS;
}

EStatus CService::CheckAccessAndDispatch(CCommandRequest& request, std::uint32_t line_length, CommandContext& context)
{
    if (!context.found || context.command == nullptr || context.handler == nullptr ||
        (context.command->GetFlags() & ATT_HIDDEN) != 0) {
        return line_length == 0 ? CmdStatus::TooManyCharacters : SERVICE_STATUS_NOT_FOUND;
    }
    for (bool* flag : m_activity_flags) {
        *flag = true;
    }
    const EStatus access = CheckRoleAccess(*context.command);
    if (access != STATUS_SUCCESS) {
        return access;
    }
    const std::uint64_t flags = context.command->GetFlags();
    if (context.argument_count == 1) {
        EStatus status = STATUS_SUCCESS;
        if ((flags & ATT_ARRAY) != 0) {
            status = ParseArrayArguments(context, request);
        } else if ((flags & (ATT_INFO | ATT_READONLY | ATT_ACTION | ATT_CUSTOM_HELP)) == 0) {
            status = ConvertValueText(context.tokens[1].c_str(), context, request);
        }
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    request.output = context.reply;
    return (this->*context.handler)(request, context);
}

EStatus CService::ConvertValueText(const char* text, CommandContext& context, CCommandRequest& request)
{
    const std::uint64_t flags = context.command->GetFlags();
    if ((flags & ATT_IPADDRESS) != 0) {
        std::uint64_t value = 0;
        const EStatus status = TranslateParseResult(ParseIPv4Text(text, value));
        if (status != STATUS_SUCCESS) {
            return status;
        }
        request.value = value;
        return STATUS_SUCCESS;
    }
    if ((flags & ATT_FLOAT_IEEE) != 0) {
        float value = 0.0F;
        if (ParseFloatText(text, value) != 0) {
            return CmdStatus::WrongArgument;
        }
        request.value = CCommandValue::From(value);
        return STATUS_SUCCESS;
    }
    if ((flags & ATT_DOUBLE_IEEE) != 0) {
        double value = 0.0;
        if (ParseDoubleText(text, value) != 0) {
            return CmdStatus::WrongArgument;
        }
        request.value = CCommandValue::From(value);
        return STATUS_SUCCESS;
    }
    if ((flags & ATT_STRING) != 0) {
        request.SetText(text);
        return STATUS_SUCCESS;
    }
    return ConvertInteger<std::int64_t>(flags, text, request.value);
}

bool CService::SplitArrayArguments(CommandContext& context)
{
    if (context.argument_count != 1) {
        return false;
    }
    const std::string& line = context.line;
    std::size_t pos = std::min(context.tokens[0].size(), line.size());
    while (pos < line.size() && line[pos] == ' ') {
        ++pos;
    }
    if (pos >= line.size()) {
        return false;
    }
    std::size_t end = line.find(' ', pos);
    context.tokens[1] = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    context.array_texts.clear();
    if (end == std::string::npos) {
        return true;
    }
    pos = end;
    if ((context.command->GetFlags() & ATT_STRING) != 0) {
        while (pos < line.size() && line[pos] == ' ') {
            ++pos;
        }
        if (pos < line.size()) {
            context.array_texts.push_back(line.substr(pos));
        }
        return true;
    }
    for (std::string& part : SplitAt(line.substr(pos), ' ', true)) {
        context.array_texts.push_back(std::move(part));
    }
    return true;
}

EStatus CService::ParseArrayArguments(CommandContext& context, CCommandRequest& request)
{
    if (!SplitArrayArguments(context)) {
        return CmdStatus::UnknownFault;
    }
    const std::uint64_t flags = context.command->GetFlags();
    std::int64_t index = 0;
    if (ParseInt64Text(flags, context.tokens[1].c_str(), index) != PARSE_INTEGER ||
        static_cast<std::uint64_t>(index) > 0xFFFFFFFFULL) {
        return CmdStatus::InvalidIndex;
    }
    request.argument = static_cast<std::uintptr_t>(index);
    context.array_values.clear();
    const bool is_unsigned64 = (flags & ATT_INT64) != 0 && (flags & ATT_SIGNED) == 0;
    for (const std::string& text : context.array_texts) {
        std::uint64_t value = 0;
        if ((flags & ATT_STRING) != 0) {
            value = CCommandValue::From(text.c_str());
        } else if ((flags & ATT_DOUBLE_IEEE) != 0) {
            double d = 0.0;
            if (ParseDoubleText(text.c_str(), d) != 0) {
                return CmdStatus::WrongArgument;
            }
            value = CCommandValue::From(d);
        } else {
            const EStatus status = is_unsigned64 ? ConvertInteger<std::uint64_t>(flags, text.c_str(), value)
                                                 : ConvertInteger<std::int64_t>(flags, text.c_str(), value);
            if (status != STATUS_SUCCESS) {
                return status;
            }
        }
        context.array_values.push_back(value);
    }
    return STATUS_SUCCESS;
}

// ---------------------------------------------------------------- handlers

EStatus CService::ExecuteCommand(CCommandRequest& request, CommandContext& context)
{
    CCommand* command = m_commands->GetCommandInstance(request.id, context.command->GetInstance());
    const EStatus status = command->Execute(request);
    request.id = 0;
    return status;
}

void CService::PrintReadValue(const CCommandRequest& request, const CommandContext& context, bool read_only)
{
    const CCommand& command = *context.command;
    const std::uint64_t flags = command.GetFlags();
    CCharBuf& buffer = *context.reply;
    const std::uint64_t value = request.value;
    if ((flags & ATT_FLOAT) != 0) {
        if ((flags & ATT_INT64) != 0) {
            WriteText(buffer, ((flags & ATT_SIGNED) != 0 || read_only)
                                  ? FixedPoint3ToString(static_cast<std::int64_t>(value))
                                  : UFixedPoint3ToString(value));
        } else {
            WriteText(buffer, FixedPoint3ToString32(static_cast<std::int32_t>(value)));
        }
    } else if ((flags & ATT_IPADDRESS) != 0 && !read_only) {
        WriteText(buffer, DottedIPv4(value));
        return;
    } else if ((flags & (ATT_FLOAT_IEEE | ATT_DOUBLE_IEEE)) != 0) {
        buffer << request.GetDouble();
    } else if ((flags & ATT_STRING) != 0 && read_only) {
        buffer << ServiceTextOf(value);
        return;
    } else {
        buffer << static_cast<std::int64_t>(value);
    }
    const char* units = command.GetUnits();
    if (units != nullptr && *units != '\0') {
        buffer << units;
    }
    if (!command.GetEnumText().empty()) {
        buffer << " (" << command.GetEnumText() << ")";
    }
}

EStatus CService::HandleReadWrite(CCommandRequest& request, CommandContext& context)
{
    if (context.print_only) {
        PrintReadValue(request, context, false);
        return STATUS_SUCCESS;
    }
    if (context.argument_count > 1) {
        return CmdStatus::WrongArgumentCount;
    }
    const bool read = context.argument_count == 0;
    request.operation = read ? CmdOperation::Read : CmdOperation::Write;
    if (read) {
        request.value = 0;
    }
    const EStatus status = ExecuteCommand(request, context);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (read && m_print_result) {
        PrintReadValue(request, context, false);
    }
    m_print_result = true;
    return STATUS_SUCCESS;
}

EStatus CService::HandleReadOnly(CCommandRequest& request, CommandContext& context)
{
    if (context.print_only) {
        PrintReadValue(request, context, true);
        return STATUS_SUCCESS;
    }
    if (context.argument_count != 0) {
        return CmdStatus::ReadOnly;
    }
    request.operation = CmdOperation::Read;
    request.value = 0;
    const EStatus status = ExecuteCommand(request, context);
    if (status == STATUS_SUCCESS) {
        PrintReadValue(request, context, true);
    }
    return status;
}

EStatus CService::HandleAction(CCommandRequest& request, CommandContext& context)
{
    std::uint64_t value = 0;
    if (context.argument_count != 0) {
        if (context.argument_count != 1 || !context.command->TakesActionValue()) {
            return CmdStatus::WrongArgumentCount;
        }
        const EStatus status = ConvertInteger<std::int64_t>(context.command->GetFlags(), context.tokens[1].c_str(), value);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    request.operation = CmdOperation::Write;
    request.value = value;
    return STATUS_SUCCESS;
}

EStatus CService::HandleInfo(CCommandRequest& request, CommandContext& context)
{
    if (context.argument_count > 5) {
        return CmdStatus::WrongArgumentCount;
    }
    for (std::size_t i = 0; i < context.argument_pointers.size(); ++i) {
        context.argument_pointers[i] = context.tokens[i + 1].c_str();
    }
    request.operation = CmdOperation::Read;
    request.value = context.argument_count;
    request.data = context.argument_pointers.data();
    return STATUS_SUCCESS;
}

EStatus CService::HandleString(CCommandRequest& request, CommandContext& context)
{
    if (!context.print_only) {
        if (context.argument_count > 1) {
            return CmdStatus::WrongArgumentCount;
        }
        if (context.argument_count == 1) {
            request.operation = CmdOperation::Write;
            request.SetText(context.tokens[1].c_str());
            return ExecuteCommand(request, context);
        }
        request.operation = CmdOperation::Read;
        request.value = 0;
        const EStatus status = ExecuteCommand(request, context);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    if (request.value != 0) {
        *context.reply << ServiceTextOf(request.value);
    }
    return STATUS_SUCCESS;
}

EStatus CService::ResolveTarget(const char* reference, std::uintptr_t& address, std::uint8_t& type,
                                bool& read_permission)
{
    const std::vector<std::string> parts = SplitAt(reference != nullptr ? reference : "", '.', false);
    if (parts.size() < 2 || parts.size() > 4) {
        return CmdStatus::DataTypeIncorrect;
    }
    // Only registered variables are reachable; a plain number is no name.
    if (std::isdigit(static_cast<unsigned char>(parts[0].empty() ? 'x' : parts[0][0])) != 0) {
        return CmdStatus::InvalidAddress;
    }
    const char* p[4] = {nullptr, nullptr, nullptr, nullptr};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        p[i] = parts[i].c_str();
    }
    const EStatus status = CDebugVariable::ResolveAddress(static_cast<std::uint32_t>(parts.size()), p[0], p[1], p[2],
                                                          p[3], address, type, read_permission);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    // An unknown type name after an element index leaves type 0 at the
    // variable's own address: the keywords' alignment test refuses it.
    if (type == 0) {
        return STATUS_SUCCESS;
    }
    std::uint32_t size = CMemoryAccess::Size(type);
    if (size == 0) {
        size = CDebugVariable::TypeSize(type);
    }
    if (size == 0) {
        return CmdStatus::DataTypeIncorrect;
    }
    // The access must stay within the bytes of the variable it names.
    if (!CDebugVariable::IsRegisteredRange(address, size)) {
        return CmdStatus::InvalidAddress;
    }
    return STATUS_SUCCESS;
}

EStatus CService::HandleRegister(CCommandRequest& request, CommandContext& context)
{
    if (context.argument_count != 1) {
        return CmdStatus::WrongArgumentCount;
    }
    const std::string& text = context.tokens[1];
    if (text.size() > REGISTER_TEXT_MAX) {
        return CmdStatus::TooManyCharacters;
    }
    const std::vector<std::string> parts = SplitAt(text, ' ', true);
    if (parts.size() > 2) {
        return CmdStatus::WrongArgumentCount;
    }
    std::uintptr_t address = 0;
    std::uint8_t type = 0;
    bool read_permission = false;
    EStatus status = ResolveTarget(parts.empty() ? "" : parts[0].c_str(), address, type, read_permission);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (type > 32) {
        return CmdStatus::DataTypeIncorrect;
    }
    CDrvMemCommand::SetTarget(request, address, type, read_permission);
    const bool write = parts.size() == 2;
    if (write) {
        const char* value_text = parts[1].c_str();
        if (type == CDebugVariable::TYPE_DBL) {
            double d = 0.0;
            if (ParseDoubleText(value_text, d) != 0) {
                return CmdStatus::InvalidData;
            }
            request.value = std::bit_cast<std::uint64_t>(d);
        } else if (type == CDebugVariable::TYPE_FLT) {
            float f = 0.0F;
            if (ParseFloatText(value_text, f) != 0) {
                return CmdStatus::InvalidData;
            }
            request.value = std::bit_cast<std::uint32_t>(f);
        } else if (type == CDebugVariable::TYPE_U64) {
            std::uint64_t v = 0;
            if (ParseUInt64Text(0, value_text, v) != PARSE_INTEGER) {
                return CmdStatus::InvalidData;
            }
            request.value = v;
        } else {
            std::int64_t v = 0;
            if (ParseInt64Text(ATT_SIGNED, value_text, v) != PARSE_INTEGER) {
                return CmdStatus::InvalidData;
            }
            request.value = static_cast<std::uint64_t>(v);
        }
        request.operation = CmdOperation::Write;
    } else {
        request.operation = CmdOperation::Read;
        request.value = 0;
    }
    // Every store, floating ones included, goes through the keyword and its
    // role and alignment checks.
    status = ExecuteCommand(request, context);
    if (status != STATUS_SUCCESS || write) {
        return status;
    }
    CCharBuf& buffer = *context.reply;
    const std::uint64_t v = request.value;
    switch (type) {
    case 1: buffer << static_cast<std::int64_t>(static_cast<std::int8_t>(v)); break;
    case 2: buffer << static_cast<std::uint64_t>(static_cast<std::uint8_t>(v)); break;
    case 3: buffer << static_cast<std::int64_t>(static_cast<std::int16_t>(v)); break;
    case 4: buffer << static_cast<std::uint64_t>(static_cast<std::uint16_t>(v)); break;
    case 5: buffer << static_cast<std::int64_t>(static_cast<std::int32_t>(v)); break;
    case 6: buffer << static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)); break;
    case 7: buffer << static_cast<std::int64_t>(v); break;
    case 8: buffer << v; break;
    case 13:
        WriteText(buffer,
                  FormatDouble("%f", static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(v)))));
        break;
    case 14: WriteText(buffer, FormatDouble("%f", std::bit_cast<double>(v))); break;
    default: return CmdStatus::InvalidData;
    }
    return STATUS_SUCCESS;
}

void CService::PrintElementLabel(CCharBuf& buffer, const CCommand& command, std::uint16_t index, std::uint16_t first)
{
    if (!command.GetElementLabels().empty() && index >= first) {
        buffer << command.GetElementLabel(static_cast<std::uint16_t>(index - first));
    }
}

void CService::PrintArrayElement(CCharBuf& buffer, const CCommand& command, std::uint64_t value, bool is_double)
{
    const std::uint64_t flags = command.GetFlags();
    if (is_double) {
        buffer << std::bit_cast<double>(value);
    } else if ((flags & ATT_FLOAT) != 0) {
        if ((flags & ATT_INT64) != 0 || (flags & ATT_SIGNED) != 0) {
            WriteText(buffer, (flags & ATT_SIGNED) != 0 ? FixedPoint3ToString(static_cast<std::int64_t>(value))
                                                        : UFixedPoint3ToString(value));
        } else {
            WriteText(buffer, FixedPoint3ToString32(static_cast<std::int32_t>(value)));
        }
    } else {
        buffer << static_cast<std::int64_t>(value);
    }
}

EStatus CService::HandleArray(CCommandRequest& request, CommandContext& context)
{
    CCommand& command = *context.command;
    const bool is_double = (command.GetFlags() & ATT_DOUBLE_IEEE) != 0;
    const bool is_text = (command.GetFlags() & ATT_STRING) != 0;
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    EStatus status = command.GetIndexRange(first, last);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    CCharBuf& buffer = *context.reply;
    const std::uint16_t id = command.GetId();
    const std::size_t n = context.argument_count + context.array_values.size();
    if (n == 0) {
        for (std::uint32_t index = first; index <= last; ++index) {
            request.id = id;
            request.operation = CmdOperation::Read;
            request.value = 0;
            request.argument = index;
            status = ExecuteCommand(request, context);
            if (status != STATUS_SUCCESS) {
                return status;
            }
            buffer << "[" << index << "] ";
            if (is_text) {
                buffer << ServiceTextOf(request.value);
            } else {
                PrintArrayElement(buffer, command, request.value, is_double);
            }
            PrintElementLabel(buffer, command, static_cast<std::uint16_t>(index), first);
            buffer << "\r\n";
        }
        return STATUS_SUCCESS;
    }
    const std::uint64_t index = request.argument;
    if (n == 1) {
        request.id = id;
        request.operation = CmdOperation::Read;
        request.value = 0;
        status = ExecuteCommand(request, context);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        if (is_text) {
            buffer << ServiceTextOf(request.value);
        } else {
            PrintArrayElement(buffer, command, request.value, is_double);
            PrintElementLabel(buffer, command, static_cast<std::uint16_t>(index), first);
        }
        return STATUS_SUCCESS;
    }
    if (index + context.array_values.size() - 1 > last) {
        return CmdStatus::InvalidIndex;
    }
    std::uint64_t current = index;
    for (const std::uint64_t value : context.array_values) {
        request.id = id;
        request.operation = CmdOperation::Write;
        request.value = value;
        request.argument = static_cast<std::uintptr_t>(current);
        status = ExecuteCommand(request, context);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        ++current;
    }
    return status;
}

EStatus CService::HandleStringArray(CCommandRequest& request, CommandContext& context)
{
    if (context.print_only) {
        if (request.value != 0) {
            *context.reply << ServiceTextOf(request.value);
        }
        return STATUS_SUCCESS;
    }
    return HandleArray(request, context);
}

EStatus CService::HandleDoubleArray(CCommandRequest& request, CommandContext& context)
{
    return HandleArray(request, context);
}

EStatus CService::HandleArrayAction(CCommandRequest& request, CommandContext& context)
{
    if (context.argument_count != 1) {
        return CmdStatus::WrongArgumentCount;
    }
    request.operation = CmdOperation::Write;
    request.value = 0;
    return ExecuteCommand(request, context);
}

EStatus CService::HandleArrayInfo(CCommandRequest& request, CommandContext& context)
{
    if (context.argument_count == 0) {
        request.operation = CmdOperation::ArrayData;
    } else if (context.argument_count == 1) {
        context.argument_pointers[0] = context.tokens[1].c_str();
        request.operation = CmdOperation::Read;
        request.value = 1;
        request.data = context.argument_pointers.data();
    } else {
        return CmdStatus::WrongArgumentCount;
    }
    return ExecuteCommand(request, context);
}

// ---------------------------------------------------------------- supervision

void CService::OnThreadMonitor(std::uint8_t action, const CId& instance, std::uint16_t keyword_id)
{
    if (action == MONITOR_ACTION_FAULT) {
        m_timeout.instance = instance.Get();
        m_timeout.id = keyword_id;
        m_timeout.timed_out = true;
    } else {
        m_timeout.timed_out = false;
    }
}

bool CService::CheckCommandTimeout(const CId& axis)
{
    if (!m_timeout.timed_out || m_timeout.instance != axis.Get()) {
        return false;
    }
    const char* name = "";
    if (m_commands != nullptr) {
        for (const CCommand* command : m_commands->GetInstances(m_timeout.id)) {
            if (command != nullptr && command != CEmptyCommand::Instance()) {
                name = command->GetName();
                break;
            }
        }
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Command %s timed out with ID %d", name,
            static_cast<int>(m_timeout.id));
    return true;
}

bool CService::IsListed(std::uint64_t flags) const
{
    const std::uint8_t level = GetRoleLevel();
    if ((flags & ATT_MAINTAINER) != 0 && level == 0) {
        return false;
    }
    if ((flags & ATT_SUPERUSER) != 0 && level != 3) {
        return false;
    }
    if ((flags & ATT_PRODUCTION) != 0 && level < 2) {
        return false;
    }
    if ((flags & (ATT_HIDDEN | ATT_EXCLUDED | ATT_NOLIST)) != 0) {
        return false;
    }
    if ((flags & ATT_FEEDBACK_PASSWORD) != 0 && m_feedback_protected) {
        return false;
    }
    if ((flags & ATT_ADMIN_ONLY) != 0 && !IsAdminUser()) {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- printing for others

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

EStatus CService::PrintMemoryValue(CCharBuf& buffer)
{
    const SMemoryState& state = m_memory;
    if (state.read_permit == 0 && GetRoleLevel() == 0) {
        return CmdStatus::InsufficientPrivilege;
    }
    if (state.type == 0) {
        return CmdStatus::DataTypeIncorrect;
    }
    if (state.type >= 9 && state.type <= 11) {
        return STATUS_SUCCESS;
    }
    const std::uint32_t size = state.type >= 32 ? state.type - 32U : CMemoryAccess::Size(state.type);
    if (size == 0) {
        return STATUS_SUCCESS;
    }
    if (!CDebugVariable::IsRegisteredRange(state.address, size) ||
        (state.type < 32 && !CMemoryAccess::IsAligned(state.address, state.type))) {
        return CmdStatus::InvalidAddress;
    }
    if (state.type >= 32) {
        buffer << "Raw dump:\r\n";
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(state.address);
        for (std::uint32_t i = 0; i < size; ++i) {
            char text[4];
            std::snprintf(text, sizeof(text), "%02x ", bytes[i]);
            buffer << text;
        }
        return STATUS_SUCCESS;
    }
    const std::uint64_t v = CMemoryAccess::Read(state.type, state.address);
    switch (state.type) {
    case 14: WriteText(buffer, FormatDouble("%lf", std::bit_cast<double>(v))); break;
    case 13:
        WriteText(buffer, FormatDouble("%f", static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(v)))));
        break;
    case 1:
    case 3:
    case 5:
    case 7: buffer << static_cast<std::int64_t>(v); break;
    default: buffer << v; break;
    }
    return STATUS_SUCCESS;
}

// ---------------------------------------------------------------- interpreter keywords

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
    for (EStatus code = 1; code <= STATUS_ERROR_LIST_LAST; ++code) {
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
    EStatus first_failure = STATUS_SUCCESS;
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
                buffer << command->GetName() << " " << ErrorReplyText(status) << "\r\n";
                if (first_failure == STATUS_SUCCESS) {
                    first_failure = status;
                }
            }
        }
    }
    return first_failure;
}

std::string CService::ErrorReplyText(EStatus status)
{
    char text[300];
    std::snprintf(text, sizeof(text), "Error: [%04d] %s", static_cast<int>(status), CStatusMessage::GetText(status));
    return text;
}

EStatus CService::PrintDifference(CCommand& command, CCharBuf& buffer)
{
    const std::uint8_t code = command.GetDataType();
    const std::uint64_t flags = command.GetFlags();
    const char* name = command.GetName();
    auto number = [flags](std::uint64_t v) {
        return (flags & ATT_FLOAT) != 0 ? FixedPoint3ToString(static_cast<std::int64_t>(v))
                                        : std::to_string(static_cast<std::int64_t>(v));
    };
    auto same_text = [](std::uint64_t a, std::uint64_t b) {
        const char* ta = ServiceTextOf(a);
        const char* tb = ServiceTextOf(b);
        return std::strcmp(ta != nullptr ? ta : "", tb != nullptr ? tb : "") == 0;
    };
    auto text_of = [](std::uint64_t v) { return ServiceTextOf(v) != nullptr ? ServiceTextOf(v) : ""; };

    if (code == DataType::None || code == 11 || code >= 24) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "DIFVAR %s", name);
        return CmdStatus::UnknownDataType;
    }
    std::uint64_t value = 0;
    std::uint64_t deflt = 0;
    if (code == DataType::Text) {
        EStatus status = command.GetValue(value);
        if (status == STATUS_SUCCESS) {
            status = command.GetDefaultValue(deflt);
        }
        if (status != STATUS_SUCCESS) {
            return status;
        }
        if (!same_text(value, deflt)) {
            buffer << name << " " << text_of(value) << " (" << text_of(deflt) << ")\r\n";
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
            status = command.GetValue(value, index);
            if (status == STATUS_SUCCESS) {
                status = command.GetDefaultValue(deflt, index);
            }
            if (status != STATUS_SUCCESS) {
                return status;
            }
            std::string shown;
            std::string shown_default;
            bool differs = false;
            if (code == DataType::ArrayText) {
                differs = !same_text(value, deflt);
                shown = text_of(value);
                shown_default = text_of(deflt);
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
    EStatus status = command.GetValue(value);
    if (status == STATUS_SUCCESS) {
        status = command.GetDefaultValue(deflt);
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const CExpected<bool> is_default = command.IsDefault();
    const bool differs = is_default.HasValue() ? !is_default.Value() : value != deflt;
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
    // one (a block model's table of length 0) has no element to read.
    if (!whole_array) {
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
        const char* text = ServiceTextOf(value);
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
            const char* text = ServiceTextOf(value);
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

EStatus CService::CrashTest(const char* text)
{
    // digits, blanks, a word of letters, digits or underscores, optional blanks
    if (text == nullptr) {
        return CmdStatus::WrongArgumentCount;
    }
    const char* p = text;
    const char* digits = p;
    while (std::isdigit(static_cast<unsigned char>(*p)) != 0) {
        ++p;
    }
    const std::string mode_text(digits, p);
    if (mode_text.empty() || *p != ' ') {
        return CmdStatus::WrongArgumentCount;
    }
    while (*p == ' ') {
        ++p;
    }
    const char* word_start = p;
    while (std::isalnum(static_cast<unsigned char>(*p)) != 0 || *p == '_') {
        ++p;
    }
    const std::string word(word_start, p);
    while (*p == ' ') {
        ++p;
    }
    if (word.empty() || *p != '\0') {
        return CmdStatus::WrongArgumentCount;
    }
    if (word != m_crash_word) {
        return STATUS_PASSWORD_PROTECTED;
    }
    const unsigned long long mode = std::strtoull(mode_text.c_str(), nullptr, 0);
    switch (mode) {
    case 2:
    case 17: return STATUS_SUCCESS;
    case 5:
    case 6: {
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        if (!CDebugVariable::Find("CWatchdog", mode == 5 ? "watchdog_4kHz_counter" : "watchdog_1kHz_counter",
                                  address, type)) {
            return CmdStatus::InvalidData;
        }
        // Keeping the service thread busy for good would leave "stop" and
        // "exit" waiting for ever; this mode is not offered.
        return CmdStatus::WrongArgument;
    }
    case 15: throw AssertException(SOURCE_PATH, 1143);
    case 16: throw std::runtime_error("Test exception");
    default:
        // Mode 4 (service watchdog crash) never returns either: not offered.
        return CmdStatus::WrongArgument;
    }
}

EStatus CService::PrintMemList(CCharBuf& buffer)
{
    CDebugVariable::PrintList(buffer);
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
        return SERVICE_STATUS_NOT_FOUND;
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
        return SERVICE_STATUS_NOT_FOUND;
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
            return STATUS_HELP_USAGE;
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
                buffer << "\r\nDefault = " << ServiceTextOf(v);
            }
        } else if (status == STATUS_SUCCESS) {
            buffer << "\r\nDefault = " << limit_text(v);
        }
    }
    const std::uint64_t no_actual = ATT_REGISTER | ATT_ARRAY | ATT_INFO | ATT_ACTION | ATT_WRITEONLY | ATT_NO_RETURN_VALUE;
    if (with_actual_value && ((flags & no_actual) == 0 || index_given)) {
        buffer << "\r\nActual value = ";
        if (is_array) {
            context.argument_count = 1;
            context.array_values.clear();
            request.id = command.GetId();
            request.argument = index;
            (this->*context.handler)(request, context);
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
            CCommandRequest values;
            values.id = command.GetId();
            values.operation = CmdOperation::EnumTexts;
            values.output = &buffer;
            command.Execute(values);
        }
    }
    if (command.GetExtendedTimeout() != 0) {
        buffer << "\r\nExtended timeout = " << static_cast<std::uint32_t>(command.GetExtendedTimeout()) << " [s]";
    }
    return STATUS_SUCCESS;
}
