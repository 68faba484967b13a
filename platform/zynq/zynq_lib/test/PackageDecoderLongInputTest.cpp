// The package decoder on long input: a failing record is logged with its whole
// line, and a signature section is read in chunks of at most 100 lines, each
// going on where the last one ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "CI00Decoder.h"
#include "CLogPublisherThreadOffline.h"
#include "PackageDecoderFixture.h"
#include "ScopedLogCapture.h"
#include "SignedPackage.h"

namespace {

using namespace PackageTest;

class DecoderLongInputTest : public PackageDecoderFixture
{
protected:
    // The lines the decoder itself logged.
    static std::vector<std::string> DecoderLines(ScopedLogCapture& log)
    {
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines()) {
            if (line.rfind(std::string(CI00Decoder::SOURCE_PATH) + ":", 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

// `text` with the first line that starts with ":10" after `tag` replaced by `line`.
std::string ReplaceFirstRecord(std::string text, const std::string& tag, const std::string& line)
{
    const std::size_t first = text.find(":10", text.find(tag));
    text.replace(first, text.find("\r\n", first) + 2 - first, line);
    return text;
}

// A data record of `count` bytes whose checksum is off by one.
std::string BadChecksumRecord(std::size_t count)
{
    const Bytes data = Pattern(count, 11);
    std::string record = HexRecord(0, 0, data.data(), count);
    char& last = record[record.size() - 3];
    last = last == '0' ? '1' : '0';
    return record.substr(0, record.size() - 2);
}

TEST_F(DecoderLongInputTest, AFailingRecordIsLoggedWithItsWholeLine)
{
    const std::string good = BuildPackage({}, {{"FwPackageA", "1", Pattern(16, 9)}});
    const std::string of_203 = BadChecksumRecord(96);
    // The longest record the record decoder parses whole (254 data bytes).
    const std::string of_519 = BadChecksumRecord(254);
    // Lines longer than any record, as long as a chunk of each reader allows
    // and beyond the log line's bound.
    const std::string of_1000 = ":" + std::string(999, '0');
    const std::string of_3000 = ":" + std::string(2999, '0');
    ASSERT_EQ(of_203.size(), 203U);
    ASSERT_EQ(of_519.size(), 519U);
    const struct
    {
        const char* what;
        std::string package;
        std::string record;
        int decoded;
        std::vector<std::string> then;
    } cases[] = {
        {"image data", ReplaceFirstRecord(good, "#SIZE:", of_203 + "\r\n"), of_203, -3, {}},
        {"longest record, image data", ReplaceFirstRecord(good, "#SIZE:", of_519 + "\r\n"), of_519, -3, {}},
        {"#KEY section",
         ReplaceFirstRecord(good, "#KEY", of_203 + "\r\n"),
         of_203,
         -3,
         {"Failed to decode #KEY's hex data for file FwPackageA."}},
        {"longest record, #SIGNI00 section",
         ReplaceFirstRecord(good, "#SIGNI00", of_519 + "\r\n"),
         of_519,
         -3,
         {"Failed to decode #SIGNI00's hex data for file FwPackageA."}},
        // The log line keeps what its bound holds.
        {"line of 1000 characters, #KEY section",
         ReplaceFirstRecord(good, "#KEY", of_1000 + "\r\n"),
         of_1000,
         -5,
         {"Failed to decode #KEY's hex data for file FwPackageA."}},
        {"line of 3000 characters, image data", ReplaceFirstRecord(good, "#SIZE:", of_3000 + "\r\n"), of_3000, -5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogCapture log;
        EXPECT_EQ(Decode(c.package), 293);
        const std::vector<std::string> lines = DecoderLines(log);
        ASSERT_EQ(lines.size(), 1 + c.then.size()) << ::testing::PrintToString(lines);
        const std::string message =
            "Failed decoding hex record '" + c.record + "' (" + std::to_string(c.decoded) + ").";
        const std::size_t at = lines[0].find(" Warning Failed decoding hex record '");
        ASSERT_NE(at, std::string::npos) << lines[0];
        const std::size_t bound = CLogPublisherThreadOffline::FORMAT_BUFFER_SIZE - 1;
        EXPECT_EQ(lines[0].substr(at + 9), message.substr(0, bound - at - 9));
        EXPECT_EQ(lines[0].size(), std::min(bound, at + 9 + message.size()));
        for (std::size_t i = 0; i < c.then.size(); ++i) {
            EXPECT_NE(lines[1 + i].find(c.then[i]), std::string::npos) << lines[1 + i];
        }
    }
}

// Lines after a section's end-of-file record belong to the section up to the
// next tag, however many there are; they go into the meta information with
// the section.
TEST_F(DecoderLongInputTest, ASectionIsReadOnPastItsHundredthLine)
{
    const std::vector<Image> images{{"FwPackageA", "1", Pattern(40, 1)}, {"FsblCtrlOperational", "1", Pattern(24, 2)}};
    const std::string good = BuildPackage({}, images);
    // `good` with `lines` after the end-of-file record of the first image's section `tag`.
    const auto after_end = [&good](const std::string& tag, const std::string& lines) {
        std::string text = good;
        const std::string end = ":00000001FF\r\n";
        text.insert(text.find(end, text.find(tag + "\r\n")) + end.size(), lines);
        return text;
    };
    const auto repeated = [](std::size_t count, const std::string& line) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text += line;
        }
        return text;
    };
    const struct
    {
        const char* what;
        std::string package;
    } accepted[] = {
        {"#KEY, 120 lines", after_end("#KEY", repeated(120, "\n"))},
        {"#SIGNI00, 101 lines", after_end("#SIGNI00", repeated(101, "\r\n"))},
        {"#SIGNI00, 250 lines", after_end("#SIGNI00", repeated(250, "\n"))},
        {"#SIGNKEY, 150 lines before the trailer", after_end("#SIGNKEY", repeated(150, "\n"))},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.what);
        ScopedLogCapture log;
        const EStatus status = Decode(c.package);
        EXPECT_EQ(status, 0) << ::testing::PrintToString(DecoderLines(log));
        if (status != 0) {
            continue;
        }
        EXPECT_EQ(m_decoder.GetImageNames(), (std::vector<std::string>{"FwPackageA", "FsblCtrlOperational"}));
        EXPECT_EQ(DecoderLines(log), std::vector<std::string>{});
        std::string expected = "#FILESIZE:" + std::to_string(c.package.size()) + "\r\n" + c.package;
        for (const Image& image : images) {
            const std::string hex = HexLines(image.data);
            expected.erase(expected.find(hex), hex.size());
        }
        const Bytes meta = ReadBytes(CI00Decoder::META_FILE);
        EXPECT_EQ(std::string(meta.begin(), meta.end()), expected);
        std::filesystem::remove(CI00Decoder::META_FILE);
    }

    // A line longer than a chunk is refused on its own; a section whose lines
    // pass the bound of a meta-information region is refused as too long.
    const struct
    {
        const char* what;
        std::string package;
        std::string line;
    } refused[] = {
        {"line of 1100 characters", after_end("#KEY", std::string(1100, 'x') + "\r\n"),
         "Section #KEY malformed in file 'FwPackageA'."},
        {"120 lines past the region bound", after_end("#KEY", repeated(120, "\r\n")),
         "Section #KEY too long in file 'FwPackageA'."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        ScopedLogCapture log;
        EXPECT_EQ(Decode(c.package), 293);
        const std::vector<std::string> lines = DecoderLines(log);
        ASSERT_EQ(lines.size(), 1U) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        EXPECT_EQ(m_work.Files(), std::vector<std::string>{"package"});
    }
}

}  // namespace
