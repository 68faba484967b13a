// Switching block models on and off: the output-block checks count the loop
// signals of the active models per axis, bind each axis to the model that
// drives its torque and turn the findings into block-model warnings.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CAxisManager.h"
#include "CTessaformDrive.h"
#include "ModelImage.h"
#include "ScopedLogCapture.h"
#include "Tessaform/CModel.h"

namespace {

// The axis count and the enable state the checks ask for.
class FakeAxes : public CAxisManager
{
public:
    std::uint8_t GetAxisCount() const override { return count; }
    bool IsAnyAxisEnabled() const override { return enabled; }
    std::uint8_t count = 1;
    bool enabled = false;
};

struct SBlock
{
    std::string name;
    std::uint16_t type;
    // Parameter words 1, 2 and 4 (word 4 only read for ACCEL_DIFF).
    std::int32_t word1;
    std::int32_t word2 = 0;
    std::int32_t word4 = 0;
};

// The type codes of a complete loop model for one axis: the fifteen output
// signals, the torque output and the nine input signals.
const std::vector<std::uint16_t> COMPLETE_LOOP = {79, 78,  77,  87, 73, 74, 76,  88,  75,  96,  97,  98, 99,
                                                  100, 131, 51, 17, 3,  64, 85, 86, 118, 139, 141, 116};

class ModelActivationTest : public ::testing::Test
{
protected:
    ModelActivationTest()
    {
        m_drive.SetAxisManager(&m_axes);
        for (std::size_t index = 0; index < CTessaformDrive::AXIS_RECORDS; ++index) {
            m_drive.GetAxisSignals(index).CreateEmptyModel(nullptr);
        }
    }

    // A loaded, active model in a slot with these blocks.
    std::shared_ptr<Tessaform::CModel> AddModel(std::uint8_t slot, const std::vector<SBlock>& blocks)
    {
        auto model = std::make_shared<Tessaform::CModel>(slot, &m_drive);
        model->m_loader_record = &m_record;
        model->m_loaded = 1;
        model->m_active = 1;
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            std::array<std::uint8_t, 32>& words = m_parameters.emplace_back();
            ModelImageBytes::WriteI32(&words[4], blocks[k].word1);
            ModelImageBytes::WriteI32(&words[8], blocks[k].word2);
            ModelImageBytes::WriteI32(&words[16], blocks[k].word4);
            EXPECT_EQ(model->AddBlock(k, blocks[k].type, blocks[k].name, words.data(), {}, words.data(), 0), 0);
        }
        m_drive.Model(slot) = model;
        return model;
    }
    std::shared_ptr<Tessaform::CModel> AddLoopModel(std::uint8_t slot, std::int32_t axis)
    {
        std::vector<SBlock> blocks;
        for (const std::uint16_t type : COMPLETE_LOOP) {
            blocks.push_back({"S" + std::to_string(slot) + "_" + std::to_string(type), type, axis});
        }
        return AddModel(slot, blocks);
    }
    std::shared_ptr<Tessaform::CModel> Bound(std::size_t index) { return m_drive.GetAxisSignals(index).boundModel; }
    // The axis's torque block as the enable sees it: valid and ready.
    bool TorqueBlock(std::size_t index)
    {
        const CTessaformDrive::SAxisValues& values = m_drive.GetAxisValues(index);
        EXPECT_EQ(values.torque_block_valid, values.torque_block_ready);
        return values.torque_block_valid && values.torque_block_ready;
    }
    bool BoundToEmpty(std::size_t index)
    {
        const AxisModelSignals& record = m_drive.GetAxisSignals(index);
        return record.boundModel == record.emptyModel;
    }

    ScopedLogCapture m_log;
    FakeAxes m_axes;
    CTessaformDrive m_drive;
    TfModelRecord m_record;
    std::deque<std::array<std::uint8_t, 32>> m_parameters;
};

TEST_F(ModelActivationTest, RefusesSlotsAndModelsThatCannotBeSwitched)
{
    EXPECT_EQ(m_drive.SetModelState(10, true), 60);
    EXPECT_EQ(m_drive.SetModelState(5, true), 371);
    EXPECT_EQ(m_drive.SetModelState(5, false), 0);

    auto model = AddLoopModel(1, 1);
    model->m_loaded = 0;
    EXPECT_EQ(m_drive.SetModelState(1, false), 284);
    model->m_loaded = 1;
    model->m_loader_record = nullptr;
    EXPECT_EQ(m_drive.SetModelState(1, false), 284);
    model->m_loader_record = &m_record;

    m_axes.enabled = true;
    EXPECT_EQ(m_drive.SetModelState(1, false), 11);
    EXPECT_EQ(model->m_active, 1);
    EXPECT_TRUE(m_drive.GetWarningTexts().empty());
}

// Without an active loop model the axis misses every checked signal; with
// one it misses nothing and is bound to the model.
TEST_F(ModelActivationTest, SwitchingTheLoopModelOffAndOnListsAndClearsTheMissingBlocks)
{
    auto model = AddLoopModel(1, 1);
    ASSERT_EQ(m_drive.SetModelState(1, false), 0);
    EXPECT_EQ(model->m_active, 0);
    const std::vector<std::string>& texts = m_drive.GetWarningTexts();
    ASSERT_EQ(texts.size(), 25u);
    EXPECT_EQ(texts.front(), "Axis: 1, Missing Output Block: PL.CMD");
    EXPECT_EQ(texts[14], "Axis: 1, Missing Output Block: PL.CMD.OFFSET");
    EXPECT_EQ(texts[15], "Axis: 1, Missing Output Block: Torque Output");
    EXPECT_EQ(texts[16], "Axis: 1, Missing Input Block: Position Command");
    EXPECT_EQ(texts.back(), "Axis: 1, Missing Input Block: IL.TFFF");
    EXPECT_EQ(m_drive.GetWarningBits(0), 0x6u);
    EXPECT_TRUE(BoundToEmpty(0));
    EXPECT_FALSE(TorqueBlock(0));

    ASSERT_EQ(m_drive.SetModelState(1, true), 0);
    EXPECT_TRUE(m_drive.GetWarningTexts().empty()) << m_drive.GetWarningTexts().front();
    EXPECT_EQ(m_drive.GetWarningBits(0), 0u);
    EXPECT_EQ(Bound(0), model);
    EXPECT_TRUE(TorqueBlock(0));
    // Blocks naming an axis beyond the drive's count are not counted.
    EXPECT_TRUE(BoundToEmpty(1));
}

// Each torque output of a model not yet bound binds its axis: the model
// visited last drives the axis, the earlier ones are left unbound.
TEST_F(ModelActivationTest, ModelsDrivingOneAxisBindTheLastAndWarnOfTheDuplicate)
{
    m_axes.count = 2;
    AddLoopModel(1, 1);
    auto earlier = AddModel(5, {{"Torque", 51, 1}});
    auto later = AddModel(6, {{"Torque", 51, 1}});
    AddLoopModel(2, 2);
    ASSERT_EQ(m_drive.SetModelState(6, true), 0);
    EXPECT_EQ(m_drive.GetWarningTexts(), (std::vector<std::string>{"Axis: 1, Duplicate Output Block: Torque Output"}));
    EXPECT_EQ(m_drive.GetWarningBits(0), 0x8u);
    EXPECT_EQ(Bound(0), later);
    EXPECT_EQ(Bound(1), m_drive.Model(2));
    EXPECT_EQ(m_drive.GetUnboundUserModels(), (std::vector<std::shared_ptr<Tessaform::CModel>>{earlier}));
    // Several torque outputs for axis 1: it has no torque block until one is left.
    EXPECT_FALSE(TorqueBlock(0));
    EXPECT_TRUE(TorqueBlock(1));
    ASSERT_EQ(m_drive.SetModelState(5, false), 0);
    ASSERT_EQ(m_drive.SetModelState(6, false), 0);
    EXPECT_EQ(Bound(0), m_drive.Model(1));
    EXPECT_TRUE(TorqueBlock(0));
}

// The block visited second (by name) finds its model already bound.
TEST_F(ModelActivationTest, OneModelWithTorqueOutputsForTwoAxesDrivesOnlyTheFirstByName)
{
    m_axes.count = 2;
    auto model = AddModel(1, {{"B_axis2", 51, 2}, {"A_axis1", 51, 1}});
    ASSERT_EQ(m_drive.SetModelState(1, true), 0);
    EXPECT_EQ(Bound(0), model);
    EXPECT_TRUE(BoundToEmpty(1));
    EXPECT_TRUE(TorqueBlock(0));
    EXPECT_FALSE(TorqueBlock(1));
}

// The start-up pass takes the active flags the state keywords gave the
// models and reports only the torque outputs. A model that failed to link
// (loaded flag cleared) drives no axis.
TEST_F(ModelActivationTest, MarkingAtStartTakesTheActiveFlagsAndWarnsOnlyOfTorqueOutputs)
{
    m_axes.count = 4;
    AddLoopModel(1, 1);
    auto failed = AddLoopModel(2, 2);
    failed->m_loaded = 0;
    AddModel(5, {{"Torque", 51, 3}});
    AddModel(6, {{"Torque", 51, 3}});
    m_drive.MarkTorqueBlocks();
    EXPECT_TRUE(TorqueBlock(0));
    EXPECT_FALSE(TorqueBlock(1));
    EXPECT_FALSE(TorqueBlock(2));
    EXPECT_FALSE(TorqueBlock(3));
    EXPECT_EQ(m_drive.GetWarningTexts(), (std::vector<std::string>{"Axis: 3, Duplicate Output Block: Torque Output",
                                                                   "Axis: 4, Missing Output Block: Torque Output"}));
    EXPECT_EQ(m_drive.GetWarningBits(0), 0u);
    EXPECT_EQ(m_drive.GetWarningBits(1), 0u);
    EXPECT_EQ(m_drive.GetWarningBits(2), 0x8u);
    EXPECT_EQ(m_drive.GetWarningBits(3), 0x4u);
    EXPECT_TRUE(m_drive.GetUnboundUserModels().empty());
}

TEST_F(ModelActivationTest, DriveWideDuplicatesAreListedOnceEachOnTheFirstAxis)
{
    m_axes.count = 0;
    // The checks only ask whether an output exists; they never use it.
    static std::uint64_t output = 0;
    CTessaformDrive::SLinkTargets targets;
    targets.analogOutput = [](std::uint8_t number) {
        return number == 1 ? reinterpret_cast<CAnalogOutput*>(&output) : nullptr;
    };
    targets.digitalOutput = [](std::uint8_t number) {
        return number <= 4 ? reinterpret_cast<CDigitalIo*>(&output) : nullptr;
    };
    m_drive.SetLinkTargets(std::move(targets));
    AddModel(1, {{"U1", 43, 1, 0}, {"U2", 43, 1, 0}, {"U3", 43, 0, 31}, {"U4", 43, 0, 32},
                 {"D1", 36, 3}, {"D2", 36, 3}, {"D3", 36, 9}, {"D4", 36, 9},
                 {"A1", 6, 2}, {"A2", 6, 2}, {"F1", 89, 61}, {"F2", 90, 61}});
    ASSERT_EQ(m_drive.SetModelState(1, true), 0);
    // Outputs that do not exist are not counted.
    EXPECT_EQ(m_drive.GetWarningTexts(),
              (std::vector<std::string>{"Duplicate Digital Output Block found", "Duplicate User Buffer Block found",
                                        "Duplicate Simulated Feedback Block found"}));
    EXPECT_EQ(m_drive.GetWarningBits(0), 0x2u);
    EXPECT_EQ(m_drive.GetOutputBlockCounters()[2 + 2], 2);
    EXPECT_EQ(m_drive.GetOutputBlockCounters()[34 + 31], 1);
}

TEST_F(ModelActivationTest, AnActiveUserModelWithoutTorqueOutputIsListedAsUnbound)
{
    auto loop = AddLoopModel(1, 1);
    auto helper = AddModel(6, {{"Gain", 32, 1}});
    auto inactive = AddModel(7, {{"Gain", 32, 1}});
    inactive->m_active = 0;
    ASSERT_EQ(m_drive.SetModelState(6, true), 0);
    ASSERT_EQ(m_drive.GetUnboundUserModels().size(), 1u);
    EXPECT_EQ(m_drive.GetUnboundUserModels().front(), helper);

    // A user model that drives the axis's torque is bound, not listed.
    loop->m_active = 0;
    AddModel(8, {{"Torque", 51, 1}});
    ASSERT_EQ(m_drive.SetModelState(6, false), 0);
    EXPECT_TRUE(m_drive.GetUnboundUserModels().empty());
    EXPECT_EQ(Bound(0), m_drive.Model(8));
}

}  // namespace
