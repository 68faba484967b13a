#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModelImage.h"
#include "ModelUtils.h"
#include "ScopedLogCapture.h"
#include "blocks/BlockOrder.h"

namespace {

// An image of blocks given as kind, parent, type and sources.
class BlockOrderModel
{
public:
    struct Block
    {
        const char* name;
        std::int32_t kind = 4;
        std::vector<std::int32_t> sources = {};
        std::int32_t parent = -1;
        std::int16_t type = 32;
    };

    explicit BlockOrderModel(const std::vector<Block>& blocks) : m_bytes(ModelImage::RecordOffset(513), 0)
    {
        m_image.SetBlockCount(static_cast<std::int32_t>(blocks.size()));
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const ModelBlockRecord record = m_image.Record(i);
            ModelUtils::ResetBlockRecord(record);
            std::strcpy(reinterpret_cast<char*>(record.Bytes() + ModelBlockRecord::NAME_OFFSET), blocks[i].name);
            record.SetKind(blocks[i].kind);
            record.SetParent(blocks[i].parent);
            record.SetType(blocks[i].type);
            for (std::size_t k = 0; k < blocks[i].sources.size() && k < ModelBlockRecord::MAX_PORTS; ++k) {
                record.SetSource(k, blocks[i].sources[k], 0);
            }
            record.SetInputCount(static_cast<std::int32_t>(blocks[i].sources.size()));
        }
    }

    std::int32_t Order() { return BlockOrder().OrderBlocks(m_image); }
    std::vector<std::int32_t> Indices() const
    {
        std::vector<std::int32_t> indices;
        for (std::int32_t i = 0; i < m_image.BlockCount(); ++i) {
            indices.push_back(m_image.Record(static_cast<std::size_t>(i)).Order());
        }
        return indices;
    }
    ModelImage& Image() { return m_image; }

private:
    std::vector<std::uint8_t> m_bytes;
    ModelImage m_image{m_bytes.data(), m_bytes.size()};
};

using Indices = std::vector<std::int32_t>;

}  // namespace

TEST(BlockOrderTest, OrdersBlocksAfterTheirSources)
{
    struct Case
    {
        const char* what;
        std::vector<BlockOrderModel::Block> blocks;
        std::int32_t result;
        Indices indices;
    };
    const Case cases[] = {
        {"chain written backwards", {{"C", 4, {1}}, {"B", 4, {2}}, {"A", 4, {}}}, 4, {2, 1, 0}},
        {"loop fed by a third block", {{"L1", 4, {1, 2}}, {"L2", 4, {0}}, {"F", 4, {}}}, 4, {1, 2, 0}},
        // Equal readiness: the block whose source was placed earlier goes first.
        {"latest source", {{"X", 4, {3}}, {"Y", 4, {2}}, {"S1", 4, {}}, {"S2", 4, {}}}, 5, {3, 2, 0, 1}},
        // A command block is ready whatever its input is wired to.
        {"drive-fed", {{"Cmd", 4, {1}, -1, 17}, {"G", 4, {0}}}, 3, {0, 1}},
        // The content of a subsystem follows the subsystem block directly.
        {"subsystem",
         {{"A", 4, {}}, {"S", 1, {}}, {"S:In", 2, {}, 1}, {"S:G", 4, {2}, 1}, {"B", 4, {0}}},
         6,
         {0, 1, 2, 3, 4}},
        // A subsystem with nothing to place: the ordering goes on with its level.
        {"empty subsystem", {{"S", 1, {}}, {"A", 4, {}}, {"Z", 0, {}}}, 3, {0, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockOrderModel model(c.blocks);
        EXPECT_EQ(model.Order(), c.result);
        EXPECT_EQ(model.Indices(), c.indices);
    }
}

TEST(BlockOrderTest, BlocksThatOnlyWaitOnEachOtherAreReported)
{
    ScopedLogCapture log;
    BlockOrderModel model({{"A", 4, {1}}, {"B", 4, {0}}, {"In", 2, {}}});
    EXPECT_EQ(model.Order(), -1);
    EXPECT_EQ(model.Indices(), (Indices{-1, -1, 0}));
    EXPECT_TRUE(log.Contains("Block 0 (A) will not be loaded"));
    EXPECT_TRUE(log.Contains("Block 1 (B) will not be loaded"));
    EXPECT_FALSE(log.Contains("(In)"));
}

TEST(BlockOrderTest, RefusesImagesWhoseLinksLeaveTheRecords)
{
    struct Case
    {
        const char* what;
        std::vector<BlockOrderModel::Block> blocks;
    };
    const Case cases[] = {
        {"parent 600", {{"A", 4, {}, 600}}},
        {"source 600", {{"A", 4, {600}}}},
        {"source -2", {{"A", 4, {-2}}}},
        {"nine inputs", {{"A", 4, {-1, -1, -1, -1, -1, -1, -1, -1, -1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockOrderModel model(c.blocks);
        EXPECT_EQ(model.Order(), -1);
    }
    BlockOrderModel many({{"A", 4, {}}});
    many.Image().SetBlockCount(513);
    EXPECT_EQ(many.Order(), -1);
}
