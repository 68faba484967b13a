// The request record of a keyword's execute operation: what to do, the value
// in or out, the element index or argument text, who asks, and where text
// output goes. Addresses travel in pointer-sized fields.
#pragma once

#include <cstdint>

#include "CmdHndlDataTypes.h"

class CCharBuf;

// Operation codes of a request.
namespace CmdOperation {
inline constexpr std::uint8_t None = 0;
inline constexpr std::uint8_t Read = 1;          // value in user units
inline constexpr std::uint8_t Write = 2;         // user units, blocked and limits checks
inline constexpr std::uint8_t ReadInternal = 3;  // internal units
inline constexpr std::uint8_t WriteInternal = 4; // internal units, no limits check
inline constexpr std::uint8_t Maximum = 5;
inline constexpr std::uint8_t Minimum = 6;
inline constexpr std::uint8_t Default = 7;
inline constexpr std::uint8_t ValueList = 8;
inline constexpr std::uint8_t Help = 9;
inline constexpr std::uint8_t ArrayData = 10;
inline constexpr std::uint8_t EnumTexts = 11;
}  // namespace CmdOperation

struct CCommandRequest
{
    std::uint16_t id = 0;
    std::uint8_t operation = 0;
    // Integer (zero- or sign-extended), IEEE double bits, or a text pointer.
    // For list answers (operations 8, 10, 11) and Info arguments: the count.
    std::uint64_t value = 0;
    // Element index of an array keyword (low 16 bits), or a pointer to the
    // argument text.
    std::uintptr_t argument = 0;
    std::uint16_t requester = CmdRequester::Interpreter;
    std::uint64_t value2 = 0;
    std::uint8_t flag = 0;
    CCharBuf* output = nullptr;
    // Address part of a list answer (value list, array data) or of the Info
    // keywords' argument texts; the count stays in `value`.
    const void* data = nullptr;

    // The largest element index: an array's element is the argument's low 16 bits.
    static constexpr std::uint32_t MAX_INDEX = 0xFFFFU;
    std::uint16_t GetIndex() const { return static_cast<std::uint16_t>(argument & MAX_INDEX); }

    void SetText(const char* text) { value = CCommandValue::From(text); }
    const char* GetText() const { return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(value)); }

    void SetDouble(double v) { value = CCommandValue::From(v); }
    double GetDouble() const { return CCommandValue(value).ToDouble(); }

    // A list answer: the count in the low 32 bits of the value, the address in `data`.
    void SetList(std::uint32_t count, const void* address)
    {
        value = count;
        data = address;
    }
    std::uint32_t GetListCount() const { return static_cast<std::uint32_t>(value); }
    const void* GetListAddress() const { return data; }

    // The argument list of an information keyword or of an action that takes one.
    void SetInfo(const ObjectData::Info& info)
    {
        value = info.count;
        data = info.texts;
    }
    ObjectData::Info GetInfo() const
    {
        return ObjectData::Info{static_cast<std::uint16_t>(value & 0xFFFFU), static_cast<const char* const*>(data)};
    }

    void SetArgumentText(const char* text) { argument = reinterpret_cast<std::uintptr_t>(text); }
    const char* GetArgumentText() const { return reinterpret_cast<const char*>(argument); }
};
