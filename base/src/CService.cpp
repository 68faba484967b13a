// The line interpreter: parses one keyword line, checks the caller's access,
// converts the values, executes the keyword and writes the reply; also the
// interpreter's set-up, its own keywords' registration and the supervision of
// the running keyword.
#include "CService.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "AssertException.h"
#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CDrvMemAddrCommand.h"
#include "CDrvMemCommand.h"
#include "CDrvMemDataCommand.h"
#include "CEmptyCommand.h"
#include "CFeedbackPasswordCommand.h"
#include "CId.h"
#include "CDebugVariable.h"
#include "CInfoCommand.h"
#include "CMessageServiceObject.h"
#include "CReadFormatCommand.h"
#include "CReadOnlyCommand.h"
#include "CStatusMessage.h"
#include "CWriteOnlyCommand.h"
#include "CDriveUserManager.h"
#include "CmdStatus.h"
#include "Log.h"
#include "ServiceFormatting.h"
#include "Utilities.h"
#include "Zel/ZelCharBuf.h"

using namespace ServiceFormat;

namespace {


constexpr std::uint8_t MONITOR_ACTION_FAULT = 2;
// The id the interpreter's thread monitor reports under.
constexpr std::uint8_t SERVICE_MONITOR_ID = 7;
constexpr std::uint16_t ALIAS_TARGET_ID = 222;
// What ends every reply: CR LF and the prompt.
constexpr std::string_view REPLY_END = "\r\n-->";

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
    case PARSE_MINUS_NOT_ALLOWED: return CmdStatus::MinusNotAllowed;
    case PARSE_DECIMALS_CUT: return CmdStatus::TooManyDecimals;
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
        return CmdStatus::NoFloat;
    }
    if (result == PARSE_INTEGER && (flags & ATT_FLOAT) != 0) {
        // A decimal whole number is bounded by the parser; a hexadecimal one
        // is not, and thousandths that do not fit would wrap into another value.
        if (__builtin_mul_overflow(value, Value{1000}, &value)) {
            return CmdStatus::OutOfDataRange;
        }
    }
    out = static_cast<std::uint64_t>(value);
    return STATUS_SUCCESS;
}

// One numeric value of a keyword, single or array element: unsigned 64-bit
// keywords take the whole unsigned range, so that every value they show (a
// reading or a bound in large user units, past the signed range) is taken
// back as that value; all others are signed 64-bit.
EStatus ConvertNumber(std::uint64_t flags, const char* text, std::uint64_t& out)
{
    const bool is_unsigned64 = (flags & ATT_INT64) != 0 && (flags & ATT_SIGNED) == 0;
    return is_unsigned64 ? ConvertInteger<std::uint64_t>(flags, text, out)
                         : ConvertInteger<std::int64_t>(flags, text, out);
}

}  // namespace

std::string FixedPoint3ToString32(std::int32_t value)
{
    return FixedPoint3ToString(value);
}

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
    executed = false;
    command = nullptr;
    handler = nullptr;
}

CService::CService()
    // A keyword without an extended time-out has 5000 ms.
    : m_thread_monitor(5000, MONITOR_ACTION_FAULT, SERVICE_MONITOR_ID,
                       [this](std::uint8_t action, std::uint16_t instance, std::uint16_t keyword_id) {
                           OnThreadMonitor(action, CId(instance), keyword_id);
                       }),
      m_relock_word(RELOCK_WORD),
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
    list.RegisterCommand(new Info(CCommandList::AUTOMATIC_ID, "DRV.CONFIGCONFLICTLIST", this,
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
        const std::uint32_t timeout = extended != 0 ? extended * 1000U : m_thread_monitor.GetStandardTimeout();
        m_thread_monitor.Start(multiplier * timeout, command->GetInstance(), command->GetId());
        m_timeout.instance = command->GetInstance();
        m_timeout.id = command->GetId();
        status = CheckAccessAndDispatch(request, message->m_length, context);
        if (status == STATUS_SUCCESS && request.id != 0) {
            status = m_commands->GetCommandInstance(request.id, command->GetInstance())->Execute(request);
        }
        m_thread_monitor.Stop();
        for (const std::function<void()>& observer : m_line_observers) {
            observer();
        }
    }
    CCharBuf& reply = *context.reply;
    if (status != STATUS_SUCCESS && status != CmdStatus::EmptyLine) {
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
        status = length == 0 ? CmdStatus::EmptyLine : STATUS_SUCCESS;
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
        return CmdStatus::NotFound;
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
                return CmdStatus::NotFound;
            }
            CCommand* command = m_commands->GetCommandInstance(id, instance);
            if (command == nullptr) {
                return CmdStatus::NotFound;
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
    return keyword_known ? STATUS_SUCCESS : CmdStatus::NotFound;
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
    if ((command.GetFlags() & ATT_HIDDEN) != 0) {
        return CmdStatus::NotFound;
    }
    return CheckRoleRights(command);
}

EStatus CService::CheckRoleRights(const CCommand& command) const
{
    const std::uint64_t flags = command.GetFlags();
    const std::uint8_t level = GetRoleLevel();
    if ((flags & ATT_FEEDBACK_PASSWORD) != 0 && m_feedback_protected) {
        return CmdStatus::NotFound;
    }
    if ((flags & ATT_SUPERUSER) != 0 && level != 3) {
        return CmdStatus::NotFound;
    }
    if ((flags & ATT_PRODUCTION) != 0 && level < 2) {
        return CmdStatus::NotFound;
    }
    if ((flags & ATT_MAINTAINER) != 0 && level == 0) {
        return CmdStatus::InsufficientPrivilege;
    }
    // Admin-only keywords are only kept out of the listings of other users;
    // they answer for themselves who may run them ("Access denied.").
    return STATUS_SUCCESS;
}

EStatus CService::CheckAccessAndDispatch(CCommandRequest& request, std::uint32_t line_length, CommandContext& context)
{
    if (!context.found || context.command == nullptr || context.handler == nullptr ||
        (context.command->GetFlags() & ATT_HIDDEN) != 0) {
        return line_length == 0 ? CmdStatus::TooManyCharacters : CmdStatus::NotFound;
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
    return ConvertNumber(flags, text, request.value);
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
    // An element index has 16 bits: a larger one would reach another element.
    if (ParseInt64Text(flags, context.tokens[1].c_str(), index) != PARSE_INTEGER ||
        static_cast<std::uint64_t>(index) > CCommandRequest::MAX_INDEX) {
        return CmdStatus::InvalidIndex;
    }
    request.argument = static_cast<std::uintptr_t>(index);
    context.array_values.clear();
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
            const EStatus status = ConvertNumber(flags, text.c_str(), value);
            if (status != STATUS_SUCCESS) {
                return status;
            }
        }
        context.array_values.push_back(value);
    }
    return STATUS_SUCCESS;
}

EStatus CService::ExecuteCommand(CCommandRequest& request, CommandContext& context)
{
    CCommand* command = m_commands->GetCommandInstance(request.id, context.command->GetInstance());
    context.executed = true;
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
        buffer << TextOf(value);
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
        *context.reply << TextOf(request.value);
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
                buffer << TextOf(request.value);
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
            buffer << TextOf(request.value);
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
            *context.reply << TextOf(request.value);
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
    // The help has run the element's read, which wrote the element itself.
    if (context.print_only) {
        return STATUS_SUCCESS;
    }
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
    VRX_LOG_AT(3099, SOURCE_PATH, Log::Thread, Log::Error, "Command %s timed out with ID %d", name,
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

std::string CService::ErrorReplyText(EStatus status)
{
    char text[300];
    std::snprintf(text, sizeof(text), "Error: [%04d] %s", static_cast<int>(status), CStatusMessage::GetText(status));
    return text;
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
        return CmdStatus::PasswordProtected;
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
