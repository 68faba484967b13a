// The parameter records of the three action-table blocks (ACTSource,
// ACTCondition, ACTTask) in model memory. The table side writes a row's
// configuration into them; the block handlers read it when they are made.
// Addresses are native pointers; each record fits the 128-byte parameter
// area of a block record, and the block-parameter table sizes the three
// block kinds by these layouts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class CCommand;

namespace ActionTable {
struct SourceBinding;
}

namespace Tessaform {

// One keyword request of a command-buffer task, prepared from its text.
struct CPreparedKeywordRequest
{
    // How the request runs: the action keyword without a value, or a write.
    static constexpr std::uint8_t MODE_ACTION = 1;
    static constexpr std::uint8_t MODE_WRITE = 2;

    CCommand* command = nullptr;
    std::uint16_t instance = 1;
    std::uint64_t value = 0;
    bool has_value = false;
    std::uint16_t id = 0;
    std::uint8_t mode = 0;
    std::uint32_t index = 0;
    // The request's first and second argument as written.
    std::string first_argument;
    std::string second_argument;
};
using CPreparedCommandList = std::array<CPreparedKeywordRequest, 8>;

struct SActSourceParameters
{
    const double* input = nullptr;  // not used by sources
    std::uint8_t kind = 0;
    std::uint32_t id = 0;
    double parameter = 0.0;  // internal units
    const ActionTable::SourceBinding* binding = nullptr;
};

struct SActConditionParameters
{
    const double* input = nullptr;  // the source block's output cell
    double value = 0.0;
    // 1 when the condition compares against the value, 0 when it tests the
    // input for non-zero.
    std::uint8_t value_used = 0;
    std::uint8_t type = 0;
};

struct SActTaskParameters
{
    const double* input0 = nullptr;  // the source block's output cell
    const double* input1 = nullptr;  // the condition block's output cell
    double parameter = 0.0;          // internal units
    double second_value = 0.0;
    std::uint8_t kind = 0;
    std::uint32_t id = 0;
    const std::string* text = nullptr;
    const CPreparedCommandList* commands = nullptr;
};

constexpr std::size_t PARAMETER_AREA_BYTES = 128;
static_assert(sizeof(SActSourceParameters) <= PARAMETER_AREA_BYTES);
static_assert(sizeof(SActConditionParameters) <= PARAMETER_AREA_BYTES);
static_assert(sizeof(SActTaskParameters) <= PARAMETER_AREA_BYTES);
static_assert(sizeof(SActSourceParameters) % 8 == 0 && sizeof(SActConditionParameters) % 8 == 0 &&
              sizeof(SActTaskParameters) % 8 == 0);

}  // namespace Tessaform
