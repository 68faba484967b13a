#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "IFile.h"
#include "ModelImage.h"
#include "ScopedLogCapture.h"
#include "TfLoader.h"

namespace {

// A stored file held in memory: reads inside its bytes succeed, reads past
// them answer 111 as the flash files do.
class MemoryFile : public IFile
{
public:
    explicit MemoryFile(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    EStatus OpenWithSectors(std::uint8_t, std::uint32_t, const CSectorList&, bool) override { return 1; }
    EStatus OpenWithSize(std::uint8_t, std::uint32_t, bool) override { return 1; }
    EStatus Open(std::uint8_t, bool) override
    {
        m_open = true;
        return 0;
    }
    bool IsOpen() const override { return m_open; }
    EStatus Read(std::uint32_t offset, void* buffer, std::uint32_t count) override
    {
        if (!m_open) {
            return 113;
        }
        if (std::uint64_t{offset} + count > m_bytes.size()) {
            return 111;
        }
        std::memcpy(buffer, m_bytes.data() + offset, count);
        return 0;
    }
    EStatus Write(std::uint32_t, const void*, std::uint32_t) override { return 113; }
    EStatus GetSize(std::uint32_t& size) const override
    {
        size = static_cast<std::uint32_t>(m_bytes.size());
        return 0;
    }
    EStatus GetName(char*, std::uint32_t) const override { return 1; }
    EStatus GetVersion(char*, std::uint32_t) const override { return 1; }
    EStatus GetSectorList(CSectorList&) const override { return 1; }
    EStatus Delete() override { return 1; }
    EStatus PrintContents(CCharBuf&) override { return 1; }
    EStatus Close(bool) override
    {
        m_open = false;
        return 0;
    }
    EStatus Exists() override { return 0; }
    void SetDevice(CFlashDriver&) override {}
    void SetProgressNotifier(CProgressNotifier*) override {}
    char* Fgets(FgetsContext&) override { return nullptr; }
    FgetsContext* NewFgetsContext(char*, std::uint32_t, char*, std::uint32_t) override { return nullptr; }

private:
    std::vector<std::uint8_t> m_bytes;
    bool m_open = false;
};

// Builds a binary image byte by byte: executable GAIN blocks (code 32) named
// B0, B1, ... in a chain, each in its own execution order.
std::vector<std::uint8_t> MakeImage(std::size_t blocks)
{
    std::vector<std::uint8_t> bytes(ModelImage::RecordOffset(blocks), 0);
    using namespace ModelImageBytes;
    WriteI32(&bytes[ModelImage::BLOCK_COUNT_OFFSET], static_cast<std::int32_t>(blocks));
    WriteI32(&bytes[ModelImage::MAX_ORDER_OFFSET], static_cast<std::int32_t>(blocks) - 1);
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint8_t* record = &bytes[ModelImage::RecordOffset(i)];
        const std::string name = "B" + std::to_string(i);
        std::memcpy(record + ModelBlockRecord::NAME_OFFSET, name.c_str(), name.size() + 1);
        for (std::size_t k = 0; k < ModelBlockRecord::MAX_PORTS; ++k) {
            WriteI32(record + ModelBlockRecord::SOURCE_OFFSET + 4 * k, -1);
        }
        WriteI32(record + ModelBlockRecord::SOURCE_OFFSET, static_cast<std::int32_t>(i) - 1);
        WriteI32(record + ModelBlockRecord::INPUT_COUNT_OFFSET, 1);
        WriteI32(record + ModelBlockRecord::ORDER_OFFSET, static_cast<std::int32_t>(i));
        WriteI16(record + ModelBlockRecord::TYPE_OFFSET, 32);
        WriteU32(record + ModelBlockRecord::PARAMETER_BYTES_OFFSET, 24);
        WriteU32(record + ModelBlockRecord::STATE_BYTES_OFFSET, 8);
    }
    return bytes;
}

EStatus Read(TfLoader& loader, std::vector<std::uint8_t> bytes)
{
    MemoryFile file(std::move(bytes));
    return loader.ReadModelFile(file, 0);
}

}  // namespace

TEST(TfLoaderTest, ReadsAnImageOfExactlyTheBufferSizeAndRefusesOneByteMore)
{
    ScopedLogCapture log;
    TfLoader loader;
    std::vector<std::uint8_t> bytes(TfLoader::BlockBufferSize, 0);
    bytes.back() = 0x5A;
    EXPECT_EQ(Read(loader, bytes), 0);
    EXPECT_EQ(loader.BlockBuffer()[TfLoader::BlockBufferSize - 1], 0);  // only the header fields are read

    bytes.push_back(0);
    EXPECT_EQ(Read(loader, bytes), 1);
    EXPECT_TRUE(log.Contains("Can't read model file, Size[1048577] > Buffer size[1048576]"));
}

TEST(TfLoaderTest, ReadsTheRecordsOfAValidImageAndCountsTheLoadableListedModels)
{
    TfLoader loader;
    EXPECT_EQ(Read(loader, MakeImage(0)), 0);

    std::vector<std::uint8_t> bytes = MakeImage(TfLoader::MAX_BLOCKS);
    using namespace ModelImageBytes;
    WriteI32(&bytes[ModelImage::MODEL_COUNT_OFFSET], 3);
    WriteI32(&bytes[ModelImage::MODEL_LIST_OFFSET + 0], 0);
    WriteI32(&bytes[ModelImage::MODEL_LIST_OFFSET + 4], 9);
    WriteI32(&bytes[ModelImage::MODEL_LIST_OFFSET + 8], 8);
    ASSERT_EQ(Read(loader, bytes), 0);
    const ModelImage image = loader.Image();
    EXPECT_EQ(image.ModelCount(), 2);
    EXPECT_EQ(image.BlockCount(), 512);
    EXPECT_STREQ(image.Record(511).Name(), "B511");
    EXPECT_EQ(image.Record(511).Source(0), 510);
    EXPECT_EQ(image.Record(511).Type(), 32);
}

TEST(TfLoaderTest, RefusesImagesWhoseRecordsPointOutsideTheirBounds)
{
    using namespace ModelImageBytes;
    const struct
    {
        const char* what;
        void (*spoil)(std::vector<std::uint8_t>&);
    } cases[] = {
        {"block count past the file's end",
         [](std::vector<std::uint8_t>& b) { WriteI32(&b[ModelImage::BLOCK_COUNT_OFFSET], 5); }},
        {"huge block count", [](std::vector<std::uint8_t>& b) { WriteI32(&b[ModelImage::BLOCK_COUNT_OFFSET], 0x7FFFFFFF); }},
        {"source index 600",
         [](std::vector<std::uint8_t>& b) { WriteI32(&b[ModelImage::RecordOffset(2) + ModelBlockRecord::SOURCE_OFFSET], 600); }},
        {"source port 9",
         [](std::vector<std::uint8_t>& b) { WriteI32(&b[ModelImage::RecordOffset(2) + ModelBlockRecord::SOURCE_PORT_OFFSET], 9); }},
        {"name without NUL",
         [](std::vector<std::uint8_t>& b) {
             std::memset(&b[ModelImage::RecordOffset(1) + ModelBlockRecord::NAME_OFFSET], 'x', ModelBlockRecord::NAME_SIZE);
         }},
        {"200 parameter bytes",
         [](std::vector<std::uint8_t>& b) { WriteU32(&b[ModelImage::RecordOffset(1) + ModelBlockRecord::PARAMETER_BYTES_OFFSET], 200); }},
        {"293 extra-data bytes",
         [](std::vector<std::uint8_t>& b) { WriteI32(&b[ModelImage::RecordOffset(1) + ModelBlockRecord::EXTRA_BYTES_OFFSET], 293); }},
        {"nine inputs",
         [](std::vector<std::uint8_t>& b) { WriteI32(&b[ModelImage::RecordOffset(1) + ModelBlockRecord::INPUT_COUNT_OFFSET], 9); }},
        {"repeated order",
         [](std::vector<std::uint8_t>& b) { WriteI32(&b[ModelImage::RecordOffset(2) + ModelBlockRecord::ORDER_OFFSET], 1); }},
        {"order above the highest",
         [](std::vector<std::uint8_t>& b) { WriteI32(&b[ModelImage::RecordOffset(2) + ModelBlockRecord::ORDER_OFFSET], 7); }},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        ScopedLogCapture log;
        TfLoader loader;
        std::vector<std::uint8_t> bytes = MakeImage(3);
        entry.spoil(bytes);
        EXPECT_EQ(Read(loader, bytes), 1);
        EXPECT_TRUE(log.Contains("Model image block["));
    }
}

TEST(TfLoaderTest, ReportsAFileTooShortForItsHeaderWithTheReadStatus)
{
    ScopedLogCapture log;
    TfLoader loader;
    EXPECT_EQ(Read(loader, std::vector<std::uint8_t>(100, 0)), 111);
    EXPECT_TRUE(log.Contains("Can't read model header. Status[111]"));
}
