// Frames of the serial link to the safety module: the start-up builders'
// bytes and the parser of cyclic payloads, bad lengths included.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Safety/CSafetyRxFrame.h"
#include "Safety/CSafetyTxFrame.h"

namespace {

using Safety::CSafetyRxFrame;
using Safety::CSafetyTxFrame;
using Safety::CUartFrame;

std::vector<std::uint8_t> WireBytes(const CUartFrame& frame)
{
    return {frame.bytes.begin(), frame.bytes.begin() + static_cast<std::ptrdiff_t>(frame.WireSize())};
}

CSafetyRxFrame Received(const std::vector<std::uint8_t>& payload)
{
    CUartFrame frame;
    frame.SetChannel(CUartFrame::CHANNEL_CYCLIC);
    frame.SetLength(static_cast<std::uint8_t>(payload.size()));
    std::copy(payload.begin(), payload.end(), frame.Payload());
    return CSafetyRxFrame(frame);
}

TEST(SafetyFrameTest, StartUpBuildersWriteTheirBytes)
{
    CSafetyTxFrame frame;
    frame.BuildReadParameterRequest(7);
    EXPECT_EQ(WireBytes(frame), (std::vector<std::uint8_t>{0xC4, 0x00, 0x06, 0x00, 0x03, 0x01, 0x00, 0x07, 0x00}));

    frame.Clear();
    frame.BuildStartUpDone();
    EXPECT_EQ(WireBytes(frame), (std::vector<std::uint8_t>{0xC4, 0, 7, 0x00, 0x04, 0x02, 0x00, 0x01, 0x00, 0x00}));

    // A text longer than the field is cut to 20 bytes; a short one is padded.
    frame.Clear();
    frame.BuildWriteVersionText("B_01-20-000");
    std::vector<std::uint8_t> expected = {0xC4, 0, 26, 0, 23, 2, 0, 9};
    const std::string text = "B_01-20-000";
    expected.insert(expected.end(), text.begin(), text.end());
    expected.resize(8 + 20, 0);
    expected.push_back(0);
    EXPECT_EQ(WireBytes(frame), expected);
    frame.BuildWriteVersionText("0123456789012345678901234");
    EXPECT_EQ(frame.Length(), 26);
    EXPECT_EQ(frame.Payload()[5 + 19], '9');
    EXPECT_EQ(frame.Payload()[25], 0);
}

TEST(SafetyFrameTest, ParsesTheThreeBlocksOfACyclicPayload)
{
    CSafetyRxFrame empty = Received({0, 0, 0});
    EXPECT_TRUE(empty.Parse());
    EXPECT_TRUE(empty.IsEmptyRequest());
    EXPECT_EQ(empty.RequestLength(), 0);
    EXPECT_EQ(empty.AnswerLength(), 0);

    // Drive process data (18 bytes), a read request of 0x10B0 and a done answer.
    std::vector<std::uint8_t> payload = {18, 0, 0, 1, 2, 0xFF, 0xFF, 0xFF, 0xFE, 7, 1, 0, 0, 0, 3, 0, 0, 0, 4};
    payload.insert(payload.end(), {3, 1, 0x10, 0xB0, 1, 26});
    CSafetyRxFrame frame = Received(payload);
    ASSERT_TRUE(frame.Parse());
    EXPECT_FALSE(frame.IsEmptyRequest());
    EXPECT_EQ(frame.ProcessDataLength(), 18);
    EXPECT_EQ(frame.DriveValue1(), 0x0102u);
    EXPECT_EQ(frame.DriveValue2(), 0xFFFFFFFEu);
    EXPECT_EQ(frame.DriveByte1(), 7);
    EXPECT_EQ(frame.DriveByte2(), 1);
    EXPECT_EQ(frame.DriveValue3(), 3u);
    EXPECT_EQ(frame.DriveValue4(), 4u);
    EXPECT_EQ(frame.RequestLength(), 3);
    EXPECT_EQ(frame.RequestCode(), 1);
    EXPECT_EQ(frame.RequestData()[0], 0x10);
    EXPECT_EQ(frame.RequestData()[1], 0xB0);
    EXPECT_EQ(frame.AnswerLength(), 1);
    EXPECT_EQ(frame.AnswerCode(), 26);

    // A copy keeps its parsed blocks pointing into its own bytes.
    CSafetyRxFrame copy = frame;
    frame.bytes.fill(0);
    EXPECT_EQ(copy.RequestData()[1], 0xB0);
}

// Payloads whose blocks do not fill them exactly, or would run past them.
TEST(SafetyFrameTest, RefusesPayloadsTheBlocksDoNotFill)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> payload;
    };
    std::vector<std::uint8_t> long_request(255, 0);
    long_request[1] = 255;
    const Case cases[] = {
        {"one byte more", {0, 0, 0, 0}},
        {"one byte short", {0, 0}},
        {"empty", {}},
        {"request block of 255 at byte 1", long_request},
        {"short request block of 255", {0, 255, 1, 0, 7}},
        {"answer block past the end", {0, 0, 5, 19, 1}},
        {"process data past the end", {18, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSafetyRxFrame frame = Received(c.payload);
        EXPECT_FALSE(frame.Parse());
    }
}

TEST(SafetyFrameTest, ProcessDataLeavesRoomForTheOtherBlocks)
{
    std::uint8_t image[36] = {33};
    for (std::uint8_t i = 1; i < 34; ++i) {
        image[i] = i;
    }
    CSafetyTxFrame frame;
    frame.BuildProcessData(image);
    frame.Append(0);
    const std::uint8_t block[] = {2, 19, 5};
    frame.Append(block, sizeof(block));
    EXPECT_EQ(frame.Channel(), 0xC4);
    ASSERT_EQ(frame.Length(), 38);
    EXPECT_EQ(frame.Payload()[0], 33);
    EXPECT_EQ(frame.Payload()[33], 33);
    EXPECT_EQ(frame.Payload()[34], 0);
    EXPECT_EQ(frame.Payload()[37], 5);
}

}  // namespace
