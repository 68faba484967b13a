// The axis manager's keywords over telnet through the real program (a
// one-axis model): command state, the drive-level axis keywords, the NV
// listing order and the home-set and home-clear requests.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "FreshProgramTest.h"

namespace {

using namespace std::chrono_literals;

class AxisProgramTest : public FreshProgramTest
{
};

TEST_F(AxisProgramTest, OneAxisCommandStateAndDriveKeywords)
{
    EXPECT_EQ(Ask("AXIS1.OPMODE"), "0");
    EXPECT_EQ(Ask("AXIS1.CMDSOURCE"), "0 (Service)");
    EXPECT_EQ(Ask("AXIS1.CMDSOURCE 4"), "Error: [0009] Argument is out of data-range.");
    EXPECT_EQ(Ask("GANTRY.STATE"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Ask("AXIS2.OPMODE"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Ask("DRV.DIS"), "");
    EXPECT_EQ(Ask("AXIS1.OPMODE 3"), "Error: [0004] Argument greater than maximum.");
    // The factory loop model drives the axis's torque: the enable passes its
    // checks. No cycle runs the enable sequence, so the axis stays inactive.
    EXPECT_EQ(Ask("AXIS1.EN"), "");
    EXPECT_EQ(Ask("AXIS1.ACTIVE"), "0");
    EXPECT_EQ(Ask("AXIS1.SM.MOVE"), "Error: [0012] Axis disabled! Enable axis first.");
    // With the loop model switched off no block drives the torque.
    EXPECT_EQ(Ask("TF.MODEL1.STATE 0"), "");
    EXPECT_EQ(Ask("AXIS1.EN"), "Error: [0296] No Torque Block Exists for this axis, update Tessaform models.");
    EXPECT_EQ(Ask("TF.MODEL1.STATE 1"), "");
    EXPECT_EQ(Ask("AXIS1.EN"), "");
    EXPECT_EQ(Ask("AXIS1.DIS"), "");
    EXPECT_EQ(Ask("AXIS1.CLRFAULTS"), "");
    EXPECT_EQ(Ask("AXIS1.CLRWARNINGS"), "");
    EXPECT_EQ(Ask("AXIS1.DISMODE 1"), "");
    EXPECT_EQ(Ask("AXIS1.DISMODE"), "1");
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
}

// The inertia measurement's own recorder runs with its extended features on,
// so its point limit follows its buffer: it takes the 32000 points of a
// measurement. A telnet connection that ends switches them off on the
// drive's recorder, which the client set, and leaves the measurement's.
// The move to the cogging teach start runs motion task 34 through
// "AXIS1.MT.MOVE": on the disabled axis it answers as that keyword does.
TEST_F(AxisProgramTest, CoggingMoveToStartAnswersAsTheMoveKeyword)
{
    struct SCase
    {
        const char* opmode;
        const char* reply;
    };
    for (const SCase& c : {SCase{"AXIS1.OPMODE 2", "Error: [0012] Axis disabled! Enable axis first."},
                           SCase{"AXIS1.OPMODE 0", "Error: [0010] Wrong operation mode for command."}}) {
        SCOPED_TRACE(c.opmode);
        ASSERT_EQ(Ask(c.opmode), "");
        EXPECT_EQ(Ask("AXIS1.MT.MOVE 1"), c.reply);
        EXPECT_EQ(Ask("AXIS1.IL.COGCOMP.MOVETOSTART.MOVE"), c.reply);
    }
}

TEST_F(AxisProgramTest, InertiaRecorderKeepsItsExtendedFeaturesOn)
{
    EXPECT_EQ(Ask("AXIS1.INERTIA.FEATURESEN"), "1");
    EXPECT_EQ(Ask("AXIS1.INERTIA.NUMPOINTS"), "32000");
    EXPECT_EQ(Ask("REC.FEATURESEN 1"), "");
    m_client.Close();
    ASSERT_TRUE(m_client.Connect(m_port, 5s));
    // The drive ends the old connection, its handlers included, before it
    // serves the lines of the next.
    EXPECT_EQ(Ask("REC.FEATURESEN"), "0");
    EXPECT_EQ(Ask("AXIS1.INERTIA.FEATURESEN"), "1");
    EXPECT_EQ(Ask("AXIS1.INERTIA.NUMPOINTS"), "32000");
}

// Only a sensorless motor (MOTOR.TYPE 10) uses the sensorless observer's
// keywords; AXIS1.SENSORLESS.TRQEN is read for every motor type.
TEST_F(AxisProgramTest, SensorlessKeywordsAreInUseOnlyForASensorlessMotor)
{
    struct SCase
    {
        const char* keyword;
        const char* kind;
    };
    const SCase cases[] = {
        {"BWU", " [Float] [NV] [ReadWrite]"},         {"BW", " [Float] [ReadOnly]"},
        {"RPMSTART", " [Float] [NV] [ReadWrite]"},    {"ISTART", " [Float] [NV] [ReadWrite]"},
        {"ENPHASELEAD", " [Integer] [NV] [ReadWrite]"}, {"FAULTANGLE", " [Float] [NV] [ReadWrite]"},
        {"FAULTTIME", " [Float] [NV] [ReadWrite]"},
    };
    const auto help = [this](const std::string& keyword) {
        const std::string reply = Ask("DRV.HELP AXIS1.SENSORLESS." + keyword);
        return reply.substr(0, reply.find("\r\n"));
    };
    EXPECT_EQ(Ask("AXIS1.MOTOR.AUTOSET 0"), "");
    for (const char* type : {"0", "2", "6"}) {
        EXPECT_EQ(Ask(std::string("AXIS1.MOTOR.TYPE ") + type), "");
        for (const SCase& c : cases) {
            EXPECT_EQ(help(c.keyword), std::string("Help for: AXIS1.SENSORLESS.") + c.keyword + c.kind + " [NotInUse]")
                << type;
        }
    }
    EXPECT_EQ(Ask("AXIS1.MOTOR.TYPE 10"), "");
    for (const SCase& c : cases) {
        EXPECT_EQ(help(c.keyword), std::string("Help for: AXIS1.SENSORLESS.") + c.keyword + c.kind);
    }
    EXPECT_EQ(Ask("AXIS1.MOTOR.TYPE 0"), "");
    EXPECT_EQ(Ask("AXIS1.SENSORLESS.TRQEN"), "0");
    EXPECT_EQ(help("TRQEN"), "Help for: AXIS1.SENSORLESS.TRQEN [Integer] [NV] [ReadWrite]");
}

// The commutation search is armed only for a permanent-magnet motor whose
// current-loop feedback device requires it. FB1's SFD3 gives the angle and
// FB2 identifies nothing, so choosing either as the current-loop feedback
// leaves the search disarmed for every motor type; a search armed by hand
// stays armed across the change.
TEST_F(AxisProgramTest, CommutationSearchStaysDisarmedWhenTheFeedbackDeviceNeedsNone)
{
    EXPECT_EQ(Ask("AXIS1.WS.STATE"), "11");
    EXPECT_EQ(Ask("AXIS1.MOTOR.AUTOSET 0"), "");
    for (const char* type : {"0", "1", "2", "4", "6", "10"}) {
        for (const char* source : {"2", "1"}) {
            SCOPED_TRACE(std::string("type ") + type + ", source " + source);
            EXPECT_EQ(Ask(std::string("AXIS1.MOTOR.TYPE ") + type), "");
            EXPECT_EQ(Ask("AXIS1.WS.DISARM"), "");
            EXPECT_EQ(Ask(std::string("AXIS1.IL.FBSOURCE ") + source), "");
            EXPECT_EQ(Ask("AXIS1.WS.STATE"), "11");
        }
    }
    EXPECT_EQ(Ask("AXIS1.WS.ARM"), "");
    EXPECT_EQ(Ask("AXIS1.IL.FBSOURCE 2"), "");
    EXPECT_EQ(Ask("AXIS1.WS.STATE"), "1");
}

// The permanent-magnet strategies cap the overspeed threshold at the speed
// where the motor's back-EMF reaches the drive's bus voltage of 1000 V
// (1000 x 1.02 / (KE x sqrt 2) krpm); without KE, and for an induction
// motor, the threshold is 1.2 x MOTOR.VMAX.
TEST_F(AxisProgramTest, OverspeedThresholdOfMagnetMotorsIsCappedByTheBackEmfAtTheBusVoltage)
{
    EXPECT_EQ(Ask("AXIS1.MOTOR.AUTOSET 0"), "");
    EXPECT_EQ(Ask("AXIS1.MOTOR.VMAX 3000"), "");
    struct SCase
    {
        const char* type;
        const char* ke;
        const char* threshold;
    };
    const SCase cases[] = {
        {"0", "0", "3600.000 [rpm]"},   {"0", "300", "2404.000 [rpm]"}, {"6", "300", "2404.000 [rpm]"},
        {"6", "0", "3600.000 [rpm]"},   {"2", "300", "3600.000 [rpm]"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string("type ") + c.type + ", KE " + c.ke);
        EXPECT_EQ(Ask(std::string("AXIS1.MOTOR.TYPE ") + c.type), "");
        EXPECT_EQ(Ask(std::string("AXIS1.MOTOR.KE ") + c.ke), "");
        EXPECT_EQ(Ask("AXIS1.VL.VFTHRESH"), c.threshold);
    }
}

TEST_F(AxisProgramTest, OpModeIsListedBeforeTheCommandSource)
{
    EXPECT_EQ(Ask("AXIS1.OPMODE 2"), "");
    EXPECT_EQ(Ask("AXIS1.OPMODE"), "2");
    const std::string listing = Ask("DRV.NVLIST");
    const std::size_t op_mode = listing.find("\r\nAXIS1.OPMODE 2\r\n");
    const std::size_t source = listing.find("\r\nAXIS1.CMDSOURCE 0\r\n");
    ASSERT_NE(op_mode, std::string::npos) << listing;
    ASSERT_NE(source, std::string::npos) << listing;
    EXPECT_LT(op_mode, source);
}

// "AXIS1.HOME.SET" homes the axis at AXIS1.HOME.P (both homed bits, the
// offset that puts the axis there) and "AXIS1.HOME.CLEAR" clears the bits;
// many in a row neither fill anything up nor stop the keyword thread.
TEST_F(AxisProgramTest, HomeSetAndClearTakeEffectAndNeverStopTheKeywordThread)
{
    EXPECT_EQ(Ask("AXIS1.MOTIONSTAT"), "0");
    EXPECT_EQ(Ask("AXIS1.HOME.P 1000"), "");
    EXPECT_EQ(Ask("AXIS1.HOME.SET"), "");
    EXPECT_EQ(Ask("AXIS1.MOTIONSTAT"), "6");
    EXPECT_EQ(Ask("AXIS1.MOTIONSTAT.HOMEFOUND"), "1");
    EXPECT_EQ(Ask("AXIS1.HOME.OFFSET"), "1000.000 [Counts16Bit]");
    EXPECT_EQ(Ask("AXIS1.HOME.CLEAR"), "");
    EXPECT_EQ(Ask("AXIS1.MOTIONSTAT"), "0");
    EXPECT_EQ(Ask("AXIS1.MOTIONSTAT.HOMEFOUND"), "0");
    EXPECT_EQ(Ask("AXIS1.HOME.P 250"), "");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Ask("AXIS1.HOME.CLEAR"), "");
        EXPECT_EQ(Ask("AXIS1.HOME.SET"), "");
    }
    EXPECT_EQ(Ask("AXIS1.MOTIONSTAT"), "6");
    EXPECT_EQ(Ask("AXIS1.HOME.OFFSET"), "250.000 [Counts16Bit]");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Ask("AXIS1.HOME.CLEAR"), "");
    }
    EXPECT_EQ(Ask("AXIS1.MOTIONSTAT"), "0");
    EXPECT_EQ(Ask("AXIS1.HOME.MODE"), "0");
    EXPECT_EQ(Ask("DRV.NAME"), "no-name");
}

// A homing-mode write (also one from DRV.NVLOAD) changes no configuration
// conflict: gearing without a gearing feedback stays unreported, as before
// the write.
TEST_F(AxisProgramTest, HomingModeWriteLeavesTheConfigurationConflictsAsTheyWere)
{
    EXPECT_EQ(Ask("AXIS1.OPMODE 2"), "");
    EXPECT_EQ(Ask("AXIS1.CMDSOURCE 2"), "");
    EXPECT_EQ(Ask("DRV.CONFIGCONFLICTS"), "");
    const std::string help = Ask("DRV.HELP AXIS1.GEAR.FBSOURCE");
    EXPECT_EQ(help.find("[ConfigConflict]"), std::string::npos) << help;
    for (const char* line : {"AXIS1.HOME.MODE 3", "AXIS1.HOME.MODE 8", "DRV.NVLOAD"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Ask(line), "");
        EXPECT_EQ(Ask("DRV.CONFIGCONFLICTS"), "");
        EXPECT_EQ(Ask("DRV.HELP AXIS1.GEAR.FBSOURCE"), help);
    }
    EXPECT_EQ(Ask("AXIS1.CMDSOURCE 0"), "");
    EXPECT_EQ(Ask("DRV.CONFIGCONFLICTS"), "");
}

TEST_F(AxisProgramTest, AxisStateSettingsAndUnitKeywords)
{
    struct SCase
    {
        const char* line;
        const char* reply;
    };
    for (const SCase& c : {
             SCase{"AXIS1.NAME", "Axis 1"},
             SCase{"AXIS1.NAME Left", ""},
             SCase{"AXIS1.NAME", "Left"},
             SCase{"AXIS1.FAULTS", "No faults active"},
             SCase{"AXIS1.WARNINGS", "No warnings active"},
             SCase{"AXIS1.GEAR.AUTOSTART", "1 (Enabled)"},
             SCase{"AXIS1.DIR", "0 (Positive Commutation)"},
             // Without a logged-in role the drive-wide lists are refused.
             SCase{"DRV.FAULTLIST", "Error: [0291] Insufficient privilege."},
             SCase{"AXIS1.ZEROT 30000", ""},
             SCase{"AXIS1.DISTVTHRESH", "30000 [ms]"},
             SCase{"AXIS1.ZEROT 0", "Error: [0006] Argument less than minimum."},
             SCase{"AXIS1.ZEROT", "30000 [ms]"},
             SCase{"AXIS1.DISMODE 4", "Error: [0004] Argument greater than maximum."},
             SCase{"AXIS1.UNIT.LABEL abcdefghijklmnop", ""},
             SCase{"AXIS1.UNIT.LABEL", "abcdefghijklmnop"},
             SCase{"AXIS1.UNIT.LABEL abcdefghijklmnopq", "Error: [0005] Too many characters in command."},
             SCase{"AXIS1.UNIT.LABEL", "abcdefghijklmnop"},
             // Offline no axis is enabled: the start's ladder stops there.
             SCase{"AXIS1.SM.MOVE", "Error: [0012] Axis disabled! Enable axis first."},
         }) {
        EXPECT_EQ(Ask(c.line), c.reply) << c.line;
    }
}

TEST_F(AxisProgramTest, TuningListAndUnitsFirstInTheNvListing)
{
    const std::string tuning = Ask("AXIS1.TUNINGPARAMS");
    for (const char* name : {"AXIS1.UNIT.LABEL\r\n", "AXIS1.UNIT.PIN\r\n", "AXIS1.UNIT.POUT\r\n",
                             "AXIS1.UNIT.VLINEAR\r\n", "AXIS1.UNIT.VROTARY\r\n"}) {
        EXPECT_NE(tuning.find(name), std::string::npos) << name << tuning;
    }
    EXPECT_EQ(tuning.find("AXIS2"), std::string::npos) << tuning;
    const std::string listing = Ask("DRV.NVLIST");
    const std::size_t pin = listing.find("\r\nAXIS1.UNIT.PIN 100\r\n");
    const std::size_t source = listing.find("\r\nAXIS1.CMDSOURCE 0\r\n");
    ASSERT_NE(pin, std::string::npos) << listing;
    ASSERT_NE(source, std::string::npos) << listing;
    EXPECT_LT(pin, source);
}

}  // namespace

namespace {

TEST_F(AxisProgramTest, MotionStartsHomingGearingAndLimitSettings)
{
    struct SCase
    {
        const char* line;
        const char* reply;
    };
    for (const SCase& c : {
             SCase{"AXIS1.HOME.CREEPFACTOR 50", ""},
             SCase{"AXIS1.HOME.CREEPFACTOR", "50 [%]"},
             SCase{"AXIS1.HOME.CREEPFACTOR 0", "Error: [0006] Argument less than minimum."},
             SCase{"AXIS1.HOME.MODE 14", "Error: [0009] Argument is out of data-range."},
             SCase{"AXIS1.HOME.MODE 19", "Error: [0009] Argument is out of data-range."},
             // Offline the axis is never enabled: the ladders stop there.
             SCase{"AXIS1.VL.CMDU 1", "Error: [0012] Axis disabled! Enable axis first."},
             SCase{"AXIS1.IL.CMDU 0", "Error: [0012] Axis disabled! Enable axis first."},
             SCase{"AXIS1.SM.MOVE", "Error: [0012] Axis disabled! Enable axis first."},
             SCase{"AXIS1.HOME.MOVE", "Error: [0010] Wrong operation mode for command."},
             SCase{"AXIS1.OPMODE 2", ""},
             SCase{"AXIS1.HOME.MOVE", "Error: [0012] Axis disabled! Enable axis first."},
             SCase{"AXIS1.STOP", ""},
             SCase{"DRV.STOP", ""},
             SCase{"AXIS1.GEAR.IN 0", "Error: [0006] Argument less than minimum."},
             SCase{"AXIS1.GEAR.IN", "1"},
             SCase{"AXIS1.GEAR.OUT -32768", ""},
             SCase{"AXIS1.GEAR.STATE", "0 (not activated)"},
             SCase{"AXIS1.SWLS.EN 4", "Error: [0004] Argument greater than maximum."},
             SCase{"AXIS1.SWLS.EN", "0"},
             SCase{"AXIS1.SWLS.LIMIT1", "1048576.000 [Counts16Bit]"},
         }) {
        EXPECT_EQ(Ask(c.line), c.reply) << c.line;
    }
}

}  // namespace

namespace {

// The axis settings that reach the motion part, the current loop and the
// motor keywords, read back through keywords and debug variables.
TEST_F(AxisProgramTest, ModuloSettingsReachTheMotionPart)
{
    EXPECT_EQ(Ask("AXIS1.PL.MODP1 400"), "");
    EXPECT_EQ(Ask("AXIS1.PL.MODP2 40"), "");
    EXPECT_EQ(Ask("DRV.MEM CMotion.m_s64_modulo_range"), "0");
    EXPECT_EQ(Ask("AXIS1.PL.MODPEN 1"), "");
    // 360 units of 65536 counts.
    EXPECT_EQ(Ask("DRV.MEM CMotion.m_s64_modulo_range"), "23592960");
    EXPECT_EQ(Ask("AXIS1.PL.MODPEN 0"), "");
    EXPECT_EQ(Ask("DRV.MEM CMotion.m_s64_modulo_range"), "0");
}

TEST_F(AxisProgramTest, DynamicBrakeLimitFollowsTheMotorUntilTheUserTakesItOver)
{
    EXPECT_EQ(Ask("AXIS1.DBILIMIT 0.5"), "Error: [0007] Command is read-only.");
    EXPECT_EQ(Ask("AXIS1.MOTOR.DISAUTOSET 28 1"), "");
    EXPECT_EQ(Ask("AXIS1.DBILIMIT 0.5"), "");
    EXPECT_EQ(Ask("AXIS1.DBILIMIT"), "0.500 [Arms]");
    EXPECT_EQ(Ask("AXIS1.MOTOR.DISAUTOSET 28 0"), "");
    EXPECT_EQ(Ask("AXIS1.DBILIMIT"), Ask("AXIS1.MOTOR.ICONT"));
    EXPECT_EQ(Ask("AXIS1.DBILIMIT 0.5"), "Error: [0007] Command is read-only.");
    // Back to the defaults: the drive's default current (3 A), as far as the
    // motor's peak current from the memory (9 A) allows.
    EXPECT_EQ(Ask("AXIS1.ICONT"), "3.000 [Arms]");
    EXPECT_EQ(Ask("DRV.RSTVAR"), "");
    EXPECT_EQ(Ask("AXIS1.MOTOR.IPEAK"), "9.000 [Arms]");
    EXPECT_EQ(Ask("AXIS1.DBILIMIT"), "3.000 [Arms]");
}

TEST_F(AxisProgramTest, DisableModeOneProgramsTheDynamicBrakeCurrentLimit)
{
    // The motor memory's 1 A peak current would bound the limit.
    EXPECT_EQ(Ask("AXIS1.MOTOR.DISAUTOSET 8 1"), "");
    EXPECT_EQ(Ask("AXIS1.MOTOR.IPEAK 9"), "");
    EXPECT_EQ(Ask("AXIS1.MOTOR.DISAUTOSET 28 1"), "");
    EXPECT_EQ(Ask("AXIS1.DBILIMIT 3"), "");
    EXPECT_EQ(Ask("AXIS1.DISMODE 1"), "");
    // 3 A of the drive's 9 A full scale (16931 counts), below the fold current.
    EXPECT_EQ(Ask("AXIS1.IL.IFOLD"), "9.000 [Arms]");
    EXPECT_EQ(Ask("DRV.MEM CFpgaCurrentLoop.m_db_ilimit"), "5643");
}

TEST_F(AxisProgramTest, MotorKeywordsShowTheUnitsOfTheMotorType)
{
    const auto units = [this] {
        std::string texts;
        for (const char* name : {"AXIS1.MOTOR.KE", "AXIS1.MOTOR.KT", "AXIS1.MOTOR.INERTIA", "AXIS1.MOTOR.VMAX"}) {
            const std::string reply = Ask(name);
            texts += reply.substr(reply.find(' '));
        }
        return texts;
    };
    EXPECT_EQ(units(), " [Vrms/k-rpm] [Nm/Arms] [kg*cm^2] [rpm]");
    // The motor memory owns the type until the user takes it over.
    EXPECT_EQ(Ask("AXIS1.MOTOR.TYPE 1"), "Error: [0007] Command is read-only.");
    EXPECT_EQ(Ask("AXIS1.MOTOR.DISAUTOSET 25 1"), "");
    EXPECT_EQ(Ask("AXIS1.MOTOR.TYPE 1"), "");
    EXPECT_EQ(units(), " [Vpeak/(m/s)] [N/Arms] [kg] [mm/s]");
    EXPECT_EQ(Ask("AXIS1.MOTOR.TYPE 0"), "");
    EXPECT_EQ(units(), " [Vrms/k-rpm] [Nm/Arms] [kg*cm^2] [rpm]");
}

TEST_F(AxisProgramTest, MotorKeywordsFollowTheFeedbackMotorMemory)
{
    EXPECT_NE(Ask("FB1.DIAG").find("Motor id data valid: true"), std::string::npos);
    EXPECT_EQ(Ask("AXIS1.MOTOR.IDDATAVALID"), "1");
    EXPECT_EQ(Ask("DRV.HELP AXIS1.MOTOR.AUTOSET").find("[NotInUse]"), std::string::npos);
    EXPECT_EQ(Ask("DRV.HELP AXIS1.MOTOR.DISAUTOSET").find("[NotInUse]"), std::string::npos);
}

}  // namespace
