// The image loader's content check: the reflected CRC-32 of every line before
// the "#FILEEND:" line.
#include <gtest/gtest.h>

#include <string>

#include "CCrc32.h"
#include "CImageLoader.h"
#include "SignedPackage.h"
#include "CHwInterface.h"

namespace {

using namespace PackageTest;

TEST(CImageLoaderTest, ContentCheck)
{
    CCrc32 abc;
    abc.Update("abc", 3);
    EXPECT_EQ(abc.GetValue(), 0xCA6598D0U);

    ScopedWorkingDirectory work;
    CHwInterface hw;
    CImageLoader loader(nullptr, hw.GetSystemInfo());
    const std::string body = "#MODEL:x\r\n:00000001FF\r\n";
    CCrc32 crc;
    crc.Update(body.data(), body.size());
    char value[16];
    std::snprintf(value, sizeof(value), "0x%X", static_cast<unsigned>(crc.GetValue()));
    const struct
    {
        const char* what;
        std::string text;
        bool passes;
    } cases[] = {
        {"matching CRC, NUL padded", body + "#FILEEND:" + value + std::string(5, '\0'), true},
        {"no trailer", body, true},
        {"lower-case digits", body + "#FILEEND:" + [&] {
             std::string lower = value;
             for (char& c : lower) {
                 c = static_cast<char>(std::tolower(c));
             }
             return lower;
         }(),
         true},
        {"value ending in CR LF", body + "#FILEEND:" + value + "\r\n", false},
        {"wrong CRC", body + "#FILEEND:0x1234", false},
        {"inverted start and end", "abc#FILEEND:0x352441C2", false},
        {"no number", body + "#FILEEND:", false},
        {"line over 1023 characters", std::string(1030, 'a') + "\n" + body, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes("package", c.text.data(), c.text.size());
        EXPECT_EQ(loader.CheckContent("package"), c.passes);
    }
    EXPECT_FALSE(loader.CheckContent("missing"));
}

}  // namespace
