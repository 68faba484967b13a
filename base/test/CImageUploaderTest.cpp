// The image uploader's table of readers: which reader serves a name, the
// table's room, and what a failed read leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "CImageReader.h"
#include "CImageUploader.h"

namespace {

// A reader that serves one name with a fixed answer.
class NamedReader : public CImageReader
{
public:
    NamedReader(const char* name, EStatus status, std::uint32_t bytes) : m_name(name), m_status(status), m_bytes(bytes) {}
    EStatus ReadImage(const char* name, std::uint8_t* buffer, std::uint32_t size, std::uint32_t& read) override
    {
        ++m_reads;
        read = std::min(m_bytes, size);
        std::memset(buffer, name[0], read);
        return m_status;
    }
    bool IsValidImage(const char* name) override { return m_name == name; }
    int m_reads = 0;

private:
    std::string m_name;
    EStatus m_status;
    std::uint32_t m_bytes;
};

TEST(CImageUploaderTest, TheFirstReaderThatAcceptsTheNameServesIt)
{
    NamedReader params("ParamSmmUser", 0, 3);
    NamedReader failing("Broken", 52, 5);
    NamedReader second_params("ParamSmmUser", 0, 7);
    CImageUploader uploader;
    ASSERT_TRUE(uploader.AddReader(params));
    ASSERT_TRUE(uploader.AddReader(failing));
    ASSERT_TRUE(uploader.AddReader(second_params));
    EXPECT_FALSE(uploader.AddReader(params));  // once each

    std::uint8_t buffer[8] = {};
    std::uint32_t read = 99;
    EXPECT_EQ(uploader.ReadImage("ParamSmmUser", buffer, sizeof(buffer), read), 0);
    EXPECT_EQ(read, 3U);
    EXPECT_EQ(buffer[0], 'P');
    EXPECT_EQ(second_params.m_reads, 0);
    // A failed read stores nothing, whatever the reader said.
    EXPECT_EQ(uploader.ReadImage("Broken", buffer, sizeof(buffer), read), 52);
    EXPECT_EQ(read, 0U);
    read = 99;
    EXPECT_EQ(uploader.ReadImage("FwSmmOperational", buffer, sizeof(buffer), read), 2);
    EXPECT_EQ(read, 0U);
    EXPECT_EQ(uploader.ReadImage(nullptr, buffer, sizeof(buffer), read), 2);

    // A removed reader serves no more; the next one that accepts the name does.
    uploader.RemoveReader(params);
    EXPECT_EQ(uploader.GetReaderCount(), 2U);
    EXPECT_EQ(uploader.ReadImage("ParamSmmUser", buffer, sizeof(buffer), read), 0);
    EXPECT_EQ(read, 7U);
    EXPECT_EQ(params.m_reads, 1);
}

TEST(CImageUploaderTest, AFullTableRefusesAFurtherReader)
{
    NamedReader readers[CImageUploader::MAX_READERS + 1] = {
        {"A", 0, 1}, {"B", 0, 1}, {"C", 0, 1}, {"D", 0, 1}, {"E", 0, 1}};
    CImageUploader uploader;
    for (std::size_t i = 0; i < CImageUploader::MAX_READERS; ++i) {
        EXPECT_TRUE(uploader.AddReader(readers[i])) << i;
    }
    EXPECT_FALSE(uploader.AddReader(readers[CImageUploader::MAX_READERS]));
    std::uint8_t buffer[1] = {};
    std::uint32_t read = 0;
    EXPECT_EQ(uploader.ReadImage("E", buffer, sizeof(buffer), read), 2);
    EXPECT_EQ(uploader.ReadImage("D", buffer, sizeof(buffer), read), 0);
    // Room again after a removal.
    uploader.RemoveReader(readers[0]);
    EXPECT_TRUE(uploader.AddReader(readers[CImageUploader::MAX_READERS]));
    EXPECT_EQ(uploader.ReadImage("E", buffer, sizeof(buffer), read), 0);
}

}  // namespace
