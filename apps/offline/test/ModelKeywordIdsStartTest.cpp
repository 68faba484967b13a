// The keywords that the loop models of a two-axis drive declare, in the
// command list of the started drive core: each fixed id of the model's
// keywords holds one keyword per axis, and the name search answers over the
// whole list as a walk over every id would.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "CCommand.h"
#include "CCommandList.h"
#include "CEmptyCommand.h"
#include "DescribedDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "StartedDriveCore.h"
#include "Utilities.h"

namespace {

constexpr const char* kTwoAxisDrive = "VRX7T-SPE-2V03D-A100-0000";

bool Registered(const CCommand* command) { return command != nullptr && command != CEmptyCommand::Instance(); }

// The reference answer of the name search: the first keyword in id order,
// then instance order, whose display name equals the name without regard to
// case.
const CCommand* LinearFind(const CCommandList& list, const std::string& name)
{
    for (std::uint16_t id = 0; id < CCommandList::ID_COUNT; ++id) {
        for (const CCommand* command : list.GetInstances(id)) {
            if (command != nullptr && EqualsIgnoreCase(command->GetNameString(), name)) {
                return command;
            }
        }
    }
    return nullptr;
}

// Nothing asks the drive over telnet: the test thread alone reads its list.
TEST(ModelKeywordIdsStartTest, EachModelKeywordIdHoldsOneKeywordPerAxis)
{
    MemoryPowerBoardFiles files;
    StartedDriveCore drive([&files](CDriveCore& core) { DescribeDrive(core, files, kTwoAxisDrive); });
    ASSERT_TRUE(drive.IsTelnetStarted());
    const CCommandList& list = drive.Core().GetCommandList();

    std::vector<std::uint16_t> ids;
    for (std::uint16_t id = 145; id <= 153; ++id) {
        ids.push_back(id);
    }
    for (std::uint16_t id = 761; id <= 769; ++id) {
        ids.push_back(id);
    }
    ids.push_back(788);
    ids.push_back(789);
    for (const std::uint16_t id : ids) {
        SCOPED_TRACE(id);
        const std::vector<CCommand*> places = list.GetInstances(id);
        int axis1 = 0;
        for (const CCommand* command : places) {
            if (Registered(command) && command->GetInstance() == 1) {
                ++axis1;
                EXPECT_EQ(command->GetNameString().rfind("AXIS1.", 0), 0U) << command->GetNameString();
            }
        }
        EXPECT_EQ(axis1, 1);
        ASSERT_GE(places.size(), 2U);
        ASSERT_TRUE(Registered(places[1]));
        EXPECT_EQ(places[1]->GetNameString().rfind("AXIS2.", 0), 0U) << places[1]->GetNameString();
    }
}

TEST(ModelKeywordIdsStartTest, NameSearchAnswersAsTheWalkOverAllIds)
{
    MemoryPowerBoardFiles files;
    StartedDriveCore drive([&files](CDriveCore& core) { DescribeDrive(core, files, kTwoAxisDrive); });
    ASSERT_TRUE(drive.IsTelnetStarted());
    const CCommandList& list = drive.Core().GetCommandList();

    std::vector<std::string> names;
    for (std::uint16_t id = 0; id < CCommandList::ID_COUNT; ++id) {
        for (const CCommand* command : list.GetInstances(id)) {
            if (Registered(command) && !command->GetNameString().empty()) {
                names.push_back(command->GetNameString());
            }
        }
    }
    ASSERT_GT(names.size(), 1000U);
    std::size_t checked = 0;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& name = names[k];
        std::string lower = name;
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::vector<std::string> asked_names = {name, lower};
        if (k % 10 == 0) {
            // Names that are not there: one character more or less.
            asked_names.push_back(name + "X");
            asked_names.push_back(name.substr(0, name.size() - 1));
        }
        for (const std::string& asked : asked_names) {
            const CExpected<CCommand*> found = list.FindCommand(asked);
            const CCommand* expected = LinearFind(list, asked);
            ASSERT_EQ(found.HasValue(), expected != nullptr) << asked;
            if (expected != nullptr) {
                ASSERT_EQ(found.Value(), expected) << asked;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 2 * names.size());
}

}  // namespace
