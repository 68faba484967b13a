// The warning handler over the constant warning table: printing with and
// without the axis prefix, the first three active warnings, bits without an
// entry and the listing order.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "CWarningHandler.h"
#include "CollectingReply.h"

namespace {

std::string WarningHandlerPrint(const CWarningHandler& handler, bool with_prefix)
{
    CollectingReply reply;
    EXPECT_EQ(handler.PrintWarnings(reply, with_prefix), 0);
    return reply.Text();
}

TEST(WarningHandlerTest, WordsPrintTheirFirstEntryAndBitsWithoutEntryGiveEmptyLines)
{
    CWarningHandler handler(2);
    EXPECT_FALSE(handler.HasWarnings());
    handler.SetWarningWord(12, 0x1);
    EXPECT_EQ(WarningHandlerPrint(handler, false), "4300: Warning: Feedback parity.\r\n");
    handler.SetWarningWord(6, 0x8);  // bit 3 of source 6 has no entry
    EXPECT_EQ(WarningHandlerPrint(handler, true), "2-\r\n2-4300: Warning: Feedback parity.\r\n");
    std::array<std::uint16_t, 3> out{9, 9, 9};
    EXPECT_EQ(handler.GetActiveWarnings(out), 1);
    EXPECT_EQ(out, (std::array<std::uint16_t, 3>{4300, 0, 0}));
    handler.SetWarningWord(12, 0);
    handler.SetWarningWord(6, 0);
    EXPECT_FALSE(handler.HasWarnings());
    EXPECT_EQ(WarningHandlerPrint(handler, true), "");
}

TEST(WarningHandlerTest, AFourthWarningStopsTheActiveList)
{
    CWarningHandler handler(1);
    handler.SetWarningWord(4, 0x4 | 0x8 | 0x10 | 0x20);
    std::array<std::uint16_t, 3> out{};
    EXPECT_EQ(handler.GetActiveWarnings(out), 4);
    EXPECT_EQ(out, (std::array<std::uint16_t, 3>{6000, 6009, 6010}));
    handler.SetWarningWord(4, 0x4 | 0x10);
    EXPECT_EQ(handler.GetActiveWarnings(out), 2);
    EXPECT_EQ(out, (std::array<std::uint16_t, 3>{6000, 6010, 0}));
}

TEST(WarningHandlerTest, TheListKeepsTheTableOrder)
{
    CWarningHandler handler(1);
    CollectingReply list(8192);
    EXPECT_EQ(handler.PrintWarningList(list), 0);
    const std::string text = list.Text();
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 148u);
    EXPECT_EQ(text.rfind("1000: Warning: Fan stalled.\r\n", 0), 0u);
    EXPECT_NE(text.find("9011: Warning: SMM I/O failure detected.\r\n9007: Warning: Safe brake parameters "
                        "inconsistent.\r\n9012:"),
              std::string::npos);
    EXPECT_NE(text.find("4131: Warning: Feedback hall sequence invalid.\r\n4200: Warning: Feedback parity.\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("4531: Warning: Feedback hall sequence invalid.\r\n5000: Warning: Motor temperature high."),
              std::string::npos);
}

}  // namespace
