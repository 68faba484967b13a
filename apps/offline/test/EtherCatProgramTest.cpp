// End-to-end: the EtherCAT slave of the default model. The program starts in
// process (so that the slave's CoE objects and image can be looked at), the
// ECAT.* keywords answer over telnet, and the slave stays in INIT because
// nothing drives its tick.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "CAxis.h"
#include "CCapture.h"
#include "CDriveCore.h"
#include "CDriveProfile.h"
#include "CFaultHandler.h"
#include "../../../fieldbus/ethercat/src/CEtherCat.h"
#include "CHwInterface.h"
#include "COffline.h"
#include "CObjectDictionary.h"
#include "FlashDataStorage.h"
#include "StartedHostTest.h"
#include "TelnetClient.h"

namespace {

class EtherCatProgramTest : public StartedHostTest
{
protected:
    static EtherCat::CEtherCat& Slave()
    {
        return dynamic_cast<EtherCat::CEtherCat&>(*s_host->GetDriveCore()->GetFieldbus());
    }
    static CanOpen::CObjectDictionary& Dictionary() { return Slave().GetStack().GetObjectDictionary(); }
    static std::int64_t Read(std::uint16_t index, std::uint8_t sub_index)
    {
        const CanOpen::CObject* object = Dictionary().Find(index, sub_index);
        EXPECT_NE(object, nullptr) << std::hex << index << ":" << int{sub_index};
        std::int64_t value = -1;
        if (object != nullptr) {
            EXPECT_EQ(object->ReadValue(value), 0);
        }
        return value;
    }
};

TEST_F(EtherCatProgramTest, TheSlaveStartsInInitWithItsKeywords)
{
    std::ostringstream log;
    s_host->GetLog(log);
    EXPECT_NE(log.str().find("ECAT INIT"), std::string::npos);
    EXPECT_EQ(Line("ECAT.STATE"), "1 (Init)");
    EXPECT_EQ(Line("ECAT.PLLMODE"), "2 (Synchronize using distributed clock)");
    // Not in use while the PLL mode is 2: the listing has it, its help says so.
    const std::string list = Line("DRV.LIST");
    EXPECT_NE(list.find("\r\nECAT.USEPLL\r\n"), std::string::npos) << list;
    EXPECT_EQ(Line("DRV.HELP ECAT.USEPLL").rfind("Help for: ECAT.USEPLL [Integer] [NV] [ReadWrite] [NotInUse]\r\n", 0),
              0U);
    for (const char* hidden : {"ECAT.PLLMONITORINDEX", "ECAT.PLLMONITORVALUE", "ECAT.ENRXWARN"}) {
        EXPECT_EQ(list.find(hidden), std::string::npos) << hidden;
        EXPECT_EQ(Line(hidden).rfind("Error", 0), std::string::npos) << hidden;
    }
    EXPECT_EQ(Line("ECAT.INFO"),
              "Alias: 0\r\nSample period [ms]: 2.000000\r\nState: Init\r\nMissed SYNCs: 0\r\nMissed Rx-PDOs: 0\r\n"
              "Shift time too short count: 0\r\nTX count: 0\r\nEMCY count: 0\r\nSDO count: 0\r\nTx-PDO count: 0\r\n"
              "SDO aborts: 0\r\nProcess Data watchdog [ms]: 0\r\nProduct code: 0x2110100 \r\n"
              "Revision number: 0xc020001\r\nFile Rev: 02_12\r\n");
    EXPECT_EQ(Line("ECAT.PRINTESI").rfind("<?xml version=\"1.0\"?>\r\n", 0), 0U);
}

TEST_F(EtherCatProgramTest, KeywordWritesFollowTheirRules)
{
    struct SCase
    {
        const char* line;
        const char* reply;
    };
    // The start's sample period makes the fieldbus cycle 32 ticks.
    const SCase cases[] = {
        {"ECAT.INPUTSHIFTU 62501", "Error: [0003] Data value is invalid."},
        {"ECAT.INPUTSHIFTU 0", ""},
        {"ECAT.INPUTSHIFTU 1937500", ""},
        {"ECAT.INPUTSHIFTU", "1937500 [ns]"},
        {"ECAT.INPUTSHIFTU 2000000", "Error: [0004] Argument greater than maximum."},
        {"ECAT.INPUTSHIFTU -1", ""},
        {"ECAT.INPUTSHIFTU", "-1 [ns]"},
        {"ECAT.PLLOFFSET 187499", ""},
        {"ECAT.PLLOFFSET", "187499 [ns]"},
        {"ECAT.PLLOFFSET 500", ""},
        {"ECAT.ENRXWARN 0", ""},
        {"ECAT.ENRXWARN", "1"},
        {"ECAT.MEM 0", "Error: [0291] Insufficient privilege."},
        {"ECAT.ALIAS 4660", ""},
        {"ECAT.ALIAS", "4660"},
        // The axis state machine's modes answer with their texts.
        {"AXIS1.CANOPEN.TARPOSMODE", "0 (Motion Task Finished)"},
        {"AXIS1.CANOPEN.TARPOSMODE 1", ""},
        {"AXIS1.CANOPEN.TARPOSMODE", "1 (In Position Window)"},
        {"AXIS1.CANOPEN.TARPOSMODE 2", "Error: [0004] Argument greater than maximum."},
        {"AXIS1.CANOPEN.TARPOSMODE 0", ""},
        {"AXIS1.CANOPEN.CONTROLBIT 1", ""},
        {"AXIS1.CANOPEN.CONTROLBIT", "1 (MODPDIR Sign Only)"},
        {"AXIS1.CANOPEN.CONTROLBIT 0", ""},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Line(c.line), c.reply) << c.line;
    }
    std::ostringstream log;
    s_host->GetLog(log);
    EXPECT_NE(log.str().find("Input shift must be specified in 62500ns increments"), std::string::npos);

    EtherCat::CEtherCat& slave = Slave();
    const CEtherCatEeprom& eeprom = slave.GetController().GetEeprom();
    EXPECT_EQ(eeprom.ReadWord(CEtherCatEeprom::WORD_STATION_ALIAS), 0x1234);
    EXPECT_EQ(eeprom.ReadWord(CEtherCatEeprom::WORD_CHECKSUM), 0x00AC);
    EXPECT_EQ(slave.GetHwInterface().GetDataStorage()->GetWord(), 4660);
    EXPECT_EQ(Line("ECAT.ALIAS 0"), "");
}

TEST_F(EtherCatProgramTest, SyncManagerAndRecordObjects)
{
    struct SValue
    {
        std::uint16_t index;
        std::uint8_t sub_index;
        std::int64_t value;
    };
    for (const SValue& v : {SValue{0x1C32, 0, 32}, SValue{0x1C32, 1, 0}, SValue{0x1C33, 1, 0},
                            SValue{0x1C32, 2, 2000000}, SValue{0x1C32, 4, 1063}, SValue{0x1C32, 9, 500},
                            SValue{0x1C33, 9, 62500}, SValue{0x4300, 0, 8}}) {
        EXPECT_EQ(Read(v.index, v.sub_index), v.value) << std::hex << v.index << ":" << int{v.sub_index};
    }
    std::int64_t value = 0;
    ASSERT_NE(Dictionary().Find(0x1C32, 0x0E), nullptr);
    EXPECT_EQ(Dictionary().Find(0x1C32, 0x0E)->ReadValue(value), 297);
    EXPECT_EQ(Dictionary().Find(0x1C33, 3)->WriteValue(62501), 3);

    // 0x4300 binds its sub-indexes to the keywords of these ids.
    const char* names[] = {"ECAT.SYNC0TIME",     "ECAT.RXDONETIME", "ECAT.TXDONETIME", "ECAT.POSLOOPTIME",
                           "ECAT.PLLOFFSETNODC", "ECAT.USEPLL",     "ECAT.ENRXWARN",   "ECAT.ENEMCY"};
    for (std::uint8_t sub = 1; sub <= 8; ++sub) {
        ASSERT_NE(Dictionary().Find(0x4300, sub), nullptr);
        EXPECT_EQ(Dictionary().Find(0x4300, sub)->m_name, names[sub - 1]);
    }
    EXPECT_EQ(Read(0x4300, 5), 125500);
    EXPECT_EQ(Read(0x4300, 8), 1);
}

TEST_F(EtherCatProgramTest, TheSamplePeriodIsRefusedInSafeOpAndOp)
{
    CCanOpenStack& stack = Slave().GetStack();
    stack.m_al_state = 4;
    EXPECT_EQ(Line("CANOPEN.SAMPLEPERIOD 1000"), "Error: [0292] Cannot change in SAFEOP or OP.");
    stack.m_al_state = 2;
    EXPECT_EQ(Line("CANOPEN.SAMPLEPERIOD 1000"), "");
    EXPECT_EQ(stack.m_cycle_time_ticks_4kHz, 4);
    EXPECT_EQ(Line("CANOPEN.SAMPLEPERIOD 2000"), "");
    EXPECT_EQ(stack.m_cycle_time_ticks_4kHz, 8);
    stack.m_al_state = 1;
}

TEST_F(EtherCatProgramTest, AxisStateMachineModesListTheirTexts)
{
    // The help lists exactly the two texts of each table, 0 first.
    EXPECT_EQ(Line("DRV.HELP AXIS1.CANOPEN.TARPOSMODE"),
              "Help for: AXIS1.CANOPEN.TARPOSMODE [Integer] [NV] [ReadWrite] [Enum] [FastAccess]\r\nMinval = 0\r\n"
              "Maxval = 1\r\nDefault = 0\r\nActual value = 0 (Motion Task Finished)\r\n"
              "Values = 0 (Motion Task Finished), 1 (In Position Window)");
    const std::string control = Line("DRV.HELP AXIS1.CANOPEN.CONTROLBIT");
    EXPECT_NE(control.find("\r\nValues = 0 (None), 1 (MODPDIR Sign Only)"), std::string::npos) << control;
}

TEST_F(EtherCatProgramTest, AParameterFileOverFoeRunsItsLinesAndFinishes)
{
    EtherCat::CEtherCatController& controller = Slave().GetController();
    EtherCat::CFoeRequestHandler& requests = controller.GetFoeMailbox().GetRequestHandler();
    const std::string file = "# Model: VRX\r\n# FW Version: 1\r\nUSER.INT1 17\r\n";
    ASSERT_EQ(requests.Start(requests.GetParameterHandler()), 0U);
    requests.Write(reinterpret_cast<const std::uint8_t*>(file.data()), static_cast<std::uint32_t>(file.size()));
    requests.MarkReceived();
    controller.CompleteFoeRequest();
    EXPECT_EQ(requests.GetState(), EtherCat::CFoeRequestHandler::Finished);
    EXPECT_EQ(requests.GetParameterHandler().GetResultText(), "");
    EXPECT_EQ(Line("USER.INT1"), "17");
    std::ostringstream log;
    s_host->GetLog(log);
    EXPECT_EQ(log.str().find("Failed processing parameter file"), std::string::npos);
    EXPECT_EQ(Line("USER.INT1 0"), "");
}

TEST_F(EtherCatProgramTest, TheTouchProbesLatchThroughTheDrivesCaptureChannels)
{
    auto& profile = dynamic_cast<CanOpen::CDriveProfile&>(*Slave().GetStack().GetDeviceProfile());
    CCapture& capture = s_host->GetDriveCore()->GetCapture();
    ASSERT_GT(capture.GetCount(), 4U);
    // Probe 1 of axis 1 takes channels 5 and 6, probe 2 channels 7 and 8.
    CanOpen::CAxisObjects& axis = profile.GetAxis(CId(1));
    EXPECT_EQ(axis.GetTouchProbe(0).GetFirstChannel(), capture.GetChannel(5));
    EXPECT_EQ(axis.GetTouchProbe(0).GetSecondChannel(), capture.GetChannel(6));
    EXPECT_EQ(axis.GetTouchProbe(1).GetFirstChannel(), capture.GetChannel(7));
    EXPECT_EQ(axis.GetTouchProbe(1).GetSecondChannel(), capture.GetChannel(8));
}

TEST_F(EtherCatProgramTest, ClearingFaultsRestartsSynchronisationAndReportsFaultsAgain)
{
    EtherCat::CEtherCat& slave = Slave();
    auto& profile = dynamic_cast<CanOpen::CDriveProfile&>(*slave.GetStack().GetDeviceProfile());
    CanOpen::CCanFaults& reported = profile.GetAxis(CId(1)).GetCanFaults();
    ASSERT_EQ(Line("CANOPEN.EMCYRESEND 1"), "");
    reported.m_forget_reported = false;
    slave.Words()[CFieldbus::EVENTS] = EtherCat::CEtherCat::EVENT_RESTART_SYNC | 0x1;
    slave.Words()[CFieldbus::EVENTS + 1] = 0x30;
    CFaultHandler& faults = s_host->GetDriveCore()->GetAxisManager().GetAxis(CId(1))->GetFaultHandler();
    (void)faults.SetFaultBits(6, 0x4);
    (void)faults.SetFaultBits(6, 0);
    EXPECT_EQ(Line("DRV.CLRFAULTS"), "");
    EXPECT_EQ(Line("DRV.FAULTS"), "No faults active");
    // The restart request and the axis's events are gone, other events stay.
    EXPECT_EQ(slave.Words()[CFieldbus::EVENTS], 0x1U);
    EXPECT_EQ(slave.Words()[CFieldbus::EVENTS + 1], 0U);
    // Faults still active are reported as new emergencies.
    EXPECT_TRUE(reported.m_forget_reported);
    reported.m_forget_reported = false;
    slave.Words()[CFieldbus::EVENTS] = 0;
    EXPECT_EQ(Line("CANOPEN.EMCYRESEND 0"), "");
}

}  // namespace
