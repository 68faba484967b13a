// Shared vocabulary of the keyword framework: the attribute flags, the
// data-type codes, the status codes the framework answers, and the 64-bit
// command value with its widening and narrowing rules.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "AssertException.h"
#include "CmdStatus.h"
#include "EStatus.h"

// Attribute flags of a keyword. The word is 64 bits wide; the flags of the high
// 32-bit word are given here at their 64-bit position. Operations that take a
// "low word" accept a full 64-bit flag set, so callers may write
// ATT_NV | ATT_DOUBLE_IEEE in one argument.
inline constexpr std::uint64_t ATT_SIGNED = 0x1;
inline constexpr std::uint64_t ATT_INT8 = 0x2;
inline constexpr std::uint64_t ATT_INT16 = 0x4;
inline constexpr std::uint64_t ATT_INT32 = 0x8;
inline constexpr std::uint64_t ATT_INT64 = 0x10;
inline constexpr std::uint64_t ATT_FLOAT = 0x20;
inline constexpr std::uint64_t ATT_CUSTOM_HELP = 0x40;
inline constexpr std::uint64_t ATT_STRING = 0x80;
inline constexpr std::uint64_t ATT_TUNING = 0x100;  // listed among the tuning parameters
inline constexpr std::uint64_t ATT_VALUE_LIST = 0x200;
inline constexpr std::uint64_t ATT_WRITEONLY = 0x400;
inline constexpr std::uint64_t ATT_ACTION = 0x800;
inline constexpr std::uint64_t ATT_READONLY = 0x1000;
// The network settings (DRV.NAME, the IP keywords): the only keywords a
// restricted NV load, the restore of a drive in a fallback mode, takes.
inline constexpr std::uint64_t ATT_NET_0x2000 = 0x2000;
// A further bit of the network and identity settings (IP.MODE, the IP address
// keywords, DRV.TYPE, CANBUS.NODEID); nothing in the framework reads it.
inline constexpr std::uint64_t ATT_NET_0x4000 = 0x4000;
inline constexpr std::uint64_t ATT_IPADDRESS = 0x8000;
inline constexpr std::uint64_t ATT_NOT_SAVED = 0x10000;  // out of the NV save and listing
inline constexpr std::uint64_t ATT_EXCLUDED = ATT_NOT_SAVED;  // the interpreter's name: kept out of listings
inline constexpr std::uint64_t ATT_INFO = 0x20000;
inline constexpr std::uint64_t ATT_ENUM = 0x40000;
inline constexpr std::uint64_t ATT_AUTOSET = 0x100000;
inline constexpr std::uint64_t ATT_SETUP_REQUIRED = 0x200000;
inline constexpr std::uint64_t ATT_NV_LAST = 0x400000;
inline constexpr std::uint64_t ATT_ARRAY = 0x800000;
inline constexpr std::uint64_t ATT_HIDDEN = 0x4000000;
inline constexpr std::uint64_t ATT_NV = 0x8000000;
inline constexpr std::uint64_t ATT_RECORDABLE = 0x20000000;
inline constexpr std::uint64_t ATT_REGISTER = 0x40000000;
inline constexpr std::uint64_t ATT_GROUPED = 0x80000000;
inline constexpr std::uint64_t ATT_FLOAT_IEEE = 0x8ULL << 32;
inline constexpr std::uint64_t ATT_DOUBLE_IEEE = 0x10ULL << 32;
inline constexpr std::uint64_t ATT_NO_RETURN_VALUE = 0x20ULL << 32;
inline constexpr std::uint64_t ATT_NOLIST = 0x40ULL << 32;
inline constexpr std::uint64_t ATT_PRODUCTION = 0x80ULL << 32;
inline constexpr std::uint64_t ATT_MAINTAINER = 0x100ULL << 32;
inline constexpr std::uint64_t ATT_SUPERUSER = 0x200ULL << 32;
inline constexpr std::uint64_t ATT_FEEDBACK_PASSWORD = 0x400ULL << 32;
inline constexpr std::uint64_t ATT_ADMIN_ONLY = 0x800ULL << 32;

// Three of these flags as the separate 32-bit high attribute word that the
// keyword registrations take.
inline constexpr std::uint32_t ATT_HIGH_NOLIST = static_cast<std::uint32_t>(ATT_NOLIST >> 32);
inline constexpr std::uint32_t ATT_HIGH_PRODUCTION = static_cast<std::uint32_t>(ATT_PRODUCTION >> 32);
inline constexpr std::uint32_t ATT_HIGH_MAINTAINER = static_cast<std::uint32_t>(ATT_MAINTAINER >> 32);

// Bit 0x2 of the high word: the caller's attribute words are taken as given
// (plus the type bits of the value type) instead of being checked against the
// limits object.
inline constexpr std::uint64_t ATT_KEEP_CALLER_TYPE = 0x2ULL << 32;

// The type bits: low word 0xDF and high word 0x18.
inline constexpr std::uint64_t ATT_TYPE_MASK = 0xDFULL | (0x18ULL << 32);

// Joins a low and a high attribute word. The low argument may already carry
// high-word flags at their 64-bit position.
constexpr std::uint64_t JoinFlags(std::uint64_t low, std::uint32_t high)
{
    return low | (static_cast<std::uint64_t>(high) << 32);
}

// Data-type codes of a keyword (0 = none).
namespace DataType {
inline constexpr std::uint8_t None = 0;
inline constexpr std::uint8_t S8 = 1;
inline constexpr std::uint8_t U8 = 2;
inline constexpr std::uint8_t S16 = 3;
inline constexpr std::uint8_t U16 = 4;
inline constexpr std::uint8_t S32 = 5;
inline constexpr std::uint8_t U32 = 6;
inline constexpr std::uint8_t S64 = 7;
inline constexpr std::uint8_t U64 = 8;
inline constexpr std::uint8_t Text = 9;
inline constexpr std::uint8_t IpAddress = 10;
inline constexpr std::uint8_t ArrayS64 = 12;
inline constexpr std::uint8_t Float = 13;
inline constexpr std::uint8_t Double = 14;
inline constexpr std::uint8_t ArrayText = 15;
inline constexpr std::uint8_t ArrayDouble = 16;
inline constexpr std::uint8_t ArrayS8 = 17;
inline constexpr std::uint8_t ArrayU8 = 18;
inline constexpr std::uint8_t ArrayS16 = 19;
inline constexpr std::uint8_t ArrayU16 = 20;
inline constexpr std::uint8_t ArrayS32 = 21;
inline constexpr std::uint8_t ArrayU32 = 22;
inline constexpr std::uint8_t ArrayU64 = 23;
}  // namespace DataType

// Fieldbus data types of a keyword (CCommand::GetFieldbusType): how a
// fieldbus represents its value. The command list checks Integer, Position
// and Velocity to Acceleration16kHz at registration; the fieldbus's object
// dictionary reads the others.
namespace FieldbusDataType {
inline constexpr std::uint8_t None = 0;
inline constexpr std::uint8_t Integer = 1;
inline constexpr std::uint8_t Real = 2;                // thousandths or floating point
inline constexpr std::uint8_t Position = 3;            // AXIS keywords only
inline constexpr std::uint8_t FeedbackPosition = 4;    // in the units of a position feedback
inline constexpr std::uint8_t AxisPosition = 5;        // in the units of the scaled instance's axis
inline constexpr std::uint8_t Velocity = 6;
inline constexpr std::uint8_t TaskVelocity = 7;        // four times the velocity, as motion tasks hold it
inline constexpr std::uint8_t Acceleration = 8;
inline constexpr std::uint8_t Acceleration16kHz = 9;  // per 16 kHz sample
inline constexpr std::uint8_t Structure = 11;
inline constexpr std::uint8_t Info = 12;               // no value on the fieldbus: listings and texts
}  // namespace FieldbusDataType

// Requesters of a command request.
namespace CmdRequester {
inline constexpr std::uint16_t Interpreter = 1;
inline constexpr std::uint16_t Forwarded = 2;  // channel 1 and keyword-to-keyword forwarding
inline constexpr std::uint16_t ResetToDefault = 64;
}  // namespace CmdRequester

// Value-type traits. A text is a `const char*`; enumerations behave as the
// unsigned integer of their width; float travels as the bits of a double.
namespace ObjectData {
// The argument or result list of the information keywords: the count and the
// texts in command-line order. In a request it travels as the count in the
// value (low 16 bits) and the text array in `data`.
struct Info
{
    std::uint16_t count = 0;
    const char* const* texts = nullptr;
};
}  // namespace ObjectData

template <typename T>
inline constexpr bool IsCmdText = std::is_same_v<T, const char*>;

template <typename T>
struct CmdIntegerOf
{
    using type = T;
};
template <typename T>
    requires std::is_enum_v<T>
struct CmdIntegerOf<T>
{
    using type = std::make_unsigned_t<std::underlying_type_t<T>>;
};
template <typename T>
using CmdIntegerOfT = typename CmdIntegerOf<T>::type;

// The attribute bits of a value type (width, sign, IEEE, text).
template <typename T>
constexpr std::uint64_t CmdTypeFlags()
{
    if constexpr (std::is_same_v<T, bool>) {
        return ATT_INT8;
    } else if constexpr (std::is_same_v<T, double>) {
        return ATT_DOUBLE_IEEE;
    } else if constexpr (std::is_same_v<T, float>) {
        return ATT_FLOAT_IEEE;
    } else if constexpr (IsCmdText<T>) {
        return ATT_STRING;
    } else if constexpr (std::is_same_v<T, ObjectData::Info>) {
        // A list read by id only: the value is the address of the list.
        return 0;
    } else {
        using I = CmdIntegerOfT<T>;
        static_assert(std::is_integral_v<I>, "unsupported command value type");
        std::uint64_t bits = 0;
        switch (sizeof(I)) {
        case 1: bits = ATT_INT8; break;
        case 2: bits = ATT_INT16; break;
        case 4: bits = ATT_INT32; break;
        default: bits = ATT_INT64; break;
        }
        return std::is_signed_v<I> ? (bits | ATT_SIGNED) : bits;
    }
}

// The data-type code of a value type as the templates record it (enumerations 0).
template <typename T>
constexpr std::uint8_t CmdTypeCode()
{
    if constexpr (std::is_enum_v<T>) {
        return DataType::None;
    } else if constexpr (std::is_same_v<T, bool>) {
        return DataType::S8;
    } else if constexpr (std::is_same_v<T, double>) {
        return DataType::Double;
    } else if constexpr (std::is_same_v<T, float>) {
        return DataType::Float;
    } else if constexpr (IsCmdText<T>) {
        return DataType::Text;
    } else if constexpr (std::is_same_v<T, ObjectData::Info>) {
        return DataType::None;
    } else {
        static_assert(std::is_integral_v<T>, "unsupported command value type");
        constexpr bool s = std::is_signed_v<T>;
        switch (sizeof(T)) {
        case 1: return s ? DataType::S8 : DataType::U8;
        case 2: return s ? DataType::S16 : DataType::U16;
        case 4: return s ? DataType::S32 : DataType::U32;
        default: return s ? DataType::S64 : DataType::U64;
        }
    }
}

// The 64-bit command value. Integers travel zero- or sign-extended, double as
// its IEEE bit pattern (float widened to double), text as its pointer.
class CCommandValue
{
public:
    static constexpr const char* ASSERT_PATH = "base/include/CmdHndlDataTypes";
    static constexpr std::int32_t ASSERT_LINE = 453;

    CCommandValue() = default;
    explicit CCommandValue(std::uint64_t raw) : m_raw(raw) {}

    std::uint64_t GetRaw() const { return m_raw; }
    void SetRaw(std::uint64_t raw) { m_raw = raw; }

    // Widens a value of type T to the 64-bit word.
    template <typename T>
    static std::uint64_t From(T value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            return value ? 1U : 0U;
        } else if constexpr (std::is_same_v<T, double>) {
            return std::bit_cast<std::uint64_t>(value);
        } else if constexpr (std::is_same_v<T, float>) {
            return std::bit_cast<std::uint64_t>(static_cast<double>(value));
        } else if constexpr (std::is_pointer_v<T>) {
            return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value));
        } else if constexpr (std::is_enum_v<T>) {
            return static_cast<std::uint64_t>(static_cast<CmdIntegerOfT<T>>(value));
        } else if constexpr (std::is_signed_v<T>) {
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
        } else {
            return static_cast<std::uint64_t>(value);
        }
    }

    // Status form of the narrowing: 0 and the value, or 4 above / 6 below the
    // range of T. An unsigned T refuses every value that does not fit with 4.
    template <typename T>
    EStatus TryTo(T& out) const
    {
        const auto s = static_cast<std::int64_t>(m_raw);
        if constexpr (std::is_same_v<T, bool>) {
            if (s < 0) {
                return CmdStatus::BelowMinimum;
            }
            if (s > 1) {
                return CmdStatus::AboveMaximum;
            }
            out = (s == 1);
            return STATUS_SUCCESS;
        } else if constexpr (std::is_same_v<T, double>) {
            out = std::bit_cast<double>(m_raw);
            return STATUS_SUCCESS;
        } else if constexpr (std::is_same_v<T, float>) {
            out = static_cast<float>(std::bit_cast<double>(m_raw));
            return STATUS_SUCCESS;
        } else if constexpr (std::is_pointer_v<T>) {
            out = reinterpret_cast<T>(static_cast<std::uintptr_t>(m_raw));
            return STATUS_SUCCESS;
        } else {
            using I = CmdIntegerOfT<T>;
            if constexpr (std::is_signed_v<I>) {
                if (s > static_cast<std::int64_t>(std::numeric_limits<I>::max())) {
                    return CmdStatus::AboveMaximum;
                }
                if (s < static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
                    return CmdStatus::BelowMinimum;
                }
            } else {
                if (m_raw > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
                    return CmdStatus::AboveMaximum;
                }
            }
            out = static_cast<T>(static_cast<I>(m_raw));
            return STATUS_SUCCESS;
        }
    }

    // Asserting form of the narrowing.
    template <typename T>
    T To() const
    {
        T out{};
        if (TryTo(out) != STATUS_SUCCESS) {
            throw AssertException(ASSERT_PATH, ASSERT_LINE);
        }
        return out;
    }

    EStatus TryToBool(bool& v) const { return TryTo(v); }
    EStatus TryToInt8(std::int8_t& v) const { return TryTo(v); }
    EStatus TryToUInt8(std::uint8_t& v) const { return TryTo(v); }
    EStatus TryToInt16(std::int16_t& v) const { return TryTo(v); }
    EStatus TryToUInt16(std::uint16_t& v) const { return TryTo(v); }
    EStatus TryToInt32(std::int32_t& v) const { return TryTo(v); }
    EStatus TryToUInt32(std::uint32_t& v) const { return TryTo(v); }
    EStatus TryToInt64(std::int64_t& v) const { return TryTo(v); }
    EStatus TryToUInt64(std::uint64_t& v) const { return TryTo(v); }

    bool ToBool() const { return To<bool>(); }
    std::int8_t ToInt8() const { return To<std::int8_t>(); }
    std::uint8_t ToUInt8() const { return To<std::uint8_t>(); }
    std::int16_t ToInt16() const { return To<std::int16_t>(); }
    std::uint16_t ToUInt16() const { return To<std::uint16_t>(); }
    std::int32_t ToInt32() const { return To<std::int32_t>(); }
    std::uint32_t ToUInt32() const { return To<std::uint32_t>(); }
    std::int64_t ToInt64() const { return static_cast<std::int64_t>(m_raw); }
    std::uint64_t ToUInt64() const { return m_raw; }
    double ToDouble() const { return std::bit_cast<double>(m_raw); }

private:
    std::uint64_t m_raw = 0;
};

// Narrowing used by the setters' reference forms: asserting, except that a
// one-byte enumeration keeps the low byte unchecked.
template <typename T>
T CmdNarrowForSet(std::uint64_t raw)
{
    if constexpr (std::is_enum_v<T> && sizeof(T) == 1) {
        return static_cast<T>(static_cast<CmdIntegerOfT<T>>(raw & 0xFFU));
    } else {
        return CCommandValue(raw).To<T>();
    }
}

// Converts a bound (a limit given at construction) to the 64-bit word; a bound
// that does not fit its own type is impossible by construction.
template <typename T>
std::uint64_t CmdWiden(T value)
{
    return CCommandValue::From<T>(value);
}

// One keyword value in the member of the keyword's data type, or an address
// for array keywords; handed to data observers.
union UObjectData
{
    std::int8_t s8;
    std::uint8_t u8;
    std::int16_t s16;
    std::uint16_t u16;
    std::int32_t s32;
    std::uint32_t u32;
    std::int64_t s64;
    std::uint64_t u64;
    float f;
    double d;
    const void* address;
};

// Fills a zeroed UObjectData from a 64-bit command value by data-type code.
inline UObjectData MakeObjectData(std::uint64_t word, std::uint8_t code)
{
    UObjectData data{};
    data.u64 = 0;
    switch (code) {
    case DataType::S8: data.s8 = static_cast<std::int8_t>(word); break;
    case DataType::U8: data.u8 = static_cast<std::uint8_t>(word); break;
    case DataType::S16: data.s16 = static_cast<std::int16_t>(word); break;
    case DataType::U16: data.u16 = static_cast<std::uint16_t>(word); break;
    case DataType::S32: data.s32 = static_cast<std::int32_t>(word); break;
    case DataType::U32:
    case DataType::IpAddress: data.u32 = static_cast<std::uint32_t>(word); break;
    case DataType::Float: data.f = static_cast<float>(std::bit_cast<double>(word)); break;
    default: data.u64 = word; break;
    }
    return data;
}
