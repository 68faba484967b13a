// The policy objects most keywords are built from, made in one call: a getter
// or setter bound to an owner object, and fixed minimum/maximum limits.
// Components use these instead of spelling out the policy templates.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "CCommandLimits.h"
#include "CGetCommandData.h"
#include "CSetCommandData.h"

namespace CmdPolicy {

// Reads the value (of type T) through `function` on `owner`.
template <typename T, typename Owner>
std::shared_ptr<CGetCommandData> Getter(Owner* owner, std::type_identity_t<std::function<T(Owner*)>> function)
{
    return std::make_shared<CGetCmdDataReturnType<Owner, T>>(owner, std::move(function));
}

// Writes the value through `function` on `owner`, which answers the status.
template <typename T, typename Owner>
std::shared_ptr<CSetCommandData> Setter(Owner* owner,
                                        std::type_identity_t<std::function<EStatus(Owner*, T)>> function)
{
    return std::make_shared<CSetCmdDataReturnEStatus<Owner, T>>(owner, std::move(function));
}

// Writes the value through `function` on `owner`, which cannot fail.
template <typename T, typename Owner>
std::shared_ptr<CSetCommandData> Store(Owner* owner, std::type_identity_t<std::function<void(Owner*, T)>> function)
{
    return std::make_shared<CSetCmdDataReturnVoid<Owner, T>>(owner, std::move(function));
}

// Fixed limits, both ends included.
template <typename T>
std::shared_ptr<CCommandLimitsMinMax<T>> Limits(T minimum, T maximum)
{
    return std::make_shared<CCommandLimitsMinMax<T>>(minimum, maximum);
}

}  // namespace CmdPolicy
