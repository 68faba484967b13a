// A keyword that cannot be read while the parameters are listed (DRV.NVLIST)
// or written to the SD card's parameter file (SD.SAVEPARAM), through the real
// program: it is reported and left out, and the rest of the parameters are
// still listed and saved. An action row watching a recordable source without
// a source text is such a keyword: its condition value has no range.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ScopedSdRoot.h"
#include "StartedSdProgramTest.h"

namespace {

namespace fs = std::filesystem;

const std::string NO_RANGE_TEXT = "Recordable Parameter on Action Source is not set, Condition Value range is undefined.";
const std::string NO_RANGE_ERROR = "Error: [0338] " + NO_RANGE_TEXT;

class ParameterListingLeftOutKeywordTest : public StartedSdProgramTest
{
protected:
    static fs::path DriveFolder() { return s_sd->Root() / "vrx7t_drives" / "no-name"; }

    // `text` with its one `from` replaced by `to`.
    static std::string Replaced(std::string text, const std::string& from, const std::string& to)
    {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            text.replace(at, from.size(), to);
        }
        return text;
    }
};

// The listing reports the row's condition value where it would stand, goes on
// to its end and then answers the keyword's status; everything else is what
// the listing holds without the fault.
TEST_F(ParameterListingLeftOutKeywordTest, TheListingReportsTheKeywordAndGoesOn)
{
    const std::string clean = Line("DRV.NVLIST");
    ASSERT_EQ(clean.find("Error"), std::string::npos) << clean;
    ASSERT_EQ(Line("ACTION5.SOURCE 26"), "");

    std::string expected = Replaced(clean, "\r\nACTION5.SOURCE 0\r\n", "\r\nACTION5.SOURCE 26\r\n");
    expected = Replaced(expected, "\r\nACTION5.CONDITION 0\r\nACTION5.CONDITIONVALUE 0.000000\r\nACTION5.SOURCEID 0\r\n",
                        "\r\nACTION5.CONDITION 11\r\n(ACTION5.CONDITIONVALUE) List Error: [338] " + NO_RANGE_TEXT +
                            "\r\nACTION5.SOURCEID 1\r\n");
    EXPECT_EQ(Line("DRV.NVLIST"), expected + NO_RANGE_ERROR);

    ASSERT_EQ(Line("ACTION5.SOURCE 0"), "");
    EXPECT_EQ(Line("DRV.NVLIST"), clean);
}

// The parameter file is written whole without the keyword and replaces the
// old one; the reply names the keyword in the save's report form. The file
// loads back without an error and brings back what was saved after it.
TEST_F(ParameterListingLeftOutKeywordTest, TheParameterFileIsWrittenWholeWithoutTheKeyword)
{
    ScopedSdRoot::Write(DriveFolder() / "parameters.vrx", "# an older file\r\n");
    ASSERT_EQ(Line("ACTION5.SOURCE 26"), "");
    ASSERT_EQ(Line("USER.INT1 123"), "");

    EXPECT_EQ(Line("SD.SAVEPARAM"),
              "(ACTION5.CONDITIONVALUE) Save Error: [338] " + NO_RANGE_TEXT + "\r\n" + NO_RANGE_ERROR);
    EXPECT_FALSE(fs::exists(DriveFolder() / "parameters.vrx~"));
    const std::string file = ScopedSdRoot::Read(DriveFolder() / "parameters.vrx");
    const std::string creation = "# File Created on SD at (drive time): ";
    ASSERT_EQ(file.substr(0, creation.size()), creation) << file;
    const std::size_t listing_start = file.find("\r\n") + 2;
    // The file holds the listing as DRV.NVLIST gives it, without the report.
    const std::string listed = Line("DRV.NVLIST");
    const std::string report = "(ACTION5.CONDITIONVALUE) List Error: [338] " + NO_RANGE_TEXT + "\r\n";
    ASSERT_EQ(listed.substr(listed.size() - NO_RANGE_ERROR.size()), NO_RANGE_ERROR);
    const std::string listing =
        Replaced(listed.substr(0, listed.size() - NO_RANGE_ERROR.size()), report, "");
    EXPECT_EQ(file.substr(listing_start), listing);

    ASSERT_EQ(Line("USER.INT1 0"), "");
    ASSERT_EQ(Line("ACTION5.SOURCE 0"), "");
    EXPECT_EQ(Line("SD.LOADPARAM"), "");
    EXPECT_EQ(Line("USER.INT1"), "123");
    EXPECT_EQ(Line("ACTION5.SOURCE"), "26 (Recordable Parameter)");

    ASSERT_EQ(Line("ACTION5.SOURCE 0"), "");
    ASSERT_EQ(Line("USER.INT1 0"), "");
    ASSERT_EQ(Line("SD.DELETEDIR /vrx7t_drives -r"), "");
}

}  // namespace
