// Limits policies of the keywords: they check a value before it is written
// and answer maximum, minimum and value-list requests. Each reports the type
// bits of its value type, which the command templates merge into a keyword's
// attributes.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "CCommandRequest.h"
#include "CConvertCommandData.h"
#include "CmdHndlDataTypes.h"

// The widest bounds a keyword of doubles takes: -2^63 to 2^63, the range of
// a 64-bit integer value.
inline constexpr double DOUBLE_LIMITS_FULL_RANGE = 9223372036854775808.0;

class CCommandLimits
{
public:
    static constexpr const char* ASSERT_PATH = "base/include/CCommandLimits";

    virtual ~CCommandLimits() = default;
    // 0 when the value may be written, else the reason.
    virtual EStatus Check(const std::uint64_t& value) = 0;
    // Answers maximum (5), minimum (6) or value-list (8, 11) requests; 3 otherwise.
    virtual EStatus Query(CCommandRequest& request) = 0;
    virtual std::uint64_t GetTypeFlags() const = 0;
    virtual std::uint16_t GetMaxLength() const { return 0; }
    virtual void GetMax(std::uint64_t& value) = 0;
    virtual void GetMin(std::uint64_t& value) = 0;

    std::uint64_t GetMaximum()
    {
        std::uint64_t value = 0;
        GetMax(value);
        return value;
    }
    std::uint64_t GetMinimum()
    {
        std::uint64_t value = 0;
        GetMin(value);
        return value;
    }
};

template <typename T>
class CCommandLimitsT : public CCommandLimits
{
public:
    using ValueType = T;
    std::uint64_t GetTypeFlags() const override { return CmdTypeFlags<T>(); }
};

// Compares a value with inclusive bounds: 4 above, 6 below. Doubles compare as
// doubles and a NaN passes.
template <typename T>
EStatus CmdCheckMinMax(const std::uint64_t& raw, T minimum, T maximum)
{
    T value{};
    const EStatus status = CCommandValue(raw).TryTo(value);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if constexpr (std::is_enum_v<T>) {
        using I = CmdIntegerOfT<T>;
        if (static_cast<I>(value) > static_cast<I>(maximum)) {
            return CmdStatus::AboveMaximum;
        }
        if (static_cast<I>(value) < static_cast<I>(minimum)) {
            return CmdStatus::BelowMinimum;
        }
    } else {
        if (value > maximum) {
            return CmdStatus::AboveMaximum;
        }
        if (value < minimum) {
            return CmdStatus::BelowMinimum;
        }
    }
    return STATUS_SUCCESS;
}

// Limits with a minimum and a maximum; scaled keywords check user values
// against them through the converter.
template <typename T>
class ICommandLimitsMinMax : public CCommandLimitsT<T>
{
public:
    // Checks a value in user units (type TU) against the bounds converted to
    // user units: 4 above the maximum, 6 below the minimum, or the status of
    // the narrowing or of the converter. Double bounds are rounded to six
    // decimals first, so that a bound such as 0.1234567 admits 0.123457.
    template <typename TU>
    EStatus CheckUserValue(const std::uint64_t& value, CConvertCommandData& converter)
    {
        TU user{};
        EStatus status = CCommandValue(value).TryTo(user);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        TU maximum{};
        status = UserBound<TU>(true, converter, maximum);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        if (maximum < user) {
            return CmdStatus::AboveMaximum;
        }
        TU minimum{};
        status = UserBound<TU>(false, converter, minimum);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        if (user < minimum) {
            return CmdStatus::BelowMinimum;
        }
        return STATUS_SUCCESS;
    }

    // A user value that passed CheckUserValue, converted to internal units:
    // the bounds were rounded to the user unit, so the value may lie just past
    // an internal bound (the conversion back rounds the other way). It is that
    // bound, so that no value outside the limits is ever stored and the value
    // shown for the bound is taken back.
    void ClampToBounds(std::uint64_t& internal)
    {
        const EStatus status = this->Check(internal);
        if (status == CmdStatus::AboveMaximum) {
            this->GetMax(internal);
        } else if (status == CmdStatus::BelowMinimum) {
            this->GetMin(internal);
        }
    }

private:
    template <typename TU>
    EStatus UserBound(bool maximum, CConvertCommandData& converter, TU& bound)
    {
        std::uint64_t word = 0;
        if (maximum) {
            this->GetMax(word);
        } else {
            this->GetMin(word);
        }
        EStatus status = converter.ToUserInPlace(word);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        status = CCommandValue(word).TryTo(bound);
        if constexpr (std::is_floating_point_v<TU>) {
            bound = static_cast<TU>(std::round(static_cast<double>(bound) * 1000000.0) / 1000000.0);
        }
        return status;
    }
};

template <typename T>
class CCommandLimitsMinMax : public ICommandLimitsMinMax<T>
{
public:
    CCommandLimitsMinMax(T minimum, T maximum) : m_minimum(minimum), m_maximum(maximum)
    {
        VRX_ASSERT_AT(!(Less(maximum, minimum)), CCommandLimits::ASSERT_PATH, 163);
    }
    EStatus Check(const std::uint64_t& value) override { return CmdCheckMinMax<T>(value, m_minimum, m_maximum); }
    EStatus Query(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Maximum: request.value = CCommandValue::From<T>(m_maximum); return STATUS_SUCCESS;
        case CmdOperation::Minimum: request.value = CCommandValue::From<T>(m_minimum); return STATUS_SUCCESS;
        default: return CmdStatus::InvalidData;
        }
    }
    void GetMax(std::uint64_t& value) override { value = CCommandValue::From<T>(m_maximum); }
    void GetMin(std::uint64_t& value) override { value = CCommandValue::From<T>(m_minimum); }
    T GetMaxValue() const { return m_maximum; }
    T GetMinValue() const { return m_minimum; }

private:
    static bool Less(T a, T b)
    {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<CmdIntegerOfT<T>>(a) < static_cast<CmdIntegerOfT<T>>(b);
        } else {
            return a < b;
        }
    }

    T m_minimum;
    T m_maximum;
};

// Bounds read from the owner at every check.
template <typename C, typename T>
class CCommandLimitsMinMaxCallback : public ICommandLimitsMinMax<T>
{
public:
    using Function = std::function<T(C*)>;
    CCommandLimitsMinMaxCallback(C* owner, Function minimum, Function maximum)
        : m_owner(owner), m_minimum(std::move(minimum)), m_maximum(std::move(maximum))
    {
        VRX_ASSERT_AT(!(m_maximum(m_owner) < m_minimum(m_owner)), CCommandLimits::ASSERT_PATH, 192);
    }
    EStatus Check(const std::uint64_t& value) override
    {
        return CmdCheckMinMax<T>(value, m_minimum(m_owner), m_maximum(m_owner));
    }
    EStatus Query(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Maximum: GetMax(request.value); return STATUS_SUCCESS;
        case CmdOperation::Minimum: GetMin(request.value); return STATUS_SUCCESS;
        default: return CmdStatus::InvalidData;
        }
    }
    void GetMax(std::uint64_t& value) override { value = CCommandValue::From<T>(m_maximum(m_owner)); }
    void GetMin(std::uint64_t& value) override { value = CCommandValue::From<T>(m_minimum(m_owner)); }

private:
    C* m_owner;
    Function m_minimum;
    Function m_maximum;
};

// A list of allowed values (at most 255), kept sorted ascending in the order
// of T. Answers the value list with operations 8 and 11.
template <typename T>
class CCommandLimitsRange : public CCommandLimitsT<T>
{
public:
    static constexpr std::size_t MAX_VALUES = 255;

    CCommandLimitsRange(std::initializer_list<T> values) : CCommandLimitsRange(std::vector<T>(values)) {}
    explicit CCommandLimitsRange(std::vector<T> values)
    {
        VRX_ASSERT_AT(values.size() <= MAX_VALUES, CCommandLimits::ASSERT_PATH, 230);
        std::sort(values.begin(), values.end(), [](T a, T b) { return Key(a) < Key(b); });
        m_values.reserve(values.size());
        for (T v : values) {
            m_values.push_back(CCommandValue::From<T>(v));
        }
    }
    EStatus Check(const std::uint64_t& value) override
    {
        T narrowed{};
        if (CCommandValue(value).TryTo(narrowed) != STATUS_SUCCESS) {
            return CmdStatus::AboveMaximum;
        }
        const std::uint64_t word = CCommandValue::From<T>(narrowed);
        for (std::uint64_t allowed : m_values) {
            if (allowed == word) {
                return STATUS_SUCCESS;
            }
        }
        return CmdStatus::OutOfDataRange;
    }
    EStatus Query(CCommandRequest& request) override
    {
        if (request.operation == CmdOperation::ValueList || request.operation == CmdOperation::EnumTexts) {
            request.SetList(static_cast<std::uint32_t>(m_values.size()), m_values.data());
            return STATUS_SUCCESS;
        }
        return CmdStatus::InvalidData;
    }
    std::uint64_t GetTypeFlags() const override { return CmdTypeFlags<T>() | ATT_VALUE_LIST; }
    void GetMax(std::uint64_t& value) override { value = m_values.empty() ? 0 : m_values.back(); }
    void GetMin(std::uint64_t& value) override { value = m_values.empty() ? 0 : m_values.front(); }
    const std::vector<std::uint64_t>& GetValues() const { return m_values; }

private:
    static auto Key(T v)
    {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<CmdIntegerOfT<T>>(v);
        } else {
            return v;
        }
    }

    std::vector<std::uint64_t> m_values;
};

// The value list of a double keyword: every value is truncated toward zero
// to a whole number; a requested value is truncated the same way and must
// equal one of them (else 9). Answers the list as doubles, ascending.
template <>
class CCommandLimitsRange<double> : public CCommandLimitsT<double>
{
public:
    static constexpr std::size_t MAX_VALUES = 255;

    CCommandLimitsRange(std::initializer_list<double> values) : CCommandLimitsRange(std::vector<double>(values)) {}
    explicit CCommandLimitsRange(const std::vector<double>& values)
    {
        VRX_ASSERT_AT(values.size() <= MAX_VALUES, CCommandLimits::ASSERT_PATH, 230);
        for (double v : values) {
            m_whole.push_back(Truncate(v));
        }
        std::sort(m_whole.begin(), m_whole.end());
        for (std::int64_t v : m_whole) {
            m_values.push_back(CCommandValue::From<double>(static_cast<double>(v)));
        }
    }
    EStatus Check(const std::uint64_t& value) override
    {
        const std::int64_t requested = Truncate(std::bit_cast<double>(value));
        return std::find(m_whole.begin(), m_whole.end(), requested) != m_whole.end() ? STATUS_SUCCESS
                                                                                      : CmdStatus::OutOfDataRange;
    }
    EStatus Query(CCommandRequest& request) override
    {
        if (request.operation == CmdOperation::ValueList || request.operation == CmdOperation::EnumTexts) {
            request.SetList(static_cast<std::uint32_t>(m_values.size()), m_values.data());
            return STATUS_SUCCESS;
        }
        return CmdStatus::InvalidData;
    }
    std::uint64_t GetTypeFlags() const override { return ATT_VALUE_LIST | ATT_DOUBLE_IEEE; }
    std::uint16_t GetMaxLength() const override { return 0; }
    void GetMax(std::uint64_t& value) override { value = m_values.empty() ? 0 : m_values.back(); }
    void GetMin(std::uint64_t& value) override { value = m_values.empty() ? 0 : m_values.front(); }
    const std::vector<std::uint64_t>& GetValues() const { return m_values; }

private:
    // Toward zero; values beyond the 64-bit range and NaN saturate.
    static std::int64_t Truncate(double v)
    {
        if (std::isnan(v)) {
            return 0;
        }
        if (v >= 9223372036854775807.0) {
            return INT64_MAX;
        }
        if (v <= -9223372036854775808.0) {
            return INT64_MIN;
        }
        return static_cast<std::int64_t>(v);
    }

    std::vector<std::int64_t> m_whole;
    std::vector<std::uint64_t> m_values;
};

// Shared behaviour of the value lists that are fetched at every call (byte values).
template <typename T>
class CCommandLimitsRangeDynamic : public CCommandLimitsT<T>
{
public:
    EStatus Check(const std::uint64_t& value) override
    {
        if (value > 0xFFU) {
            return CmdStatus::AboveMaximum;
        }
        for (std::uint64_t allowed : Fetch()) {
            if (allowed == value) {
                return STATUS_SUCCESS;
            }
        }
        return CmdStatus::OutOfDataRange;
    }
    EStatus Query(CCommandRequest& request) override
    {
        if (request.operation != CmdOperation::ValueList) {
            return CmdStatus::InvalidData;
        }
        m_cache = Fetch();
        if (m_cache.size() > 255) {
            m_cache.resize(255);
        }
        request.SetList(static_cast<std::uint32_t>(m_cache.size()), m_cache.data());
        return STATUS_SUCCESS;
    }
    std::uint64_t GetTypeFlags() const override { return CmdTypeFlags<T>() | ATT_VALUE_LIST; }
    void GetMax(std::uint64_t& value) override
    {
        const auto list = Fetch();
        value = list.empty() ? 0 : list.back();
    }
    void GetMin(std::uint64_t& value) override
    {
        const auto list = Fetch();
        value = list.empty() ? 0 : list.front();
    }

protected:
    virtual std::vector<std::uint8_t> List() = 0;

private:
    std::vector<std::uint64_t> Fetch()
    {
        const std::vector<std::uint8_t> bytes = List();
        std::vector<std::uint64_t> words(bytes.begin(), bytes.end());
        std::sort(words.begin(), words.end());
        return words;
    }

    std::vector<std::uint64_t> m_cache;
};

template <typename C, typename T>
class CCommandLimitsRangeCallback : public CCommandLimitsRangeDynamic<T>
{
public:
    using Function = std::function<std::vector<std::uint8_t>(C*)>;
    CCommandLimitsRangeCallback(C* owner, Function function) : m_owner(owner), m_function(std::move(function)) {}

protected:
    std::vector<std::uint8_t> List() override { return m_function(m_owner); }

private:
    C* m_owner;
    Function m_function;
};

template <typename T>
class CCommandLimitsRangeStdFunc : public CCommandLimitsRangeDynamic<T>
{
public:
    using Function = std::function<std::vector<std::uint8_t>()>;
    explicit CCommandLimitsRangeStdFunc(Function function) : m_function(std::move(function)) {}

protected:
    std::vector<std::uint8_t> List() override { return m_function(); }

private:
    Function m_function;
};

// Text limits: a null text gives 1, a text longer than the maximum length 5.
template <typename T = const char*>
class CCommandLimitsCharData : public CCommandLimitsT<T>
{
public:
    explicit CCommandLimitsCharData(std::uint16_t max_length) : m_max_length(max_length) {}
    EStatus Check(const std::uint64_t& value) override
    {
        const char* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(value));
        if (text == nullptr) {
            return CmdStatus::UnknownFault;
        }
        if (strnlen(text, static_cast<std::size_t>(m_max_length) + 1) > m_max_length) {
            return CmdStatus::TooManyCharacters;
        }
        return STATUS_SUCCESS;
    }
    EStatus Query(CCommandRequest&) override { return CmdStatus::InvalidData; }
    std::uint64_t GetTypeFlags() const override { return ATT_STRING; }
    std::uint16_t GetMaxLength() const override { return m_max_length; }
    void GetMax(std::uint64_t& value) override { value = 0; }
    void GetMin(std::uint64_t& value) override { value = 0; }

private:
    std::uint16_t m_max_length;
};

// Forwards to the limits object the owner has in force now.
template <typename C, typename T>
class CCommandLimitsCallback : public CCommandLimitsT<T>
{
public:
    using Function = std::function<std::shared_ptr<CCommandLimits>(C*)>;
    CCommandLimitsCallback(C* owner, Function function) : m_owner(owner), m_function(std::move(function)) {}
    EStatus Check(const std::uint64_t& value) override
    {
        const auto limits = m_function(m_owner);
        return limits ? limits->Check(value) : CmdStatus::UnknownFault;
    }
    EStatus Query(CCommandRequest& request) override
    {
        m_current = m_function(m_owner);  // kept so that a value-list address stays valid
        return m_current ? m_current->Query(request) : CmdStatus::UnknownFault;
    }
    std::uint64_t GetTypeFlags() const override
    {
        const auto limits = m_function(m_owner);
        return limits ? limits->GetTypeFlags() : CmdTypeFlags<T>();
    }
    std::uint16_t GetMaxLength() const override { return 0; }
    void GetMax(std::uint64_t& value) override
    {
        const auto limits = m_function(m_owner);
        value = 0;
        if (limits) {
            limits->GetMax(value);
        }
    }
    void GetMin(std::uint64_t& value) override
    {
        const auto limits = m_function(m_owner);
        value = 0;
        if (limits) {
            limits->GetMin(value);
        }
    }

private:
    C* m_owner;
    Function m_function;
    std::shared_ptr<CCommandLimits> m_current;
};
