// The model loader's bookkeeping inside the model memory: one execution entry
// per executable block and one model record per model slot. Addresses inside
// the model memory are kept as 32-bit offsets from its start (0: none), so
// that the entries keep their 24-byte layout on any host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One executable block, in execution order at the start of its model's region.
struct TfExecEntry
{
    std::int16_t type = -1;
    std::uint16_t reserved0 = 0;
    // Offset of the block's parameter area in the model memory.
    std::uint32_t parameters = 0;
    // Parameter bytes rounded up to a multiple of 8.
    std::uint16_t parameterBytes = 0;
    std::uint16_t reserved1 = 0;
    // Offset of the block's output area: its state area, or its parameter
    // area when it has no state bytes.
    std::uint32_t outputs = 0;
    // State bytes rounded up to a multiple of 8.
    std::uint16_t stateBytes = 0;
    std::uint16_t reserved2 = 0;
    // (instance number of the block's kind within the model << 16) | the
    // record's sub-sample field.
    std::uint32_t code = 0;
};
static_assert(sizeof(TfExecEntry) == 24, "an execution entry takes 24 bytes of model memory");

// What the loader records of the model built into one record.
struct TfModelRecordBody
{
    std::uint16_t blockCount = 0;
    // The model's region: its execution table first, then the block areas.
    std::uint32_t regionStart = 0;
    std::uint32_t regionLength = 0;
    // Total of the blocks' parameter bytes.
    std::uint32_t parameterTotal = 0;
    // The model's execution-index lists (owned by the model).
    std::vector<std::uint16_t>* list0 = nullptr;
    std::vector<std::uint16_t>* list1 = nullptr;
};

// One of the ten records at the start of the model memory. The record index
// is the number of models loaded before it.
struct TfModelRecord
{
    static constexpr std::size_t RESERVED_SIZE = 24;

    std::uint32_t index = 0;
    std::uint8_t reserved[RESERVED_SIZE]{};
    TfModelRecordBody body;
};
