// The drive-operational flag for one test, and a block model for the table
// tests: 96 or more ACT blocks in row order
// (source, condition, task) over parameter areas of their own, each block
// counting its runs and stops.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "DriveOperational.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CBlock.h"
#include "Tessaform/CModel.h"

namespace acttest {

// The drive-operational flag set for one test and cleared again.
struct OperationalDrive
{
    OperationalDrive() { SetDriveOperational(true); }
    ~OperationalDrive() { SetDriveOperational(false); }
    OperationalDrive(const OperationalDrive&) = delete;
    OperationalDrive& operator=(const OperationalDrive&) = delete;
};

class CountingBlock : public Tessaform::CBlock
{
public:
    CountingBlock(std::uint16_t type, void* parameters, double* output)
        : CBlock(type, parameters, Tessaform::PARAMETER_AREA_BYTES, output)
    {
    }
    void Execute() override
    {
        ++runs;
        CBlock::Execute();
    }
    EStatus Stop() override
    {
        ++stops;
        return CBlock::Stop();
    }
    int runs = 0;
    int stops = 0;
};

struct TestModel
{
    explicit TestModel(std::size_t blocks = 96, std::uint8_t slot = 0)
        : model(std::make_shared<Tessaform::CModel>(slot, nullptr)), areas(blocks), outputs(blocks, 0.0)
    {
        static constexpr std::uint16_t TYPES[] = {Tessaform::CBlock::TYPE_ACT_SOURCE,
                                                  Tessaform::CBlock::TYPE_ACT_CONDITION,
                                                  Tessaform::CBlock::TYPE_ACT_TASK};
        for (std::size_t k = 0; k < blocks; ++k) {
            model->m_block_objects[k] = std::make_unique<CountingBlock>(TYPES[k % 3], areas[k].data(), &outputs[k]);
        }
        model->m_built_block_count = static_cast<std::int32_t>(blocks);
        model->m_loaded = 1;
    }
    CountingBlock& Block(std::size_t k) { return static_cast<CountingBlock&>(*model->m_block_objects[k]); }
    // The blocks of row n (1 to 32): 0 source, 1 condition, 2 task.
    CountingBlock& RowBlock(std::size_t row, std::size_t part) { return Block(3 * (row - 1) + part); }

    std::shared_ptr<Tessaform::CModel> model;
    struct alignas(8) Area : std::array<std::uint8_t, Tessaform::PARAMETER_AREA_BYTES>
    {
    };
    std::vector<Area> areas;
    std::vector<double> outputs;
};

}  // namespace acttest
