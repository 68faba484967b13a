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
        {9, 0, "Idle", "Normal", "Error"},
        {9, 5, "Faulted", "Normal", "Error"},
        {9, 4, "ProcessComplete", "Error", "Normal"},
        {10, 1, "ProcessComplete", "Normal", "Normal"},
        {10, 0, "Idle", "Normal", "Normal"},
        {0, 5, "Faulted", "Normal", "Normal"},
        {7, 0, "Idle", "Normal", "Normal"},
        // Only the first byte of the module state counts.
        {0x108, 1, "ProcessComplete", "Error", "Normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ss1 << " in module state " << c.module_state);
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


// ---- the node tables, row by row ----

// The function nodes: key, name, SDI class, ACTIVE, INTERNALSTATE (0 none),
// fault value, ACTIVATION, completes.
struct FunctionGraphFunctionRow
{
    std::uint8_t key;
    const char* name;
    bool sdi;
    std::uint16_t active;
    std::uint16_t internal_state;
    std::uint8_t fault_value;
    std::uint16_t activation;
    bool completes;
};

const FunctionGraphFunctionRow kFunctionGraphTest_Functions[] = {
    {37, "STO", false, 959, 0, 0, 1415, false},
    {38, "SS1_1", false, 1317, 1447, 5, 1420, true},
    {39, "SS1_2", false, 1318, 1448, 5, 1422, true},
    {40, "SS1_3", false, 1319, 1449, 5, 1424, true},
    {41, "SOS_1", false, 1455, 1538, 4, 1522, false},
    {42, "SOS_2", false, 1456, 1539, 4, 1523, false},
    {43, "SS2_1", false, 1453, 1518, 5, 1502, true},
    {44, "SS2_2", false, 1454, 1519, 5, 1503, true},
    {45, "SLS_1", false, 1465, 1569, 5, 1542, false},
    {46, "SLS_2", false, 1466, 1570, 5, 1543, false},
    {47, "SLS_3", false, 1467, 1571, 5, 1544, false},
    {48, "SSR_1", false, 1457, 1613, 5, 1583, false},
    {49, "SSR_2", false, 1458, 1614, 5, 1584, false},
    {50, "SSR_3", false, 1459, 1615, 5, 1585, false},
    {51, "SDIn", true, 1461, 1627, 4, 1619, false},
    {52, "SDIp", true, 1460, 1626, 4, 1619, false},
    {53, "SLA", false, 1477, 1636, 2, 1631, false},
    {54, "SAR_1", false, 1468, 1655, 2, 1637, false},
    {55, "SAR_2", false, 1469, 1656, 2, 1638, false},
    {56, "SAR_3", false, 1470, 1657, 2, 1639, false},
    {57, "SLI_1", false, 1471, 1679, 3, 1658, false},
    {58, "SLI_2", false, 1472, 1680, 3, 1659, false},
    {59, "SLI_3", false, 1473, 1681, 3, 1660, false},
    {60, "SLP_1", false, 1474, 1703, 2, 1682, false},
    {61, "SLP_2", false, 1475, 1704, 2, 1683, false},
    {62, "SLP_3", false, 1476, 1705, 2, 1684, false},
};

// The FSoE nodes: key, name, mask.
struct FunctionGraphFsoeRow
{
    std::uint8_t key;
    const char* name;
    std::uint32_t mask;
};

const FunctionGraphFsoeRow kFunctionGraphTest_Fsoe[] = {
    {4, "FSOE_STO", 0x01000000},
    {5, "FSOE_SS1_1", 0x02000000},
    {6, "FSOE_SS1_2", 0x00010000},
    {7, "FSOE_SS1_3", 0x00020000},
    {8, "FSOE_SOS_1", 0x08000000},
    {9, "FSOE_SOS_2", 0x00004000},
    {10, "FSOE_SS2_1", 0x04000000},
    {11, "FSOE_SS2_2", 0x00040000},
    {12, "FSOE_SLS_1", 0x00000100},
    {13, "FSOE_SLS_2", 0x00000200},
    {14, "FSOE_SLS_3", 0x00000400},
    {15, "FSOE_SSR_1", 0x10000000},
    {16, "FSOE_SSR_2", 0x00080000},
    {17, "FSOE_SSR_3", 0x00100000},
    {18, "FSOE_SDIn", 0x40000000},
    {19, "FSOE_SDIp", 0x20000000},
    {20, "FSOE_SLA", 0x00000040},
    {21, "FSOE_SAR_1", 0x00000800},
    {22, "FSOE_SAR_2", 0x00001000},
    {23, "FSOE_SAR_3", 0x00002000},
    {24, "FSOE_SLI_1", 0x00000001},
    {25, "FSOE_SLI_2", 0x00000002},
    {26, "FSOE_SLI_3", 0x00000004},
    {27, "FSOE_SLP_1", 0x00000008},
    {28, "FSOE_SLP_2", 0x00000010},
    {29, "FSOE_SLP_3", 0x00000020},
};

// The safe inputs: key, name, display, input number, dual, state keyword.
struct FunctionGraphInputRow
{
    std::uint8_t key;
    const char* name;
    const char* display;
    std::uint8_t input;
    bool dual;
    std::uint16_t state_id;
};

const FunctionGraphInputRow kFunctionGraphTest_Inputs[] = {
    {30, "SIN1", "SIN 1", 1, false, 1338},          {31, "SIN2", "SIN 2", 2, false, 1339},
    {32, "SIN3", "SIN 3", 3, false, 1340},          {33, "SIN4", "SIN 4", 4, false, 1341},
    {34, "SINDUAL1", "SINDUAL 1", 1, true, 1342}, {35, "SINDUAL2", "SINDUAL 2", 2, true, 1343},
};

// "SS1_2" shows as "SS1[2]"; a function of one instance as its name.
std::string FunctionGraphTest_Display(const std::string& name)
{
    const std::size_t underscore = name.find('_');
    return underscore == std::string::npos ? name
                                           : name.substr(0, underscore) + "[" + name.substr(underscore + 1) + "]";
}

// The fixture with a keyword for every id a graph reads.
class FunctionGraphTablesTest : public FunctionGraphTest
{
protected:
    FunctionGraphTablesTest()
    {
        for (const FunctionGraphFunctionRow& row : kFunctionGraphTest_Functions) {
            for (std::uint16_t id : {row.active, row.internal_state, row.activation}) {
                AddOnce(id);
            }
        }
    }
    void AddOnce(std::uint16_t id)
    {
        if (id != 0 && m_values.count(id) == 0) {
            Add(id);
        }
    }
    void ClearAll()
    {
        for (auto& [id, keyword] : m_values) {
            keyword->value = 0;
        }
    }
    // The line of a node in the graph's text.
    static std::string LineOf(const std::string& text, const std::string& prefix)
    {
        const std::size_t at = text.find(prefix + ": ");
        if (at == std::string::npos || (at != 0 && text[at - 1] != '\n')) {
            return "";
        }
        return text.substr(at, text.find("\r\n", at) - at);
    }
};

TEST_F(FunctionGraphTablesTest, EveryNodeHasTheDataOfItsRow)
{
    Graph graph(m_list, 2, true);
    std::size_t nodes = 0;
    for (std::uint16_t key = 0; key <= 255; ++key) {
        nodes += graph.FindNode(static_cast<std::uint8_t>(key)) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(nodes, 60U);
    struct ErrorRow
    {
        std::uint8_t key;
        const char* name;
        std::uint8_t related;
    };
    for (const ErrorRow& row : {ErrorRow{2, "IOErrorSS1", 38}, ErrorRow{3, "IOErrorSTO", 37}}) {
        SCOPED_TRACE(row.name);
        const Graph::CNode* node = graph.FindNode(row.key);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetType(), Graph::NODE_ERROR);
        EXPECT_EQ(node->name, row.name);
        EXPECT_EQ(node->display, "IO Error");
        EXPECT_EQ(node->error->related_key, row.related);
        EXPECT_EQ(node->error->state_id, 1350);
    }
    for (const FunctionGraphInputRow& row : kFunctionGraphTest_Inputs) {
        SCOPED_TRACE(row.name);
        const Graph::CNode* node = graph.FindNode(row.key);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetType(), Graph::NODE_SAFE_INPUT);
        EXPECT_EQ(node->name, row.name);
        EXPECT_EQ(node->display, row.display);
        EXPECT_EQ(node->input->input, row.input);
        EXPECT_EQ(node->input->dual != 0, row.dual);
        EXPECT_TRUE(node->input->functions.empty());
    }
    for (const FunctionGraphFsoeRow& row : kFunctionGraphTest_Fsoe) {
        SCOPED_TRACE(row.name);
        const Graph::CNode* node = graph.FindNode(row.key);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetType(), Graph::NODE_FSOE);
        EXPECT_EQ(node->name, row.name);
        EXPECT_EQ(node->display, "FSoE");
        EXPECT_EQ(*node->fsoe_mask, row.mask);
    }
    for (const FunctionGraphFunctionRow& row : kFunctionGraphTest_Functions) {
        SCOPED_TRACE(row.name);
        const Graph::CNode* node = graph.FindNode(row.key);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetType(), Graph::NODE_FUNCTION);
        EXPECT_EQ(node->name, row.name);
        EXPECT_EQ(node->display, FunctionGraphTest_Display(row.name));
        const Graph::CAttributeFunction& function = *node->function;
        EXPECT_EQ(dynamic_cast<const Graph::CAttributeFunctionSDI*>(&function) != nullptr, row.sdi);
        EXPECT_EQ(function.active_id, row.active);
        EXPECT_EQ(function.internal_state_id, row.internal_state);
        if (row.internal_state != 0) {
            EXPECT_EQ(function.fault_value, row.fault_value);
        }
        EXPECT_EQ(function.activation_id, row.activation);
        EXPECT_EQ(function.completes != 0, row.completes);
        EXPECT_EQ(function.state, Graph::STATE_IDLE);
        // Every node starts without sources.
        EXPECT_TRUE(node->InputSource.empty() && node->FSoESource.empty() && node->FunctionSource.empty() &&
                    node->FaultReactionSource.empty() && node->SubFunction.empty());
    }
    // The SDI functions also read their FSoE and safe input parameters.
    EXPECT_EQ(graph.FindNode(51)->function->fsoe_id, 1621);
    EXPECT_EQ(graph.FindNode(51)->function->safe_input_id, 1623);
    EXPECT_EQ(graph.FindNode(52)->function->fsoe_id, 1620);
    EXPECT_EQ(graph.FindNode(52)->function->safe_input_id, 1622);
}

// Each function evaluated under a parent in each state: its own ACTIVE and
// INTERNALSTATE keywords, fault value and completion decide its state.
TEST_F(FunctionGraphTablesTest, EveryFunctionReadsItsOwnKeywordsUnderEachParentState)
{
    struct Parent
    {
        const char* what;
        std::uint64_t active;
        std::uint64_t internal;
        std::uint8_t state;
    };
    // The parent is reached from the root (STO, Active), so its own
    // internal state counts.
    const Parent parents[] = {
        {"idle", 0, 0, Graph::STATE_IDLE},
        {"active", 1, 0, Graph::STATE_ACTIVE},
        {"complete", 0, 1, Graph::STATE_PROCESS_COMPLETE},
        {"faulted", 0, 5, Graph::STATE_FAULTED},
    };
    for (const FunctionGraphFunctionRow& row : kFunctionGraphTest_Functions) {
        if (row.key == 37 || row.key == 38) {
            continue;  // the root and the parent of the others
        }
        for (const Parent& parent : parents) {
            SCOPED_TRACE(::testing::Message() << row.name << " under a parent " << parent.what);
            Graph graph(m_list, 1, true);
            Graph::Configuration configuration;
            configuration.root = 37;
            configuration.sources = {{37, Graph::ROLE_FUNCTION, 38}, {38, Graph::ROLE_FUNCTION, row.key}};
            graph.Configure(configuration);
            const auto state_with = [&](std::uint64_t active, std::uint64_t internal) {
                ClearAll();
                Set(959, 1);
                Set(1317, parent.active);
                Set(1447, parent.internal);
                Set(row.active, active);
                Set(row.internal_state, internal);
                (void)Print(graph);
                EXPECT_EQ(graph.FindNode(38)->function->state, parent.state);
                return graph.FindNode(row.key)->function->state;
            };
            const bool counts = parent.state != Graph::STATE_IDLE;
            // SDI functions follow their sources (none here), not ACTIVE.
            const std::uint8_t by_active = row.sdi ? Graph::STATE_IDLE : Graph::STATE_ACTIVE;
            EXPECT_EQ(state_with(1, 0), by_active);
            EXPECT_EQ(state_with(0, 0), Graph::STATE_IDLE);
            EXPECT_EQ(state_with(1, row.fault_value), counts ? std::uint8_t{Graph::STATE_FAULTED} : by_active);
            for (const std::uint8_t other :
                 {static_cast<std::uint8_t>(row.fault_value - 1), static_cast<std::uint8_t>(row.fault_value + 1)}) {
                SCOPED_TRACE(int(other));
                const std::uint8_t complete =
                    counts && row.completes ? std::uint8_t{Graph::STATE_PROCESS_COMPLETE} : std::uint8_t{Graph::STATE_IDLE};
                EXPECT_EQ(state_with(0, other), complete);
            }
        }
    }
    // STO has no internal state: Active or Idle under any parent.
    Graph graph(m_list, 1, true);
    Graph::Configuration configuration;
    configuration.root = 38;
    configuration.sources = {{38, Graph::ROLE_FAULT_REACTION, 37}};
    graph.Configure(configuration);
    for (std::uint64_t parent_active : {0, 1}) {
        ClearAll();
        Set(1317, parent_active);
        Set(959, 1);
        (void)Print(graph);
        EXPECT_EQ(graph.FindNode(37)->function->state, Graph::STATE_ACTIVE);
        Set(959, 0);
        (void)Print(graph);
        EXPECT_EQ(graph.FindNode(37)->function->state, Graph::STATE_IDLE);
    }
}

TEST_F(FunctionGraphTablesTest, EverySourceNodeReadsItsOwnStateOrBits)
{
    // The safe inputs feed SDIp; each is On only by its own state keyword.
    Graph::Configuration configuration;
    configuration.root = 52;
    for (const FunctionGraphInputRow& row : kFunctionGraphTest_Inputs) {
        configuration.sources.push_back({52, Graph::ROLE_INPUT, row.key});
        configuration.input_functions.push_back({row.key, "SDIp"});
    }
    for (const FunctionGraphFsoeRow& row : kFunctionGraphTest_Fsoe) {
        configuration.sources.push_back({52, Graph::ROLE_FSOE, row.key});
    }
    Graph graph(m_list, 1, true);
    graph.Configure(configuration);
    for (const FunctionGraphInputRow& row : kFunctionGraphTest_Inputs) {
        SCOPED_TRACE(row.name);
        for (const bool on : {true, false}) {
            for (const FunctionGraphInputRow& other : kFunctionGraphTest_Inputs) {
                Set(other.state_id, on ? 0 : 1);
            }
            Set(row.state_id, on ? 1 : 0);
            EXPECT_EQ(LineOf(Print(graph), std::string(row.name) + "_SDIp"),
                      std::string(row.name) + "_SDIp: Name(" + row.display + "); Type(" +
                          (row.dual ? "SINDUAL" : "SIN") + "); State(" + (on ? "On" : "Off") + ")");
        }
    }
    // An FSoE node is On in the FSoE data state with every bit of its mask.
    for (const FunctionGraphFsoeRow& row : kFunctionGraphTest_Fsoe) {
        SCOPED_TRACE(row.name);
        struct Case
        {
            std::uint64_t state;
            std::uint64_t bits;
            bool on;
        };
        const Case cases[] = {
            {0x36, row.mask, true},      {0x36, ~std::uint64_t{row.mask} & 0xFFFFFFFFU, false},
            {0x35, 0xFFFFFFFF, false},   {0x37, 0xFFFFFFFF, false},
            {0x36, 0xFFFFFFFF, true},    {0x136, 0xFFFFFFFF, true},
        };
        for (const Case& c : cases) {
            Set(1331, c.state);
            Set(1398, c.bits);
            EXPECT_EQ(LineOf(Print(graph), row.name),
                      std::string(row.name) + ": Name(FSoE); Type(FSOE); State(" + (c.on ? "On" : "Off") + ")")
                << std::hex << c.state << " " << c.bits;
        }
    }
}

TEST_F(FunctionGraphTablesTest, WalkOfTwoHundredStepsIsNoCycleAndOneMoreIs)
{
    for (const std::size_t children : {198U, 199U, 200U}) {
        SCOPED_TRACE(children);
        const std::size_t before = m_log.Count(Graph::CYCLIC_GRAPH);
        Graph graph(m_list, 1, true);
        Graph::Configuration configuration;
        configuration.root = 37;
        // The root and each child are one step each.
        for (std::size_t n = 0; n < children; ++n) {
            configuration.sources.push_back({37, Graph::ROLE_FUNCTION, 38});
        }
        graph.Configure(configuration);
        graph.Evaluate();
        EXPECT_EQ(m_log.Count("Unable to parse the graph. The graph seems to be cyclic") - before,
                  children + 1 > 200 ? 1U : 0U);
    }
}

TEST_F(FunctionGraphTablesTest, SafeDirectionRequestNeedsActivationAndAnEnabledSourceThatIsOff)
{
    Graph::Configuration configuration;
    configuration.root = 37;
    configuration.sources = {{52, Graph::ROLE_INPUT, 30}, {51, Graph::ROLE_FSOE, 18}};
    Graph graph(m_list, 1, true);
    graph.Configure(configuration);
    struct Case
    {
        std::uint64_t activation;
        std::uint64_t fsoe;
        std::uint64_t safe_input;
        bool requested;
    };
    const Case cases[] = {
        {0, 1, 1, false}, {1, 0, 0, false}, {1, 1, 0, true},  {1, 2, 0, false},
        {1, 0, 1, true},  {1, 0, 2, true},  {2, 2, 6, true},  {0x100, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.activation << " " << c.fsoe << " " << c.safe_input);
        ClearAll();
        Set(1619, c.activation);
        // Both directions use SDI's activation; each has its own FSoE and
        // safe input parameter. Their sources (SIN1, FSOE_SDIn) are Off.
        Set(1620, c.fsoe);
        Set(1622, c.safe_input);
        EXPECT_EQ(graph.GetSdiRequests(), (std::pair<std::uint8_t, std::uint8_t>{c.requested ? 1 : 0, 0}));
        Set(1620, 0);
        Set(1622, 0);
        Set(1621, c.fsoe);
        Set(1623, c.safe_input);
        EXPECT_EQ(graph.GetSdiRequests(), (std::pair<std::uint8_t, std::uint8_t>{0, c.requested ? 1 : 0}));
    }
    // With every source On nothing is requested.
    Set(1619, 1);
    Set(1621, 1);
    Set(1338, 1);
    Set(1331, 0x36);
    Set(1398, 0x40000000);
    EXPECT_EQ(graph.GetSdiRequests(), (std::pair<std::uint8_t, std::uint8_t>{0, 0}));
}

TEST_F(FunctionGraphTablesTest, PrintWalksDepthFirstOncePerNodeWithEveryList)
{
    Graph graph(m_list, 1, true);
    Graph::Configuration configuration;
    configuration.root = 38;
    configuration.sources = {{38, Graph::ROLE_INPUT, 30},       {38, Graph::ROLE_INPUT, 99},
                             {38, Graph::ROLE_INPUT, 34},       {38, Graph::ROLE_FSOE, 5},
                             {38, Graph::ROLE_FUNCTION, 39},    {38, Graph::ROLE_FUNCTION, 40},
                             {39, Graph::ROLE_FAULT_REACTION, 37}, {40, Graph::ROLE_FAULT_REACTION, 37}};
    configuration.input_functions = {{30, "SS1_1"}, {34, "SS1_1"}, {34, "SLS_1"}};
    configuration.sub_functions = {{37, "SBC"}, {37, "SBT"}};
    graph.Configure(configuration);
    EXPECT_EQ(Print(graph),
              "SS1_1: Name(SS1[1]); Type(FUNCTION); State(Idle); InputSource(SIN1_SS1_1, SINDUAL1_SS1_1); "
              "FSoESource(FSOE_SS1_1); FunctionSource(SS1_2, SS1_3)\r\n"
              "SS1_3: Name(SS1[3]); Type(FUNCTION); State(Idle); FaultReactionSource(STO)\r\n"
              "STO: Name(STO); Type(FUNCTION); State(Idle); SubFunction(SBC, SBT)\r\n"
              "SS1_2: Name(SS1[2]); Type(FUNCTION); State(Idle); FaultReactionSource(STO)\r\n"
              "FSOE_SS1_1: Name(FSoE); Type(FSOE); State(Off)\r\n"
              "SINDUAL1_SS1_1: Name(SINDUAL 1); Type(SINDUAL); State(Off)\r\n"
              "SINDUAL1_SLS_1: Name(SINDUAL 1); Type(SINDUAL); State(Off)\r\n"
              "SIN1_SS1_1: Name(SIN 1); Type(SIN); State(Off)\r\n");
}

}  // namespace

}  // namespace Safety
