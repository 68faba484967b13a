// End-to-end: state that follows the motor parameters follows every change of
// them, so that a drive reaches the state a fresh drive has in the same
// settings: the effective overspeed threshold (AXIS1.VL.VFTHRESH) after a
// change of the linear motor's pitch, and the first feedback channel's
// signal keywords after a motor type that starts the temperature reading on
// an adapter that is not fitted. Each route goes through the drive's saves
// (DRV.NVSAVE with DRV.NVLOAD, SD.SAVEPARAM with a fresh drive's
// SD.LOADPARAM) and through DRV.RSTVAR, after which the drive reads and
// answers the route's writes as a fresh drive does. An overspeed threshold
// the user wrote is the user's: no motor change replaces it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CManager.h"
#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

struct SMotorChangeReading
{
    std::string keyword;
    std::string reads;
};

struct SMotorChangeRoute
{
    std::string name;
    std::vector<std::string> writes;
    // What the keywords read after the writes, as on a fresh drive given
    // the same settings.
    std::vector<SMotorChangeReading> readings;
};

class MotorChangeFollowersProgramTest : public FreshProgramTest
{
protected:
    std::vector<SMotorChangeReading> Read(const std::vector<SMotorChangeReading>& keywords)
    {
        std::vector<SMotorChangeReading> readings;
        for (const SMotorChangeReading& reading : keywords) {
            readings.push_back({reading.keyword, Ask(reading.keyword)});
        }
        return readings;
    }

    void Expect(const std::vector<SMotorChangeReading>& readings, const std::string& after)
    {
        for (const SMotorChangeReading& reading : readings) {
            EXPECT_EQ(Ask(reading.keyword), reading.reads) << reading.keyword << " after " << after;
        }
    }

    void Write(const SMotorChangeRoute& route, const std::string& on)
    {
        for (const std::string& line : route.writes) {
            EXPECT_EQ(Ask(line), "") << line << " on " << on;
        }
        Expect(route.readings, "the writes on " + on);
    }

    // The route on the fresh drive; its saves; the reset, which gives the
    // fresh drive's readings and takes the writes as the fresh drive did;
    // the flash's load; a fresh drive's load of the card.
    void Run(const SMotorChangeRoute& route)
    {
        SCOPED_TRACE(route.name);
        const std::vector<SMotorChangeReading> fresh = Read(route.readings);
        Write(route, "a fresh drive");
        ASSERT_EQ(Ask("DRV.NVSAVE"), "");
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        ASSERT_EQ(Ask("DRV.RSTVAR"), "");
        Expect(fresh, "DRV.RSTVAR");
        Write(route, "the reset drive");
        ASSERT_EQ(Ask("DRV.RSTVAR"), "");
        EXPECT_EQ(Ask("DRV.NVLOAD"), "");
        Expect(route.readings, "DRV.NVLOAD");
        ASSERT_EQ(Ask("DRV.NVCLEAR " + std::to_string(NvParameters::CManager::DEFAULT_CLEAR_WORD)), "");
        ASSERT_NO_FATAL_FAILURE(Restart());
        Expect(fresh, "a restart");
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        Expect(route.readings, "a fresh drive's SD.LOADPARAM");
        ASSERT_NO_FATAL_FAILURE(Restart());
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

// The limit of a linear motor is 1.2 x VMAX over the pitch: a pitch written
// after the type moves it (up, and down below the user's own threshold).
TEST_F(MotorChangeFollowersProgramTest, OverspeedThresholdFollowsThePitch)
{
    const std::vector<SMotorChangeRoute> routes = {
        {"pitch after the type",
         {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 1", "AXIS1.MOTOR.PITCH 100"},
         {{"AXIS1.VL.VFTHRESH", "6144.000 [mm/s]"}, {"AXIS1.VL.THRESH", "13333.333 [mm/s]"}}},
        {"pitch lowered after the type",
         {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.PITCH 100", "AXIS1.MOTOR.TYPE 1", "AXIS1.MOTOR.PITCH 10"},
         {{"AXIS1.VL.VFTHRESH", "1333.333 [mm/s]"}, {"AXIS1.VL.THRESH", "1333.333 [mm/s]"}}},
    };
    for (const SMotorChangeRoute& route : routes) {
        ASSERT_NO_FATAL_FAILURE(Run(route));
    }
}

// Types 2 and 10 start the motor temperature's reading on its feedback
// (FB1); the adapter that reading asks for is not fitted on this model, so
// the channel goes on reading its own interface.
TEST_F(MotorChangeFollowersProgramTest, SignalsStayOnTheChannelWhenTheAdapterIsNotFitted)
{
    const std::vector<SMotorChangeReading> signals = {
        {"FB1.SIGNALSIN", "0.000 [V]"},
        {"FB1.SIGNALCOS", "0.000 [V]"},
        {"FB1.SIGNALAMPLITUDE", "0.000 [Vrms]"},
        {"FB1.HALLSTATE", "0"},
        {"FB1.FAULTS", "No faults"},
    };
    const std::vector<SMotorChangeRoute> routes = {
        {"type 2", {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 2"}, signals},
        {"type 10", {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 10"}, signals},
        {"type 2 and back", {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 2", "AXIS1.MOTOR.TYPE 0"}, signals},
    };
    for (const SMotorChangeRoute& route : routes) {
        ASSERT_NO_FATAL_FAILURE(Run(route));
    }
}

// The overspeed threshold a user wrote stays through every read of the
// motor memory (a connector's mode there and back, the encoder selected,
// the motor values set again automatically) and every load, whatever value
// it is: the motor's maximum speed gives a threshold no one has set, and the
// values around 3600 rpm are the user's like any other.
TEST_F(MotorChangeFollowersProgramTest, WrittenOverspeedThresholdStaysThroughEveryMotorMemoryRead)
{
    const std::vector<std::string> reads = {"X1.MODE 1", "X1.MODE 0", "FB1.SELECT 45", "AXIS1.MOTOR.AUTOSET 0",
                                            "AXIS1.MOTOR.AUTOSET 1"};
    const auto route = [&reads](const std::string& units, const std::string& value, const std::string& shown) {
        std::vector<std::string> writes;
        if (!units.empty()) {
            writes.push_back("AXIS1.UNIT.VROTARY " + units);
        }
        writes.push_back("AXIS1.VL.THRESH " + value);
        writes.insert(writes.end(), reads.begin(), reads.end());
        return SMotorChangeRoute{value + " in units " + units,
                                 writes,
                                 {{"AXIS1.VL.THRESH", shown}, {"AXIS1.VL.VFTHRESH", shown}}};
    };
    for (const SMotorChangeRoute& row : {route("", "3600", "3600.000 [rpm]"), route("", "3600.5", "3600.500 [rpm]"),
                                         route("", "3600.999", "3600.999 [rpm]"), route("1", "60", "60.000 [rps]"),
                                         route("1", "60.01", "60.010 [rps]")}) {
        ASSERT_NO_FATAL_FAILURE(Run(row));
    }
}

}  // namespace
