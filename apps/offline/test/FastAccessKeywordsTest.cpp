// Keywords whose value lives in one variable hand that variable to direct
// readers (the recorder, block models), and DRV.HELP tags them [FastAccess].
// Checked over telnet on a drive the offline host started (default model),
// and on drives built in process from the descriptions of other models.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "CCommand.h"
#include "CCommandList.h"
#include "CDriveCore.h"
#include "CHwInterface.h"
#include "DescribedTelnetDrive.h"
#include "OfflineKeywordSession.h"

namespace {

class FastAccessKeywordsTest : public OfflineKeywordSession
{
protected:
    // Read only between replies.
    CCommandList& Commands() { return m_host.GetDriveCore()->GetCommandList(); }
};

TEST_F(FastAccessKeywordsTest, HelpTagsTheKeywordsReadInPlace)
{
    // AXIS1.IL.DCMDU needs a role; HW.PUSHBUTTON shows itself once used.
    BecomeMaintainer();
    ASSERT_EQ(Value("HW.PUSHBUTTON"), "0");
    struct Case
    {
        const char* keyword;
        const char* help;
    };
    const Case cases[] = {
        {"AXIS1.IL.FBINTERNAL",
         "Help for: AXIS1.IL.FBINTERNAL [Integer] [Recordable] [Trigger] [ReadOnly] [NoList] [FastAccess]\r\n"
         "Actual value = 0 [Ifb Counts]"},
        {"HW.PUSHBUTTON",
         "Help for: HW.PUSHBUTTON [Integer] [NV] [ReadWrite] [FastAccess]\r\nMinval = 0\r\nMaxval = 2\r\nDefault = 0\r\n"
         "Actual value = 0"},
        {"AXIS1.IL.DCMDU",
         "Help for: AXIS1.IL.DCMDU [Float] [ReadWrite] [FastAccess]\r\nMinval = -9.000\r\nMaxval = 9.000\r\n"
         "Default = 0.000\r\nActual value = 0.000 [Arms]"},
        {"AXIS1.GEAR.STATE",
         "Help for: AXIS1.GEAR.STATE [Integer] [Recordable] [Trigger] [ReadOnly] [Enum] [FastAccess]\r\n"
         "Actual value = 0 (not activated)\r\n"
         "Values = 0 (not activated), 1 (not synchronized), 2 (re-synchronizing), 3 (synchronized), 4 (stopping), "
         "5 (stopped), 6 (aborted)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(Value(std::string("DRV.HELP ") + c.keyword), c.help);
    }
}

// Every keyword that hands its variable to direct readers, by name with "#"
// for the instance (axis, feedback, brake, adapter, model and block number).
// A keyword whose getter goes through its owner has no address to hand over.
std::set<std::string> KeywordsReadInPlace()
{
    std::set<std::string> names = {
        // Drive, hardware, files, buses.
        "DRV.TICKCOUNT", "HW.PUSHBUTTON", "DIN.STATES", "DOUT.STATES", "DISPLAY.AXISORDER", "IP.MODE",
        "IP.DEFAULTINTERFACE", "REGEN.POWER", "REGEN.POWERFILTERED", "REGEN.TESTTO", "REGEN.TESTVTHRESH", "SD.LOGEN",
        "SD.BACKUP.NUMBYTES", "SD.BACKUP.CURRENTBYTES", "SD.BACKUP.STATUS", "SD.BACKUP.PROGRESS", "SD.BACKUP.STATE",
        "SD.LOADFW.STATUS", "SD.LOADFW.PROGRESS", "ECAT.SYNC0TIME", "ECAT.TXDONETIME", "ECAT.RXDONETIME",
        "ECAT.RXIRQTIME", "ECAT.POSLOOPTIME", "CANOPEN.LOOPBACK", "CANOPEN.TUNESTAGEUNITS", "FB#.P", "SFA#.CAP.COUNT",
        "BRAKE#.STATE", "TF.USERBUFFER", "TF.MODEL#.BLOCK#.OUTPUT", "DIO.STATES", "GANTRY.PL.ERR",
        "GANTRY.PL.ERRFTHRESH", "GANTRY.PL.ERRWTHRESH",
        // Safety card states.
        "SAFE.STATE", "SIN#.STATE", "SINDUAL#.STATE",
        "AXIS#.SAFE.FSOE.STATE", "AXIS#.SAFE.STATE", "AXIS#.SAFE.ERROR.ACTIVE", "AXIS#.SAFE.TEMPWARNING.ACTIVE",
        "AXIS#.SAFE.FUNCTIONSTATUS",
        // Recorders.
        "REC.FEATURESEN", "REC.NUMPOINTS", "REC.RETRIEVEFRMT", "REC.RETRIEVEMODE", "REC.RETRIEVESIZE", "REC.STOPTYPE",
        "REC.TRIGPOS", "REC.TRIGSLOPE", "REC.TRIGTYPE", "REC.TRIGVAL", "AXIS#.INERTIA.FEATURESEN",
        "AXIS#.INERTIA.NUMPOINTS", "AXIS#.INERTIA.RETRIEVEFRMT", "AXIS#.INERTIA.RETRIEVESIZE", "AXIS#.INERTIA.STOPTYPE",
        "AXIS#.INERTIA.TRIGPOS", "AXIS#.INERTIA.TRIGSLOPE", "AXIS#.INERTIA.TRIGTYPE", "AXIS#.INERTIA.TRIGVAL",
        "AXIS#.INERTIA.ERRORMAX", "AXIS#.INERTIA.MISMATCHMAX",
        // Axis state, commands and position.
        "AXIS#.DISSOURCES", "AXIS#.TEST.FAULT1", "AXIS#.TEST.FAULT2", "AXIS#.MOTIONSTAT", "AXIS#.GEAR.AUTOSTART",
        "AXIS#.IL.CMDU", "AXIS#.IL.DCMDU", "AXIS#.PL.CMD", "AXIS#.PL.FB", "AXIS#.HOME.OFFSETUSER", "AXIS#.IPEAK",
        "AXIS#.IL.FBINTERNAL", "AXIS#.SWLS.EN", "AXIS#.SWLS.LIMIT0", "AXIS#.SWLS.LIMIT1", "AXIS#.JOG.ACC",
        "AXIS#.JOG.DEC",
        // Motion tasks, holder, gearing, interpolation.
        "AXIS#.MT.FEEDRATE", "AXIS#.MT.ACTIONSELECTED", "AXIS#.MOTIONSTAT.HOMEFOUND", "AXIS#.GEAR.IN",
        "AXIS#.GEAR.OUT", "AXIS#.GEAR.ACC", "AXIS#.GEAR.DEC", "AXIS#.GEAR.STATE", "AXIS#.CANOPEN.INTERPOLATEMODE",
        "AXIS#.CANOPEN.TARPOSMODE", "AXIS#.CANOPEN.CONTROLBIT", "AXIS#.CANOPEN.PSCALE", "AXIS#.CANOPEN.VELSCALENUM",
        "AXIS#.CANOPEN.VELSCALEDENOM", "AXIS#.CANOPEN.ACCSCALENUM", "AXIS#.CANOPEN.ACCSCALEDENOM",
        // Control loops and their signal cells.
        "AXIS#.VL.AINACC", "AXIS#.VL.AINDEC", "AXIS#.IL.AINSCALE", "AXIS#.VL.CMD", "AXIS#.VL.FB", "AXIS#.VL.FBFILTER",
        "AXIS#.VL.ACCFILTERED", "AXIS#.VL.FBUNFILTERED", "AXIS#.VL.ERR", "AXIS#.VL.FF", "AXIS#.VL.LMJR",
        "AXIS#.VL.LIMITP", "AXIS#.VL.LIMITN", "AXIS#.PL.KITHRESH", "AXIS#.PL.LOOPFB", "AXIS#.PL.ERR", "AXIS#.PL.INTOUT",
        "AXIS#.TRAJ.VCMD", "AXIS#.IL.PREBODEEXCITATION", "AXIS#.VL.OPENLOOPFBINTERNAL", "AXIS#.VL.PIOUTINTERNAL",
        "AXIS#.PL.PIOUTINTERNAL", "AXIS#.IL.CMD", "AXIS#.IL.FF", "AXIS#.IL.OFFSET",
        // Block-model keywords of the axis.
        "AXIS#.IL.CMDACC", "AXIS#.IL.FRICTION", "AXIS#.IL.KACCFF", "AXIS#.IL.KVFF", "AXIS#.IL.RATELIMITU",
        "AXIS#.OBS.BW", "AXIS#.OBS.ENABLE", "AXIS#.OBS.KO.ORDER", "AXIS#.PL.FILTER.FREQ", "AXIS#.PL.INTOUTMAX",
        "AXIS#.PL.KFB.PIN", "AXIS#.PL.KFB.POUT", "AXIS#.PL.KI", "AXIS#.PL.KP", "AXIS#.VL.INTERPOLATORCOUNT",
        "AXIS#.VL.KFB", "AXIS#.VL.KI", "AXIS#.VL.KP", "AXIS#.VL.KVFF", "AXIS#.IL.COMPTABLE.DATA",
        "AXIS#.IL.COMPTABLE.DATA.SIZE", "AXIS#.IL.COMPTABLE.ENABLE", "AXIS#.IL.COMPTABLE.INPUT",
        "AXIS#.IL.COMPTABLE.MAX", "AXIS#.IL.COMPTABLE.MIN", "AXIS#.IL.COMPTABLE.MODULO",
        "AXIS#.IL.COMPTABLE.MODULOVALUE", "AXIS#.IL.COMPTABLE.OUTPUT",
    };
    for (const char* scaling : {"FC", "GEAR"}) {
        const std::string tail = std::string(scaling) == "FC" ? ".FEED" : ".MOTORREV";
        for (const std::string n : {"PRIMARY", "1", "2", "3", "4", "5"}) {
            names.insert("AXIS#.CANOPEN." + std::string(scaling) + n + tail);
            names.insert("AXIS#.CANOPEN." + std::string(scaling) + n + ".SHAFTREV");
        }
    }
    for (int i = 1; i <= 4; ++i) {
        for (const char* filter : {"ARTYPE", "ARPF", "ARPQ", "ARZF", "ARZQ"}) {
            names.insert("AXIS#.VL." + std::string(filter) + std::to_string(i));
        }
    }
    for (int i = 1; i <= 16; ++i) {
        names.insert("AXIS#.TF.FBUS" + std::to_string(i));
    }
    return names;
}

// "AXIS1.VL.ARPF2" -> "AXIS#.VL.ARPF2", "TF.MODEL0.BLOCK7.OUTPUT" -> "TF.MODEL#.BLOCK#.OUTPUT".
std::string KeywordPattern(const std::string& name)
{
    static const std::regex block(R"(^TF\.MODEL\d+\.BLOCK\d+\.)");
    static const std::regex instance(R"(^([A-Z]+)\d+\.)");
    if (std::regex_search(name, block)) {
        return std::regex_replace(name, block, "TF.MODEL#.BLOCK#.");
    }
    return std::regex_replace(name, instance, "$1#.");
}

// Checks the tag of every keyword that a DRV.HELPALL listing shows against
// the table; gives the number of keywords listed.
std::size_t CheckFastAccessTags(const std::string& listing)
{
    static const std::set<std::string> read_in_place = KeywordsReadInPlace();
    std::istringstream help(listing);
    const std::string head = "Help for: ";
    std::size_t keywords = 0;
    for (std::string line; std::getline(help, line);) {
        if (line.rfind(head, 0) != 0) {
            continue;
        }
        ++keywords;
        const std::string name = line.substr(head.size(), line.find_first_of(" \r", head.size()) - head.size());
        const bool fast = line.find(" [FastAccess]") != std::string::npos;
        EXPECT_EQ(fast, read_in_place.count(KeywordPattern(name)) == 1) << line;
    }
    return keywords;
}

TEST_F(FastAccessKeywordsTest, HelpAllTagsExactlyTheKeywordsReadInPlace)
{
    // The highest role a bench reaches lists the most keywords; the keywords
    // hidden until first use show themselves once read.
    BecomeProduction();
    for (const char* hidden : {"HW.PUSHBUTTON", "AXIS1.SENSORLESS.TRQEN", "AXIS1.MOTOR.HCTEMPTHRESH", "AXIS1.MOTOR.HCCONT"}) {
        (void)Value(hidden);
    }
    EXPECT_GT(CheckFastAccessTags(Value("DRV.HELPALL /attributes /unlisted")), 1000U);
}

// The nameless keyword 1729 has no help to show it: a direct reader gets
// the millisecond counter itself.
TEST_F(FastAccessKeywordsTest, MillisecondCounterKeywordHandsOverTheCounter)
{
    const CCommand* timer = Commands().GetCommandInstance(1729, 1);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->GetFastAccessAddress(), &CHwInterface::m_1msTimer);
}

// Drives the program does not offer register more keywords: two axes,
// CANopen, the safety options, the feedback bundle, a slice drive.
class FastAccessDescribedDriveTest : public ::testing::Test,
                                     protected DescribedTelnetDrive,
                                     public ::testing::WithParamInterface<const char*>
{
};

TEST_P(FastAccessDescribedDriveTest, HelpAllTagsExactlyTheKeywordsReadInPlace)
{
    StartDescribed(GetParam());
    LogInMaintainer();
    for (const char* hidden : {"HW.PUSHBUTTON", "AXIS1.SENSORLESS.TRQEN", "AXIS2.SENSORLESS.TRQEN"}) {
        (void)Ask(hidden);
    }
    EXPECT_GT(CheckFastAccessTags(Ask("DRV.HELPALL /attributes /unlisted")), 1000U);
}

INSTANTIATE_TEST_SUITE_P(Models, FastAccessDescribedDriveTest,
                         ::testing::Values("VRX7T-SPC-2V03D-A4FI-0000", "VRX7T-SPE-2V06S-A300-0000",
                                           "VRX7T-SPE-2V06S-A400-0000", "VRX7T-SPE-2V06S-A2F0-0000",
                                           "VRX7T-LDS-2V12S-A100-0000", "VRX7T-SPN-2V03D-A1F0-0000"));

}  // namespace
