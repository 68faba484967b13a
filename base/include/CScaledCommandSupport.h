// Pieces shared by the scaled keywords, which show and take values in user
// units while their getter, setter and limits work in internal units: the
// attribute type bits of the user type, and the unit conversions of single
// values through the keyword's converter.
#pragma once

#include <bit>
#include <cstdint>

#include "CCommand.h"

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
