// End-to-end: the CANopen stack of the default model's EtherCAT slave. Its
// keywords answer over telnet after "start", its nameless keywords and debug
// variables are there in process, and stop/start cycles build it anew.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "../../../fieldbus/ethercat/src/CEtherCat.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CDriveCore.h"
#include "COffline.h"
#include "CObjectDictionary.h"
#include "CPdoHandler.h"
#include "StartedHostTest.h"
#include "TelnetClient.h"

namespace {

class CanOpenStackProgramTest : public StartedHostTest
{
protected:
    static CCanOpenStack& Stack()
    {
        return dynamic_cast<EtherCat::CEtherCat&>(*s_host->GetDriveCore()->GetFieldbus()).GetStack();
    }
};

TEST_F(CanOpenStackProgramTest, StackKeywordsAnswer)
{
    struct Case
    {
        const char* line;
        const char* reply;
    };
    for (const Case c : {Case{"CANOPEN.STATE", "127 (Pre-Op)"},
                         Case{"CANOPEN.MONITORSYNC", "1"},
                         Case{"CANOPEN.EMCYRESEND", "0"},
                         Case{"ECAT.ENEMCY", "1"},
                         Case{"CANOPEN.SDOLOGEN", "1"},
                         Case{"CANOPEN.SDOLOGMODE", "0 (Rollover)"},
                         Case{"CANOPEN.LOOPBACK", "0"},
                         Case{"CANBUS.NODEID", "Error: [0085] Command was not found."},
                         Case{"CANOPEN.LOOPBACK 1", "Error: [0007] Command is read-only."},
                         // No role above the base level is reachable from outside.
                         Case{"CANOPEN.SDOINDEX", "Error: [0291] Insufficient privilege."},
                         Case{"CANOPEN.SDOSUBINDEX", "Error: [0291] Insufficient privilege."},
                         Case{"CANOPEN.SDOVALUE", "Error: [0291] Insufficient privilege."},
                         Case{"CANOPEN.SDOLOGDUMP", ""}}) {
        EXPECT_EQ(Line(c.line), c.reply) << c.line;
    }
    const std::string help = Line("DRV.HELP CANOPEN.STATE");
    const std::size_t values = help.find("Values = ");
    ASSERT_NE(values, std::string::npos) << help;
    EXPECT_EQ(help.substr(values), "Values = 0 (Unknown), 1 (Init), 4 (Stopped), 5 (Op), 127 (Pre-Op), "
                                   "128 (Reset App), 129 (Reset Comm)");
}

TEST_F(CanOpenStackProgramTest, NamelessKeywordsAndDebugVariablesInProcess)
{
    CCommandList& list = s_host->GetDriveCore()->GetCommandList();
    CCommand* loopback_write = list.GetCommandInstance(CCanOpenStack::ID_LOOPBACK_WRITE, 1);
    ASSERT_EQ(loopback_write->SetValue(7), STATUS_SUCCESS);
    EXPECT_EQ(Line("CANOPEN.LOOPBACK"), "7");
    ASSERT_EQ(loopback_write->SetValue(0), STATUS_SUCCESS);
    EXPECT_EQ(Line("CANOPEN.LOOPBACK"), "0");

    struct Variable
    {
        const char* class_name;
        const char* name;
        std::uint8_t type;
    };
    for (const Variable v :
         {Variable{"CEtherCAT", "m_comm_type", 6}, Variable{"CEtherCAT", "m_cycle_time_counter_4kHz", 6},
          Variable{"CEtherCAT", "m_cycle_time_ticks_4kHz", 6}, Variable{"CEtherCAT", "m_sync_missing", 4},
          Variable{"CEtherCAT", "m_check_sync", 2}, Variable{"CEtherCAT", "m_portlib_init_ret_code", 6},
          Variable{"CEtherCAT", "m_internal_missed_event_counter", 4},
          Variable{"CEtherCAT", "m_internal_shift_too_short_counter", 4},
          Variable{"CEtherCAT", "m_synchronisation_event_happened", 2},
          Variable{"CEtherCAT", "m_4kHz_fieldbus_cycle_counter", 4}, Variable{"CFSoE", "m_enable_sw_simulation", 2},
          Variable{"CFSoE", "m_received_frame_with_bad_frame_type", 6},
          Variable{"CFSoE", "m_received_frame_with_bad_frame_length", 6}}) {
        SCOPED_TRACE(v.name);
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        ASSERT_TRUE(CDebugVariable::Find(v.class_name, v.name, address, type));
        EXPECT_EQ(type, v.type);
    }
    std::uintptr_t address = 0;
    std::uint8_t type = 0;
    ASSERT_TRUE(CDebugVariable::Find("CEtherCAT", "m_comm_type", address, type));
    EXPECT_EQ(address, reinterpret_cast<std::uintptr_t>(&Stack().m_comm_type));
}

TEST_F(CanOpenStackProgramTest, AssignmentCountWriteRebuildsTheProcessDataLayout)
{
    CanOpen::CObjectDictionary& dictionary = Stack().GetObjectDictionary();
    CanOpen::CObject* count = dictionary.Find(0x1C13, 0);
    ASSERT_NE(count, nullptr);
    // The default transmit PDO 0x1A00: status word, position, following error.
    ASSERT_EQ(count->WriteValue(1), STATUS_SUCCESS);
    const std::vector<SPdoLayoutEntry>& layout = Stack().GetPdoHandler().GetTxLayout();
    struct Entry
    {
        std::uint16_t index;
        std::uint8_t size_code;
    };
    const Entry expected[] = {{0x6041, 2}, {0x6064, 4}, {0x60F4, 4}};
    ASSERT_EQ(layout.size(), std::size(expected));
    for (std::size_t i = 0; i < layout.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layout[i].index, expected[i].index);
        EXPECT_EQ(layout[i].size_code, expected[i].size_code);
        EXPECT_EQ(layout[i].object, dictionary.Find(expected[i].index, 0));
    }
    // No PDO assigned: an empty layout.
    ASSERT_EQ(count->WriteValue(0), STATUS_SUCCESS);
    EXPECT_TRUE(layout.empty());
    ASSERT_EQ(count->WriteValue(1), STATUS_SUCCESS);
    EXPECT_EQ(layout.size(), 3U);
}

// Last: it restarts the drive the other tests share.
TEST_F(CanOpenStackProgramTest, StopAndStartBuildTheStackAnew)
{
    m_client.Close();
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        std::ostringstream out;
        s_host->Stop(out);
        EXPECT_EQ(CanOpen::CObjectDictionary::GetInstance(), nullptr);
        s_host->Start(out);
        ASSERT_TRUE(s_host->IsStarted()) << out.str();
        EXPECT_EQ(CanOpen::CObjectDictionary::GetInstance(), &Stack().GetObjectDictionary());
    }
    std::ostringstream log;
    s_host->GetLog(log);
    EXPECT_EQ(log.str().find("CObjectDictionary"), std::string::npos) << log.str();
    ASSERT_TRUE(m_client.Connect(s_port));
    EXPECT_EQ(Line("CANOPEN.STATE"), "127 (Pre-Op)");
}

}  // namespace
