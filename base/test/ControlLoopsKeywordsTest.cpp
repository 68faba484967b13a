// The control-loop keywords of an axis through the interpreter on axes built
// in process (commutation check, integrator, excitation, threshold, velocity
// limit and analog keywords, the reset bindings), and over telnet on a
// started drive.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AxisModelSignals.h"
#include "CAnalogInput.h"
#include "CAxis.h"
#include "CAxisManager.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CConvert.h"
#include "CFeedbackManager.h"
#include "CHwInterface.h"
#include "CMotion.h"
#include "CTessaformDrive.h"
#include "MemoryFile.h"
#include "ModelImageBuilder.h"
#include "PooledMemoryResource.h"
#include "ScopedLogCapture.h"
#include "ServiceTestSupport.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"
#include "Tessaform/CModel.h"
#include "TfLoader.h"
#include "blocks/BlockLibrary.h"
#include "blocks/BlockReferences.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t ID_VL_LIMITP = 738;
const std::string kArgumentTooLarge = "Error: [0004] Argument greater than maximum.";

class ControlLoopsTest : public ::testing::Test
{
protected:
    void Build(std::uint8_t axes, const std::vector<CAnalogInput*>* inputs = nullptr)
    {
        m_manager.CreateAxes(axes, m_hw, m_tessaform, m_svc.service, m_memory);
        m_manager.SetUpConversions([](CId) { return 9.0; });
        if (inputs != nullptr) {
            Control().SetAnalogInputs(inputs);
        }
        m_manager.RegisterCommands(m_svc.list, m_feedbacks, nullptr);
        m_svc.Generate();
    }
    void TearDown() override { CConvert::Release(); }

    // The reply without the prompt.
    std::string Value(const std::string& line)
    {
        std::string reply = m_svc.Line(line);
        const std::string prompt = "\r\n-->";
        if (reply.size() >= prompt.size() && reply.compare(reply.size() - prompt.size(), prompt.size(), prompt) == 0) {
            reply.erase(reply.size() - prompt.size());
        }
        return reply;
    }
    CAxis& Axis(std::uint16_t id = 1) { return *m_manager.GetAxis(CId(id)); }
    CControl& Control(std::uint16_t id = 1) { return Axis(id).GetControl(); }
    CCommand& Keyword(std::uint16_t id) { return *m_svc.list.GetCommandInstance(id, 1); }

    ScopedLogCapture m_log;
    svctest::ServiceFixture m_svc;
    CHwInterface m_hw;
    CTessaformDrive m_tessaform;
    PooledMemoryResource m_memory{0};
    CFeedbackManager m_feedbacks;
    CAxisManager m_manager;
};

TEST_F(ControlLoopsTest, CommutationCheckKeywords)
{
    Build(1);
    EXPECT_EQ(Value("AXIS1.WS.CHECKT"), "10 [ms]");
    EXPECT_EQ(Value("AXIS1.WS.CHECKT 10"), "");
    EXPECT_EQ(Control().GetCommutationCheckWindow(), 40);
    EXPECT_EQ(Value("AXIS1.WS.CHECKT 10000"), "");
    EXPECT_EQ(Value("AXIS1.WS.CHECKT"), "10000 [ms]");
    EXPECT_EQ(Value("AXIS1.WS.CHECKT 10001"), kArgumentTooLarge);
    EXPECT_EQ(Value("AXIS1.WS.CHECKT"), "10000 [ms]");

    // Mode 1 lives in the wake-and-shake object (validation on by default),
    // mode 2 in the loops; a write of one clears the other.
    EXPECT_EQ(Value("AXIS1.WS.CHECKMODE"), "1");
    EXPECT_EQ(Value("AXIS1.WS.CHECKMODE 2"), "");
    EXPECT_EQ(Value("AXIS1.WS.CHECKMODE"), "2");
    EXPECT_EQ(Value("AXIS1.WS.CHECKMODE 1"), "");
    EXPECT_EQ(Value("AXIS1.WS.CHECKMODE"), "1");
    EXPECT_EQ(Value("AXIS1.WS.CHECKMODE 0"), "");
    EXPECT_EQ(Value("AXIS1.WS.CHECKMODE"), "0");
    EXPECT_EQ(Value("AXIS1.WS.CHECKMODE 3"), kArgumentTooLarge);
}

TEST_F(ControlLoopsTest, IntegratorKeywordsAndGeneratorStateAfterStart)
{
    Build(1);
    EXPECT_EQ(Value("AXIS1.VL.KIMODE"), "1 (One Integrator At A Time)");
    EXPECT_EQ(Value("AXIS1.VL.KIMODE 2"), kArgumentTooLarge);
    EXPECT_EQ(Value("AXIS1.VL.KIMODE"), "1 (One Integrator At A Time)");
    EXPECT_EQ(Value("AXIS1.VL.KIMODE 0"), "");
    EXPECT_EQ(Value("AXIS1.VL.KIMODE"), "0 (All Integrators On)");
    EXPECT_EQ(Value("AXIS1.VL.INTEGRATORRESETSTATE"), "0.000000");
    EXPECT_EQ(Value("AXIS1.PL.INTEGRATORRESETSTATE"), "0.000000");
    EXPECT_EQ(Value("AXIS1.ZEROREACHED"), "1");
    EXPECT_EQ(Value("AXIS1.VL.FBFILTER"), "0.000 [rpm]");
    // Without analog inputs none of the analog keywords exists.
    EXPECT_EQ(Value("AXIS1.VL.AINSOURCE"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Value("AXIS1.IL.AINSCALE"), "Error: [0085] Command was not found.");
}

TEST_F(ControlLoopsTest, BodeKeywordsPrepareTheExcitation)
{
    Build(1);
    CBodePlot& bode = Control().GetBodePlot();
    EXPECT_EQ(Value("AXIS1.BODE.MODETIMER 5"), "");
    EXPECT_EQ(Value("AXIS1.BODE.MODETIMER"), "5 [ms]");
    EXPECT_EQ(bode.GetModeTimerDefault(), 80u);
    EXPECT_EQ(Value("AXIS1.BODE.FREQ 1"), "");
    // 1 Hz converts to 268435, which reads 0.999: the nearest phase step
    // that reads as the written value is stored.
    EXPECT_EQ(bode.GetFrequency(), 268436u);
    EXPECT_EQ(Value("AXIS1.BODE.FREQ"), "1.000");
    EXPECT_EQ(Value("AXIS1.BODE.FREQ 8000.001"), kArgumentTooLarge);
    // The gap is still 2: one second of settle limit is 24000 steps.
    EXPECT_EQ(Value("AXIS1.BODE.IFLIMIT 1.000"), "");
    EXPECT_EQ(bode.GetSettleCurrentLimit(), 24000u);
    EXPECT_EQ(Value("AXIS1.BODE.IFLIMIT"), "1.000 [s]");
    // A chirp setting restarts the chirp with gap 1.
    EXPECT_EQ(Value("AXIS1.BODE.CHIRP.TIME 2"), "");
    EXPECT_EQ(Value("AXIS1.BODE.EXCITEGAP"), "1");
    EXPECT_EQ(Value("AXIS1.BODE.MODE 6"), "");
    EXPECT_EQ(bode.GetModeTimer(), 32000u);
    EXPECT_EQ(Value("AXIS1.BODE.MODE"), "6 (Chirp)");
    EXPECT_EQ(Value("AXIS1.BODE.PRBDEPTH 40"), "");
    EXPECT_EQ(bode.GetPrbMask(), 0xFFFFFFFFu);
}

// With the widest gap the settle limits' bound (1440000000 steps) is shown as
// 7650000 s, past 32 bits of milliseconds: it is taken back, and one step
// past it is refused.
TEST_F(ControlLoopsTest, SettleLimitsTakeBackTheirBoundWithTheWidestGap)
{
    Build(1);
    ASSERT_EQ(Value("AXIS1.BODE.EXCITEGAP 255"), "");
    for (const std::string name : {"AXIS1.BODE.IFLIMIT", "AXIS1.BODE.VFLIMIT"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Value(name + " 7650000.000"), "");
        EXPECT_EQ(Value(name), "7650000.000 [s]");
        EXPECT_EQ(Value(name + " 7650000.001"), kArgumentTooLarge);
        // A step is 5.3125 ms: 5000000 s reads as the step below it, which
        // is taken back as itself.
        EXPECT_EQ(Value(name + " 5000000"), "");
        EXPECT_EQ(Value(name), "4999999.996 [s]");
        EXPECT_EQ(Value(name + " 4999999.996"), "");
        EXPECT_EQ(Value(name), "4999999.996 [s]");
    }
    EXPECT_EQ(Control().GetBodePlot().GetSettleCurrentLimit(), 941176470u);
}

TEST_F(ControlLoopsTest, OverspeedThresholdIsTheSmallerOfThresholdAndMotorLimit)
{
    Build(1);
    ASSERT_EQ(Value("AXIS1.MOTOR.VMAX 7000"), "");
    // 9000 rpm above the motor's overspeed limit (1.2 x 7000 rpm).
    EXPECT_EQ(Value("AXIS1.VL.THRESH 9000"), "");
    EXPECT_EQ(Value("AXIS1.VL.THRESH"), "9000.000 [rpm]");
    EXPECT_EQ(Value("AXIS1.VL.VFTHRESH"), "8400.000 [rpm]");
    EXPECT_EQ(Value("AXIS1.VL.THRESH 100"), "");
    EXPECT_EQ(Value("AXIS1.VL.VFTHRESH"), "100.000 [rpm]");
    // A negative threshold is a huge unsigned one: the motor's limit wins.
    EXPECT_EQ(Value("AXIS1.VL.THRESH -100"), "");
    EXPECT_EQ(Value("AXIS1.VL.VFTHRESH"), "8400.000 [rpm]");
}

TEST_F(ControlLoopsTest, VelocityLimitWritesReachTheMotionObject)
{
    Build(1);
    CMotion& motion = Axis().GetMotion();
    motion.VelocityLimits().mode = 1;
    EXPECT_EQ(Value("AXIS1.VL.LIMITP 0"), "");
    EXPECT_EQ(Control().GetVelocityLimitPositive(), 0);
    EXPECT_EQ(motion.VelocityLimits().positive, 0);
    EXPECT_EQ(motion.VelocityLimits().update_pending, 1);

    // A raw write beyond the limit is clamped, answered 4, and the motion
    // object and its generator take four times the stored limit.
    EXPECT_EQ(Keyword(ID_VL_LIMITP).SetRawValue(0x8000001), 4);
    EXPECT_EQ(Control().GetVelocityLimitPositive(), 0x8000000);
    EXPECT_EQ(motion.VelocityLimits().positive, 0x20000000);
    EXPECT_EQ(motion.VelocityLimits().positive_copy, 0x20000000);
    EXPECT_EQ(motion.GetTrajGenerator().GetPositiveVelocityLimit(), 0x20000000);
    EXPECT_EQ(Keyword(ID_VL_LIMITP).SetRawValue(CCommandValue::From<std::int32_t>(-5)), 6);
    EXPECT_EQ(Control().GetVelocityLimitPositive(), 0);

    EXPECT_EQ(Value("AXIS1.VL.LIMITN -3000"), "");
    EXPECT_EQ(motion.VelocityLimits().negative, 4 * Control().GetVelocityLimitNegative());
    EXPECT_EQ(motion.GetTrajGenerator().GetNegativeVelocityLimit(), -4 * Control().GetVelocityLimitNegative());
    EXPECT_EQ(Value("AXIS1.VL.LIMITN 1"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Control().GetWarningBits() & CControl::WARNING_VELOCITY_LIMIT_REDUCED, 0u);
}

TEST_F(ControlLoopsTest, OpenLoopStrategyReducesTheVelocityLimit)
{
    Build(1);
    ASSERT_EQ(Value("AXIS1.MOTOR.TYPE 2"), "");
    ASSERT_EQ(Value("AXIS1.MOTOR.POLES 8"), "");
    // 599 Hz electrical with four pole pairs: 8985 rpm, in single precision.
    const std::int32_t open_loop = 40198208;
    EXPECT_EQ(Keyword(ID_VL_LIMITP).SetRawValue(0x8000000), 4);
    EXPECT_EQ(Control().GetVelocityLimitPositive(), open_loop);
    EXPECT_EQ(Control().GetWarningBits() & CControl::WARNING_VELOCITY_LIMIT_REDUCED, 0x200u);
    EXPECT_EQ(Value("AXIS1.VL.LIMITP 9000"), kArgumentTooLarge);
    // A value within the limit passes and clears the warning.
    EXPECT_EQ(Value("AXIS1.VL.LIMITP 3000"), "");
    EXPECT_EQ(Control().GetWarningBits() & CControl::WARNING_VELOCITY_LIMIT_REDUCED, 0u);
}

TEST_F(ControlLoopsTest, AnalogSourcesAcceptNoneOrAnInputId)
{
    CAnalogInput first(1);
    CAnalogInput second(2);
    const std::vector<CAnalogInput*> inputs{&first, &second};
    Build(1, &inputs);
    for (const char* keyword : {"AXIS1.IL.AINSOURCE", "AXIS1.VL.AINSOURCE", "AXIS1.PL.AINSOURCE"}) {
        SCOPED_TRACE(keyword);
        for (const char* value : {"0", "1", "2"}) {
            EXPECT_EQ(Value(std::string(keyword) + " " + value), "");
            EXPECT_EQ(Value(keyword), value);
        }
        EXPECT_EQ(Value(std::string(keyword) + " 3"), "Error: [0009] Argument is out of data-range.");
    }
    // Only the position loop's source carries the value-list attribute, so
    // only its help lists the sources.
    for (const auto& [id, value_list] : {std::pair<std::uint16_t, bool>{81, false}, {728, false}, {781, true}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Keyword(id).GetFlags() & (ATT_NV | ATT_VALUE_LIST), ATT_NV | (value_list ? ATT_VALUE_LIST : 0));
    }
    EXPECT_EQ(Value("DRV.HELP AXIS1.VL.AINSOURCE"),
              "Help for: AXIS1.VL.AINSOURCE [Integer] [NV] [ReadWrite]\r\nDefault = 0\r\nActual value = 2");
    EXPECT_EQ(Value("DRV.HELP AXIS1.PL.AINSOURCE"),
              "Help for: AXIS1.PL.AINSOURCE [Integer] [NV] [ReadWrite]\r\nRange: [0, 1, 2]\r\nDefault = 0\r\nActual value = 2");
    // The velocity scale in user units per volt, within four times the
    // axis's velocity range.
    EXPECT_EQ(Value("AXIS1.VL.AINSCALE 1000"), "");
    EXPECT_EQ(Value("AXIS1.VL.AINSCALE"), "1000.000 [rpm/V]");
    EXPECT_NEAR(Control().GetVelocityAnalogScale(), 4473924.27, 0.5);
    EXPECT_EQ(Value("AXIS1.VL.AINSCALE 120000.001"), kArgumentTooLarge);
    EXPECT_EQ(Value("AXIS1.VL.AINSCALE -120000.001"), "Error: [0006] Argument less than minimum.");
    EXPECT_EQ(Value("AXIS1.VL.AINSCALE -120000"), "");
    // The analog velocity command: input 2 after its deadband times the
    // per-count factor of the velocity scale.
    second.SetValue(2611);
    Control().SetVelocityAnalogScale(1000000.0);
    EXPECT_EQ(Control().GetAnalogVelocityCommand(), 999923);
    Control().Flag816() = 1;
    EXPECT_EQ(Control().GetAnalogVelocityCommand(), 0);
}

TEST_F(ControlLoopsTest, EachAxisBindsItsOwnResetCells)
{
    Build(2);
    for (std::uint16_t id : {1, 2}) {
        SCOPED_TRACE(id);
        AxisModelSignals& record = m_tessaform.GetAxisSignals(id - 1U);
        CControlLoops& loops = Control(id).GetControlLoops();
        EXPECT_EQ(&loops.GetSignals(), &record);
        // The sources of the integrator resets are the cells the loops show.
        *reinterpret_cast<double*>(record.sources[AxisModelSignals::VELOCITY_INTEGRATOR_RESET]) = 1.0;
        *reinterpret_cast<double*>(record.sources[AxisModelSignals::POSITION_INTEGRATOR_RESET]) = 2.0;
        EXPECT_EQ(loops.GetVelocityIntegratorResetState(), 1.0);
        EXPECT_EQ(loops.GetPositionIntegratorResetState(), 2.0);
    }
    for (const std::size_t reset : {AxisModelSignals::POSITION_RESET_FIRST, AxisModelSignals::POSITION_RESET_SECOND,
                                    AxisModelSignals::ACCELERATION_RESET}) {
        EXPECT_NE(m_tessaform.GetAxisSignals(0).sources[reset], m_tessaform.GetAxisSignals(1).sources[reset]);
    }
    EXPECT_NE(m_tessaform.GetAxisSignals(0).observerType, m_tessaform.GetAxisSignals(1).observerType);
    // The loop-signal keywords read the record through their fast-access
    // address.
    m_tessaform.GetAxisSignals(1).velocity_error = 447392;
    EXPECT_EQ(Value("AXIS2.VL.ERR"), "100.000 [rpm]");
    EXPECT_EQ(Value("AXIS1.VL.ERR"), "0.000 [rpm]");
    // So does the current regulator's feed-forward keyword (9 A full scale).
    m_tessaform.GetAxisSignals(1).current_feedforward = 16931;
    EXPECT_EQ(Value("AXIS2.IL.FF"), "9.000 [Arms]");
    EXPECT_EQ(Value("AXIS1.IL.FF"), "0.000 [Arms]");
    EXPECT_EQ(Value("AXIS1.IL.FF 1"), "Error: [0007] Command is read-only.");
}

// Linked, the model's reset and observer-type blocks read the control loops'
// own cells: the resets through the record's routed cells (routed as the
// drive core routes them), the observer type as the double the loops hold.
TEST_F(ControlLoopsTest, ModelResetAndObserverBlocksReadTheLoopsCells)
{
    Build(2);
    m_tessaform.GetAxisSignals(1).SelectOwnOutputs();
    const CControlLoops& loops = Control(2).GetControlLoops();
    const auto* begin = reinterpret_cast<const std::uint8_t*>(&loops);
    const auto inside_loops = [&](const void* cell) {
        const auto* bytes = static_cast<const std::uint8_t*>(cell);
        return bytes >= begin && bytes + sizeof(double) <= begin + sizeof(loops);
    };

    // POSITION_INT_RESET, VELOCITY_INT_RESET, ACCELERATION_RESET, OBS_TYPE
    // and POSITION_RESET, each of axis 2 (word 1).
    const std::int16_t types[] = {81, 83, 95, 102, 80};
    std::vector<std::uint8_t> bytes = ModelImageBuilder::MakeImage(std::size(types));
    for (std::size_t i = 0; i < std::size(types); ++i) {
        std::uint8_t* record = ModelImageBuilder::Record(bytes, i);
        ModelImageBytes::WriteI16(record + ModelBlockRecord::TYPE_OFFSET, types[i]);
        ModelImageBytes::WriteU32(record + ModelBlockRecord::PARAMETER_BYTES_OFFSET, 32);
        ModelImageBytes::WriteI32(record + ModelBlockRecord::PARAMETERS_OFFSET + 4, 2);
    }
    TfLoader loader;
    loader.SetUp(m_tessaform);
    auto model = std::make_shared<Tessaform::CModel>(5, &m_tessaform);
    model->m_default_axis = 1;
    model->m_slot_number = 5;
    m_tessaform.Model(5) = model;
    MemoryFile file(std::move(bytes));
    ASSERT_EQ(loader.ReadModelFile(file, 5), 0);
    ASSERT_EQ(loader.BuildModel(loader.Image(), 5), 0);
    model->m_loaded = 1;
    ASSERT_EQ(loader.LinkModelAddresses(5), 0);

    struct SCase
    {
        std::size_t block;
        std::size_t reader_offset;
        bool routed;
        double value;
    };
    std::set<const void*> cells;
    for (const SCase& c : {SCase{0, 8, true, 1.0}, SCase{1, 8, true, 2.0}, SCase{2, 8, true, 3.0},
                           SCase{3, 12, false, 2.0}}) {
        SCOPED_TRACE(types[c.block]);
        std::uint8_t* parameters = model->GetBlockParameters(c.block);
        void* reference = BlockRef::CellAt(parameters, 0);
        auto* cell = c.routed ? *static_cast<double* const*>(reference) : static_cast<double*>(reference);
        EXPECT_TRUE(inside_loops(cell));
        cells.insert(cell);
        *cell = c.value;
        EXPECT_EQ(BlockLibrary::ReadBlock(parameters, c.reader_offset), c.value);
    }
    EXPECT_EQ(loops.GetPositionIntegratorResetState(), 1.0);
    EXPECT_EQ(loops.GetVelocityIntegratorResetState(), 2.0);
    const std::uint8_t* position_reset = model->GetBlockParameters(4);
    for (const std::size_t offset : {0, 8}) {
        const void* cell = *static_cast<double* const*>(BlockRef::CellAt(position_reset, offset));
        EXPECT_TRUE(inside_loops(cell)) << offset;
        cells.insert(cell);
    }
    EXPECT_EQ(cells.size(), 6u);
}

class ControlLoopsTelnetTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_client.Connect(m_drive.Port(), 5s)); }
    std::string Ask(const std::string& line) { return m_client.Ask(line, 20s); }

    ScopedLogCapture m_log;
    StartedDriveCore m_drive;
    TelnetClient m_client;
};

TEST_F(ControlLoopsTelnetTest, LoopKeywordsOnTheStartedDrive)
{
    EXPECT_EQ(Ask("AXIS1.WS.CHECKT 10"), "");
    EXPECT_EQ(Ask("AXIS1.WS.CHECKT"), "10 [ms]");
    EXPECT_EQ(Ask("AXIS1.WS.CHECKT 10001"), kArgumentTooLarge);
    EXPECT_EQ(Ask("AXIS1.WS.CHECKMODE 2"), "");
    EXPECT_EQ(Ask("AXIS1.WS.CHECKMODE"), "2");
    EXPECT_EQ(Ask("AXIS1.WS.CHECKMODE 1"), "");
    EXPECT_EQ(Ask("AXIS1.WS.CHECKMODE"), "1");
    EXPECT_EQ(Ask("AXIS1.VL.KIMODE"), "1 (One Integrator At A Time)");
    EXPECT_EQ(Ask("AXIS1.VL.KIMODE 2"), kArgumentTooLarge);
    EXPECT_EQ(Ask("AXIS1.VL.KIMODE"), "1 (One Integrator At A Time)");
    EXPECT_EQ(Ask("AXIS1.ZEROREACHED"), "1");
    EXPECT_EQ(Ask("AXIS1.VL.AINSOURCE"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Ask("AXIS1.BODE.MODETIMER 5"), "");
    EXPECT_EQ(Ask("AXIS1.BODE.MODETIMER"), "5 [ms]");
    EXPECT_EQ(Ask("AXIS1.BODE.FREQ 1"), "");
    EXPECT_EQ(Ask("AXIS1.BODE.FREQ"), "1.000");
    EXPECT_EQ(Ask("AXIS1.BODE.CHIRP.TIME 2"), "");
    EXPECT_EQ(Ask("AXIS1.BODE.EXCITEGAP"), "1");
}

// The standstill keywords set the velocity feedback generator's cells, which
// a client reads as debug variables.
TEST_F(ControlLoopsTelnetTest, StandstillKeywordsSetTheVelocityFeedbackGenerator)
{
    const auto cell = [&](const std::string& name) { return Ask("DRV.MEM CVelFeedbackGenerator." + name); };
    EXPECT_EQ(cell("velocity_zero"), "22370");
    EXPECT_EQ(cell("m_u32_copy_of_standstil_16khz_counts"), "96");
    EXPECT_EQ(cell("m_acceleration_threshold"), "0");
    EXPECT_EQ(Ask("AXIS1.ZEROT 30"), "");
    EXPECT_EQ(cell("m_u32_copy_of_standstil_16khz_counts"), "480");
    EXPECT_EQ(Ask("AXIS1.DISTVTHRESH"), "30 [ms]");
    EXPECT_EQ(Ask("AXIS1.ZEROV 10"), "");
    EXPECT_EQ(cell("velocity_zero"), "44739");
    EXPECT_EQ(Ask("AXIS1.DISVTHRESH"), "10.000 [rpm]");
    EXPECT_EQ(Ask("AXIS1.ZEROACC 20000"), "");
    EXPECT_EQ(cell("m_acceleration_threshold"), "89478");
    EXPECT_EQ(Ask("AXIS1.ZEROACC"), "19999.892 [rpm/s]");
}

} // namespace
