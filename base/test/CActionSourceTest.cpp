// The ACTSource block's handlers: a small drive with the keywords the sources
// read, one table of kinds and values with the output each must write, the
// latch and timer sequences, the safety kinds' selection and the factory's
// errors.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ActionSourceBlock.h"
#include "ActionTable/SourceBinding.h"
#include "ActionTableTestSupport.h"
#include "AssertException.h"
#include "CAnalogInput.h"
#include "CCurrentFeedback.h"
#include "CCommandList.h"
#include "CFeedbackManager.h"
#include "CGetCommandData.h"
#include "CHwInterface.h"
#include "CNullPositionFeedback.h"
#include "CReadOnlyCommand.h"
#include "CTessaformDrive.h"
#include "DriveOperational.h"
#include "Safety/CPassThrough.h"
#include "ScopedLogCapture.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CActionSource.h"
#include "Tessaform/CBlock.h"
#include "Tessaform/CModel.h"

using Tessaform::CActionSource;
using Tessaform::CBlock;

namespace {

// A drive whose keywords read the fixture's variables; the model made over
// it makes it the drive the handlers look their keywords up in.
struct SourceDrive
{
    SourceDrive()
    {
        drive.SetCommandList(&list);
        Add<std::uint8_t>(847, "AXIS#.SWLS.STATE", 1, &swls);
        Add<std::int32_t>(87, "AXIS#.IL.CMD", 1, &il_cmd);
        Add<std::int64_t>(798, "AXIS#.PL.ERR", 1, &pl_err);
        Add<std::int64_t>(798, "AXIS#.PL.ERR", 2, &pl_err2);
        Add<std::uint8_t>(642, "AXIS#.MT.RUNNINGTASK", 1, &running_task);
        Add<bool>(204, "DIN#.STATE", 1, &din);
        Add<std::uint8_t>(1317, "AXIS#.SAFE.SS1_1.ACTIVE", 1, &ss1[0]);
        Add<std::uint8_t>(1318, "AXIS#.SAFE.SS1_2.ACTIVE", 1, &ss1[1]);
        Add<std::uint8_t>(1319, "AXIS#.SAFE.SS1_3.ACTIVE", 1, &ss1[2]);
        CActionSource::SetCycleTick(&tick);
    }
    ~SourceDrive() { CActionSource::SetCycleTick(nullptr); }

    template <class T>
    void Add(std::uint16_t id, const char* name, std::uint16_t instance, T* value)
    {
        list.RegisterCommand(new CReadOnlyCommand<T>(id, name, instance, 0, ATT_RECORDABLE, 0, 1,
                                                     std::make_shared<CGetCmdDataDirect<T>>(value)));
    }

    CCommandList list;
    CTessaformDrive drive;
    Tessaform::CModelEmpty model{0, &drive};
    std::uint8_t swls = 0;
    std::int32_t il_cmd = 0;
    std::int64_t pl_err = 0;
    std::int64_t pl_err2 = 0;
    std::uint8_t running_task = 255;
    bool din = false;
    std::array<std::uint8_t, 3> ss1{};
    std::uint32_t tick = 0;
};

// A feedback channel whose fault bits the test sets.
class FaultingFeedback : public CNullPositionFeedback
{
public:
    using CNullPositionFeedback::CNullPositionFeedback;
    std::uint32_t GetFaultBits() const override { return faults; }
    std::uint32_t faults = 0;
};

}  // namespace

TEST(CActionSourceTest, KeywordKindsConvertTheirValues)
{
    SourceDrive drive;
    struct Case
    {
        const char* what;
        std::uint8_t kind;
        std::uint32_t id;
        std::function<void(SourceDrive&)> set;
        double expected;
    };
    const std::vector<Case> cases = {
        {"software limit state 2", 9, 1, [](SourceDrive& d) { d.swls = 2; }, 1.0},
        {"software limit state 1", 9, 1, [](SourceDrive& d) { d.swls = 1; }, 1.0},
        {"software limit state 4", 9, 1, [](SourceDrive& d) { d.swls = 4; }, 0.0},
        {"current command in 16-bit range", 14, 1, [](SourceDrive& d) { d.il_cmd = -32768; }, -32768.0},
        {"current command 40000", 14, 1, [](SourceDrive& d) { d.il_cmd = 40000; }, 0.0},
        {"following error -5", 11, 1, [](SourceDrive& d) { d.pl_err = -5; }, 5.0},
        {"following error of axis 2", 11, 2, [](SourceDrive& d) { d.pl_err2 = -70000000000; }, 70000000000.0},
        {"digital input high", 2, 1, [](SourceDrive& d) { d.din = true; }, 1.0},
        {"a keyword the drive lacks reads 0", 4, 1, [](SourceDrive&) {}, 0.0},
        {"SS1 instance 3 on axis 1", 205, 1, [](SourceDrive& d) { d.ss1 = {0, 0, 1}; }, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(drive);
        ActionSourceBlock source(c.kind, c.id, 1.0);
        EXPECT_EQ(source.Run(), c.expected);
    }
}

TEST(CActionSourceTest, SafetyKindsSelectTheirKeywordByParameter)
{
    SourceDrive drive;
    drive.ss1 = {1, 0, 1};
    const std::vector<std::pair<double, double>> cases = {{1, 1.0}, {2, 0.0}, {3, 1.0}};
    for (const auto& [parameter, expected] : cases) {
        SCOPED_TRACE(parameter);
        ScopedLogCapture log;
        ActionSourceBlock source(205, 1, parameter);
        EXPECT_EQ(source.Run(), expected);
        EXPECT_FALSE(log.Contains(CActionSource::TEXT_INVALID_PARAM));
    }
    for (double parameter : {4.0, 0.0, -1.0}) {
        SCOPED_TRACE(parameter);
        ScopedLogCapture log;
        ActionSourceBlock source(205, 1, parameter);
        EXPECT_EQ(source.Run(), 1.0);  // the first keyword
        EXPECT_EQ(log.Count(CActionSource::TEXT_INVALID_PARAM), 1u);
    }
    // A safe input with an id outside 1..4 takes the first and logs as well.
    ScopedLogCapture log;
    ActionSourceBlock sin(200, 9, 0.0);
    EXPECT_EQ(sin.Run(), 0.0);  // no safe inputs on this drive
    EXPECT_EQ(log.Count(CActionSource::TEXT_INVALID_PARAM), 1u);
}

TEST(CActionSourceTest, SafetySourceWithoutItsKeywordReadsZero)
{
    SourceDrive drive;
    ActionSourceBlock sos(207, 1, 1.0);  // keyword 1455 is not registered
    EXPECT_EQ(sos.Run(), 0.0);
}

TEST(CActionSourceTest, TimerCountsConsecutiveTicksInQuarters)
{
    SourceDrive drive;
    ActionSourceBlock timer(102, 0, 0.0);
    std::vector<double> outputs;
    for (std::uint32_t tick : {10u, 11u, 12u, 13u, 14u, 16u, 17u}) {
        drive.tick = tick;
        outputs.push_back(timer.Run());
    }
    EXPECT_EQ(outputs, (std::vector<double>{0, 0, 0, 1, 1, 0, 0}));
}

TEST(CActionSourceTest, NotRunningRisesOnlyAfterTheTaskRan)
{
    SourceDrive drive;
    {
        SCOPED_TRACE("task 3 never ran");
        ActionSourceBlock source(10, 1, 3.0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(source.Run(), 0.0);
        }
    }
    SCOPED_TRACE("any task");
    ActionSourceBlock source(10, 1, -1.0);
    drive.running_task = 255;
    EXPECT_EQ(source.Run(), 0.0);
    drive.running_task = 2;
    EXPECT_EQ(source.Run(), 0.0);
    drive.running_task = 255;
    EXPECT_EQ(source.Run(), 1.0);
    EXPECT_EQ(source.Run(), 1.0);
    drive.running_task = 4;
    EXPECT_EQ(source.Run(), 0.0);
    // Made again, the handler forgets what it saw.
    drive.running_task = 255;
    Tessaform::CreateHandler(source.block);
    EXPECT_EQ(source.Run(), 0.0);
}

TEST(CActionSourceTest, FactoryErrors)
{
    SourceDrive drive;
    {
        SCOPED_TRACE("unknown kind");
        ScopedLogCapture log;
        ActionSourceBlock source(99, 1, 0.0);
        EXPECT_EQ(source.Run(), 7.0);  // the none handler writes nothing
        EXPECT_EQ(log.Count(CActionSource::TEXT_TYPE_UNRECOGNIZED), 1u);
    }
    EXPECT_THROW(ActionSourceBlock(11, 0, 0.0), CIdAssertException);
    EXPECT_THROW(ActionSourceBlock(11, 3, 0.0), AssertException);  // axis 3 has no following error
    SCOPED_TRACE("recordable parameter without a binding");
    ActionSourceBlock recordable(26, 0, 0.0);
    EXPECT_EQ(recordable.Run(), 0.0);
}

TEST(CActionSourceTest, MoveCompleteNeedsTheTaskToHaveRunAndTheStatusBit)
{
    SourceDrive drive;
    std::uint32_t status = 0x800;
    drive.Add<std::uint32_t>(700, "AXIS#.MOTIONSTAT", 1, &status);
    ActionSourceBlock source(28, 1, -1.0);
    EXPECT_EQ(source.output, 0.0);  // cleared when made
    drive.running_task = 255;
    EXPECT_EQ(source.Run(), 0.0);  // complete, but no task ran yet
    drive.running_task = 1;
    status = 0;
    EXPECT_EQ(source.Run(), 0.0);
    drive.running_task = 255;
    EXPECT_EQ(source.Run(), 0.0);  // stopped, status bit not yet set
    status = 0x800;
    EXPECT_EQ(source.Run(), 1.0);
    status = 0;
    EXPECT_EQ(source.Run(), 1.0);  // held while no task runs
    drive.running_task = 3;
    EXPECT_EQ(source.Run(), 0.0);
}

TEST(CActionSourceTest, RecordableParameterReadsItsBoundKeywordByDataType)
{
    SourceDrive drive;
    double velocity = -2.5;
    std::uint32_t word = 4000000000u;
    drive.Add<double>(1001, "TEST.DOUBLE", 1, &velocity);
    drive.Add<std::uint32_t>(1002, "TEST.WORD", 1, &word);
    // Read at its fast-access address, zero-extended: the sign comes from
    // the data type.
    std::int16_t offset = -7;
    drive.Add<std::int16_t>(1003, "TEST.SHORT", 1, &offset);
    struct Case
    {
        const char* name;
        std::int32_t instance;
        double expected;
    };
    for (const auto& c : {Case{"TEST.DOUBLE", 1, -2.5}, Case{"TEST.WORD", 1, 4000000000.0}, Case{"AXIS1.PL.ERR", 1, -9.0},
                          Case{"TEST.SHORT", 1, -7.0}}) {
        SCOPED_TRACE(c.name);
        drive.pl_err = -9;
        ActionTable::SourceBinding binding;
        binding.command = drive.list.FindCommand(c.name).Value();
        ActionSourceBlock source(26, 0, 0.0);
        source.block.GetParameterRecord<Tessaform::SActSourceParameters>()->binding = &binding;
        Tessaform::CreateHandler(source.block);
        EXPECT_EQ(source.Run(), c.expected);
    }
}

TEST(CActionSourceTest, AnalogInputSourceReadsTheInputWithItsId)
{
    SourceDrive drive;
    CAnalogInput input(1);
    input.SetValue(-300);
    CTessaformDrive::SLinkTargets targets;
    targets.analogInput = [&input](std::uint8_t id) { return id == 1 ? &input : nullptr; };
    drive.drive.SetLinkTargets(targets);
    ActionSourceBlock first(13, 1, 0.0);
    EXPECT_EQ(first.Run(), -300.0);
    ActionSourceBlock missing(13, 2, 0.0);
    EXPECT_EQ(missing.Run(), 0.0);
}

TEST(CActionSourceTest, AxisFaultAndImmediateDisableReadTheirAxis)
{
    SourceDrive drive;
    acttest::DriveAxes axes(drive.drive, 2);
    ActionSourceBlock fault1(5, 1, 0.0);
    ActionSourceBlock fault2(5, 2, 0.0);
    ActionSourceBlock immediate2(18, 2, 0.0);
    EXPECT_EQ(fault1.Run(), 0.0);
    axes.Axis(1).GetFaultHandler().SetFaultBits(8, 0x400);
    EXPECT_EQ(fault1.Run(), 1.0);
    EXPECT_EQ(fault2.Run(), 0.0);
    EXPECT_EQ(immediate2.Run(), 0.0);
    axes.Axis(2).EnableState().DisDrvImm = true;
    EXPECT_EQ(immediate2.Run(), 1.0);
    EXPECT_THROW(ActionSourceBlock(5, 3, 0.0), AssertException);  // beyond the axes
    EXPECT_THROW(ActionSourceBlock(18, 0, 0.0), CIdAssertException);
}

TEST(CActionSourceTest, ReadyToOperateNeedsOperationTheOffsetsAndNoFault)
{
    SourceDrive drive;
    {
        SCOPED_TRACE("a drive without axes is never ready");
        SetDriveOperational(true);
        ActionSourceBlock all(20, 0, 0.0);
        EXPECT_EQ(all.Run(), 0.0);
    }
    acttest::DriveAxes axes(drive.drive, 2);
    ActionSourceBlock all(20, 0, 0.0);
    ActionSourceBlock first(20, 1, 0.0);
    SetDriveOperational(false);
    EXPECT_EQ(all.Run(), 0.0);
    EXPECT_EQ(first.Run(), 0.0);
    SetDriveOperational(true);
    EXPECT_EQ(all.Run(), 1.0);
    EXPECT_EQ(first.Run(), 1.0);
    axes.Axis(2).GetControl().GetCurrentRegulator().GetCurrentFeedback().GetStage(0).adjusted_v = 0;
    EXPECT_EQ(all.Run(), 0.0);
    EXPECT_EQ(first.Run(), 1.0);
    axes.Axis(1).GetFaultHandler().SetFaultBits(8, 0x400);
    EXPECT_EQ(first.Run(), 0.0);
    SetDriveOperational(false);
}

TEST(CActionSourceTest, DigitalInputWordAndFeedbackFault)
{
    SourceDrive drive;
    ActionSourceBlock without_io(21, 0, 1.0);
    EXPECT_EQ(without_io.Run(), 0.0);
    acttest::DigitalIoBlock dio({{1, 1, 0}, {2, 1, 1}});
    drive.drive.SetDigitalIoManager(&dio.manager);
    // The cyclic I/O step that fills the input word does not run here.
    *const_cast<std::uint32_t*>(dio.manager.GetRearrangers().inputs.GetWordAddress()) = 0b1011;
    ActionSourceBlock masked(21, 0, 0b0110);
    ActionSourceBlock every_bit(21, 0, -1.0);  // -1 as an unsigned 32-bit mask
    EXPECT_EQ(masked.Run(), 2.0);
    EXPECT_EQ(every_bit.Run(), 11.0);

    FaultingFeedback feedback(2);
    CFeedbackManager feedbacks;
    feedbacks.RegisterFeedback(feedback);
    drive.drive.SetFeedbackManager(&feedbacks);
    ActionSourceBlock faulted(22, 2, 0.0);
    ActionSourceBlock missing(22, 3, 0.0);
    EXPECT_EQ(faulted.Run(), 0.0);
    feedback.faults = 0x4;
    EXPECT_EQ(faulted.Run(), 1.0);
    EXPECT_EQ(missing.Run(), 0.0);
    EXPECT_THROW(ActionSourceBlock(22, 0, 0.0), CIdAssertException);
}

TEST(CActionSourceTest, SafeStopSourceFindsItsKeywordByIdWithoutAName)
{
    {
        SCOPED_TRACE("the pass-through card's nameless keywords read 0");
        CCommandList list;
        CTessaformDrive drive;
        Tessaform::CModelEmpty model{0, &drive};
        drive.SetCommandList(&list);
        CHwInterface hw;
        Safety::CPassThrough card(hw.GetCyclic(), 1);
        card.RegisterCommands(list);
        ActionSourceBlock ss1(205, 1, 1.0);
        EXPECT_EQ(ss1.Run(), 0.0);
    }
    SCOPED_TRACE("a nameless keyword that reads 1");
    CCommandList list;
    CTessaformDrive drive;
    Tessaform::CModelEmpty model{0, &drive};
    drive.SetCommandList(&list);
    std::uint8_t active = 1;
    list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(1318, "", 1, 0, 0, 0, 1,
                                                            std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&active)));
    ActionSourceBlock ss1(205, 1, 2.0);
    EXPECT_EQ(ss1.Run(), 1.0);
}
