// Info keywords: they print a text block of their owner into the request's
// output buffer (operation 1 only), in plain decimal number format.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "CCharBuf.h"
#include "CCommand.h"

template <typename C>
class CInfoCommand : public CCommand
{
public:
    using PrintFunction = std::function<EStatus(C*, CCharBuf&)>;

    CInfoCommand(std::uint16_t id, const char* name_pattern, C* owner, PrintFunction print)
        : CCommand(id, name_pattern, 1, ATT_INFO, 0, FieldbusDataType::Info), m_owner(owner), m_print(std::move(print))
    {
    }
    // An instance of a per-axis (or other instanced) keyword with attributes.
    CInfoCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance, C* owner, PrintFunction print,
                 std::uint64_t flags_low, std::uint32_t flags_high)
        : CCommand(id, name_pattern, instance, flags_low | ATT_INFO, flags_high, FieldbusDataType::Info), m_owner(owner),
          m_print(std::move(print))
    {
    }
    // The keyword owns its object and deletes it with itself.
    CInfoCommand(std::uint16_t id, const char* name_pattern, std::unique_ptr<C> owned, PrintFunction print,
                 std::uint16_t instance, std::uint64_t flags_low, std::uint32_t flags_high)
        : CCommand(id, name_pattern, instance, flags_low | ATT_INFO, flags_high, FieldbusDataType::Info),
          m_owner(owned.get()), m_owned(std::move(owned)), m_print(std::move(print))
    {
    }

    EStatus Execute(CCommandRequest& request) override
    {
        if (request.output == nullptr) {
            return request.operation != CmdOperation::Read ? CmdStatus::InvalidData
                   : (request.value & 0xFFFFU) != 0        ? CmdStatus::WrongArgumentCount
                                                           : CmdStatus::UnknownFault;
        }
        CCharBuf::CNumberFormatGuard decimal(*request.output, CCharBuf::kModeDecimal);
        if (request.operation != CmdOperation::Read) {
            return CmdStatus::InvalidData;
        }
        if ((request.value & 0xFFFFU) != 0) {
            return CmdStatus::WrongArgumentCount;
        }
        return m_print(m_owner, *request.output);
    }

private:
    C* m_owner;
    std::unique_ptr<C> m_owned;
    PrintFunction m_print;
};

// An Info keyword that takes arguments: the request's value holds their count
// (low 16 bits) and `data` an array of that many argument texts.
template <typename C>
class CInfoCommandWithArguments : public CCommand
{
public:
    using PrintFunction = std::function<EStatus(C*, CCharBuf&, std::uint16_t, const char* const*)>;

    CInfoCommandWithArguments(std::uint16_t id, const char* name_pattern, C* owner, PrintFunction print,
                              std::uint8_t least_arguments, std::uint8_t most_arguments, std::uint32_t flags_high = 0)
        : CCommand(id, name_pattern, 1, ATT_INFO, flags_high, FieldbusDataType::Info),
          m_owner(owner),
          m_print(std::move(print)),
          m_least(least_arguments),
          m_most(most_arguments)
    {
    }

    EStatus Execute(CCommandRequest& request) override
    {
        if (request.output == nullptr) {
            return request.operation != CmdOperation::Read ? CmdStatus::InvalidData : CmdStatus::UnknownFault;
        }
        CCharBuf::CNumberFormatGuard decimal(*request.output, CCharBuf::kModeDecimal);
        if (request.operation != CmdOperation::Read) {
            return CmdStatus::InvalidData;
        }
        const ObjectData::Info arguments = request.GetInfo();
        if (arguments.count < m_least || arguments.count > m_most) {
            return CmdStatus::WrongArgumentCount;
        }
        if (arguments.count != 0 && arguments.texts == nullptr) {
            return CmdStatus::WrongArgumentCount;
        }
        return m_print(m_owner, *request.output, arguments.count, arguments.texts);
    }

private:
    C* m_owner;
    PrintFunction m_print;
    std::uint8_t m_least;
    std::uint8_t m_most;
};

// An Info keyword whose print function also receives a stored argument.
template <typename C, typename A>
class CInfoCommandWithFuncArgs : public CCommand
{
public:
    using PrintFunction = std::function<EStatus(C*, CCharBuf&, A)>;

    CInfoCommandWithFuncArgs(std::uint16_t id, const char* name_pattern, std::uint16_t instance, C* owner,
                             PrintFunction print, A argument)
        : CCommand(id, name_pattern, instance, ATT_INFO, 0, FieldbusDataType::Info),
          m_owner(owner),
          m_print(std::move(print)),
          m_argument(argument)
    {
    }

    EStatus Execute(CCommandRequest& request) override
    {
        if (request.output == nullptr) {
            return request.operation != CmdOperation::Read ? CmdStatus::InvalidData
                   : (request.value & 0xFFFFU) != 0        ? CmdStatus::WrongArgumentCount
                                                           : CmdStatus::UnknownFault;
        }
        CCharBuf::CNumberFormatGuard decimal(*request.output, CCharBuf::kModeDecimal);
        if (request.operation != CmdOperation::Read) {
            return CmdStatus::InvalidData;
        }
        if ((request.value & 0xFFFFU) != 0) {
            return CmdStatus::WrongArgumentCount;
        }
        return m_print(m_owner, *request.output, m_argument);
    }

private:
    C* m_owner;
    PrintFunction m_print;
    A m_argument;
};
