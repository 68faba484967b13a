// The safety function graph over test keywords that play the card's cyclic
// data and parameters: its text, the function and error states, the FSoE
// sources, a cyclic graph and the safe-direction requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "CCommand.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CollectingReply.h"
#include "Safety/CFunctionGraph.h"
#include "ScopedLogCapture.h"

namespace Safety {

namespace {

using Graph = CFunctionGraph;

// A keyword whose value the test sets.
class FunctionGraphKeyword : public CCommand
{
public:
    FunctionGraphKeyword(std::uint16_t id, std::uint16_t instance) : CCommand(id, "", instance, 0) {}
    EStatus Execute(CCommandRequest& request) override
    {
        request.value = value;
        return STATUS_SUCCESS;
    }
    EStatus ReadDirect(std::uint64_t& result) override
    {
        result = value;
        return STATUS_SUCCESS;
    }
    std::uint64_t value = 0;
};

class FunctionGraphTest : public ::testing::Test
{
protected:
    FunctionGraphTest()
    {
        // Drive-wide states (instance 1) and the axis's keywords; 1398 stands
        // for the FSoE object's request bits.
        for (std::uint16_t id : {1338, 1339, 1340, 1341, 1342, 1343, 1350}) {
            Add(id);
        }
        for (std::uint16_t id : {959, 1317, 1318, 1447, 1448, 1415, 1420, 1331, 1398, 1460, 1461, 1626, 1627, 1619,
                                 1620, 1621, 1622, 1623}) {
            Add(id);
        }
    }
    void Add(std::uint16_t id)
    {
        auto* keyword = new FunctionGraphKeyword(id, 1);
        m_list.RegisterCommand(keyword);
        m_values[id] = keyword;
    }
    void Set(std::uint16_t id, std::uint64_t value) { m_values.at(id)->value = value; }
    static std::string Print(Graph& graph)
    {
        CollectingReply out(1024);
        EXPECT_EQ(graph.Print(out), STATUS_SUCCESS);
        return out.Text();
    }

    ScopedLogCapture m_log;
    CCommandList m_list;
    std::map<std::uint16_t, FunctionGraphKeyword*> m_values;
};

TEST_F(FunctionGraphTest, UnconfiguredGraphPrintsNoConfigurationAndRequestsNothing)
{
    Graph graph(m_list, 1, true);
    EXPECT_EQ(Print(graph), "No configuration");
    EXPECT_EQ(graph.GetSdiRequests(), (std::pair<std::uint8_t, std::uint8_t>{0, 0}));
    // Configured but not flagged as configured: still nothing.
    Graph::Configuration configuration;
    configuration.root = 38;
    configuration.configured = false;
    graph.Configure(configuration);
    EXPECT_EQ(Print(graph), "No configuration");
}

TEST_F(FunctionGraphTest, PrintsNodesWithTheirSourcesAndStates)
{
    Graph graph(m_list, 1, true);
    Graph::Configuration configuration;
    configuration.root = 38;
    configuration.sources = {{38, Graph::ROLE_INPUT, 30}, {38, Graph::ROLE_FSOE, 5}, {38, Graph::ROLE_FAULT_REACTION, 37}};
    configuration.input_functions = {{30, "SS1_1"}};
    configuration.sub_functions = {{37, "SBC"}};
    graph.Configure(configuration);
    Set(1317, 1);
    Set(1338, 1);
    Set(1331, 0x36);
    Set(1398, 0x02000000);
    EXPECT_EQ(Print(graph),
              "SS1_1: Name(SS1[1]); Type(FUNCTION); State(Active); InputSource(SIN1_SS1_1); FSoESource(FSOE_SS1_1); "
              "FaultReactionSource(STO)\r\n"
              "STO: Name(STO); Type(FUNCTION); State(Idle); SubFunction(SBC)\r\n"
              "FSOE_SS1_1: Name(FSoE); Type(FSOE); State(On)\r\n"
              "SIN1_SS1_1: Name(SIN 1); Type(SIN); State(On)\r\n");

    // An FSoE source is On only in the FSoE data state with all its bits.
    struct Case
    {
        std::uint64_t state;
        std::uint64_t bits;
        const char* word;
    };
    for (const Case& c : {Case{0x36, 0x02000000, "On"}, Case{0x35, 0x02000000, "Off"}, Case{0x36, 0x01000000, "Off"}}) {
        SCOPED_TRACE(c.word);
        Set(1331, c.state);
        Set(1398, c.bits);
        EXPECT_NE(Print(graph).find(std::string("FSOE_SS1_1: Name(FSoE); Type(FSOE); State(") + c.word + ")"),
                  std::string::npos);
    }
}

TEST_F(FunctionGraphTest, CompletedSafeStopDecidesWhichErrorNodeReports)
{
    // STO leads to SS1_1; SS1_1 carries the two error reactions.
    Graph graph(m_list, 1, true);
    Graph::Configuration configuration;
    configuration.root = 37;
    configuration.sources = {{37, Graph::ROLE_FUNCTION, 38}, {38, Graph::ROLE_FAULT_REACTION, 2},
                             {38, Graph::ROLE_FAULT_REACTION, 3}};
    graph.Configure(configuration);
    Set(959, 1);
    struct Case
    {
        std::uint64_t module_state;
        std::uint64_t internal;
        const char* ss1;
        const char* io_ss1;
        const char* io_sto;
    };
    const Case cases[] = {
        {8, 1, "ProcessComplete", "Error", "Normal"},
        {9, 1, "ProcessComplete", "Error", "Normal"},
        {8, 0, "Idle", "Normal", "Error"},
        {8, 5, "Faulted", "Normal", "Error"},
        {7, 1, "ProcessComplete", "Normal", "Normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ss1);
        Set(1350, c.module_state);
        Set(1447, c.internal);
        const std::string text = Print(graph);
        EXPECT_NE(text.find(std::string("SS1_1: Name(SS1[1]); Type(FUNCTION); State(") + c.ss1 + ")"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(std::string("IOErrorSS1: Name(IO Error); Type(ERROR); State(") + c.io_ss1 + ")\r\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(std::string("IOErrorSTO: Name(IO Error); Type(ERROR); State(") + c.io_sto + ")\r\n"),
                  std::string::npos)
            << text;
    }
    // Without a parent the completing function reads its ACTIVE keyword only.
    configuration.root = 38;
    graph.Configure(configuration);
    Set(1447, 1);
    EXPECT_NE(Print(graph).find("SS1_1: Name(SS1[1]); Type(FUNCTION); State(Idle)"), std::string::npos);
}

TEST_F(FunctionGraphTest, CyclicGraphIsReportedOnceAndPrintingEnds)
{
    Graph graph(m_list, 1, true);
    Graph::Configuration configuration;
    configuration.root = 38;
    configuration.sources = {{38, Graph::ROLE_FUNCTION, 39}, {39, Graph::ROLE_FUNCTION, 38}};
    graph.Configure(configuration);
    const std::string text = Print(graph);
    EXPECT_EQ(m_log.Count("Unable to parse the graph. The graph seems to be cyclic"), 1U);
    EXPECT_EQ(text,
              "SS1_1: Name(SS1[1]); Type(FUNCTION); State(Idle); FunctionSource(SS1_2)\r\n"
              "SS1_2: Name(SS1[2]); Type(FUNCTION); State(Idle); FunctionSource(SS1_1)\r\n");
}

TEST_F(FunctionGraphTest, SafeDirectionRequestsNeedModuleType3AnEnabledFunctionAndAnOffSource)
{
    Graph::Configuration configuration;
    configuration.root = 52;
    configuration.sources = {{52, Graph::ROLE_INPUT, 30}, {51, Graph::ROLE_INPUT, 31}};
    Set(1619, 1);
    Set(1622, 1);  // SDIp has a safe input
    Set(1338, 0);  // SIN1 Off
    Set(1339, 0);  // SIN2 Off, but SDIn has no source enabled
    Graph limited(m_list, 1, false);
    limited.Configure(configuration);
    EXPECT_EQ(limited.GetSdiRequests(), (std::pair<std::uint8_t, std::uint8_t>{0, 0}));
    Graph full(m_list, 1, true);
    full.Configure(configuration);
    EXPECT_EQ(full.GetSdiRequests(), (std::pair<std::uint8_t, std::uint8_t>{1, 0}));
    Set(1621, 1);  // SDIn requested over FSoE
    EXPECT_EQ(full.GetSdiRequests(), (std::pair<std::uint8_t, std::uint8_t>{1, 1}));
    Set(1338, 1);
    EXPECT_EQ(full.GetSdiRequests(), (std::pair<std::uint8_t, std::uint8_t>{0, 1}));
    // The SDI function's own state follows its sources.
    EXPECT_NE(Print(full).find("SDIp: Name(SDIp); Type(FUNCTION); State(Idle); InputSource(SIN1_SDIp)"),
              std::string::npos);
    Set(1338, 0);
    EXPECT_NE(Print(full).find("SDIp: Name(SDIp); Type(FUNCTION); State(Active)"), std::string::npos);
}

}  // namespace

}  // namespace Safety
