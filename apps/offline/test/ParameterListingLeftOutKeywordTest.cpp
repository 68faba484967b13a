// An action row watching a recordable source without a source text, while
// the parameters are listed (DRV.NVLIST) or written to the SD card's
// parameter file (SD.SAVEPARAM), through the real program: its condition
// value has no range and no units to be shown in, so the listing leaves it
// out and answers nothing, as DRV.NVSAVE does, and the rest of the
// parameters are listed and saved as ever.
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

// The listing leaves the row's condition value out; everything else is what
// the listing holds for that row state.
TEST_F(ParameterListingLeftOutKeywordTest, TheListingLeavesOutAValueWithNoKeywordToRead)
{
    const std::string clean = Line("DRV.NVLIST");
    ASSERT_EQ(clean.find("Error"), std::string::npos) << clean;
    ASSERT_EQ(Line("ACTION5.SOURCE 26"), "");
    EXPECT_EQ(Line("ACTION5.CONDITIONVALUE"), NO_RANGE_ERROR);

    std::string expected = Replaced(clean, "\r\nACTION5.SOURCE 0\r\n", "\r\nACTION5.SOURCE 26\r\n");
    expected = Replaced(expected, "\r\nACTION5.CONDITIONVALUE 0.000000\r\n", "\r\n");
    expected = Replaced(expected, "\r\nACTION5.CONDITION 0\r\nACTION5.SOURCEID 0\r\n",
                        "\r\nACTION5.CONDITION 11\r\nACTION5.SOURCEID 1\r\n");
    EXPECT_EQ(Line("DRV.NVLIST"), expected);

    ASSERT_EQ(Line("ACTION5.SOURCE 0"), "");
    EXPECT_EQ(Line("DRV.NVLIST"), clean);
}

// The parameter file is written whole without the keyword and replaces the
// old one; the save answers nothing. The file loads back without an error
// and brings back what was saved after it.
TEST_F(ParameterListingLeftOutKeywordTest, TheParameterFileIsWrittenWholeWithoutTheKeyword)
{
    ScopedSdRoot::Write(DriveFolder() / "parameters.vrx", "# an older file\r\n");
    ASSERT_EQ(Line("ACTION5.SOURCE 26"), "");
    ASSERT_EQ(Line("USER.INT1 123"), "");

    EXPECT_EQ(Line("SD.SAVEPARAM"), "");
    EXPECT_FALSE(fs::exists(DriveFolder() / "parameters.vrx~"));
    const std::string file = ScopedSdRoot::Read(DriveFolder() / "parameters.vrx");
    const std::string creation = "# File Created on SD at (drive time): ";
    ASSERT_EQ(file.substr(0, creation.size()), creation) << file;
    const std::size_t listing_start = file.find("\r\n") + 2;
    // The file holds the listing as DRV.NVLIST gives it.
    const std::string listed = Line("DRV.NVLIST");
    EXPECT_EQ(listed.find("ACTION5.CONDITIONVALUE"), std::string::npos);
    EXPECT_EQ(file.substr(listing_start), listed);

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
