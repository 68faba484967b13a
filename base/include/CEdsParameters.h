// Typed hardware-description parameters: a name, a type code of the binary
// parameter-file format and a current value (with a range for numbers). The
// description sets and groups hold them as members, hand them the records of a
// description file or a keyword text, and read their value bytes back to write
// or print them.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "EStatus.h"
#include "ParameterFileTypes.h"

static_assert(std::endian::native == std::endian::little, "value bytes are exposed in place, little-endian");

class CEdsParameter
{
public:
    static constexpr std::uint32_t NAME_SIZE = 64;

    virtual ~CEdsParameter() = default;
    CEdsParameter(const CEdsParameter&) = delete;
    CEdsParameter& operator=(const CEdsParameter&) = delete;

    // Offers one value: 0 stored; 1 type code or byte count does not fit; 4
    // above the maximum; 6 below the minimum. Any failure keeps the value.
    virtual EStatus SetFromRecord(std::uint8_t type, std::uint16_t byte_count, const std::uint8_t* data) = 0;
    // The value bytes, little-endian, GetSize() of them.
    virtual const std::uint8_t* GetValuePtr() const = 0;
    virtual std::uint16_t GetSize() const = 0;
    virtual std::int32_t GetType() const { return m_type; }

    const char* GetName() const { return m_name; }

protected:
    CEdsParameter(const char* name, std::int32_t type);

    // "Invalid %s, type = %d length = %d" at level Error; answers 1.
    EStatus RefuseShape(std::uint8_t type, std::uint16_t byte_count) const;

    char m_name[NAME_SIZE] = {};
    std::int32_t m_type;
};

// A number of type T with its range; comparisons in T.
template <typename T, std::uint8_t TypeCode>
class CEdsParameterNumber : public CEdsParameter
{
public:
    CEdsParameterNumber(const char* name, T value, T minimum, T maximum)
        : CEdsParameter(name, TypeCode), m_value(value), m_minimum(minimum), m_maximum(maximum)
    {
    }

    EStatus SetFromRecord(std::uint8_t type, std::uint16_t byte_count, const std::uint8_t* data) override;
    const std::uint8_t* GetValuePtr() const override { return reinterpret_cast<const std::uint8_t*>(&m_value); }
    std::uint16_t GetSize() const override { return sizeof(T); }

    T GetValue() const { return m_value; }
    T GetMinimum() const { return m_minimum; }
    T GetMaximum() const { return m_maximum; }

protected:
    T m_value;
    T m_minimum;
    T m_maximum;
};

extern template class CEdsParameterNumber<std::uint8_t, ParamType::U8>;
extern template class CEdsParameterNumber<std::uint16_t, ParamType::U16>;
extern template class CEdsParameterNumber<std::uint32_t, ParamType::U32>;
extern template class CEdsParameterNumber<std::int32_t, ParamType::S32>;
extern template class CEdsParameterNumber<std::uint64_t, ParamType::U64>;
extern template class CEdsParameterNumber<double, ParamType::Double>;

class CEdsParameterU8 : public CEdsParameterNumber<std::uint8_t, ParamType::U8>
{
    using CEdsParameterNumber::CEdsParameterNumber;
};
class CEdsParameterU16 : public CEdsParameterNumber<std::uint16_t, ParamType::U16>
{
    using CEdsParameterNumber::CEdsParameterNumber;
};
class CEdsParameterU32 : public CEdsParameterNumber<std::uint32_t, ParamType::U32>
{
    using CEdsParameterNumber::CEdsParameterNumber;
};
class CEdsParameterS32 : public CEdsParameterNumber<std::int32_t, ParamType::S32>
{
    using CEdsParameterNumber::CEdsParameterNumber;
};
class CEdsParameterU64 : public CEdsParameterNumber<std::uint64_t, ParamType::U64>
{
    using CEdsParameterNumber::CEdsParameterNumber;
};
class CEdsParameterDouble : public CEdsParameterNumber<double, ParamType::Double>
{
    using CEdsParameterNumber::CEdsParameterNumber;
};

// A text of at most capacity - 1 characters and its NUL.
class CEdsParameterString : public CEdsParameter
{
public:
    // The default must be shorter than the capacity.
    CEdsParameterString(const char* name, const char* default_text, std::uint16_t capacity);

    EStatus SetFromRecord(std::uint8_t type, std::uint16_t byte_count, const std::uint8_t* data) override;
    const std::uint8_t* GetValuePtr() const override { return reinterpret_cast<const std::uint8_t*>(m_text.get()); }
    std::uint16_t GetSize() const override;

    const char* GetText() const { return m_text.get(); }
    std::uint16_t GetCapacity() const { return m_capacity; }

private:
    std::unique_ptr<char[]> m_text;
    std::uint16_t m_capacity;
};

// A list of integers whose length is fixed at construction; a record must
// give every element.
template <typename T>
class CEdsParameterIntegerArray : public CEdsParameter
{
public:
    CEdsParameterIntegerArray(const char* name, std::int32_t type, std::size_t count)
        : CEdsParameter(name, type), m_values(count, T{})
    {
    }

    EStatus SetFromRecord(std::uint8_t type, std::uint16_t byte_count, const std::uint8_t* data) override;
    const std::uint8_t* GetValuePtr() const override { return reinterpret_cast<const std::uint8_t*>(m_values.data()); }
    std::uint16_t GetSize() const override { return static_cast<std::uint16_t>(m_values.size() * sizeof(T)); }

    const std::vector<T>& GetValues() const { return m_values; }

private:
    std::vector<T> m_values;
};

extern template class CEdsParameterIntegerArray<std::uint8_t>;

// Eight unsigned bytes.
class CEdsParameterU8Array : public CEdsParameterIntegerArray<std::uint8_t>
{
public:
    explicit CEdsParameterU8Array(const char* name) : CEdsParameterIntegerArray(name, ParamType::U8, 8) {}
};

// A MAC address in the low 48 bits; written and read as 6 bytes, least
// significant first. Keeps the numeric code of its base in its type field
// but reports type 1.
class CEdsParameterMacAddress : public CEdsParameterU64
{
public:
    CEdsParameterMacAddress(const char* name, std::uint64_t value) : CEdsParameterU64(name, value, 0, ~0ULL) {}

    EStatus SetFromRecord(std::uint8_t type, std::uint16_t byte_count, const std::uint8_t* data) override;
    std::uint16_t GetSize() const override { return 6; }
    std::int32_t GetType() const override { return ParamType::MacAddress; }
};

// A byte that, once the drive is operational, can only be set back to 0:
// every record then stores 0 and succeeds.
class CEdsParameterU8UpdateOnlyToZero : public CEdsParameterU8
{
public:
    using CEdsParameterU8::CEdsParameterU8;
    EStatus SetFromRecord(std::uint8_t type, std::uint16_t byte_count, const std::uint8_t* data) override;
};
