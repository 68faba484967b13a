// One action-table source block over its own parameter area and output cell,
// with the handler its kind selects: tests run a source kind against the
// keywords and objects it reads.
#pragma once

#include <array>
#include <cstdint>

#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CActionTableBlockHandler.h"
#include "Tessaform/CBlock.h"

struct ActionSourceBlock
{
    explicit ActionSourceBlock(std::uint8_t kind, std::uint32_t id = 0, double parameter = 0.0,
                               const ActionTable::SourceBinding* binding = nullptr)
        : block(Tessaform::CBlock::TYPE_ACT_SOURCE, parameters.data(), parameters.size(), &output)
    {
        auto* record = block.GetParameterRecord<Tessaform::SActSourceParameters>();
        record->kind = kind;
        record->id = id;
        record->parameter = parameter;
        record->binding = binding;
        Tessaform::CreateHandler(block);
    }
    // Runs the block once and answers what it wrote to its output cell.
    double Run()
    {
        block.Execute();
        return output;
    }

    alignas(8) std::array<std::uint8_t, Tessaform::PARAMETER_AREA_BYTES> parameters{};
    double output = 7.0;
    Tessaform::CBlock block;
};
