// The per-axis graph of a safety card's safe functions; its content and
// printing join with the safe motion monitor's keywords.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Safety {

class CFunctionGraph
{
};

}  // namespace Safety
