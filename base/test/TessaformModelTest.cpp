#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ModelImage.h"
#include "Tessaform/CModel.h"

using Tessaform::CModel;
using Tessaform::CModelEmpty;
using Tessaform::CTessaformModelInfo;

TEST(TessaformModelTest, ANewModelHasNoBlocksAndTheUnsetLibraryVersion)
{
    CModel model(4, nullptr);
    EXPECT_EQ(model.m_slot, 4);
    EXPECT_EQ(model.m_loaded, 0);
    EXPECT_EQ(model.m_lib_version, "99999999");
    EXPECT_EQ(model.m_lib_revision, "99999999");
    for (std::size_t k : {std::size_t{0}, std::size_t{511}}) {
        EXPECT_EQ(model.m_block_types[k], CTessaformModelInfo::NO_BLOCK);
        EXPECT_EQ(model.GetBlockParameters(k), nullptr);
    }
    EXPECT_EQ(model.m_loader_record, nullptr);
}

TEST(TessaformModelTest, AnEmptyModelHasAnEmptyBlockListOfItsOwn)
{
    CModelEmpty model(3, nullptr);
    EXPECT_EQ(model.m_slot, 3);
    ASSERT_EQ(model.m_loader_record, &model.m_empty_record);
    EXPECT_EQ(model.m_loader_record->index, 3u);
    EXPECT_EQ(model.m_loader_record->body.blockCount, 0);
    EXPECT_EQ(model.m_built_block_count, 0);
}

TEST(TessaformModelTest, AddBlockRefusesEmptyAndRepeatedNames)
{
    CModel model(0, nullptr);
    std::uint8_t parameters[8] = {};
    EXPECT_EQ(model.AddBlock(0, 32, "", parameters, {}, parameters, 0), 86);
    EXPECT_EQ(model.AddBlock(0, 32, "Gain1", parameters, {1, 2, 3}, parameters, 0), 0);
    EXPECT_EQ(model.AddBlock(1, 33, "Gain1", parameters, {}, parameters, 0), 275);
    EXPECT_EQ(model.m_block_types[1], CTessaformModelInfo::NO_BLOCK);
    ASSERT_NE(model.GetBlockExtraData(0), nullptr);
    EXPECT_EQ(model.GetBlockExtraData(0)[2], 3);
    EXPECT_EQ(model.GetBlockParameters(0), parameters);
}

// The dictionary lists its names in byte order (unsigned bytes, a name before
// the longer names it starts), whatever order they were entered in, and a
// name next to its neighbours in that order is still found or refused as a
// repeat.
TEST(TessaformModelTest, TheDictionaryListsNamesInByteOrderAndRefusesRepeatsAmongNeighbours)
{
    CModel model(0, nullptr);
    const std::vector<std::string> names = {"ab", "B10", "\xC3\xA9t", "a", "B2", "abc", "Z", "B1", "b", "B100", "a\x7F"};
    for (std::size_t k = 0; k < names.size(); ++k) {
        ASSERT_EQ(model.AddBlock(k, 1, names[k], nullptr, {}, nullptr, 0), 0) << names[k];
    }
    std::vector<std::string> listed;
    for (const auto& [name, info] : model.m_blocks) {
        listed.push_back(name);
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listed, sorted);
    for (std::size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(model.FindBlock(names[k]), model.EntryAt(k)) << names[k];
        EXPECT_EQ(model.AddBlock(names.size(), 2, names[k], nullptr, {}, nullptr, 0), 275) << names[k];
    }
    EXPECT_EQ(model.m_blocks.size(), names.size());
    EXPECT_EQ(model.m_block_types[names.size()], CTessaformModelInfo::NO_BLOCK);
    EXPECT_EQ(model.FindBlock("B"), nullptr);
    EXPECT_EQ(model.FindBlock("abcd"), nullptr);
}

// The low four bits of the code are the sub-sample code; the codes that name
// no sample rate of their own are stored as 0.
TEST(TessaformModelTest, AddBlockStoresOnlyTheSubSampleCodesThatNameARate)
{
    CModel model(0, nullptr);
    const std::vector<std::uint8_t> kept = {0, 5, 7, 10, 11, 13, 14, 15};
    for (std::uint32_t code = 0; code < 16; ++code) {
        SCOPED_TRACE(code);
        const std::string name = "B" + std::to_string(code);
        ASSERT_EQ(model.AddBlock(code, 1, name, nullptr, {}, nullptr, (3U << 16) | 0x20U | code), 0);
        const bool named = std::find(kept.begin(), kept.end(), code) != kept.end();
        EXPECT_EQ(model.FindBlock(name)->SubSample, named ? code : 0U);
    }
}

namespace {

// A block area in test memory: parameters, outputs and its execution entry.
struct SBlockArea
{
    alignas(8) std::array<std::uint8_t, 96> parameters{};
    alignas(8) std::array<std::uint8_t, 16> outputs{};
    TfExecEntry entry;
};

void AddBuiltBlock(CModel& model, std::size_t index, std::uint16_t type, const char* name, SBlockArea& area,
                   std::uint16_t parameter_bytes = 96)
{
    area.entry.type = static_cast<std::int16_t>(type);
    area.entry.parameterBytes = parameter_bytes;
    area.entry.stateBytes = 16;
    ASSERT_EQ(model.AddBlock(index, type, name, area.parameters.data(), {}, area.outputs.data(), 0), 0);
    model.m_block_objects[index] = std::make_unique<Tessaform::CBlock>(&area.entry);
    model.m_built_block_count = static_cast<std::int32_t>(index + 1);
}

std::uint32_t TessaformModelWord(const std::uint8_t* p) { return ModelImageBytes::ReadU32(p); }

}  // namespace

TEST(TessaformModelTest, DestructionReleasesWhatBlocksOwnOnce)
{
    std::array<SBlockArea, 5> areas{};
    std::weak_ptr<int> lookup_hook;
    std::weak_ptr<int> gain_hook;
    std::weak_ptr<void> filter;
    {
        auto model = std::make_unique<CModel>(1, nullptr);
        const std::uint32_t lookup_table = model->AddTable(64);
        const std::uint32_t gains = model->AddTable(32);
        const std::uint32_t thresholds = model->AddTable(32);
        auto hook = std::make_shared<int>(1);
        lookup_hook = hook;
        const std::uint32_t hook_handle = model->AddObject(hook);
        auto gain = std::make_shared<int>(2);
        gain_hook = gain;
        const std::uint32_t gain_handle = model->AddObject(gain);
        hook.reset();
        gain.reset();

        AddBuiltBlock(*model, 0, CModel::TYPE_LOOKUP, "lookup", areas[0]);
        ModelImageBytes::WriteU32(areas[0].parameters.data() + 64, lookup_table);
        ModelImageBytes::WriteU32(areas[0].parameters.data() + 68, hook_handle);
        // A second lookup naming the same table releases nothing twice.
        AddBuiltBlock(*model, 1, CModel::TYPE_LOOKUP_INT, "lookup_int", areas[1]);
        ModelImageBytes::WriteU32(areas[1].parameters.data() + 64, lookup_table);
        ModelImageBytes::WriteU32(areas[1].parameters.data() + 72, 99);
        AddBuiltBlock(*model, 2, CModel::TYPE_GAINTABLE, "gains", areas[2]);
        ModelImageBytes::WriteU32(areas[2].parameters.data() + 40, gains);
        ModelImageBytes::WriteU32(areas[2].parameters.data() + 44, thresholds);
        ModelImageBytes::WriteU32(areas[2].parameters.data() + 48, gain_handle);
        AddBuiltBlock(*model, 3, CModel::TYPE_MOVINGAVG_S64, "average", areas[3]);
        const std::uint32_t filter_handle = model->AddBoxcarFilter();
        ASSERT_NE(model->GetBoxcarFilter(filter_handle), nullptr);
        ModelImageBytes::WriteU32(areas[3].outputs.data() + 8, filter_handle);
        // A lookup whose parameter area ends before its table word keeps it.
        AddBuiltBlock(*model, 4, CModel::TYPE_LOOKUP, "short", areas[4], 64);
        ModelImageBytes::WriteU32(areas[4].parameters.data() + 64, 7);
        EXPECT_FALSE(lookup_hook.expired());
    }
    EXPECT_TRUE(lookup_hook.expired());
    EXPECT_TRUE(gain_hook.expired());
    for (const std::size_t offset : {64, 68}) {
        EXPECT_EQ(TessaformModelWord(areas[0].parameters.data() + offset), 0u);
    }
    EXPECT_EQ(TessaformModelWord(areas[1].parameters.data() + 72), 0u);
    for (const std::size_t offset : {40, 44, 48, 52}) {
        EXPECT_EQ(TessaformModelWord(areas[2].parameters.data() + offset), 0u);
    }
    EXPECT_EQ(TessaformModelWord(areas[3].outputs.data() + 8), 0u);
    EXPECT_EQ(TessaformModelWord(areas[4].parameters.data() + 64), 7u);
}

TEST(TessaformModelTest, ReleasedTablesAreGoneFromTheirHandles)
{
    SBlockArea area;
    auto model = std::make_unique<CModel>(2, nullptr);
    const std::uint32_t table = model->AddTable(16);
    AddBuiltBlock(*model, 0, CModel::TYPE_LOOKUP, "lookup", area);
    ModelImageBytes::WriteU32(area.parameters.data() + 64, table);
    EXPECT_TRUE(model->HoldsTable(table));
    EXPECT_NE(model->GetTable(table), nullptr);
    model.reset();
    EXPECT_EQ(TessaformModelWord(area.parameters.data() + 64), 0u);
}
