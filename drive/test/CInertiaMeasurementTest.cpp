// The inertia measurement of an axis built in process: a recording of a
// simulated pure inertia handed over as complete, one that cannot be read,
// the inertia arithmetic, the start conditions and the CSV listing; and its
// keywords over telnet on a started drive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AxisTestBench.h"
#include "CAxis.h"
#include "CBodePlot.h"
#include "CConvert.h"
#include "CInertiaMeasurement.h"
#include "CCommandRequest.h"
#include "CMotorParameters.h"
#include "ScopedLogCapture.h"
#include "CollectingReply.h"
#include "StartedTelnetDrive.h"

namespace {

using Inertia = ControlLoops::CInertiaMeasurement;
constexpr double INERTIA_MEASUREMENT_PEAK_AMPS = 9.0;

class InertiaTest : public ::testing::Test, protected AxisTestBench
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(1, m_hw, m_tessaform, m_service, m_memory);
        RegisterAxisCommands(INERTIA_MEASUREMENT_PEAK_AMPS);
    }
    void TearDown() override { CConvert::Release(); }

    CAxis& Axis() { return *m_manager.GetAxis(CId(1)); }
    Inertia& Measurement() { return Axis().GetInertiaMeasurement(); }
    CMotorParameters& Motor() { return Axis().GetMotorParameters(); }
    void Enable(bool on) { Axis().GetControl().GetCurrentRegulator().GetPowerStageState().enabled = on; }
    std::string Csv()
    {
        CollectingReply reply(64 * 1024);
        EXPECT_EQ(Measurement().PrintRetrieveFft(reply), 0);
        return reply.Text();
    }
    // The value after a label of the CSV's result lines.
    double CsvValue(const std::string& text, const std::string& label)
    {
        const std::size_t at = text.find(label);
        EXPECT_NE(at, std::string::npos) << label;
        return at == std::string::npos ? 0.0 : std::stod(text.substr(at + label.size()));
    }
};

TEST_F(InertiaTest, PureInertiaRecordingGivesTheInertia)
{
    constexpr double J = 1e-4;
    constexpr double KT = 0.5;
    ASSERT_EQ(Motor().SetKt(500), 0);
    ASSERT_EQ(Motor().SetInertia(200), 0);
    Enable(true);
    ASSERT_EQ(Measurement().Start(), 0);
    EXPECT_EQ(Measurement().GetState(), Inertia::Measuring);
    EXPECT_TRUE(Measurement().IsRecorderConfigured());
    EXPECT_EQ(Measurement().Start(), CmdStatus::Measuring);
    // The chirp of the excitation: 0.1 Hz to 1 kHz over 2 s, injected at 1.
    CBodePlot& bode = Axis().GetControl().GetBodePlot();
    EXPECT_EQ(bode.GetMode(), CBodePlot::ModeChirp);
    EXPECT_EQ(bode.GetChirpTime(), 2000u);
    EXPECT_EQ(bode.GetModeTimer(), 32000u);

    // White current of +-1 A; the velocity integrated sample by sample, both
    // in the recorder's counts (the current's sign inverted).
    CRecorder& recorder = Measurement().GetRecorder();
    auto* current = reinterpret_cast<std::int16_t*>(const_cast<std::uint8_t*>(recorder.GetArmedChannel(0).data));
    auto* velocity = reinterpret_cast<std::int32_t*>(const_cast<std::uint8_t*>(recorder.GetArmedChannel(1).data));
    ASSERT_NE(current, nullptr);
    ASSERT_NE(velocity, nullptr);
    std::mt19937 generator(5);
    std::bernoulli_distribution sign(0.5);
    double omega = 0.0;
    for (std::size_t k = 0; k < Inertia::INPUT_POINTS; ++k) {
        const double amps = sign(generator) ? 1.0 : -1.0;
        current[k] = static_cast<std::int16_t>(std::lround(-amps * 16931.0 / INERTIA_MEASUREMENT_PEAK_AMPS));
        omega += KT * amps / J / 16000.0;
        velocity[k] = static_cast<std::int32_t>(std::lround(omega * 4294967296.0 / 100530.96491487337));
    }
    recorder.SetRecorded(Inertia::INPUT_POINTS, 0, CRecorder::DONE);
    recorder.NotifyRecordingComplete();

    EXPECT_EQ(Measurement().GetState(), Inertia::Done);
    EXPECT_EQ(Measurement().Resonances().count, 0u);
    const std::string csv = Csv();
    const double load = CsvValue(csv, "\r\n\r\nLoad Inertia (kg-m2): ");
    const double motor = CsvValue(csv, "\r\nJm used: ");
    EXPECT_NEAR(motor, 2e-5, 1e-9);
    EXPECT_NEAR(load + motor, J, 0.1 * J);
    const double fitted = Measurement().FitResult().load_inertia;
    EXPECT_NEAR(load, fitted, 1e-6);
    EXPECT_EQ(Motor().GetLoadInertia(), static_cast<std::uint32_t>(fitted * 1e7));
    EXPECT_EQ(CsvValue(csv, "\r\nKt used: "), 0.5);
    // The buffers went back with the end of the processing.
    EXPECT_FALSE(recorder.HasBuffer());
}

// A completion report whose recording cannot be read (the recorder still
// records) gives no points, so no spectrum: the response stays zero, its fit
// fails, and the measurement ends in "Error - Bad Data" with the load inertia
// set to 0; the fine search still leaves its iteration count and the
// frequency and model columns.
TEST_F(InertiaTest, FailedSpectrumFitsTheZeroResponseAndClearsTheLoadInertia)
{
    ASSERT_EQ(Motor().SetKt(500), 0);
    ASSERT_EQ(Motor().SetInertia(200), 0);
    ASSERT_EQ(Motor().SetLoadInertia(12345), 0);
    Enable(true);
    ASSERT_EQ(Measurement().Start(), 0);
    CRecorder& recorder = Measurement().GetRecorder();
    recorder.SetRecorded(100, 100, CRecorder::RECORDING);
    recorder.NotifyRecordingComplete();

    EXPECT_EQ(Measurement().GetState(), Inertia::ErrorBadData);
    EXPECT_EQ(Motor().GetLoadInertia(), 0u);
    EXPECT_FALSE(recorder.HasBuffer());
    std::uint64_t iterations = 0;
    ASSERT_EQ(m_list.GetCommandInstance(181, 1)->GetValue(iterations), 0);  // AXIS1.INERTIA.ITERATIONCOUNT
    // The coarse search has no round below a gain of minus infinity; the
    // fine search runs its 3 dB in steps of 0.1 dB.
    EXPECT_EQ(iterations, 30u);
    const std::string csv = Csv();
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    for (int row = 0; row < 128; ++row) {
        std::getline(lines, line);
        const double frequency = (row + 1) * 7.8125;
        char expected[128];
        std::snprintf(expected, sizeof expected, "%f,-inf,0.000000,0.000000,0.000000,%f\r", frequency,
                      -20.0 * std::log10(2.0 * std::numbers::pi * frequency));
        ASSERT_EQ(line, expected) << "row " << row;
    }
    EXPECT_NE(csv.find("\r\nSearch Iterations: 30\r\n"), std::string::npos);
}

TEST_F(InertiaTest, InertiaFromPlantGainMismatchLimitAndMissingMotorData)
{
    ASSERT_EQ(Motor().SetKt(500), 0);
    ASSERT_EQ(Motor().SetInertia(10000), 0);
    Inertia::SFitResult& fit = Measurement().FitResult();
    fit.best_plant_gain = 40.0;
    fit.filter_gain = 0.0;
    Measurement().ComputeInertia();
    EXPECT_EQ(Measurement().GetState(), Inertia::Done);
    EXPECT_EQ(Motor().GetLoadInertia(), 40000u);
    EXPECT_NEAR(fit.load_ratio, 4.0, 1e-9);

    // A mismatch maximum of 3 caps the load at three motor inertias; the
    // ratio keeps its measured value.
    const CExpected<CCommand*> mismatch = m_list.FindCommand("AXIS1.INERTIA.MISMATCHMAX");
    ASSERT_TRUE(mismatch.HasValue());
    ASSERT_EQ(mismatch.Value()->SetRawValue(CCommandValue::From<double>(3.0)), 0);
    Measurement().ComputeInertia();
    EXPECT_EQ(Measurement().GetState(), Inertia::DoneMaxInertia);
    EXPECT_EQ(Motor().GetLoadInertia(), 30000u);
    EXPECT_NEAR(fit.load_ratio, 4.0, 1e-9);

    // Without a motor inertia the ratio is infinite: the cap gives a load of
    // 0, which is written. Without a torque constant the load is the negative
    // motor inertia, which is not written.
    ASSERT_EQ(Motor().SetInertia(0), 0);
    Measurement().ComputeInertia();
    EXPECT_EQ(Measurement().GetState(), Inertia::DoneMaxInertia);
    EXPECT_EQ(Motor().GetLoadInertia(), 0u);
    EXPECT_TRUE(std::isinf(fit.load_ratio));
    ASSERT_EQ(Motor().SetLoadInertia(1234), 0);
    ASSERT_EQ(Motor().SetInertia(10000), 0);
    ASSERT_EQ(Motor().SetKt(0), 0);
    Measurement().ComputeInertia();
    EXPECT_EQ(Measurement().GetState(), Inertia::Done);
    EXPECT_NEAR(fit.load_ratio, -1.0, 1e-9);
    EXPECT_EQ(Motor().GetLoadInertia(), 1234u);
}

TEST_F(InertiaTest, StartNeedsAnEnabledAxisAndTheListingFollowsTheState)
{
    EXPECT_EQ(Measurement().Start(), CmdStatus::AxisDisabled);
    EXPECT_EQ(Measurement().GetState(), Inertia::Idle);
    // Idle: the cleared curves.
    const std::string csv = Csv();
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "Frequency (Hz),Gain (dB),Phase (deg),Real,Imaginary(j),Biq Gain(dB)\r");
    for (int row = 0; row < 128; ++row) {
        std::getline(lines, line);
        ASSERT_EQ(line, "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000\r") << "row " << row;
    }
    EXPECT_EQ(csv.substr(csv.size() - 19), "\r\nKt used: 0.000000");

    Enable(true);
    ASSERT_EQ(Measurement().Start(), 0);
    CCommand* retrieve = m_list.GetCommandInstance(184, 1);
    CollectingReply reply;
    CCommandRequest request;
    request.operation = CmdOperation::Read;
    request.output = &reply;
    EXPECT_EQ(retrieve->Execute(request), CmdStatus::Measuring);
    request.operation = CmdOperation::Write;
    EXPECT_EQ(retrieve->Execute(request), 3);
    EXPECT_EQ(m_list.GetCommandInstance(182, 1)->GetBlockedStatus(1), CmdStatus::Measuring);
}

using InertiaTelnetTest = StartedTelnetDrive;

TEST_F(InertiaTelnetTest, StateAndClearedSpectrumOnTheStartedDrive)
{
    EXPECT_EQ(Ask("AXIS1.INERTIA.STATE"), "0 (Idle)");
    const std::string csv = Ask("AXIS1.INERTIA.RETRIEVEFFT");
    std::string expected = "Frequency (Hz),Gain (dB),Phase (deg),Real,Imaginary(j),Biq Gain(dB)\r\n";
    for (int row = 0; row < 128; ++row) {
        expected += "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000\r\n";
    }
    EXPECT_EQ(csv.substr(0, expected.size()), expected);
    EXPECT_NE(csv.find("\r\nResonances Count: 0\r\n"), std::string::npos);
}


}  // namespace
