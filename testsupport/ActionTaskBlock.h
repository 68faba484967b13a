// One action-table task block over its own parameter area, output cell and
// two input cells, with the handler its kind selects: tests run a task kind
// against the keywords and objects it acts on.
#pragma once

#include <array>
#include <cstdint>

#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CActionTask.h"
#include "Tessaform/CActionTableBlockHandler.h"
#include "Tessaform/CBlock.h"

struct ActionTaskBlock
{
    ActionTaskBlock(std::uint8_t kind, std::uint32_t id, double parameter = 0.0, double second = 0.0,
                    const Tessaform::CPreparedCommandList* commands = nullptr)
        : block(Tessaform::CBlock::TYPE_ACT_TASK, parameters.data(), parameters.size(), &output)
    {
        auto* record = block.GetParameterRecord<Tessaform::SActTaskParameters>();
        record->input0 = &source;
        record->input1 = &condition;
        record->parameter = parameter;
        record->second_value = second;
        record->kind = kind;
        record->id = id;
        record->commands = commands;
        Tessaform::CreateHandler(block);
    }
    // Runs the block once with its condition (input 1) and source (input 0).
    void Run(double condition_value, double source_value = 0.0)
    {
        condition = condition_value;
        source = source_value;
        block.Execute();
    }
    Tessaform::CActionTask& Handler() { return *static_cast<Tessaform::CActionTask*>(block.GetHandler()); }

    alignas(8) std::array<std::uint8_t, Tessaform::PARAMETER_AREA_BYTES> parameters{};
    double source = 0.0;
    double condition = 0.0;
    double output = 0.0;
    Tessaform::CBlock block;
};
