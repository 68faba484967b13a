// The base of the block-model filters that run one sample at a time: set up
// with an initial value, fed a sample per run, read and reset.
#pragma once

#include <cstdint>

namespace Tessaform {

template <typename T>
class TGenericFilter
{
public:
    virtual std::uint16_t Configure(T initial) = 0;
    // The current output, without changing the filter.
    virtual T Output() const = 0;
    // Takes one sample and writes the new output; answers the filter's
    // position in its window.
    virtual std::uint16_t Update(T sample, T& output) = 0;
    virtual void Reset() = 0;
    virtual ~TGenericFilter() = default;
};

}  // namespace Tessaform
