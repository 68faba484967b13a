// The form in which the parameter files keep an action row's active flag
// (the NV save reads it internally, the parameter listings through their
// listed value): the row as its user last set it. The reading itself stays
// the flag, which a switch-off after start-up leaves set for the cycle.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "ActionTable/CActionTable.h"
#include "ActionTableTestModel.h"
#include "ActionTableTestSupport.h"
#include "CCommandList.h"
#include "DriveOperational.h"

namespace ActionTable {

namespace {

class ActionRowSavedStateTest : public ::testing::Test
{
protected:
    ActionRowSavedStateTest() : m_resources(acttest::AxesAndCard(&m_axes, nullptr)), m_table(m_resources, 0)
    {
        SetDriveOperational(false);
        m_resources.m_analog_inputs = true;
        m_resources.Rebuild();
        m_table.LinkModel(m_model.model);
        m_table.RegisterCommands(m_list);
    }

    // The reading, the NV save's internal read and the listed value of
    // row 2's "ACTION2.ACTIVE".
    std::array<std::uint64_t, 3> Forms()
    {
        CCommand& active = *m_list.FindCommand("ACTION2.ACTIVE").Value();
        std::array<std::uint64_t, 3> forms{};
        EXPECT_EQ(active.GetValue(forms[0]), 0);
        EXPECT_EQ(active.GetRawValue(forms[1]), 0);
        EXPECT_EQ(active.GetListedValue(forms[2]), 0);
        return forms;
    }

    acttest::FakeAxisManager m_axes{2};
    acttest::TestResources<CActionTableResources> m_resources;
    acttest::TestModel m_model;
    CActionTable m_table;
    CCommandList m_list;
};

using SavedForms = std::array<std::uint64_t, 3>;

}  // namespace

TEST_F(ActionRowSavedStateTest, ARowIsKeptAsItsUserLastSetIt)
{
    CAction& row = *m_table.GetAction(2);
    ASSERT_EQ(row.SetSourceType(SOURCE_ANALOG_INPUT), 0);
    ASSERT_EQ(row.GetTaskManager().CreateTask(TASK_EVENT_ACTIVE), 0);
    ASSERT_EQ(row.SetActive(1), 0);
    EXPECT_EQ(Forms(), (SavedForms{1, 1, 1}));

    // The drive loses its analog inputs: the row stays on but cannot run.
    m_resources.m_analog_inputs = false;
    EXPECT_EQ(Forms(), (SavedForms{1, 0, 0}));
    m_resources.m_analog_inputs = true;
    EXPECT_EQ(Forms(), (SavedForms{1, 1, 1}));

    acttest::OperationalDrive operational;
    // Switched off: the flag waits for the cycle, the files keep it off.
    ASSERT_EQ(row.SetActive(0), 0);
    EXPECT_EQ(Forms(), (SavedForms{1, 0, 0}));
    EXPECT_EQ(row.IsStopRequested(), 1);
    // Switched on again before the cycle came: on, and the stop is withdrawn.
    ASSERT_EQ(row.SetActive(1), 0);
    EXPECT_EQ(Forms(), (SavedForms{1, 1, 1}));
    EXPECT_EQ(row.IsStopRequested(), 0);
    m_table.Execute();
    EXPECT_EQ(row.IsActive(), 1);
}

}  // namespace ActionTable
