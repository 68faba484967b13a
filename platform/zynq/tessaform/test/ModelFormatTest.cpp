#include <gtest/gtest.h>

#include "ModelFormat.h"

TEST(ModelFormatTest, DetectsTheFormatFromTheFirstThreeLines)
{
    const struct
    {
        const char* head;
        bool text;
        bool classic;
    } cases[] = {
        {"# MathWorks OPC Text Package\nModel {\n  Version 10.4\n", true, false},
        {"Model {\n  Name \"m\"\n  Version 10.2\n", true, true},
        {"Model {\n  Name \"m\"\n  Version 11.2\r\n", true, true},
        {"Model {\n  Name \"m\"\n  Other\n", true, false},            // no Version: XML
        {"Model {\n  Version \"10.2\"\n", true, true},                // Version line not matching
        {"a\nb\nc\nModel {\n", false, false},                         // Model only on line 4
        {" Model {\n", false, false},                                 // not at the start
        {"Model {\nVersion 9.9\nVersion 10.4\n", true, false},        // later Version wins
        {"\x01\x02\x00\x00", false, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.head);
        const ModelFormatInfo info = DetectModelFormat(std::string_view(entry.head));
        EXPECT_EQ(info.textModel, entry.text);
        EXPECT_EQ(info.classicText, entry.classic);
    }
}
