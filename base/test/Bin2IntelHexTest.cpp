// Intel HEX text of the firmware backup: segment records, 16-byte data
// records, the end record.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Bin2IntelHex.h"

namespace {

class MemoryReader : public Bin2IntelHex::ByteReader
{
public:
    explicit MemoryReader(std::vector<std::uint8_t> data) : m_data(std::move(data)) {}
    EStatus Open(std::uint32_t& count) override
    {
        count = static_cast<std::uint32_t>(m_data.size());
        return 0;
    }
    EStatus NextByte(std::uint8_t& byte) override
    {
        if (m_at == m_data.size()) {
            return CmdStatus::DataNotFound;
        }
        byte = m_data[m_at++];
        return 0;
    }

private:
    std::vector<std::uint8_t> m_data;
    std::size_t m_at = 0;
};

class LinesWriter : public Bin2IntelHex::StringWriter
{
public:
    EStatus Open() override { return 0; }
    EStatus Write(std::string_view text) override
    {
        m_text += text;
        return 0;
    }
    EStatus Flush() override { return 0; }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end = m_text.find("\r\n"); end != std::string::npos; end = m_text.find("\r\n", start)) {
            lines.push_back(m_text.substr(start, end - start));
            start = end + 2;
        }
        EXPECT_EQ(start, m_text.size());
        return lines;
    }

private:
    std::string m_text;
};

TEST(Bin2IntelHexTest, SegmentsRecordsAndEnd)
{
    std::vector<std::uint8_t> data(65536);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i);
    }
    MemoryReader reader(data);
    LinesWriter writer;
    ASSERT_EQ(Bin2IntelHex(reader, writer).Convert(), 0);
    const std::vector<std::string> lines = writer.Lines();
    ASSERT_EQ(lines.size(), 4099U);
    EXPECT_EQ(lines.front(), ":020000040000FA");
    EXPECT_EQ(lines[1], ":10000000000102030405060708090A0B0C0D0E0F78");
    EXPECT_EQ(lines[4096], ":10FFF000F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF89");
    EXPECT_EQ(lines[4097], ":020000040001F9");
    EXPECT_EQ(lines.back(), ":00000001FF");
    for (std::size_t i = 1; i <= 4096; ++i) {
        EXPECT_EQ(lines[i].substr(0, 3), ":10");
        EXPECT_EQ(lines[i].substr(7, 2), "00");
    }

    MemoryReader empty({});
    LinesWriter none;
    ASSERT_EQ(Bin2IntelHex(empty, none).Convert(), 0);
    EXPECT_EQ(none.Lines(), (std::vector<std::string>{":020000040000FA", ":00000001FF"}));

    // A short last record.
    MemoryReader three({1, 2, 3});
    LinesWriter short_record;
    ASSERT_EQ(Bin2IntelHex(three, short_record).Convert(), 0);
    EXPECT_EQ(short_record.Lines()[1], ":03000000010203F7");
}

}  // namespace
