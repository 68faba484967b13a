#include "Tessaform/CTessaformDataObserverSetter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "AssertException.h"
#include "CmdStatus.h"

namespace Tessaform {

namespace {

// A floating value truncated toward zero into a signed integer of type I;
// values beyond its range saturate at its bounds and NaN gives 0.
template <typename I>
I TruncSaturated(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double upper = -static_cast<double>(std::numeric_limits<I>::min());
    if (value >= upper) {
        return std::numeric_limits<I>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<I>::min())) {
        return std::numeric_limits<I>::min();
    }
    return static_cast<I>(value);
}

// A floating value into an integer cell of type C.
template <typename C>
C TessaformDataObserverSetterFromFloating(double value)
{
    if constexpr (sizeof(C) <= 2) {
        return static_cast<C>(TruncSaturated<std::int32_t>(value));
    } else if constexpr (std::is_same_v<C, std::int32_t>) {
        return TruncSaturated<std::int32_t>(value);
    } else if constexpr (std::is_same_v<C, std::uint32_t>) {
        return static_cast<C>(TruncSaturated<std::int64_t>(value));
    } else if constexpr (std::is_same_v<C, std::int64_t>) {
        return TruncSaturated<std::int64_t>(value);
    } else {
        constexpr double two63 = 9223372036854775808.0;
        if (value >= two63) {
            if (value >= 2.0 * two63) {
                return std::numeric_limits<std::uint64_t>::max();
            }
            return static_cast<std::uint64_t>(TruncSaturated<std::int64_t>(value - two63)) | (1ULL << 63);
        }
        return static_cast<std::uint64_t>(TruncSaturated<std::int64_t>(value));
    }
}

// One keyword value of type K as a cell value of type C.
template <typename K, typename C>
C Convert(K value)
{
    if constexpr (std::is_same_v<K, C>) {
        return value;
    } else if constexpr (std::is_floating_point_v<C>) {
        if constexpr (std::is_same_v<C, float> && sizeof(K) == 8 && std::is_integral_v<K>) {
            return static_cast<float>(static_cast<double>(value));
        } else {
            return static_cast<C>(value);
        }
    } else if constexpr (std::is_floating_point_v<K>) {
        return TessaformDataObserverSetterFromFloating<C>(static_cast<double>(value));
    } else {
        // Between integers: the low bits, sign- or zero-extended by the
        // keyword's type.
        return static_cast<C>(value);
    }
}

template <typename K>
K TessaformDataObserverSetterRead(const UObjectData& value)
{
    K result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

template <typename K, typename C>
void StoreScalar(void* cell, UObjectData value, std::uint16_t, std::int32_t)
{
    const C converted = Convert<K, C>(TessaformDataObserverSetterRead<K>(value));
    std::memcpy(cell, &converted, sizeof converted);
}

template <typename E>
void StoreElement(void* cell, UObjectData value, std::uint16_t index, std::int32_t count)
{
    if (static_cast<std::int32_t>(index) < count) {
        const E element = TessaformDataObserverSetterRead<E>(value);
        std::memcpy(static_cast<std::uint8_t*>(cell) + std::size_t{index} * sizeof(E), &element, sizeof element);
    }
}

template <typename K>
CTessaformDataObserverSetter::StoreFunction SelectScalar(std::uint8_t cell_type)
{
    switch (cell_type) {
    case DataType::S8: return &StoreScalar<K, std::int8_t>;
    case DataType::U8: return &StoreScalar<K, std::uint8_t>;
    case DataType::S16: return &StoreScalar<K, std::int16_t>;
    case DataType::U16: return &StoreScalar<K, std::uint16_t>;
    case DataType::S32: return &StoreScalar<K, std::int32_t>;
    case DataType::U32: return &StoreScalar<K, std::uint32_t>;
    case DataType::S64: return &StoreScalar<K, std::int64_t>;
    case DataType::U64: return &StoreScalar<K, std::uint64_t>;
    case DataType::Float: return &StoreScalar<K, float>;
    case DataType::Double: return &StoreScalar<K, double>;
    default: return nullptr;
    }
}

bool IsScalarType(std::uint8_t code)
{
    return (code >= DataType::S8 && code <= DataType::U64) || code == DataType::Float || code == DataType::Double;
}

// The cell type an array keyword's elements need; 0 for other keywords.
std::uint8_t ArrayElementType(std::uint8_t code)
{
    switch (code) {
    case DataType::ArrayS8: return DataType::S8;
    case DataType::ArrayU8: return DataType::U8;
    case DataType::ArrayS16: return DataType::S16;
    case DataType::ArrayU16: return DataType::U16;
    case DataType::ArrayS32: return DataType::S32;
    case DataType::ArrayU32: return DataType::U32;
    case DataType::ArrayS64: return DataType::S64;
    case DataType::ArrayU64: return DataType::U64;
    case DataType::ArrayDouble: return DataType::Double;
    default: return 0;
    }
}

void DoNothing(void*, UObjectData, std::uint16_t, std::int32_t) {}

}  // namespace

// The translate functions: one indirect call per write stores into every
// target and, in the reconfiguring variant, runs the callbacks.
struct CTranslate
{
    using Observer = CTessaformDataObserverSetter;

    static void Nothing(Observer&, UObjectData, CIndex) {}

    template <typename K, typename C, bool Reconfigure>
    static void Scalar(Observer& observer, UObjectData value, CIndex)
    {
        const C converted = Convert<K, C>(TessaformDataObserverSetterRead<K>(value));
        for (const Observer::STarget& target : observer.m_targets) {
            std::memcpy(target.cell, &converted, sizeof converted);
        }
        if constexpr (Reconfigure) {
            observer.RunCallbacks();
        }
    }

    template <typename E, bool Reconfigure>
    static void Elements(Observer& observer, UObjectData value, CIndex index)
    {
        const std::uint16_t element = index.Get();
        if (static_cast<std::int32_t>(element) < observer.m_element_count) {
            const E stored = TessaformDataObserverSetterRead<E>(value);
            for (const Observer::STarget& target : observer.m_targets) {
                std::memcpy(static_cast<std::uint8_t*>(target.cell) + std::size_t{element} * sizeof(E), &stored,
                            sizeof stored);
            }
        }
        if constexpr (Reconfigure) {
            observer.RunCallbacks();
        }
    }

    template <bool Reconfigure>
    static void Mixed(Observer& observer, UObjectData value, CIndex index)
    {
        const std::uint16_t element = index.Get();
        for (const Observer::STarget& target : observer.m_targets) {
            target.store(target.cell, value, element, observer.m_element_count);
        }
        if constexpr (Reconfigure) {
            observer.RunCallbacks();
        }
    }

    template <typename K, bool R>
    static Observer::TranslateFunction ForScalar(std::uint8_t cell_type)
    {
        switch (cell_type) {
        case DataType::S8: return &Scalar<K, std::int8_t, R>;
        case DataType::U8: return &Scalar<K, std::uint8_t, R>;
        case DataType::S16: return &Scalar<K, std::int16_t, R>;
        case DataType::U16: return &Scalar<K, std::uint16_t, R>;
        case DataType::S32: return &Scalar<K, std::int32_t, R>;
        case DataType::U32: return &Scalar<K, std::uint32_t, R>;
        case DataType::S64: return &Scalar<K, std::int64_t, R>;
        case DataType::U64: return &Scalar<K, std::uint64_t, R>;
        case DataType::Float: return &Scalar<K, float, R>;
        case DataType::Double: return &Scalar<K, double, R>;
        default: return nullptr;
        }
    }

    // The function of a pair whose targets all share one conversion.
    template <bool R>
    static Observer::TranslateFunction ForPair(std::uint8_t data_type, std::uint8_t cell_type)
    {
        switch (data_type) {
        case DataType::S8: return ForScalar<std::int8_t, R>(cell_type);
        case DataType::U8: return ForScalar<std::uint8_t, R>(cell_type);
        case DataType::S16: return ForScalar<std::int16_t, R>(cell_type);
        case DataType::U16: return ForScalar<std::uint16_t, R>(cell_type);
        case DataType::S32: return ForScalar<std::int32_t, R>(cell_type);
        case DataType::U32: return ForScalar<std::uint32_t, R>(cell_type);
        case DataType::S64: return ForScalar<std::int64_t, R>(cell_type);
        case DataType::U64: return ForScalar<std::uint64_t, R>(cell_type);
        case DataType::Float: return ForScalar<float, R>(cell_type);
        case DataType::Double: return ForScalar<double, R>(cell_type);
        case DataType::ArrayS8:
        case DataType::ArrayU8: return &Elements<std::uint8_t, R>;
        case DataType::ArrayS16:
        case DataType::ArrayU16: return &Elements<std::uint16_t, R>;
        case DataType::ArrayS32:
        case DataType::ArrayU32: return &Elements<std::uint32_t, R>;
        default: return &Elements<std::uint64_t, R>;
        }
    }
};

CTessaformDataObserverSetter::StoreFunction CTessaformDataObserverSetter::SelectStore(std::uint8_t data_type,
                                                                                     std::uint8_t cell_type)
{
    switch (data_type) {
    case DataType::S8: return SelectScalar<std::int8_t>(cell_type);
    case DataType::U8: return SelectScalar<std::uint8_t>(cell_type);
    case DataType::S16: return SelectScalar<std::int16_t>(cell_type);
    case DataType::U16: return SelectScalar<std::uint16_t>(cell_type);
    case DataType::S32: return SelectScalar<std::int32_t>(cell_type);
    case DataType::U32: return SelectScalar<std::uint32_t>(cell_type);
    case DataType::S64: return SelectScalar<std::int64_t>(cell_type);
    case DataType::U64: return SelectScalar<std::uint64_t>(cell_type);
    case DataType::Float: return SelectScalar<float>(cell_type);
    case DataType::Double: return SelectScalar<double>(cell_type);
    default: break;
    }
    if (ArrayElementType(data_type) == 0 || ArrayElementType(data_type) != cell_type) {
        return nullptr;
    }
    switch (data_type) {
    case DataType::ArrayS8:
    case DataType::ArrayU8: return &StoreElement<std::uint8_t>;
    case DataType::ArrayS16:
    case DataType::ArrayU16: return &StoreElement<std::uint16_t>;
    case DataType::ArrayS32:
    case DataType::ArrayU32: return &StoreElement<std::uint32_t>;
    default: return &StoreElement<std::uint64_t>;
    }
}

CTessaformDataObserverSetter::CTessaformDataObserverSetter(std::uint8_t data_type)
    : m_data_type(data_type), m_translate_function(&CTranslate::Nothing)
{
}

CTessaformDataObserverSetter::~CTessaformDataObserverSetter() = default;

void CTessaformDataObserverSetter::AddTarget(void* cell, std::uint8_t signal_type,
                                             std::function<void(void*)> callback, void* argument)
{
    if (m_signal_type == 0) {
        m_signal_type = signal_type;
    }
    const std::uint8_t cell_type = signal_type != 0 ? signal_type : m_signal_type;
    // Until the pair is known good the target is recorded inert.
    m_targets.push_back({cell, cell_type, &DoNothing});
    if (callback && argument != nullptr) {
        m_write_callbacks.emplace_back(std::move(callback), argument);
        SetupTranslateFunction();
    } else {
        SetupTranslateFunctionNoReconfigure();
    }
}

void CTessaformDataObserverSetter::SetupTranslateFunction()
{
    const bool scalar = IsScalarType(m_data_type);
    const bool accepted = SelectStore(m_data_type, m_targets.back().type) != nullptr;
    VRX_ASSERT_AT(scalar || accepted, ASSERT_PATH, __LINE__);
    if (accepted) {
        InstallTranslateFunction(true);
    }
}

void CTessaformDataObserverSetter::SetupTranslateFunctionNoReconfigure()
{
    const bool scalar = IsScalarType(m_data_type);
    const bool accepted = SelectStore(m_data_type, m_targets.back().type) != nullptr;
    VRX_ASSERT_AT(scalar || accepted, ASSERT_PATH, __LINE__);
    if (accepted) {
        // Links that supplied a callback keep it running.
        InstallTranslateFunction(!m_write_callbacks.empty());
    }
}

void CTessaformDataObserverSetter::InstallTranslateFunction(bool reconfigure)
{
    // The newest target is recorded inert until its pair is accepted; it
    // takes its conversion here.
    STarget& newest = m_targets.back();
    newest.store = SelectStore(m_data_type, newest.type);
    const bool uniform = std::all_of(m_targets.begin(), m_targets.end(),
                                     [&](const STarget& target) { return target.store == newest.store; });
    if (uniform) {
        m_translate_function = reconfigure ? CTranslate::ForPair<true>(m_data_type, newest.type)
                                           : CTranslate::ForPair<false>(m_data_type, newest.type);
    } else {
        m_translate_function = reconfigure ? &CTranslate::Mixed<true> : &CTranslate::Mixed<false>;
    }
}

void CTessaformDataObserverSetter::RunCallbacks() const
{
    for (const auto& [function, argument] : m_write_callbacks) {
        function(argument);
    }
}

void CTessaformDataObserverSetter::OnDataWritten(UObjectData value, CIndex index)
{
    m_translate_function(*this, value, index);
}

EStatus CTessaformDataObserverSetter::SetIndexRange(std::uint16_t first, std::uint16_t last, void* old_cell,
                                                    void* new_cell)
{
    for (STarget& target : m_targets) {
        if (target.cell == old_cell) {
            target.cell = new_cell;
            m_element_count = static_cast<std::int32_t>(last) - static_cast<std::int32_t>(first) + 1;
            return STATUS_SUCCESS;
        }
    }
    return CmdStatus::DataNotFound;
}

}  // namespace Tessaform
