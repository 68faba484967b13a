// The memory-access keywords of the interpreter: a registered debug variable
// named in a line (DRV.MEM) or selected beforehand (DRV.MEMADDR, DRV.MEMDATA)
// is resolved, checked against its bytes and read or written.
#include "CService.h"

#include <bit>
#include <cctype>
#include <cstdio>

#include "CCharBuf.h"
#include "CCommand.h"
#include "CDebugVariable.h"
#include "CDrvMemCommand.h"
#include "CMemoryAccess.h"
#include "CmdStatus.h"
#include "ServiceFormatting.h"
#include "Utilities.h"

using namespace ServiceFormat;

namespace {

constexpr std::size_t REGISTER_TEXT_MAX = 127;

}  // namespace

EStatus CService::ResolveReference(const char* reference, bool names_only, std::uintptr_t& address,
                                   std::uint8_t& type, bool& read_permission)
{
    const std::vector<std::string> parts = SplitAt(reference != nullptr ? reference : "", '.', false);
    if (parts.size() < 2 || parts.size() > 4) {
        return CmdStatus::DataTypeIncorrect;
    }
    if (names_only && std::isdigit(static_cast<unsigned char>(parts[0].empty() ? 'x' : parts[0][0])) != 0) {
        return CmdStatus::InvalidAddress;
    }
    const char* p[4] = {nullptr, nullptr, nullptr, nullptr};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        p[i] = parts[i].c_str();
    }
    return CDebugVariable::ResolveAddress(static_cast<std::uint32_t>(parts.size()), p[0], p[1], p[2], p[3], address,
                                          type, read_permission);
}

EStatus CService::ResolveTarget(const char* reference, std::uintptr_t& address, std::uint8_t& type,
                                bool& read_permission)
{
    // Only registered variables are reachable; a plain number is no name.
    const EStatus status = ResolveReference(reference, true, address, type, read_permission);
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
    // DRV.MEM reaches this program's own memory, so only registered variables;
    // the other register keywords address a board's registers, where a
    // number with a type name is the register's address.
    const char* reference = parts.empty() ? "" : parts[0].c_str();
    const bool drive_memory = context.command != nullptr && context.command->GetId() == CDrvMemCommand::ID;
    EStatus status = drive_memory ? ResolveTarget(reference, address, type, read_permission)
                                  : ResolveReference(reference, false, address, type, read_permission);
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

EStatus CService::PrintMemList(CCharBuf& buffer)
{
    CDebugVariable::PrintList(buffer);
    return STATUS_SUCCESS;
}
