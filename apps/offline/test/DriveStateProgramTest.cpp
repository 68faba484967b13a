// The drive's state after an exchange through the real program is what the
// replies said: a refused write changes nothing, a load gives back what was
// saved, a reset reports only failures it had, a debug variable reads defined
// bytes, and a load of the empty flash leaves the drive as a fresh start does
// on every model the program offers.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "StartedProgramTest.h"

namespace {

using namespace std::chrono_literals;

// One line of an exchange and its reply: the whole reply, or a part of it.
struct SDriveStateLine
{
    const char* line;
    const char* reply;
    bool part_of_reply = false;
};

struct SDriveStateCase
{
    const char* name;
    std::vector<SDriveStateLine> lines;
};

void PrintTo(const SDriveStateCase& exchange, std::ostream* out) { *out << exchange.name; }

const char* const DRIVE_STATE_INVALID_TIME_BASE = "Error: [0049] Invalid interpolation timebase.";

const std::vector<SDriveStateCase> DRIVE_STATE_CASES = {
    {"RefusedSamplePeriodKeepsTheFieldbusCycle",
     {{"CANOPEN.SAMPLEPERIOD 750", DRIVE_STATE_INVALID_TIME_BASE},
      {"CANOPEN.SAMPLEPERIOD", "2000 [us]"},
      {"ECAT.INFO", "\r\nSample period [ms]: 2.000000\r\n", true},
      {"CANOPEN.SAMPLEPERIOD 1000", ""},
      {"CANOPEN.SAMPLEPERIOD 750", DRIVE_STATE_INVALID_TIME_BASE},
      {"CANOPEN.SAMPLEPERIOD", "1000 [us]"},
      {"ECAT.INFO", "\r\nSample period [ms]: 1.000000\r\n", true}}},
    // The row stays active when its output is taken from the table; the
    // conflict is listed and the load gives the row back. A client switching
    // the row on while the conflict stands is refused, the flag cleared,
    // before its stop was carried out too; with the output given back the
    // row goes on.
    {"ActiveRowWithAConflictLoadsBackAsSaved",
     {{"ACTION1.ACTIVE", "1"},
      {"DOUT2.SOURCE 0", ""},
      {"ACTION1.ACTIVE", "1"},
      {"DRV.NVSAVE", ""},
      {"DRV.NVLOAD", ""},
      {"ACTION1.ACTIVE", "1"},
      {"DOUT2.SOURCE", "0"},
      {"DRV.CONFIGCONFLICTS", "ACTION1.TASKID, DOUT2.SOURCE, [001] DOUT2.SOURCE not set to action table\r\n"},
      {"ACTION1.ACTIVE 0", ""},
      {"ACTION1.ACTIVE 1", "Error: [0252] Action table configuration invalid."},
      {"ACTION1.ACTIVE", "0"},
      {"DOUT2.SOURCE 1", ""},
      {"ACTION1.ACTIVE 1", ""},
      {"ACTION1.ACTIVE", "1"}}},
    // A reset puts the flag back although the motor memory cannot give the
    // value (connector in another mode, feedback without the parameter).
    {"ResetOfAnAutoSetFlagWithoutMotorMemory",
     {{"AXIS1.MOTOR.DISAUTOSET 3 1", ""},
      {"X1.MODE 1", ""},
      {"DRV.RSTVAR", ""},
      {"AXIS1.MOTOR.DISAUTOSET 3", "0"},
      {"X1.MODE", "0"},
      {"AXIS1.MOTOR.DISAUTOSET 3 1", ""},
      {"AXIS1.IL.FBSOURCE 2", ""},
      {"DRV.RSTVAR", ""},
      {"AXIS1.MOTOR.DISAUTOSET 3", "0"},
      {"AXIS1.IL.FBSOURCE", "1"}}},
    // A client's write the memory cannot serve answers the failure; the
    // flag stays cleared all the same.
    {"FailedAutoSetFlagStaysCleared",
     {{"AXIS1.MOTOR.DISAUTOSET 3 1", ""},
      {"X1.MODE 1", ""},
      {"AXIS1.MOTOR.DISAUTOSET 3 0", "Error: [0003] Data value is invalid."},
      {"AXIS1.MOTOR.DISAUTOSET 3", "0"},
      {"X1.MODE 0", ""},
      {"AXIS1.MOTOR.DISAUTOSET 3 0", ""},
      {"AXIS1.MOTOR.DISAUTOSET 3", "0"}}},
    // A reset keeps what the drive found at start, as a load does.
    {"ResetKeepsTheIdentifiedFeedback",
     {{"FB1.LASTIDENTIFIED", "45 (SFD3 (Smart Feedback Device Gen 3))"},
      {"DRV.RSTVAR", ""},
      {"FB1.LASTIDENTIFIED", "45 (SFD3 (Smart Feedback Device Gen 3))"}}},
    // A port whose socket cannot open is kept, saved and loaded back, each
    // write of it answered with the error.
    {"ZelPortWithoutASocketIsKeptAndSaved",
     {{"ZEL.PORT 5000", "Error: [0003] Data value is invalid."},
      {"ZEL.PORT", "5000"},
      {"DRV.NVSAVE", ""},
      {"ZEL.PORT 0", ""},
      {"DRV.NVLOAD",
       "(ZEL.PORT 5000) Load Error: [3] Data value is invalid.\r\nError: [0253] NV parameters error"},
      {"ZEL.PORT", "5000"}}},
    // The run-time keywords print their own text and refuse a write.
    {"RunTimeKeywordsAreReadOnly",
     {{"DRV.RUNTIME 5", "Error: [0007] Command is read-only."},
      {"DRV.BOOTTIME 5", "Error: [0007] Command is read-only."},
      {"DRV.ONTIME 5", "Error: [0007] Command is read-only."},
      {"DRV.ONTIME", "00d:00h:00m:00s"},
      {"DRV.HELP DRV.RUNTIME", "Help for: DRV.RUNTIME [NoReturnValue] [ReadWrite]"}}},
    {"InterpolationMethodReadsAsSixteenDefinedBits",
     {{"DRV.MEMADDR CInterpolation.m_u16_interpolation_method", ""}, {"DRV.MEMDATA", "1"}}},
    // The SFD3 on FB1 is absolute: on a linear mechanism the multiturn homing
    // mode makes the axis homed (bits 0x2 and 0x4) without a homing.
    {"AbsoluteLinearFeedbackIsHomedInMultiturnMode",
     {{"FB1.IDENTIFIED", "45 (SFD3 (Smart Feedback Device Gen 3))"},
      {"AXIS1.MOTIONSTAT", "0"},
      {"FB1.MECHTYPE 1", ""},
      {"AXIS1.MOTIONSTAT", "0"},
      {"AXIS1.HOME.MULTITURNMODE 1", ""},
      {"AXIS1.MOTIONSTAT", "6"},
      {"AXIS1.HOME.MULTITURNMODE 0", ""},
      {"AXIS1.MOTIONSTAT", "0"}}},
    // The control loops' current limits (the regulator's stored and effective
    // ones) and the phase-current offsets of the axis's one power stage.
    {"CurrentLimitAndOffsetDebugVariablesRead",
     {{"DRV.MEMADDR CControl.m_s16_current_limit_pos", ""},
      {"DRV.MEMDATA", "16931"},
      {"DRV.MEMADDR CControl.m_s16_current_limit_neg", ""},
      {"DRV.MEMDATA", "-16931"},
      {"DRV.MEMADDR CControl.m_s16_combined_current_limit_pos", ""},
      {"DRV.MEMDATA", "16931"},
      {"DRV.MEMADDR CControl.m_s16_combined_current_limit_neg", ""},
      {"DRV.MEMDATA", "-16931"},
      {"DRV.MEMADDR CCurrentFeedback.iu_offset", ""},
      {"DRV.MEMDATA", "0"},
      {"DRV.MEMADDR CCurrentFeedback.iv_offset", ""},
      {"DRV.MEMADDR CCurrentFeedback.iu_offset_adjusted", ""},
      {"DRV.MEMADDR CCurrentFeedback.iv_offset_adjusted", ""},
      {"DRV.MEMADDR CCurrentFeedback.disable_offset_null", ""},
      {"DRV.MEMDATA", "0"},
      // One power stage: no second stage's offsets.
      {"DRV.MEMADDR CCurrentFeedback.iu2_offset", "Error: [0145] Invalid Address."}}},
    // The program never switches the drive into simulation mode: the board
    // sensors keep their start temperature (-128 degrees in 1/128 degree)
    // and their records 0 thousandths.
    {"TemperatureSensorsKeepTheirStartValues",
     {{"DRV.MEMADDR CTemperatureSensor0.m_temperature", ""},
      {"DRV.MEMDATA", "-16384"},
      {"DRV.MEMADDR CTemperatureSensor.m_temperature", ""},
      {"DRV.MEMDATA", "-16384"},
      {"DRV.TEMP", "0.000 [degC]"},
      {"AXIS1.TEMP", "0.000 [degC]"}}},
    // The adapters' encoder outputs (3 and 4) name their slots in the FPGA's
    // cyclic encoder-output data.
    {"EncoderOutputCyclicSlotsRead",
     {{"DRV.MEMADDR EEO3.m_cyclic_eeo_index", ""},
      {"DRV.MEMDATA", "96"},
      {"DRV.MEMADDR EEO4.m_cyclic_eeo_index", ""},
      {"DRV.MEMDATA", "112"}}},
};

// The shared started program, with a new start of the drive (its flash
// empty) wherever a test needs one.
class DriveStateProgramTest : public StartedProgramTest
{
protected:
    void RestartDrive(const std::string& model = std::string())
    {
        m_client.Close();
        ASSERT_EQ(s_program->Command("stop"), "");
        if (!model.empty()) {
            ASSERT_EQ(s_program->Command("model=" + model), "");
        }
        ASSERT_EQ(s_program->Command("start"), "");
        ASSERT_TRUE(m_client.Connect(s_port, 5s));
    }
};

class DriveStateExchangeTest : public DriveStateProgramTest, public ::testing::WithParamInterface<SDriveStateCase>
{
};

TEST_P(DriveStateExchangeTest, RepliesAndStateAgree)
{
    RestartDrive();
    for (const SDriveStateLine& step : GetParam().lines) {
        SCOPED_TRACE(step.line);
        const std::string reply = Line(step.line);
        if (step.part_of_reply) {
            EXPECT_NE(reply.find(step.reply), std::string::npos) << reply;
        } else {
            EXPECT_EQ(reply, step.reply);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Exchanges, DriveStateExchangeTest, ::testing::ValuesIn(DRIVE_STATE_CASES),
                         [](const ::testing::TestParamInfo<SDriveStateCase>& info) { return info.param.name; });

// The parameter listing after a load of the empty flash is the one of the
// fresh start: the keywords that the drive sets itself at start (the last
// identified feedback, the automatic dynamic-brake current) keep their values.
TEST_F(DriveStateProgramTest, LoadOfTheEmptyFlashEqualsAFreshStartOnEveryModel)
{
    std::istringstream models(s_program->Command("models"));
    std::vector<std::string> names;
    for (std::string model; std::getline(models, model);) {
        if (!model.empty()) {
            names.push_back(model);
        }
    }
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        RestartDrive(name);
        const std::string fresh = Line("DRV.NVLIST");
        ASSERT_NE(fresh.find("\r\nDRV.NVVER 2\r\n"), std::string::npos) << fresh;
        EXPECT_EQ(Line("DRV.NVLOAD"), "");
        const std::string loaded = Line("DRV.NVLIST");
        if (loaded == fresh) {
            continue;
        }
        // The first line that differs tells the keyword.
        std::istringstream a(fresh);
        std::istringstream b(loaded);
        std::string line_a;
        std::string line_b;
        while (std::getline(a, line_a) && std::getline(b, line_b) && line_a == line_b) {
        }
        ADD_FAILURE() << "fresh start: " << line_a << "\nafter the load: " << line_b;
    }
}

}  // namespace
