// The object classes of the CoE object dictionary over the value type T:
// the typed layer (conversions and access flags), objects read through a
// getter or also written through setters and checked by a limits object, the
// ARRAY/RECORD header that presents a whole index to the protocol core, the
// PDO mapping header, the VISIBLE_STRING objects and the action objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "CActionCommandData.h"
#include "CCommand.h"
#include "CCommandLimits.h"
#include "CCommandRequest.h"
#include "CGetCommandData.h"
#include "CObject.h"
#include "CScaling.h"
#include "CSetCommandData.h"
#include "CmdHndlDataTypes.h"
#include "CmdStatus.h"

namespace CanOpen {

class CObjectDictionary;

// The integer an object value of type T travels as: an enumeration as its
// underlying type, anything else as itself.
template <typename T>
struct ObjectIntegerOf
{
    using type = T;
};
template <typename T>
    requires std::is_enum_v<T>
struct ObjectIntegerOf<T>
{
    using type = std::underlying_type_t<T>;
};
template <typename T>
using ObjectIntegerOfT = typename ObjectIntegerOf<T>::type;

// The entry type code of a value type; 0 for a type without one.
template <typename T>
constexpr std::uint8_t ObjectTypeCode()
{
    using I = ObjectIntegerOfT<T>;
    if constexpr (std::is_same_v<I, bool>) {
        return TYPE_BOOLEAN;
    } else if constexpr (std::is_same_v<I, std::uint8_t>) {
        return TYPE_UNSIGNED8;
    } else if constexpr (std::is_same_v<I, std::uint16_t>) {
        return TYPE_UNSIGNED16;
    } else if constexpr (std::is_same_v<I, std::uint32_t>) {
        return TYPE_UNSIGNED32;
    } else if constexpr (std::is_same_v<I, std::int8_t>) {
        return TYPE_INTEGER8;
    } else if constexpr (std::is_same_v<I, std::int16_t>) {
        return TYPE_INTEGER16;
    } else if constexpr (std::is_same_v<I, std::int32_t>) {
        return TYPE_INTEGER32;
    } else {
        return 0;
    }
}

// The typed layer. A plain CObjectT<T> keeps its value only in its entry,
// where the protocol core reads and writes it; its own reads answer 273 and
// its writes 7.
template <typename T>
class CObjectT : public CObject
{
public:
    using ValueType = T;
    using Integer = ObjectIntegerOfT<T>;
    static_assert(std::is_integral_v<Integer>, "a numeric object type");

    CObjectT(std::string name, std::uint16_t index, std::uint8_t sub_index, std::uint8_t object_code,
             std::uint8_t access, std::uint8_t pdo_mapping, std::uint8_t category, bool setting, bool backup)
        : CObject(std::move(name), index, sub_index, object_code, access, pdo_mapping, category, setting, backup)
    {
        m_access_flags |= FLAG_NUMERIC;
        switch (access) {
        case ACCESS_READ_ONLY: m_access_flags |= FLAG_READABLE; break;
        case ACCESS_WRITE_ONLY: m_access_flags |= FLAG_WRITABLE; break;
        case ACCESS_READ_WRITE: m_access_flags |= FLAG_READABLE | FLAG_WRITABLE; break;
        case ACCESS_CONSTANT: m_access_flags |= FLAG_READABLE | FLAG_CONSTANT; break;
        default: break;
        }
    }

    // The entry of a VAR: the value buffer and the default record hold
    // `initial`; `limits` (minimum, then maximum), when given, is copied as
    // the limits record, else InitLimits fills it. Called once after
    // construction, before the object goes into the dictionary.
    void InitEntry(T initial, const T* limits = nullptr)
        requires(ObjectTypeCode<T>() != 0)
    {
        ReleaseEntry();
        const Integer value = static_cast<Integer>(initial);
        m_entry.values = NewRecord(&value, 1);
        m_entry.index = m_index;
        m_entry.count = 1;
        m_entry.sub_entries = new CanCoreSubEntry[1];
        CanCoreSubEntry& first = m_entry.sub_entries[0];
        first.type_code = ObjectTypeCode<T>();
        first.access_flags = m_access_flags;
        first.limits_supplied = 0;
        first.default_value = NewRecord(&value, 1);
        if (limits != nullptr) {
            const Integer bounds[2] = {static_cast<Integer>(limits[0]), static_cast<Integer>(limits[1])};
            first.limits = NewRecord(bounds, 2);
            first.limits_supplied = 1;
        } else {
            const Integer bounds[2] = {};
            first.limits = NewRecord(bounds, 2);
            InitLimits();
        }
    }

    EStatus Write(const void* value) override { return WriteValue(Widen(Load(value))); }
    EStatus WriteRaw(const void* value) override { return WriteRawValue(Widen(Load(value))); }

    // ReadValue's value narrowed to T (a value outside T is an assertion).
    EStatus Read(void* value) override
    {
        std::int64_t wide = 0;
        const EStatus status = ReadValue(wide);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        const Integer narrowed = Narrow(wide);
        std::memcpy(value, &narrowed, sizeof(Integer));
        return STATUS_SUCCESS;
    }

    std::int64_t ValueFromBuffer(const std::uint8_t* buffer) const override { return Widen(Load(buffer)); }

    // Only a plain CObjectT<T> keeps its value in its entry alone; a derived
    // class reads or writes the value through its own operations.
    bool IsValueInEntryOnly() const override { return typeid(*this) == typeid(CObjectT); }

    // The entry's minimum and maximum (the limits record of sub-entry 0).
    Integer GetEntryMinimum() const { return LimitAt(0); }
    Integer GetEntryMaximum() const { return LimitAt(1); }

    // A 64-bit value as an Integer; outside the range of T an assertion.
    static Integer Narrow(std::int64_t value)
    {
        if constexpr (std::is_same_v<Integer, std::int64_t>) {
            return value;
        } else {
            return CCommandValue(static_cast<std::uint64_t>(value)).To<Integer>();
        }
    }
    static std::int64_t Widen(Integer value)
    {
        if constexpr (std::is_same_v<Integer, bool>) {
            return value ? 1 : 0;
        } else {
            return static_cast<std::int64_t>(value);
        }
    }

protected:
    // Stores the entry's minimum and maximum.
    void StoreLimits(Integer minimum, Integer maximum)
    {
        if (m_entry.sub_entries == nullptr || m_entry.sub_entries[0].limits == nullptr) {
            return;
        }
        const Integer bounds[2] = {minimum, maximum};
        std::memcpy(m_entry.sub_entries[0].limits, bounds, sizeof(bounds));
    }

    static constexpr Integer Lowest() { return std::numeric_limits<Integer>::lowest(); }
    static constexpr Integer Highest() { return std::numeric_limits<Integer>::max(); }

private:
    // A value of T at `address`; a bool is read as its byte, so that any
    // byte value stays defined and reaches the range checks as it is.
    static Integer Load(const void* address)
    {
        if constexpr (std::is_same_v<Integer, bool>) {
            std::uint8_t byte = 0;
            std::memcpy(&byte, address, 1);
            return byte != 0;
        } else {
            Integer value{};
            std::memcpy(&value, address, sizeof(Integer));
            return value;
        }
    }
    static std::uint8_t* NewRecord(const Integer* values, std::size_t count)
    {
        auto* record = new std::uint8_t[sizeof(Integer) * count]();
        std::memcpy(record, values, sizeof(Integer) * count);
        return record;
    }
    Integer LimitAt(std::size_t position) const
    {
        Integer value{};
        if (m_entry.sub_entries != nullptr && m_entry.sub_entries[0].limits != nullptr) {
            std::memcpy(&value, static_cast<const std::uint8_t*>(m_entry.sub_entries[0].limits) +
                                    position * sizeof(Integer),
                        sizeof(Integer));
        }
        return value;
    }
};

// An object read through a getter; writes answer 7.
template <typename T>
class CObjectReadOnlyT : public CObjectT<T>
{
public:
    CObjectReadOnlyT(std::string name, std::uint16_t index, std::uint8_t sub_index, std::uint8_t object_code,
                     std::uint8_t access, std::uint8_t pdo_mapping, std::uint8_t category, bool setting, bool backup,
                     std::shared_ptr<CGetCommandData> getter)
        : CObjectT<T>(std::move(name), index, sub_index, object_code, access, pdo_mapping, category, setting, backup),
          m_getter(std::move(getter))
    {
    }

    EStatus ReadValue(std::int64_t& value) const override
    {
        EStatus status = STATUS_SUCCESS;
        value = static_cast<std::int64_t>(m_getter->GetValueWithStatus(&status));
        return status;
    }

protected:
    std::shared_ptr<CGetCommandData> m_getter;
};

// An object read through a getter and written through a setter after the
// limits check, or through the second setter without it. The limits object
// also gives the entry its minimum and maximum.
template <typename T>
class CObjectReadWriteT : public CObjectT<T>
{
public:
    using Integer = typename CObjectT<T>::Integer;

    CObjectReadWriteT(std::string name, std::uint16_t index, std::uint8_t sub_index, std::uint8_t object_code,
                      std::uint8_t access, std::uint8_t pdo_mapping, std::uint8_t category, bool setting, bool backup,
                      std::shared_ptr<CGetCommandData> getter, std::shared_ptr<CSetCommandData> setter,
                      std::shared_ptr<CSetCommandData> second_setter, std::shared_ptr<CCommandLimits> limits)
        : CObjectT<T>(std::move(name), index, sub_index, object_code, access, pdo_mapping, category, setting, backup),
          m_getter(std::move(getter)),
          m_setter(std::move(setter)),
          m_second_setter(std::move(second_setter)),
          m_limits(std::move(limits))
    {
    }

    EStatus WriteValue(std::int64_t value) override
    {
        const std::uint64_t word = static_cast<std::uint64_t>(value);
        const EStatus status = m_limits->Check(word);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        CCommandRequest request;
        request.id = 0;
        request.operation = CmdOperation::None;
        request.value = word;
        request.argument = 0;
        request.requester = CmdRequester::Forwarded;
        request.flag = 0;
        return m_setter->Set(request);
    }

    EStatus WriteRawValue(std::int64_t value) override
    {
        return m_second_setter->SetValue(static_cast<std::uint64_t>(value));
    }

    EStatus ReadValue(std::int64_t& value) const override
    {
        EStatus status = STATUS_SUCCESS;
        value = static_cast<std::int64_t>(m_getter->GetValueWithStatus(&status));
        return status;
    }

    // The limits object's minimum and maximum; where it has none, the
    // extremes of T.
    void InitLimits() override
    {
        const Integer minimum = QueryLimit(CmdOperation::Minimum, this->Lowest());
        const Integer maximum = QueryLimit(CmdOperation::Maximum, this->Highest());
        this->StoreLimits(minimum, maximum);
    }

protected:
    Integer QueryLimit(std::uint8_t operation, Integer fallback) const
    {
        CCommandRequest request;
        request.operation = operation;
        request.requester = CmdRequester::Interpreter;
        if (m_limits->Query(request) != STATUS_SUCCESS) {
            return fallback;
        }
        return CObjectT<T>::Narrow(static_cast<std::int64_t>(request.value));
    }

    std::shared_ptr<CGetCommandData> m_getter;
    std::shared_ptr<CSetCommandData> m_setter;
    std::shared_ptr<CSetCommandData> m_second_setter;
    std::shared_ptr<CCommandLimits> m_limits;
};

// Checks of an object bound to a keyword with the attribute word `flags`
// (only for available keywords): the milli mode must suit the keyword's
// value form (813, 817); outside 0x6601-0x67FF and 0x6E01-0x6FFF a
// read-only keyword needs a read-only object (826) and a 32-bit float
// keyword is refused (831).
void CheckCommandObject(std::uint64_t flags, std::uint8_t milli_mode, std::uint16_t index, std::uint8_t access);
// A 32-bit float keyword cannot be scaled (the line is the class's).
void CheckScaledCommand(std::uint64_t flags, std::int32_t line);
// 113 for a keyword that is read-only and set automatically, else 0.
EStatus CheckCommandWritable(CCommand& command);
// Writes an internal value directly: one element of an array keyword (its
// status is not looked at: 0), else the whole keyword.
EStatus WriteCommandInternal(CCommand& command, std::uint16_t element_index, std::uint64_t internal);
// Reads the internal value directly (the element of an array keyword) and
// answers the keyword's status: a failed read gives no value.
EStatus ReadCommandInternal(CCommand& command, std::uint16_t element_index, std::uint64_t& internal);

// An object that reads and writes a keyword (one element of an array
// keyword) in the keyword's user units, with its limits and blocked checks.
// Milli mode 0 passes values unchanged, 1 has the fieldbus value in whole
// units of a thousandths or double keyword, 2 in thousandths of the
// keyword's unit.
template <typename T>
class CObjectCommandT : public CObjectT<T>
{
public:
    using Integer = typename CObjectT<T>::Integer;

    // The backup argument is ignored: the keyword's NV attribute decides.
    CObjectCommandT(std::string name, std::uint16_t index, std::uint8_t sub_index, std::uint8_t object_code,
                    std::uint8_t access, std::uint8_t pdo_mapping, std::uint8_t category, bool setting,
                    bool /*backup*/, CCommand& command, std::uint8_t milli_mode, std::uint16_t element_index)
        : CObjectT<T>(std::move(name), index, sub_index, object_code, access, pdo_mapping, category, setting,
                      (command.GetFlags() & ATT_NV) != 0),
          m_command(&command),
          m_element_index(element_index)
    {
        this->m_milli_mode = milli_mode;
        if (command.IsAvailable()) {
            CheckCommandObject(command.GetFlags(), milli_mode, index, access);
        }
    }

    std::string GetUnitText() const override { return "-"; }
    CCommand* GetCommand() const override { return m_command; }
    std::uint16_t GetElementIndex() const { return m_element_index; }

    EStatus WriteValue(std::int64_t value) override
    {
        const EStatus refused = CheckCommandWritable(*m_command);
        if (refused != STATUS_SUCCESS) {
            return refused;
        }
        CCommandRequest request;
        request.id = 0;
        request.operation = CmdOperation::Write;
        request.argument = m_element_index;
        request.requester = CmdRequester::Forwarded;
        request.flag = 0;
        if (IsDouble()) {
            double user = static_cast<double>(value);
            if (this->m_milli_mode == 2) {
                user /= 1000.0;
            }
            request.SetDouble(user);
        } else if (this->m_milli_mode == 1) {
            request.value = static_cast<std::uint64_t>(value) * 1000U;
        } else {
            request.value = static_cast<std::uint64_t>(CObjectT<T>::Widen(CObjectT<T>::Narrow(value)));
        }
        return m_command->Execute(request);
    }

    EStatus WriteRawValue(std::int64_t value) override
    {
        const EStatus refused = CheckCommandWritable(*m_command);
        if (refused != STATUS_SUCCESS) {
            return refused;
        }
        std::uint64_t internal = 0;
        if (IsDouble()) {
            double user = static_cast<double>(value);
            if (this->m_milli_mode == 2) {
                user /= 1000.0;
            }
            double converted = 0.0;
            (void)m_command->ToInternal(RoundToInt32(user), &converted);
            internal = CCommandValue::From(converted);
        } else {
            const std::int64_t user = this->m_milli_mode == 1
                                          ? static_cast<std::int64_t>(static_cast<std::uint64_t>(value) * 1000U)
                                          : value;
            std::int64_t converted = 0;
            (void)m_command->ToInternal(user, &converted);
            internal = static_cast<std::uint64_t>(converted);
        }
        return WriteCommandInternal(*m_command, m_element_index, internal);
    }

    EStatus ReadValue(std::int64_t& value) const override
    {
        CCommandRequest request;
        request.id = 0;
        request.operation = CmdOperation::Read;
        request.value = 0;
        request.argument = m_element_index;
        request.requester = CmdRequester::Interpreter;
        request.flag = 0;
        const EStatus status = m_command->Execute(request);
        if (IsDouble()) {
            double user = request.GetDouble();
            if (this->m_milli_mode == 2) {
                user *= 1000.0;
            }
            value = Truncate(RoundToInt32(user));
        } else if (this->m_milli_mode == 1) {
            value = RoundToInt32(static_cast<double>(static_cast<std::int64_t>(request.value)) / 1000.0);
        } else if (status == STATUS_SUCCESS) {
            value = CObjectT<T>::Widen(CObjectT<T>::Narrow(static_cast<std::int64_t>(request.value)));
        } else {
            value = static_cast<std::int64_t>(request.value);
        }
        return status;
    }

    // The full range of T.
    void InitLimits() override { this->StoreLimits(this->Lowest(), this->Highest()); }

private:
    bool IsDouble() const { return (m_command->GetFlags() & ATT_DOUBLE_IEEE) != 0; }
    // A rounded value brought to T without a range check: bool is any
    // non-zero value, narrower types keep their low bits.
    static std::int64_t Truncate(std::int32_t value)
    {
        if constexpr (std::is_same_v<Integer, bool>) {
            return value != 0 ? 1 : 0;
        } else {
            return static_cast<std::int64_t>(static_cast<Integer>(value));
        }
    }

    CCommand* m_command;
    std::uint16_t m_element_index;
};

// The low 32 bits of a scaled value, extended as T is: a signed type with
// its sign, an unsigned one with zeros (so UNSIGNED32 values above 2^31 stay
// readable).
template <typename T>
std::int64_t ScaledLow32(std::int64_t value)
{
    if constexpr (std::is_signed_v<ObjectIntegerOfT<T>>) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    } else {
        return static_cast<std::uint32_t>(value);
    }
}

// A read-only CiA 402 view of a keyword through a scale: the keyword's
// internal value converted to fieldbus units.
template <typename T>
class CObjectReadOnlyScaleT : public CObjectReadOnlyT<T>
{
public:
    static constexpr std::int32_t LINE_FLOAT = 706;

    CObjectReadOnlyScaleT(std::string name, std::uint16_t index, std::uint8_t sub_index, std::uint8_t object_code,
                          std::uint8_t access, std::uint8_t pdo_mapping, std::uint8_t category, bool setting,
                          const CScale& scale, CCommand& command, std::uint16_t element_index)
        : CObjectReadOnlyT<T>(std::move(name), index, sub_index, object_code, access, pdo_mapping, category,
                              setting, (command.GetFlags() & ATT_NV) != 0, nullptr),
          m_scale(&scale),
          m_command(&command),
          m_element_index(element_index)
    {
        if (command.IsAvailable()) {
            CheckScaledCommand(command.GetFlags(), LINE_FLOAT);
        }
    }

    std::string GetUnitText() const override { return m_scale->GetName(); }
    CCommand* GetCommand() const override { return m_command; }
    EStatus WriteValue(std::int64_t /*value*/) override { return CmdStatus::ReadOnly; }
    EStatus WriteRawValue(std::int64_t /*value*/) override { return CmdStatus::ReadOnly; }

    EStatus ReadValue(std::int64_t& value) const override
    {
        std::uint64_t internal = 0;
        const EStatus status = ReadCommandInternal(*m_command, m_element_index, internal);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        if ((m_command->GetFlags() & ATT_DOUBLE_IEEE) != 0) {
            value = RoundToInt64(m_scale->ToFieldbusFloat(CCommandValue(internal).ToDouble(), *m_command));
        } else {
            value = ScaledLow32<T>(m_scale->ToFieldbus(static_cast<std::int64_t>(internal), *m_command));
        }
        return STATUS_SUCCESS;
    }

    void InitLimits() override {}

private:
    const CScale* m_scale;
    CCommand* m_command;
    std::uint16_t m_element_index;
};

// A read-write CiA 402 view of a keyword through a scale. T is the fieldbus
// type that writes take, U the type of the entry and of reads.
template <typename T, typename U>
class CObjectReadWriteScaleT : public CObjectReadWriteT<U>
{
public:
    static constexpr std::int32_t LINE_FLOAT = 547;
    using FieldbusInteger = ObjectIntegerOfT<T>;

    CObjectReadWriteScaleT(std::string name, std::uint16_t index, std::uint8_t sub_index, std::uint8_t object_code,
                           std::uint8_t access, std::uint8_t pdo_mapping, std::uint8_t category, bool setting,
                           const CScale& scale, CCommand& command, std::uint16_t element_index,
                           std::shared_ptr<CCommandLimits> limits)
        : CObjectReadWriteT<U>(std::move(name), index, sub_index, object_code, access, pdo_mapping, category,
                               setting, (command.GetFlags() & ATT_NV) != 0, nullptr, nullptr, nullptr,
                               std::move(limits)),
          m_scale(&scale),
          m_command(&command),
          m_element_index(element_index)
    {
        if (command.IsAvailable()) {
            CheckScaledCommand(command.GetFlags(), LINE_FLOAT);
        }
    }

    std::string GetUnitText() const override { return m_scale->GetName(); }
    CCommand* GetCommand() const override { return m_command; }

    EStatus Write(const void* value) override { return WriteValue(LoadFieldbus(value)); }
    EStatus WriteRaw(const void* value) override { return WriteRawValue(LoadFieldbus(value)); }

    EStatus WriteValue(std::int64_t value) override
    {
        std::uint64_t internal = 0;
        const EStatus refused = ToInternal(value, internal);
        if (refused != STATUS_SUCCESS) {
            return refused;
        }
        CCommandRequest request;
        request.id = 0;
        request.operation = CmdOperation::Write;
        request.argument = m_element_index;
        request.requester = CmdRequester::Forwarded;
        request.flag = 0;
        if (IsDouble()) {
            std::int32_t user = 0;
            const EStatus status = m_command->ToUser(CCommandValue(internal).ToDouble(), &user);
            if (status != STATUS_SUCCESS) {
                return status;
            }
            request.SetDouble(user);
        } else {
            std::int64_t user = 0;
            const EStatus status = m_command->ToUser(static_cast<std::int64_t>(internal), &user);
            if (status != STATUS_SUCCESS) {
                return status;
            }
            request.value = static_cast<std::uint64_t>(user);
        }
        return m_command->Execute(request);
    }

    EStatus WriteRawValue(std::int64_t value) override
    {
        std::uint64_t internal = 0;
        const EStatus refused = ToInternal(value, internal);
        if (refused != STATUS_SUCCESS) {
            return refused;
        }
        return WriteCommandInternal(*m_command, m_element_index, internal);
    }

    EStatus ReadValue(std::int64_t& value) const override
    {
        std::uint64_t internal = 0;
        const EStatus status = ReadCommandInternal(*m_command, m_element_index, internal);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        if (IsDouble()) {
            value = ScaledLow32<T>(RoundToInt32(m_scale->ToFieldbusFloat(CCommandValue(internal).ToDouble(),
                                                                         *m_command)));
        } else {
            value = ScaledLow32<T>(m_scale->ToFieldbus(static_cast<std::int64_t>(internal), *m_command));
        }
        return STATUS_SUCCESS;
    }

    // The limits object's minimum and maximum, each of which must fit T.
    void InitLimits() override
    {
        const FieldbusInteger minimum = CCommandValue(this->m_limits->GetMinimum()).template To<FieldbusInteger>();
        const FieldbusInteger maximum = CCommandValue(this->m_limits->GetMaximum()).template To<FieldbusInteger>();
        this->StoreLimits(static_cast<typename CObjectT<U>::Integer>(minimum),
                          static_cast<typename CObjectT<U>::Integer>(maximum));
    }

private:
    bool IsDouble() const { return (m_command->GetFlags() & ATT_DOUBLE_IEEE) != 0; }
    static std::int64_t LoadFieldbus(const void* address)
    {
        FieldbusInteger value{};
        std::memcpy(&value, address, sizeof(value));
        return static_cast<std::int64_t>(value);
    }
    // The 113 rule, the range of T (an assertion outside it) and the
    // conversion to internal units (double bits for a double keyword).
    EStatus ToInternal(std::int64_t value, std::uint64_t& internal) const
    {
        const EStatus refused = CheckCommandWritable(*m_command);
        if (refused != STATUS_SUCCESS) {
            return refused;
        }
        const FieldbusInteger fitted = CCommandValue(static_cast<std::uint64_t>(value)).template To<FieldbusInteger>();
        if (IsDouble()) {
            internal = CCommandValue::From(m_scale->FromFieldbusFloat(static_cast<double>(fitted), *m_command));
        } else {
            internal = static_cast<std::uint64_t>(m_scale->FromFieldbus(fitted, *m_command));
        }
        return STATUS_SUCCESS;
    }

    const CScale* m_scale;
    CCommand* m_command;
    std::uint16_t m_element_index;
};

// A read-only object over a getter of the owning axis, converted by a scale
// (by the axis' converter when the scale uses the unit conversion).
template <typename T>
class CObjectReadOnlyScaleMemberFuncT : public CObjectReadOnlyT<T>
{
public:
    CObjectReadOnlyScaleMemberFuncT(std::string name, std::uint16_t index, std::uint8_t sub_index,
                                    std::uint8_t object_code, std::uint8_t access, std::uint8_t pdo_mapping,
                                    std::uint8_t category, bool setting, bool backup,
                                    std::shared_ptr<CGetCommandData> getter, const CScale& scale)
        : CObjectReadOnlyT<T>(std::move(name), index, sub_index, object_code, access, pdo_mapping, category,
                              setting, backup, std::move(getter)),
          m_scale(&scale)
    {
    }

    std::string GetUnitText() const override { return m_scale->GetName(); }

    EStatus ReadValue(std::int64_t& value) const override
    {
        EStatus status = STATUS_SUCCESS;
        const auto raw = static_cast<std::int64_t>(this->m_getter->GetValueWithStatus(&status));
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_scale->ToFieldbusAxis(raw)));
        return status;
    }

private:
    const CScale* m_scale;
};

// Sub-index 0 of an ARRAY or RECORD index, "Highest sub-index supported",
// which also presents the whole index to the protocol core: its entry holds
// a copy of every sub-object's sub-entry and the sub-objects' default values
// packed as the core reads them.
class CObjectNumElements : public CObjectT<std::uint8_t>
{
public:
    static constexpr const char* HEADER_PATH = "fieldbus/canopen/include/CObjectT";
    static constexpr const char* SUB_INDEX_0_NAME = "Highest sub-index supported";

    // Sub-index 0 named `sub_index_name`, not mappable, optional; the
    // creator initialises its entry with InitEntry(0).
    CObjectNumElements(std::string index_name, std::string sub_index_name, std::uint16_t index,
                       std::uint8_t object_code, std::uint8_t access);

    // Appends `object` at `sub_index`, which must be the next one. The
    // sub-object keeps its own records; the header's copy of its sub-entry
    // points into them. Answers 0; a wrong table is an assertion.
    EStatus AddSubIndex(CObject& object, std::uint8_t sub_index);

    // The count (highest sub-index).
    EStatus ReadValue(std::int64_t& value) const override;
    // 7 for a read-only header, 4 above 255, else the count is set.
    EStatus WriteValue(std::int64_t value) override;
    std::uint16_t GetTotalSize() const override { return static_cast<std::uint16_t>(m_total_size & 0xFFFFU); }

    const std::string& GetIndexName() const { return m_index_name; }
    std::uint8_t GetCount() const { return m_count; }
    std::uint32_t GetUsedBytes() const { return m_used_bytes; }
    std::uint32_t GetTotalBytes() const { return m_total_size; }
    std::uint16_t GetSubEntryCapacity() const { return m_sub_entry_capacity; }
    std::uint16_t GetValueCapacity() const { return m_value_capacity; }

private:
    void GrowSubEntries();
    void GrowValues(std::uint32_t needed);

    std::string m_index_name;
    std::uint8_t m_count = 0;
    std::uint32_t m_used_bytes = 1;
    std::uint32_t m_total_size = 2;
    // Wider than a sub-index: the array grows in steps of 8 past 255.
    std::uint16_t m_sub_entry_capacity = 1;
    std::uint16_t m_value_capacity = 0;
};

// The header of a PDO mapping index: its count is read and written through
// a getter and a setter, and its limits come from a limits object.
class CPdoMappingObject : public CObjectNumElements
{
public:
    CPdoMappingObject(std::string index_name, std::uint16_t index, std::uint8_t object_code,
                      std::shared_ptr<CGetCommandData> getter, std::shared_ptr<CSetCommandData> setter,
                      std::shared_ptr<CCommandLimits> limits);

    EStatus ReadValue(std::int64_t& value) const override;
    // The setter first (its refusal is answered unchanged), then the
    // header's own rules.
    EStatus WriteValue(std::int64_t value) override;
    void InitLimits() override;

private:
    std::shared_ptr<CGetCommandData> m_getter;
    std::shared_ptr<CSetCommandData> m_setter;
    std::shared_ptr<CCommandLimits> m_limits;
};

// A VISIBLE_STRING object of fixed length. It is never PDO-mappable and
// carries no numeric flag; its value travels as the address of its text.
template <>
class CObjectT<const char*> : public CObject
{
public:
    using ValueType = const char*;

    CObjectT(std::string name, std::uint16_t index, std::uint8_t sub_index, std::uint8_t object_code,
             std::uint8_t access, std::uint8_t pdo_mapping, std::uint8_t category, bool setting, bool backup);

    // A zeroed value buffer of `length` bytes, the string record {length,
    // length} as default and the limits {0, length}.
    void InitEntry(std::uint32_t length);

    // The text's address is the value.
    EStatus Write(const void* value) override;
    // `value` is the address of a variable holding the text's address.
    EStatus WriteRaw(const void* value) override;
    // Copies the text into `value`, always the whole fixed length: the
    // meaningful bytes (TextBytes), then zero bytes. A null text is an
    // assertion.
    EStatus Read(void* value) override;
    // How many of the at most `length` bytes at `text` belong to the value:
    // a text ends at its first zero byte, nothing past it is read. A value
    // that is a binary record of the fixed length overrides it.
    virtual std::size_t TextBytes(const char* text, std::size_t length) const;
    // The text address stored at the start of `buffer`.
    std::int64_t ValueFromBuffer(const std::uint8_t* buffer) const override;
    // A plain text object keeps its text in its entry alone.
    bool IsValueInEntryOnly() const override { return typeid(*this) == typeid(CObjectT); }
};

class CObjectReadOnlyString : public CObjectT<const char*>
{
public:
    CObjectReadOnlyString(std::string name, std::uint16_t index, std::uint8_t sub_index, std::uint8_t object_code,
                          std::uint8_t access, std::uint8_t pdo_mapping, std::uint8_t category, bool setting,
                          bool backup, std::shared_ptr<CGetCommandData> getter);

    // The getter's text address and status.
    EStatus ReadValue(std::int64_t& value) const override;
    bool IsString() const override { return true; }

private:
    std::shared_ptr<CGetCommandData> m_getter;
};

class CObjectReadWriteString : public CObjectT<const char*>
{
public:
    CObjectReadWriteString(std::string name, std::uint16_t index, std::uint8_t sub_index, std::uint8_t object_code,
                           std::uint8_t access, std::uint8_t pdo_mapping, std::uint8_t category, bool setting,
                           bool backup, std::shared_ptr<CGetCommandData> getter,
                           std::shared_ptr<CSetCommandData> setter);

    // The text at `value` goes to the setter.
    EStatus Write(const void* value) override;
    // The getter's text address and status.
    EStatus ReadValue(std::int64_t& value) const override;
    bool IsString() const override { return true; }

private:
    std::shared_ptr<CGetCommandData> m_getter;
    std::shared_ptr<CSetCommandData> m_setter;
};

// A write-only UNSIGNED32 object whose write runs a keyword's action; the
// value written is ignored.
class CObjectAction : public CObjectT<std::uint32_t>
{
public:
    CObjectAction(std::string name, std::uint16_t index, std::uint8_t sub_index, std::uint8_t object_code,
                  std::uint8_t access, std::uint8_t pdo_mapping, std::uint8_t category, bool setting, bool backup,
                  std::shared_ptr<CActionCommandData> action, std::shared_ptr<CCommandLimits> limits);

    // The action's status.
    EStatus WriteValue(std::int64_t value) override;
    EStatus WriteRawValue(std::int64_t /*value*/) override { return CmdStatus::ReadOnly; }
    EStatus ReadValue(std::int64_t& /*value*/) const override { return CmdStatus::WriteOnly; }
    // The limits object's minimum and maximum.
    void InitLimits() override;

protected:
    std::shared_ptr<CActionCommandData> m_action;
    std::shared_ptr<CCommandLimits> m_limits;
};

// An action object that runs the action of one element of an array keyword.
class CObjectActionArray : public CObjectAction
{
public:
    CObjectActionArray(std::string name, std::uint16_t index, std::uint8_t sub_index, std::uint8_t object_code,
                       std::uint8_t access, std::uint8_t pdo_mapping, std::uint8_t category, bool setting,
                       bool backup, std::shared_ptr<CActionCommandData> action, std::shared_ptr<CCommandLimits> limits,
                       std::uint16_t element_index);

    EStatus WriteValue(std::int64_t value) override;

private:
    std::uint16_t m_element_index;
};

// The header of an ARRAY index: read-only, "Highest sub-index supported",
// default 0, inserted; the insert's result.
std::uint16_t AddArrayHeader(CObjectDictionary& dictionary, const std::string& index_name, std::uint16_t index);
// A PDO mapping header (ARRAY) with the given write state, its limits taken
// from `limits`, inserted; the insert's result.
std::uint16_t AddPdoMappingObject(std::uint16_t index, std::shared_ptr<CGetCommandData> getter,
                                  std::shared_ptr<CSetCommandData> setter, std::shared_ptr<CCommandLimits> limits,
                                  std::uint8_t write_state, CObjectDictionary& dictionary,
                                  const std::string& index_name);
// A PDO mapping entry: index << 16 | sub-index << 8 | bit length.
constexpr std::uint32_t MakePdoMappingValue(std::uint16_t index, std::uint8_t sub_index, std::uint8_t bit_length)
{
    return (static_cast<std::uint32_t>(index) << 16) | (static_cast<std::uint32_t>(sub_index) << 8) | bit_length;
}
// "Allowed value " and n in decimal.
std::string MakeAllowedValueName(std::uint8_t n);

}  // namespace CanOpen
