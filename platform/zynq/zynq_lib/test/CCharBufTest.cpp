#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CCharBuf.h"

namespace {

// A buffer of the base behaviour: OnFull drops the text, but every call and
// the text it would have handed on are recorded.
class CDroppingBuf : public CCharBufWithAllocatedBuffer
{
public:
    explicit CDroppingBuf(std::uint32_t capacity) : CCharBufWithAllocatedBuffer(capacity) {}
    std::uint8_t ChannelCode() const override { return 0; }
    void OnFull() override
    {
        dropped.emplace_back(GetText());
        CCharBuf::OnFull();
    }
    std::vector<std::string> dropped;
};

// A sink that collects everything it is handed, like a connection would.
class CCollectingBuf : public CCharBufWithAllocatedBuffer
{
public:
    explicit CCollectingBuf(std::uint32_t capacity) : CCharBufWithAllocatedBuffer(capacity) {}
    std::uint8_t ChannelCode() const override { return 1; }
    void OnFull() override
    {
        pieces.emplace_back(GetText());
        Clear();
    }
    std::string All() const
    {
        std::string all;
        for (const auto& piece : pieces) {
            all += piece;
        }
        return all + GetText();
    }
    std::vector<std::string> pieces;
};

// A sink that never takes the text (it keeps the buffer full).
class CStuckBuf : public CCharBufWithExternalBuffer
{
public:
    CStuckBuf(char* array, std::uint32_t capacity) : CCharBufWithExternalBuffer(array, capacity) {}
    std::uint8_t ChannelCode() const override { return 0; }
    void OnFull() override { ++calls; }
    int calls = 0;
};

template <typename T>
std::string CharBufPrint(T value, std::uint8_t mode)
{
    CCollectingBuf buf(256);
    buf.SetNumberFormat(mode);
    buf << value;
    return buf.All();
}

}  // namespace

TEST(CCharBufTest, NumbersInEachMode)
{
    EXPECT_EQ(CharBufPrint(std::int8_t{-128}, 0), "-128");
    EXPECT_EQ(CharBufPrint(std::int8_t{-128}, 1), "-0x80");
    EXPECT_EQ(CharBufPrint(std::int16_t{-32768}, 0), "-32768");
    EXPECT_EQ(CharBufPrint(std::numeric_limits<std::int32_t>::min(), 0), "-2147483648");
    EXPECT_EQ(CharBufPrint(std::numeric_limits<std::int64_t>::min(), 0), "-9223372036854775808");
    EXPECT_EQ(CharBufPrint(std::numeric_limits<std::int64_t>::min(), 1), "-0x8000000000000000");
    EXPECT_EQ(CharBufPrint(std::numeric_limits<std::uint64_t>::max(), 0), "18446744073709551615");
    EXPECT_EQ(CharBufPrint(std::int32_t{-10}, 1), "-0xA");
    EXPECT_EQ(CharBufPrint(std::uint32_t{0}, 1), "0x0");
    EXPECT_EQ(CharBufPrint(std::uint8_t{255}, 1), "0xFF");
    EXPECT_EQ(CharBufPrint(std::uint32_t{255}, 3), "FFh");
    EXPECT_EQ(CharBufPrint(std::uint64_t{0xABCDEF0123ull}, 3), "ABCDEF0123h");
    EXPECT_EQ(CharBufPrint(std::int32_t{-1}, 3), "-1");
    EXPECT_EQ(CharBufPrint(std::int64_t{-7}, 3), "-7");
    EXPECT_EQ(CharBufPrint(std::uint16_t{65535}, 2), "65535");
    EXPECT_EQ(CharBufPrint(true, 0), "true");
    EXPECT_EQ(CharBufPrint(false, 1), "false");
    EXPECT_EQ(CharBufPrint(1.5, 1), "1.500000");
    EXPECT_EQ(CharBufPrint('x', 1), "x");
}

TEST(CCharBufTest, SetNumberFormatReturnsPreviousAndGuardRestores)
{
    CCollectingBuf buf(64);
    EXPECT_EQ(buf.SetNumberFormat(3), 0);
    {
        CCharBuf::CNumberFormatGuard guard(buf, 1);
        buf << std::uint32_t{26} << ' ';
    }
    buf << std::uint32_t{26} << ' ';
    // An unknown mode prints through the formats already in force ("%Xh").
    EXPECT_EQ(buf.SetNumberFormat(7), 3);
    buf << std::uint32_t{26};
    EXPECT_EQ(buf.SetNumberFormat(0), 7);
    buf << ' ' << std::uint32_t{26};
    EXPECT_EQ(buf.All(), "0x1A 1Ah 1Ah 26");
}

TEST(CCharBufTest, SixteenByteBufferFlushesAtEightCharacters)
{
    CDroppingBuf buf(16);
    EXPECT_EQ(buf.GetThreshold(), 8u);
    buf.Write("abcdefg");
    EXPECT_TRUE(buf.dropped.empty());
    EXPECT_STREQ(buf.GetText(), "abcdefg");
    buf.Write("h");
    ASSERT_EQ(buf.dropped.size(), 1u);
    EXPECT_EQ(buf.dropped[0], "abcdefgh");
    EXPECT_TRUE(buf.IsEmpty());
    EXPECT_STREQ(buf.GetText(), "");
}

TEST(CCharBufTest, LongTextFlowsThroughTheSinkInHalves)
{
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += static_cast<char>('A' + i % 26);
    }
    // Write, a text append, a string and a huge double: each is far longer
    // than the storage of 16 bytes.
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        CCollectingBuf buf(16);
        buf << "12345";
        if (how == 0) {
            buf.Write(text.c_str());
        } else if (how == 1) {
            buf << text.c_str();
        } else {
            buf << text;
        }
        EXPECT_EQ(buf.All(), "12345" + text);
        for (const auto& piece : buf.pieces) {
            EXPECT_EQ(piece.size(), 8u);
        }
    }
    CCollectingBuf buf(16);
    buf << std::numeric_limits<double>::max();
    EXPECT_EQ(buf.All().size(), 316u);
    EXPECT_EQ(buf.All().substr(0, 4), "1797");
}

TEST(CCharBufTest, SinkThatKeepsItsTextCutsRatherThanOverruns)
{
    // The storage sits between two guard areas that must stay untouched.
    char storage[48];
    std::memset(storage, '#', sizeof(storage));
    CStuckBuf buf(storage + 16, 16);
    buf << "0123456789abcdefghijklmnopqrstuvwxyz";
    buf.Write("more text");
    EXPECT_EQ(buf.Printf("%s", "x"), -1);
    EXPECT_STREQ(buf.GetText(), "0123456789abcde");
    EXPECT_GT(buf.calls, 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(storage[i], '#');
        EXPECT_EQ(storage[32 + i], '#');
    }
}

TEST(CCharBufTest, EveryAppendFormStaysInsideAStuckBuffer)
{
    std::uint8_t bytes[64];
    for (int i = 0; i < 64; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    struct Case
    {
        const char* what;
        void (*append)(CCharBuf&, const std::uint8_t*);
    };
    const Case cases[] = {
        {"decimal numbers", [](CCharBuf& b, const std::uint8_t*) {
             for (int i = 0; i < 4; ++i) b << std::numeric_limits<std::int64_t>::min() << ' ';
         }},
        {"hexadecimal numbers", [](CCharBuf& b, const std::uint8_t*) {
             b.SetNumberFormat(1);
             for (int i = 0; i < 4; ++i) b << std::numeric_limits<std::uint64_t>::max();
         }},
        {"FFh numbers", [](CCharBuf& b, const std::uint8_t*) {
             b.SetNumberFormat(3);
             for (int i = 0; i < 4; ++i) b << std::numeric_limits<std::uint64_t>::max();
         }},
        {"doubles", [](CCharBuf& b, const std::uint8_t*) { b << std::numeric_limits<double>::max(); }},
        {"hex words", [](CCharBuf& b, const std::uint8_t*) {
             for (int i = 0; i < 8; ++i) b.AppendHex32(0xDEADBEEFu);
         }},
        {"compact digits", [](CCharBuf& b, const std::uint8_t*) {
             for (int i = 0; i < 8; ++i) b.AppendCompact64(-1).AppendCompact32(0xFFFFFFFFu);
         }},
        {"hex dump", [](CCharBuf& b, const std::uint8_t* data) { b.HexDump(data, 64, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char storage[48];
        std::memset(storage, '#', sizeof(storage));
        CStuckBuf buf(storage + 16, 16);
        c.append(buf, bytes);
        EXPECT_LE(std::strlen(buf.GetText()), 15u);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(storage[i], '#');
            EXPECT_EQ(storage[32 + i], '#');
        }
    }
}

TEST(CCharBufTest, LongWritesReachTheSinkInThresholdPieces)
{
    // A long text reaches the sink in pieces of exactly the threshold, also
    // when the buffer already holds text and when the text is longer than
    // the whole storage.
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    CCollectingBuf buf(64);
    buf << "12345";
    buf.Write(text.c_str());
    buf.Write(text.substr(0, 40).c_str());
    EXPECT_EQ(buf.All(), "12345" + text + text.substr(0, 40));
    ASSERT_EQ(buf.pieces.size(), (5U + 1000U + 40U) / 32U);
    for (const std::string& piece : buf.pieces) {
        EXPECT_EQ(piece.size(), 32U);
    }
}

TEST(CCharBufTest, PrintfFitsOnlyBelowTheSpaceLeft)
{
    CCollectingBuf buf(32);
    buf << "abc";
    // 32 - 3 - 1 = 28 places left: 28 characters do not fit, 27 do.
    EXPECT_EQ(buf.Printf("%s", std::string(28, 'x').c_str()), -1);
    EXPECT_STREQ(buf.GetText(), "abc");
    EXPECT_EQ(buf.Printf("%d-%s", 42, "z"), 4);
    EXPECT_EQ(buf.All(), "abc42-z");
    EXPECT_EQ(buf.Printf("%s", std::string(27, 'y').c_str()), -1);
}

TEST(CCharBufTest, HexAndCompactForms)
{
    CCollectingBuf buf(64);
    buf.AppendHex32(0x1A2B).AppendHex32(0xFFFFFFFFu);
    EXPECT_EQ(buf.All(), "00001A2BFFFFFFFF");

    struct Case { std::int64_t value; const char* text; };
    // The most negative value: its doubled magnitude wraps to 0, leaving the sign bit.
    for (const Case& c : {Case{-1, "3"}, Case{1, "2"}, Case{0, ""}, Case{30, "y"}, Case{31, "+"},
                          Case{32, "01"}, Case{std::numeric_limits<std::int64_t>::min(), "1"}}) {
        SCOPED_TRACE(c.value);
        CCollectingBuf b(64);
        b.AppendCompact64(c.value);
        EXPECT_EQ(b.All(), c.text);
    }
    CCollectingBuf b32(64);
    b32.AppendCompact32(32).AppendCompact32(0).AppendCompact32(0x80000000u).AppendCompact32(0xFFFFFFFFu);
    // 0x80000000 doubled wraps to 0 and prints nothing.
    EXPECT_EQ(b32.All(), "01" "+////3");
}

TEST(CCharBufTest, HexDumpLinesAndOffsets)
{
    std::uint8_t bytes[20];
    for (int i = 0; i < 20; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 13);
    }
    CCollectingBuf hex(1024);
    hex.SetNumberFormat(1);
    hex.HexDump(bytes, 20, true);
    EXPECT_EQ(hex.All(),
              "00: 00 0D 1A 27 34 41 4E 5B 68 75 82 8F 9C A9 B6 C3\r\n"
              "10: D0 DD EA F7\r\n");
    EXPECT_EQ(hex.GetSignedMode(), 1);

    CCollectingBuf dec(1024);
    dec.HexDump(bytes, 17, true);
    dec.HexDump(bytes, 3, false);
    EXPECT_EQ(dec.All(),
              "00: 000 013 026 039 052 065 078 091 104 117 130 143 156 169 182 195\r\n"
              "16: 208\r\n"
              "000 013 026\r\n");

    std::vector<std::uint8_t> many(300, 0xAB);
    CCollectingBuf wide(4096);
    wide.SetNumberFormat(1);
    wide.HexDump(many.data(), 300, true);
    EXPECT_EQ(wide.All().substr(0, 10), "00000000: ");
    EXPECT_NE(wide.All().find("\r\n00000010: AB"), std::string::npos);
}

TEST(CCharBufTest, ConstructionChecksCapacity)
{
    try {
        CDroppingBuf small(15);
        FAIL() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "platform/zynq/zynq_lib/src/CCharBuff");
        EXPECT_EQ(e.GetLine(), 47);
    }
    char array[16];
    CStuckBuf ok(array, 16);
    EXPECT_EQ(ok.GetThreshold(), 8u);
    EXPECT_STREQ(ok.GetText(), "");
}
