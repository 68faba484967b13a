// End-to-end: the CANopen drive profile of the program's first model. Its
// scaling keywords answer over telnet; in process the dictionary holds the
// per-axis scaling records, the drive-level groups and the per-axis objects,
// and the drive-level groups follow the described board.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "../../../fieldbus/ethercat/src/CEtherCat.h"
#include "AssertException.h"
#include "BuildModelStringList.h"
#include "CCanOpenStack.h"
#include "CCommandList.h"
#include "CAnalogIoCfgGroup.h"
#include "CAxisObjects.h"
#include "CAxisStateMachine.h"
#include "CControlFactoryParams.h"
#include "CControlFpgaParams.h"
#include "CDigitalIoCfgGroup.h"
#include "CDriveCore.h"
#include "CDigitalIo.h"
#include "CDigitalIoManager.h"
#include "CDriveProfile.h"
#include "CGetCommandData.h"
#include "CHwInterface.h"
#include "CReadWriteCommand.h"
#include "CSmartFeedbackAdapter.h"
#include "CObjectDictionary.h"
#include "COffline.h"
#include "CSystemInfo.h"
#include "DescribedDictionaryTest.h"
#include "DescribedTelnetDrive.h"
#include "ParameterFileTypes.h"
#include "StartedHostTest.h"
#include "TelnetClient.h"

namespace {

class DriveProfileProgramTest : public StartedHostTest
{
};

TEST_F(DriveProfileProgramTest, ScalingKeywordsAnswer)
{
    struct Case
    {
        const char* line;
        const char* reply;
    };
    for (const Case c : {Case{"AXIS1.CANOPEN.FCPRIMARY.FEED", "65536"},
                         Case{"AXIS1.CANOPEN.FCPRIMARY.FEED 0", "Error: [0006] Argument less than minimum."},
                         Case{"AXIS1.CANOPEN.FC2.FEED", "65536"}, Case{"AXIS1.CANOPEN.PSCALE", "20"},
                         Case{"CANOPEN.TUNESTAGEUNITS", "0"}, Case{"AXIS1.CANOPEN.FB3.DIR", "0"}}) {
        EXPECT_EQ(Line(c.line), c.reply) << c.line;
    }
    std::ostringstream log;
    s_host->GetLog(log);
    EXPECT_EQ(log.str().find("ssert"), std::string::npos) << log.str();
}

// Cyclic synchronous velocity in the running drive: the fieldbus sample
// period (250 us, four control ticks) reaches the interpolation, each
// interpolation step is the next tick of the fieldbus's cycle-time counter,
// and each hands its command through AXIS1.FBUS.VL.CMD to the axis's
// fieldbus velocity command. Nothing cyclic runs in this program, so the
// test makes the steps the 16 kHz task would make (without cycle starts).
TEST_F(DriveProfileProgramTest, InterpolationWritesTheAxisVelocityCommandEachTick)
{
    ASSERT_EQ(Line("CANOPEN.SAMPLEPERIOD 250"), "");
    auto& fieldbus = dynamic_cast<EtherCat::CEtherCat&>(*s_host->GetDriveCore()->GetFieldbus());
    auto* profile = dynamic_cast<CanOpen::CDriveProfile*>(fieldbus.GetStack().GetDeviceProfile());
    ASSERT_NE(profile, nullptr);
    ASSERT_EQ(fieldbus.GetCycleTimeCounterReference(), 0U);
    CanOpen::CAxisStateMachine& machine = profile->GetAxis(CId(1)).GetStateMachine();
    CCommand* axis_velocity = s_host->GetDriveCore()->GetCommandList().GetCommandInstance(
        CanOpen::CAxisObjects::ID_AXIS_FIELDBUS_VELOCITY, 1);
    machine.m_state = CanOpen::CAxisStateMachine::STATE_OPERATION_ENABLED;
    machine.ApplyMode(CanOpen::CAxisStateMachine::CyclicSynchronousVelocity);
    machine.m_csv_previous = 0;
    machine.m_csv_current = 100;
    const auto cycle = [&] {
        std::vector<std::int64_t> commands;
        for (int tick = 0; tick < 4; ++tick) {
            profile->InterpolateCommands();
            std::uint64_t value = 0;
            EXPECT_EQ(axis_velocity->GetRawValue(value), STATUS_SUCCESS);
            commands.push_back(static_cast<std::int32_t>(value));
        }
        return commands;
    };
    EXPECT_EQ(cycle(), (std::vector<std::int64_t>{125, 150, 175, 200}));
    machine.m_csv_target = 300;
    machine.m_csv_new_target = true;
    EXPECT_EQ(cycle(), (std::vector<std::int64_t>{225, 250, 275, 300}));

    machine.m_state = 0;
    machine.ApplyMode(CanOpen::CAxisStateMachine::NoMode);
    EXPECT_EQ(Line("AXIS1.FBUS.VL.CMD 0"), "");
    EXPECT_EQ(Line("CANOPEN.SAMPLEPERIOD 2000"), "");
}

// A pending change of the mode of operation completes when the axis's
// command word comes to the mode's pattern: each keyword change of the word
// reaches the drive profile through the axis's command-state notifier and
// the fieldbus, with the axis and the new word. A word of another pattern
// counts as an unrequested change and leaves the displayed mode.
TEST_F(DriveProfileProgramTest, CommandWordChangesCompleteAPendingModeChange)
{
    auto& fieldbus = dynamic_cast<EtherCat::CEtherCat&>(*s_host->GetDriveCore()->GetFieldbus());
    auto* profile = dynamic_cast<CanOpen::CDriveProfile*>(fieldbus.GetStack().GetDeviceProfile());
    ASSERT_NE(profile, nullptr);
    CanOpen::CAxisStateMachine& machine = profile->GetAxis(CId(1)).GetStateMachine();
    machine.ApplyMode(CanOpen::CAxisStateMachine::NoMode);
    const std::uint32_t unrequested = machine.m_unrequested_mode_change;

    machine.m_requested_mode = CanOpen::CAxisStateMachine::ProfileVelocity;
    ASSERT_EQ(Line("AXIS1.CMDSOURCE 1"), "");  // 0x201: fieldbus, torque
    EXPECT_EQ(machine.m_mode_display, CanOpen::CAxisStateMachine::NoMode);
    EXPECT_EQ(machine.m_unrequested_mode_change, unrequested + 1);
    ASSERT_EQ(Line("AXIS1.OPMODE 1"), "");  // 0x202: fieldbus, velocity
    EXPECT_EQ(machine.m_mode_display, CanOpen::CAxisStateMachine::ProfileVelocity);
    EXPECT_EQ(machine.m_unrequested_mode_change, unrequested + 1);

    machine.m_requested_mode = CanOpen::CAxisStateMachine::ProfileTorque;
    ASSERT_EQ(Line("AXIS1.OPMODE 0"), "");  // 0x201
    EXPECT_EQ(machine.m_mode_display, CanOpen::CAxisStateMachine::ProfileTorque);

    ASSERT_EQ(Line("AXIS1.CMDSOURCE 0"), "");
    machine.m_requested_mode = CanOpen::CAxisStateMachine::NoMode;
    machine.ApplyMode(CanOpen::CAxisStateMachine::NoMode);
}

// Last: it restarts the drive the other tests share. Every start builds the
// whole dictionary anew; none stops on an assertion or logs a mismatch of a
// keyword's data type.
TEST_F(DriveProfileProgramTest, EveryStartBuildsTheDictionaryCleanly)
{
    m_client.Close();
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        std::ostringstream out;
        s_host->Stop(out);
        s_host->Start(out);
        ASSERT_TRUE(s_host->IsStarted()) << out.str();
        std::ostringstream log;
        s_host->GetLog(log);
        for (const char* text : {"ssert", "Data type mismatch"}) {
            EXPECT_EQ(log.str().find(text), std::string::npos) << text << "\n" << log.str();
        }
    }
    ASSERT_TRUE(m_client.Connect(s_port));
    EXPECT_EQ(Line("AXIS1.CANOPEN.PSCALE"), "20");
}

// The in-process drive of the first model, its dictionary read directly.
class DriveProfileObjectsTest : public DescribedDictionaryTest
{
};

TEST_F(DriveProfileObjectsTest, FirstModelDictionary)
{
    StartDescribed(Model().c_str());
    LogInMaintainer();
    CSystemInfo& info = m_drive->Core().GetHwInterface().GetSystemInfo();
    ASSERT_EQ(info.GetAxisCount(), 1);
    ASSERT_EQ(info.GetControlFactoryParams().GetBoardType(), 4);
    struct Case
    {
        std::uint16_t index;
        std::uint8_t sub_index;
        const char* value;
    };
    // 0x500E: five reserved sub-indices, then the fieldbus table's four
    // AXIS#.SM.* objects at 6 to 9.
    for (const Case c : {Case{0x6092, 1, "65536"}, Case{0x60E9, 0, "5"}, Case{0x4100, 0, "10"}, Case{0x3001, 1, "0"},
                         Case{0x6040, 0, "0"}, Case{0x500E, 0, "9"}, Case{0x300E, 0, "Error: [0002] Data Not Found"},
                         // The common device objects: DRV, firmware, CANopen
                         // settings, fault history, DIN2, output control, SD
                         // card (kind 4), REGEN with the fieldbus table's nine,
                         // the modular device profile, one PWM output and no
                         // analog input.
                         Case{0x3000, 0, "13"}, Case{0x2F00, 0, "5"}, Case{0x300B, 0, "7"}, Case{0x300C, 0, "20"},
                         Case{0x3591, 0, "2"}, Case{0x3601, 0, "2"}, Case{0x3010, 0, "1"}, Case{0x3007, 0, "15"},
                         Case{0xF000, 1, "16"}, Case{0x38F0, 0, "2"}, Case{0x3780, 0, "Error: [0002] Data Not Found"},
                         // No display keywords: the display texts are
                         // placeholders without data.
                         Case{0x3000, 12, "status 297"}, Case{0x3000, 13, "status 297"}}) {
        EXPECT_EQ(Read(c.index, c.sub_index), c.value) << std::hex << c.index << " " << int{c.sub_index};
    }
}

TEST_F(DriveProfileObjectsTest, GroupsFollowTheDescribedBoard)
{
    StartDescribed(Model().c_str(), [](CDriveCore& core) {
        CSystemInfo& info = core.GetHwInterface().GetSystemInfo();
        auto& feedbacks = info.GetControlFactoryParams().Feedback();
        ASSERT_GE(feedbacks.GetCount(), 2U);
        feedbacks.GetRecord(0).ConnectorId = 2;
        feedbacks.GetRecord(1).ConnectorId = 22;
        const std::uint8_t captures = 3;
        ASSERT_EQ(info.GetControlFpgaParams().FindItem("CAP#")->SetFromRecord(ParamType::U8, 1, &captures),
                  STATUS_SUCCESS);
        // An FPGA without external module masters: no smart feedback adapter.
        const std::uint8_t module_masters = 0;
        ASSERT_EQ(info.GetControlFpgaParams().FindItem("EMM#")->SetFromRecord(ParamType::U8, 1, &module_masters),
                  STATUS_SUCCESS);
    });
    CSystemInfo& info = m_drive->Core().GetHwInterface().GetSystemInfo();
    ASSERT_EQ(info.GetAdapterCount(), 0U);
    struct Module
    {
        std::uint16_t index;
        std::uint8_t sub_index;
        std::uint32_t ident;
        bool has_entry;
    };
    for (const Module m : {Module{0x3500, 0, 0x1000000, true}, Module{0x3500, 25, 0x1000000, true},
                           Module{0x3510, 5, 0x1000000, true}, Module{0x3501, 1, 0x400000, true},
                           Module{0x3511, 0, 0x400000, true}, Module{0x3500, 26, 0, false},
                           Module{0x3501, 31, 0, false}}) {
        SCOPED_TRACE(std::to_string(m.index) + " " + std::to_string(m.sub_index));
        const CanOpen::CObject* object = Find(m.index, m.sub_index);
        ASSERT_NE(object, nullptr);
        // Without a module entry an object may still carry its keyword's
        // enumeration texts, never the module ident.
        if (m.has_entry) {
            ASSERT_EQ(object->m_enum_texts.size(), 1U);
            EXPECT_EQ(object->m_enum_texts.front().text, "");
        }
        EXPECT_EQ(object->GetFirstEnumValue(), m.ident);
    }
    for (std::uint8_t sub_index = 19; sub_index <= 22; ++sub_index) {
        EXPECT_EQ(Read(0x3500, sub_index), "status 297");
    }
    EXPECT_NE(Find(0x4400, 0), nullptr);
    EXPECT_NE(Find(0x4401, 7), nullptr);
    EXPECT_EQ(Find(0x4402, 0), nullptr);

    // Feedback 2 and axis 1 faulted, feedback 1 not.
    CCommandList& list = m_drive->Core().GetCommandList();
    const auto faulted = [&list](std::uint16_t id, std::uint16_t instance, bool value) {
        list.GetCommandInstance(id, instance)->SetGetter(std::make_shared<CGetCmdDataReturnType<CCommandList, bool>>(
            &list, [value](CCommandList*) { return value; }));
    };
    Halt();
    faulted(CanOpen::CDriveObjects::ID_FB_FAULTBITS, 1, false);
    faulted(CanOpen::CDriveObjects::ID_FB_FAULTBITS, 2, true);
    faulted(CanOpen::CDriveObjects::ID_AXIS_FAULTED, 1, true);
    auto& profile = dynamic_cast<CanOpen::CDriveProfile&>(*Stack().GetDeviceProfile());
    profile.GetDriveObjects().UpdateDriveStatus();
    EXPECT_EQ(Read(0x3001, 1), std::to_string(0x10002));
}

// An adapter's encoder output is the one its own output record names (the
// second adapter's is output 4, on its feedback's connector), also when it
// is the board's only adapter.
TEST_F(DriveProfileObjectsTest, AdapterEncoderOutputIsTheOneItsRecordNames)
{
    StartDescribed(
        Model().c_str(),
        [](CDriveCore& core) {
            auto& feedbacks = core.GetHwInterface().GetSystemInfo().GetControlFactoryParams().Feedback();
            ASSERT_GE(feedbacks.GetCount(), 2U);
            feedbacks.GetRecord(0).ConnectorId = 2;
            feedbacks.GetRecord(1).ConnectorId = 22;
        },
        [](CDriveCore& core) {
            // The board keeps only the second adapter.
            CHwInterface& hw = core.GetHwInterface();
            const std::vector<CSmartFeedbackAdapter*> adapters = hw.GetAdapters();
            ASSERT_EQ(adapters.size(), 2U);
            hw.ClearAdapters();
            hw.AddAdapter(*adapters[1]);
        });
    EXPECT_EQ(Find(0x4602, 0), nullptr);
    ASSERT_NE(Find(0x4603, 0), nullptr);
    EXPECT_EQ(Dictionary().GetIndexName(0x4603), "EEO4.*");
    for (std::uint8_t sub_index = 0; sub_index <= 11; ++sub_index) {
        SCOPED_TRACE(sub_index);
        const CanOpen::CObject* object = Find(0x4603, sub_index);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetFirstEnumValue(), 0x400000U);
    }
    EXPECT_EQ(Find(0x4603, 3)->m_name, "EEO4.MODE");
    EXPECT_EQ(Read(0x4603, 3), Ask("EEO4.MODE"));
}

// "Output mask" (0x3601 sub 2) follows the outputs' sources both ways: a
// keyword that puts an output under fieldbus control sets its bit, and a
// written mask moves only the outputs whose bit changed.
TEST_F(DriveProfileObjectsTest, OutputMaskFollowsTheOutputSources)
{
    StartDescribed(Model().c_str());
    LogInMaintainer();
    EXPECT_EQ(Ask("DOUT1.SOURCE 2"), "");
    EXPECT_EQ(Ask("DOUT1.SOURCE"), "2");
    CDriveCore& core = Halt();
    EXPECT_EQ(Read(0x3601, 2), "1");
    const auto& outputs = core.GetDigitalIoManager()->GetOutputs();
    ASSERT_GE(outputs.size(), 2U);
    ASSERT_EQ(outputs[0]->SetOutputSource(0), STATUS_SUCCESS);
    EXPECT_EQ(Read(0x3601, 2), "0");
    ASSERT_EQ(outputs[1]->GetSource(), 1);

    struct Case
    {
        std::uint32_t mask;
        int source1;
        int source2;
    };
    for (const Case c : {Case{1, 2, 1}, Case{0, 0, 1}, Case{0xFFFFFFFF, 2, 2}}) {
        SCOPED_TRACE(c.mask);
        ASSERT_EQ(Dictionary().Find(0x3601, 2)->WriteValue(c.mask), STATUS_SUCCESS);
        EXPECT_EQ(Read(0x3601, 2), std::to_string(c.mask));
        EXPECT_EQ(outputs[0]->GetSource(), c.source1);
        EXPECT_EQ(outputs[1]->GetSource(), c.source2);
    }
}

// The device kind of the described board decides the groups: kind 3 has no
// SD card record; a central power supply (40) has no digital I/O records and
// shows the tune-stage keyword's name on a placeholder at 0x300B sub 2.
TEST_F(DriveProfileObjectsTest, DeviceKindsDecideTheGroups)
{
    struct Case
    {
        std::uint8_t kind;
        std::uint16_t index;
        std::uint8_t sub_index;
        const char* value;
    };
    for (const Case c : {Case{3, 0x3010, 0, "Error: [0002] Data Not Found"}, Case{3, 0x300B, 2, "0"},
                         Case{40, 0x3680, 0, "Error: [0002] Data Not Found"},
                         Case{40, 0x3689 + 1, 1, "Error: [0002] Data Not Found"}, Case{40, 0x300B, 2, "status 297"}}) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.index));
        StartDescribed(Model().c_str(), [&c](CDriveCore& core) {
            ASSERT_EQ(core.GetHwInterface().GetSystemInfo().GetControlFactoryParams().FindItem("BoardType")->SetFromRecord(
                          ParamType::U8, 1, &c.kind),
                      STATUS_SUCCESS);
        });
        EXPECT_EQ(Read(c.index, c.sub_index), c.value);
        if (c.kind == 40 && c.index == 0x300B) {
            CanOpen::CObject* object = Dictionary().Find(0x300B, 2);
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->m_name, "CANOPEN.TUNESTAGEUNITS");
            EXPECT_EQ(object->WriteValue(1), 297);
        }
        StopDescribed();
    }
}

// On one axis the device kind decides two more groups: kind 2 keeps the
// gantry record with six placeholders, another kind has none; kind 3 names
// its connector settings after X53 to X56 and has no X1.
TEST_F(DriveProfileObjectsTest, DeviceKindsDecideGantryAndConnectors)
{
    struct Case
    {
        std::uint8_t kind;
        const char* gantry_count;
        std::vector<const char*> connectors;
    };
    for (const Case& c : {Case{2, "6", {"X22.MODE", "X23.MODE", "X1.MODE", "X2.MODE", "X5.MODE"}},
                          Case{3, "Error: [0002] Data Not Found", {"X53.MODE", "X54.MODE", "X55.MODE", "X56.MODE"}}}) {
        SCOPED_TRACE(int{c.kind});
        StartDescribed(Model().c_str(), [&c](CDriveCore& core) {
            ASSERT_EQ(core.GetHwInterface().GetSystemInfo().GetControlFactoryParams().FindItem("BoardType")->SetFromRecord(
                          ParamType::U8, 1, &c.kind),
                      STATUS_SUCCESS);
        });
        ASSERT_EQ(m_drive->Core().GetHwInterface().GetSystemInfo().GetAxisCount(), 1);
        EXPECT_EQ(Read(0x300E, 0), c.gantry_count);
        if (c.kind == 2) {
            const char* names[] = {"GANTRY.PL.ERR",        "GANTRY.PL.ERRFTHRESH", "GANTRY.PL.ERRWTHRESH",
                                   "GANTRY.HOME.REQUIRED", "GANTRY.STATE",         "GANTRY.PL.ERRTTHRESH"};
            for (std::uint8_t sub_index = 1; sub_index <= 6; ++sub_index) {
                SCOPED_TRACE(int{sub_index});
                const CanOpen::CObject* object = Find(0x300E, sub_index);
                ASSERT_NE(object, nullptr);
                EXPECT_EQ(object->m_name, names[sub_index - 1]);
                EXPECT_EQ(Read(0x300E, sub_index), "status 297");
            }
            EXPECT_EQ(Find(0x300E, 7), nullptr);
        }
        EXPECT_EQ(Read(0x3015, 0), std::to_string(c.connectors.size()));
        for (std::size_t i = 0; i < c.connectors.size(); ++i) {
            const CanOpen::CObject* object = Find(0x3015, static_cast<std::uint8_t>(i + 1));
            ASSERT_NE(object, nullptr) << i;
            EXPECT_EQ(object->m_name, c.connectors[i]);
        }
        EXPECT_EQ(Find(0x3015, static_cast<std::uint8_t>(c.connectors.size() + 1)), nullptr);
        StopDescribed();
    }
}

// The action-table arrays end at the first row whose ACTION#.SOURCE is not
// available: rows 1 to 3 of a table whose row 4 is unavailable, on a bare
// board in a list of only the keywords the groups bind.
class DriveProfileProgramTest_UnavailableSource : public CReadWriteCommand<std::uint8_t>
{
public:
    using CReadWriteCommand<std::uint8_t>::CReadWriteCommand;
    bool IsAvailable() const override { return false; }
};

TEST(DriveProfileActionRowsTest, RowsEndAtTheFirstUnavailableRow)
{
    CHwInterface hw;
    CCommandList list;
    // Every keyword reads and writes one store; the rows the dictionary
    // scales by 1000 need a fractional keyword.
    std::uint64_t value = 0;
    const auto add = [&list, &value](std::uint16_t id, const char* name, std::uint16_t instance, auto tag,
                                     bool available = true) {
        using T = decltype(tag);
        using Command = CReadWriteCommand<T>;
        const auto getter = std::make_shared<CGetCmdDataDirect<T>>(reinterpret_cast<T*>(&value));
        const auto setter = std::make_shared<CSetCmdDataDirect<T>>(reinterpret_cast<T*>(&value));
        const auto limits = std::make_shared<CCommandLimitsMinMax<T>>(std::numeric_limits<T>::lowest(),
                                                                      std::numeric_limits<T>::max());
        if constexpr (std::is_same_v<T, std::uint8_t>) {
            if (!available) {
                list.RegisterCommand(new DriveProfileProgramTest_UnavailableSource(
                    id, name, instance, 0, ATT_GROUPED, 0, 0, false, getter, setter, limits));
                return;
            }
        }
        list.RegisterCommand(new Command(id, name, instance, 0, ATT_GROUPED, 0, 0, false, getter, setter, limits));
    };
    for (std::uint16_t row = 1; row <= 4; ++row) {
        add(259, "ACTION#.ACTIVE", row, std::uint8_t{});
        add(260, "ACTION#.CONDITION", row, std::uint8_t{});
        add(261, "ACTION#.CONDITIONVALUE", row, double{});
        add(262, "ACTION#.RUNCOUNT", row, std::uint32_t{});
        add(263, "ACTION#.SOURCE", row, std::uint8_t{}, row <= 3);
        add(264, "ACTION#.SOURCEID", row, std::uint8_t{});
        add(265, "ACTION#.SOURCEPARAM", row, double{});
        add(267, "ACTION#.TASK", row, std::uint8_t{});
        add(268, "ACTION#.TASKID", row, std::uint8_t{});
        add(269, "ACTION#.TASKPARAM", row, double{});
    }
    add(272, "ACTION.RUNNING", 1, std::uint32_t{});
    add(33, "BRAKE#.AXIS", 1, std::uint8_t{});
    add(291, "USER.INT#", 1, std::int16_t{});
    for (std::uint16_t model = 1; model <= 8; ++model) {
        add(684, "TF.MODEL#.ACTIVE", model, bool{});
        add(683, "TF.MODEL#.NAME", model, std::uint8_t{});
        add(682, "TF.MODEL#.VERSION", model, std::uint8_t{});
        add(680, "TF.MODEL#.STATE", model, std::uint8_t{});
    }
    const std::uint8_t no_feedbacks = 0;
    ASSERT_EQ(hw.GetSystemInfo().GetControlFactoryParams().Feedback().SetFromRecord("Count", ParamType::U8, 1,
                                                                                    &no_feedbacks),
              STATUS_SUCCESS);
    CanOpen::CDriveObjects objects(hw.GetSystemInfo(), nullptr);
    CanOpen::CObjectDictionary dictionary;
    try {
        objects.CreateObjects(dictionary, list);
    } catch (const AssertException& e) {
        FAIL() << e.GetSourceFile() << " line " << e.GetLine();
    }
    for (std::uint16_t index = 0x3900; index <= 0x3909; ++index) {
        SCOPED_TRACE(index);
        for (std::uint8_t row = 1; row <= 3; ++row) {
            EXPECT_NE(dictionary.Find(index, row), nullptr) << int{row};
        }
        EXPECT_EQ(dictionary.Find(index, 4), nullptr);
    }
    const CanOpen::CObject* source = dictionary.Find(0x3904, 2);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->m_name, "ACTION2.SOURCE");
    EXPECT_NE(dictionary.Find(0x390A, 0), nullptr);
}

// The described I/O decides the I/O records: without bidirectional I/O the
// states word stays as a placeholder; analog output 2 sits on the X22
// module (sub-indices 0 to 5, not the user value at 6).
TEST_F(DriveProfileObjectsTest, DescribedIoDecidesTheIoRecords)
{
    StartDescribed(Model().c_str(), [](CDriveCore& core) {
        CControlFactoryParams& board = core.GetHwInterface().GetSystemInfo().GetControlFactoryParams();
        for (std::size_t i = 0; i < board.DigitalIo().GetCount(); ++i) {
            SDigitalIoConfig& item = board.DigitalIo().GetRecord(i);
            if (item.Type == SDigitalIoConfig::TYPE_BIDIRECTIONAL) {
                item.Type = 0;
            }
        }
        CAnalogIoCfgGroup& outputs = board.AnalogOutputs();
        const std::uint8_t count = 2;
        const std::uint8_t ids[] = {1, 2};
        const std::uint8_t fpga[] = {0, 1};
        ASSERT_EQ(outputs.SetFromRecord("Count", ParamType::U8, 1, &count), STATUS_SUCCESS);
        ASSERT_EQ(outputs.SetFromRecord("Id", ParamType::U8, 2, ids), STATUS_SUCCESS);
        ASSERT_EQ(outputs.SetFromRecord("FpgaIndex", ParamType::U8, 2, fpga), STATUS_SUCCESS);
    });
    ASSERT_TRUE(m_drive->Core().GetDigitalIoManager()->GetDios().empty());
    EXPECT_EQ(Read(0x3680, 0), "status 297");
    EXPECT_EQ(Find(0x368A, 0), nullptr);

    for (std::uint8_t sub_index = 0; sub_index <= 6; ++sub_index) {
        SCOPED_TRACE(int{sub_index});
        const CanOpen::CObject* first = Find(0x3800, sub_index);
        const CanOpen::CObject* second = Find(0x3801, sub_index);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first->GetFirstEnumValue(), 0x400000U);
        EXPECT_EQ(second->GetFirstEnumValue() == 0x400000U, sub_index <= 5);
    }
}

}  // namespace
