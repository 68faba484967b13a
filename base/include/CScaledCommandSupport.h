// What the scaled keywords share, which show and take values in user units
// while their getter, setter and limits work in internal units: the attribute
// type bits of the user type, the unit conversions of single values through
// the keyword's converter, and the base that holds the converter and answers
// the user-unit operations for the four scaled templates.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <memory>
#include <optional>
#include <utility>

#include "CCommand.h"
#include "CCommandLimits.h"
#include "CCommandRequest.h"
#include "NearestReading.h"

// The attribute word of a scaled keyword carries the user type's type bits;
// the data-type code is determined before, from the internal type's bits.
template <typename TU>
void CmdApplyScaledTypeFlags(std::uint64_t& flags)
{
    flags = (flags & ~ATT_TYPE_MASK) | CmdTypeFlags<TU>();
}

// The conversions of single values of CCommand::ToInternal and
// CCommand::ToUser: the input as a 64-bit command word, converted in place.
namespace CmdScaled {

inline EStatus ToInternal(CConvertCommandData& converter, std::uint64_t user, std::uint64_t* internal)
{
    std::uint64_t word = user;
    const EStatus status = converter.ToInternalInPlace(word);
    *internal = word;
    return status;
}

inline EStatus ToInternal(CConvertCommandData& converter, std::int32_t user, double* internal)
{
    std::uint64_t word = static_cast<std::uint64_t>(static_cast<std::int64_t>(user));
    const EStatus status = converter.ToInternalInPlace(word);
    *internal = std::bit_cast<double>(word);
    return status;
}

inline EStatus ToInternal(CConvertCommandData& converter, std::int64_t user, std::int64_t* internal)
{
    std::uint64_t word = static_cast<std::uint64_t>(user);
    const EStatus status = converter.ToInternalInPlace(word);
    *internal = static_cast<std::int64_t>(word);
    return status;
}

inline EStatus ToUser(CConvertCommandData& converter, std::uint64_t internal, std::uint64_t* user)
{
    std::uint64_t word = internal;
    const EStatus status = converter.ToUserInPlace(word);
    *user = word;
    return status;
}

inline EStatus ToUser(CConvertCommandData& converter, double internal, std::int32_t* user)
{
    std::uint64_t word = std::bit_cast<std::uint64_t>(internal);
    const EStatus status = converter.ToUserInPlace(word);
    *user = static_cast<std::int32_t>(static_cast<std::uint32_t>(word & 0xFFFFFFFFULL));
    return status;
}

inline EStatus ToUser(CConvertCommandData& converter, std::int64_t internal, std::int64_t* user)
{
    std::uint64_t word = static_cast<std::uint64_t>(internal);
    const EStatus status = converter.ToUserInPlace(word);
    *user = static_cast<std::int64_t>(word);
    return status;
}

}  // namespace CmdScaled

// The conversion overrides a scaled template reports; the others stay those
// of the template it extends.
namespace CmdScaledReports {
inline constexpr unsigned TO_USER = 1U << 0;
// ToInternal from a 64-bit word and from a signed 64-bit value.
inline constexpr unsigned TO_INTERNAL = 1U << 1;
// ToInternal from a signed 32-bit value into a double.
inline constexpr unsigned TO_INTERNAL_DOUBLE = 1U << 2;
inline constexpr unsigned CONVERTER = 1U << 3;
inline constexpr unsigned SCALE_FACTOR = 1U << 4;
}  // namespace CmdScaledReports

// The base of the scaled templates over `Base` (the unscaled template over
// TI): holds the converter (and, for the read-write forms, the user-limits
// object) and converts between user and internal units.
template <typename Base, typename TU, typename TI, unsigned Reports>
class CScaledCommand : public Base
{
public:
    using UserType = TU;

    std::shared_ptr<CConvertCommandData> GetConverter() const override
    {
        if constexpr ((Reports & CmdScaledReports::CONVERTER) != 0) {
            return m_converter;
        } else {
            return Base::GetConverter();
        }
    }
    EStatus GetScaleFactor(double* factor) override
    {
        if constexpr ((Reports & CmdScaledReports::SCALE_FACTOR) != 0) {
            return m_converter->GetScaleFactor(factor);
        } else {
            return Base::GetScaleFactor(factor);
        }
    }

    EStatus ToInternal(std::uint64_t user, std::uint64_t* internal) override
    {
        if constexpr ((Reports & CmdScaledReports::TO_INTERNAL) != 0) {
            return CmdScaled::ToInternal(*m_converter, user, internal);
        } else {
            return Base::ToInternal(user, internal);
        }
    }
    EStatus ToInternal(std::int32_t user, double* internal) override
    {
        if constexpr ((Reports & CmdScaledReports::TO_INTERNAL_DOUBLE) != 0) {
            return CmdScaled::ToInternal(*m_converter, user, internal);
        } else {
            return Base::ToInternal(user, internal);
        }
    }
    EStatus ToInternal(std::int64_t user, std::int64_t* internal) override
    {
        if constexpr ((Reports & CmdScaledReports::TO_INTERNAL) != 0) {
            return CmdScaled::ToInternal(*m_converter, user, internal);
        } else {
            return Base::ToInternal(user, internal);
        }
    }
    EStatus ToUser(std::uint64_t internal, std::uint64_t* user) override
    {
        return CmdScaled::ToUser(*m_converter, internal, user);
    }
    EStatus ToUser(double internal, std::int32_t* user) override
    {
        return CmdScaled::ToUser(*m_converter, internal, user);
    }
    EStatus ToUser(std::int64_t internal, std::int64_t* user) override
    {
        return CmdScaled::ToUser(*m_converter, internal, user);
    }

protected:
    template <typename... Args>
    explicit CScaledCommand(std::shared_ptr<CConvertCommandData> converter, Args&&... base_arguments)
        : Base(std::forward<Args>(base_arguments)...), m_converter(std::move(converter))
    {
    }

    bool HasConverter() const { return m_converter != nullptr; }
    CConvertCommandData& Converter() { return *m_converter; }

    // The read-write forms check user writes against their own limits,
    // converted to user units; false when the limits cannot do that.
    bool TakeUserLimits()
    {
        m_user_limits = std::dynamic_pointer_cast<ICommandLimitsMinMax<TI>>(this->GetLimits());
        return m_user_limits != nullptr;
    }

    // The data type from the internal type, then the user type's type bits
    // in the attribute word; the scalar forms also record both type codes.
    void ApplyUserType(bool record_scaled_types)
    {
        this->DetermineDataType();
        std::uint64_t flags = this->GetFlags();
        CmdApplyScaledTypeFlags<TU>(flags);
        this->SetFlags(flags);
        if (record_scaled_types) {
            this->SetScaledTypes(CmdTypeCode<TI>(), CmdTypeCode<TU>());
        }
    }

    // A read's status, then (when it succeeded) the value in user units.
    EStatus InUserUnits(EStatus status, std::uint64_t& value)
    {
        return status != STATUS_SUCCESS ? status : m_converter->ToUserInPlace(value);
    }

    // The operations of the read-write forms: reads (through `read`, which
    // fills the internal value), limits and default in user units; user
    // writes checked against the user-unit limits, converted and written as
    // internal writes; everything else as the unscaled template does it.
    template <typename Read>
    EStatus ExecuteUserUnits(CCommandRequest& request, Read read)
    {
        switch (request.operation) {
        case CmdOperation::Read: return InUserUnits(read(request), request.value);
        case CmdOperation::Write: {
            EStatus status = m_user_limits->template CheckUserValue<TU>(request.value, *m_converter);
            const std::uint64_t user = request.value;
            if (status == STATUS_SUCCESS) {
                status = m_converter->ToInternalInPlace(request.value);
            }
            if (status != STATUS_SUCCESS) {
                return status;
            }
            // The user-unit check replaces the internal limits check; a value
            // it took that converts just past a bound is that bound.
            m_user_limits->ClampToBounds(request.value);
            TakeBackShownValue(user, request.value);
            request.operation = CmdOperation::WriteInternal;
            status = Base::Execute(request);
            request.operation = CmdOperation::Write;
            return status;
        }
        case CmdOperation::Maximum:
        case CmdOperation::Minimum:
        case CmdOperation::ValueList: return InUserUnits(this->Limits()->Query(request), request.value);
        case CmdOperation::Default:
            request.value = CCommandValue::From<TI>(this->GetDefault());
            return m_converter->ToUserInPlace(request.value);
        default: return Base::Execute(request);
        }
    }

private:
    // The internal values in their order as signed 64-bit numbers, so that
    // the search below steps through doubles as it does through integers:
    // a double's place is its bit pattern, negated below zero.
    static std::int64_t PlaceOf(TI value)
    {
        if constexpr (std::is_floating_point_v<TI>) {
            const auto bits = std::bit_cast<std::int64_t>(static_cast<double>(value));
            return bits < 0 ? -(bits & INT64_MAX) : bits;
        } else {
            return static_cast<std::int64_t>(value);
        }
    }
    static TI AtPlace(std::int64_t place)
    {
        if constexpr (std::is_floating_point_v<TI>) {
            const std::uint64_t bits = place < 0 ? (static_cast<std::uint64_t>(-place) | (std::uint64_t{1} << 63))
                                                 : static_cast<std::uint64_t>(place);
            return static_cast<TI>(std::bit_cast<double>(bits));
        } else {
            return static_cast<TI>(place);
        }
    }

    // Both conversions round (some through single precision), so a written
    // user value may convert to an internal value that reads as a neighbour
    // of it: a reading written back would then creep. When another internal
    // value within the limits reads exactly as the written value (a double
    // as it is shown, to six decimals), the one nearest to the converted
    // value is stored instead. A value that no internal value reads as is
    // stored as its reading, written, would store it (the conversion's
    // result reads as a neighbour of the written value, and writing that
    // reading would store the internal value nearest to its own
    // conversion): the value held then comes back from its reading, so a
    // listing typed or loaded from the card gives back what the flash
    // keeps. Readings grow monotonically with the internal value (either
    // way), so a galloping search from the converted value finds it in a
    // few conversions. A converter that gives a whole number of internal
    // steps for a double keeps giving one when one reads as the written
    // value.
    void TakeBackShownValue(std::uint64_t user_word, std::uint64_t& internal_word, bool take_reading = true)
    {
        constexpr bool integral = std::is_integral_v<TU> && std::is_integral_v<TI>;
        constexpr bool floating = std::is_floating_point_v<TU> && std::is_floating_point_v<TI>;
        if constexpr (integral || floating) {
            TU user{};
            if constexpr (integral) {
                user = static_cast<TU>(user_word);
            } else {
                user = static_cast<TU>(std::bit_cast<double>(user_word));
            }
            TI start{};
            if (CCommandValue(internal_word).TryTo(start) != STATUS_SUCCESS) {
                return;
            }
            TI lowest{};
            TI highest{};
            std::uint64_t bound = 0;
            m_user_limits->GetMin(bound);
            const bool has_low = CCommandValue(bound).TryTo(lowest) == STATUS_SUCCESS;
            m_user_limits->GetMax(bound);
            const bool has_high = CCommandValue(bound).TryTo(highest) == STATUS_SUCCESS;
            if (!has_low || !has_high || highest < lowest) {
                return;
            }
            if constexpr (floating) {
                if (!std::isfinite(user) || !std::isfinite(start) || !std::isfinite(lowest) ||
                    !std::isfinite(highest)) {
                    return;
                }
            }
            // The reading of an internal value; false when it has none.
            const auto reading = [this](std::int64_t candidate, TU& shown) {
                std::uint64_t word = CCommandValue::From<TI>(AtPlace(candidate));
                return m_converter->ToUserInPlace(word) == STATUS_SUCCESS &&
                       CCommandValue(word).TryTo(shown) == STATUS_SUCCESS;
            };
            const auto reads_as = [](TU shown, TU written) {
                if constexpr (integral) {
                    return shown == written;
                } else {
                    return NearestReading::ShownAlike(static_cast<double>(shown), static_cast<double>(written));
                }
            };
            const std::int64_t start_place = PlaceOf(start);
            const std::optional<std::int64_t> found = NearestReading::FindReading(
                start_place, PlaceOf(lowest), PlaceOf(highest), user, reading, reads_as);
            if (!found) {
                TU start_reading{};
                if (take_reading && start >= lowest && start <= highest && reading(start_place, start_reading)) {
                    TakeBackReading(start_reading, internal_word);
                }
                return;
            }
            if (*found == start_place) {
                return;
            }
            TI taken = AtPlace(*found);
            if constexpr (floating) {
                const TI whole = start < taken ? std::ceil(taken) : std::floor(taken);
                TU whole_reading{};
                if (std::trunc(start) == start && !(whole < lowest) && !(highest < whole) &&
                    reading(PlaceOf(whole), whole_reading) && reads_as(whole_reading, user)) {
                    taken = whole;
                }
            }
            internal_word = CCommandValue::From<TI>(taken);
        }
    }

    // What a write of `shown` (a reading, as it is shown) stores, into
    // `internal_word`; left alone when the reading does not convert.
    void TakeBackReading(TU shown, std::uint64_t& internal_word)
    {
        if constexpr (std::is_floating_point_v<TU>) {
            // A double is shown with six decimals; the written text is that.
            char text[400];
            std::snprintf(text, sizeof(text), "%f", static_cast<double>(shown));
            shown = static_cast<TU>(std::strtod(text, nullptr));
        }
        const std::uint64_t user_word = CCommandValue::From<TU>(shown);
        std::uint64_t word = user_word;
        if (m_converter->ToInternalInPlace(word) != STATUS_SUCCESS) {
            return;
        }
        m_user_limits->ClampToBounds(word);
        TakeBackShownValue(user_word, word, false);
        internal_word = word;
    }

    std::shared_ptr<CConvertCommandData> m_converter;
    std::shared_ptr<ICommandLimitsMinMax<TI>> m_user_limits;
};
