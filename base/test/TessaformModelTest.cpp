#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
