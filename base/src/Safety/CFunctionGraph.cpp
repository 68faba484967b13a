// The safety function graph: its 60 nodes, the states of its function
// nodes and its text form.
#include "Safety/CFunctionGraph.h"

#include <utility>

#include "AssertException.h"
#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "Log.h"
#include "Safety/CSafetyDevice.h"

namespace Safety {

namespace {

// The safe inputs: key, name, display, number, dual. An input's state
// keyword follows from its number (SIN1.STATE 1338 to SIN4.STATE 1341,
// SINDUAL1.STATE 1342 and SINDUAL2.STATE 1343).
struct FunctionGraph_InputRow
{
    std::uint8_t key;
    const char* name;
    const char* display;
    std::uint8_t input;
    bool dual;
};

constexpr FunctionGraph_InputRow kFunctionGraph_Inputs[] = {
    {30, "SIN1", "SIN 1", 1, false},         {31, "SIN2", "SIN 2", 2, false},
    {32, "SIN3", "SIN 3", 3, false},         {33, "SIN4", "SIN 4", 4, false},
    {34, "SINDUAL1", "SINDUAL 1", 1, true}, {35, "SINDUAL2", "SINDUAL 2", 2, true},
};

// The safe functions in key order (37 to 62); the FSoE node of the function
// at position i has key 4 + i. SDI functions read their SAFEINPUT and FSOE
// parameters; the others carry 0 there.
struct FunctionGraph_FunctionRow
{
    const char* name;
    const char* display;
    bool sdi;
    std::uint16_t active_id;
    std::uint16_t internal_state_id;
    std::uint8_t fault_value;
    std::uint16_t activation_id;
    bool completes;
    std::uint32_t fsoe_mask;
    std::uint16_t safe_input_id;
    std::uint16_t fsoe_id;
};

constexpr FunctionGraph_FunctionRow kFunctionGraph_Functions[] = {
    {"STO", "STO", false, 959, 0, 0, 1415, false, 0x01000000, 0, 0},
    {"SS1_1", "SS1[1]", false, 1317, 1447, 5, 1420, true, 0x02000000, 0, 0},
    {"SS1_2", "SS1[2]", false, 1318, 1448, 5, 1422, true, 0x00010000, 0, 0},
    {"SS1_3", "SS1[3]", false, 1319, 1449, 5, 1424, true, 0x00020000, 0, 0},
    {"SOS_1", "SOS[1]", false, 1455, 1538, 4, 1522, false, 0x08000000, 0, 0},
    {"SOS_2", "SOS[2]", false, 1456, 1539, 4, 1523, false, 0x00004000, 0, 0},
    {"SS2_1", "SS2[1]", false, 1453, 1518, 5, 1502, true, 0x04000000, 0, 0},
    {"SS2_2", "SS2[2]", false, 1454, 1519, 5, 1503, true, 0x00040000, 0, 0},
    {"SLS_1", "SLS[1]", false, 1465, 1569, 5, 1542, false, 0x00000100, 0, 0},
    {"SLS_2", "SLS[2]", false, 1466, 1570, 5, 1543, false, 0x00000200, 0, 0},
    {"SLS_3", "SLS[3]", false, 1467, 1571, 5, 1544, false, 0x00000400, 0, 0},
    {"SSR_1", "SSR[1]", false, 1457, 1613, 5, 1583, false, 0x10000000, 0, 0},
    {"SSR_2", "SSR[2]", false, 1458, 1614, 5, 1584, false, 0x00080000, 0, 0},
    {"SSR_3", "SSR[3]", false, 1459, 1615, 5, 1585, false, 0x00100000, 0, 0},
    {"SDIn", "SDIn", true, 1461, 1627, 4, 1619, false, 0x40000000, 1623, 1621},
    {"SDIp", "SDIp", true, 1460, 1626, 4, 1619, false, 0x20000000, 1622, 1620},
    {"SLA", "SLA", false, 1477, 1636, 2, 1631, false, 0x00000040, 0, 0},
    {"SAR_1", "SAR[1]", false, 1468, 1655, 2, 1637, false, 0x00000800, 0, 0},
    {"SAR_2", "SAR[2]", false, 1469, 1656, 2, 1638, false, 0x00001000, 0, 0},
    {"SAR_3", "SAR[3]", false, 1470, 1657, 2, 1639, false, 0x00002000, 0, 0},
    {"SLI_1", "SLI[1]", false, 1471, 1679, 3, 1658, false, 0x00000001, 0, 0},
    {"SLI_2", "SLI[2]", false, 1472, 1680, 3, 1659, false, 0x00000002, 0, 0},
    {"SLI_3", "SLI[3]", false, 1473, 1681, 3, 1660, false, 0x00000004, 0, 0},
    {"SLP_1", "SLP[1]", false, 1474, 1703, 2, 1682, false, 0x00000008, 0, 0},
    {"SLP_2", "SLP[2]", false, 1475, 1704, 2, 1683, false, 0x00000010, 0, 0},
    {"SLP_3", "SLP[3]", false, 1476, 1705, 2, 1684, false, 0x00000020, 0, 0},
};

constexpr std::uint8_t kFunctionGraph_FirstFsoeKey = 4;
constexpr std::uint8_t kFunctionGraph_FirstFunctionKey = 37;
constexpr std::uint16_t kFunctionGraph_SingleInputStateId = 1338;
constexpr std::uint16_t kFunctionGraph_DualInputStateId = 1342;

// A keyword's value through its direct read. A keyword or instance that
// does not exist is a programming error.
std::uint64_t FunctionGraph_Read(CCommandList& list, std::uint16_t id, std::uint16_t instance)
{
    CCommand* command = list.GetCommandInstance(id, instance);
    VRX_ASSERT_AT(command != nullptr, CFunctionGraph::SOURCE_PATH, 101);
    std::uint64_t value = 0;
    (void)command->ReadDirect(value);
    return value;
}

std::uint8_t FunctionGraph_ReadByte(CCommandList& list, std::uint16_t id, std::uint16_t instance)
{
    return static_cast<std::uint8_t>(FunctionGraph_Read(list, id, instance) & 0xFFU);
}

bool FunctionGraph_HasSources(const CFunctionGraph::SourceList& sources)
{
    for (const CFunctionGraph::CNode* node : sources) {
        if (node != nullptr) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- function attributes ----

bool CFunctionGraph::CAttributeFunction::IsEnabled(CCommandList& list, std::uint16_t axis)
{
    return FunctionGraph_ReadByte(list, activation_id, axis) != 0;
}

bool CFunctionGraph::CAttributeFunction::Evaluate(CCommandList& list, std::uint16_t axis,
                                                  const SourceList& /*inputs*/, const SourceList& /*fsoe*/,
                                                  std::uint8_t parent_state)
{
    const bool parent_counts = parent_state >= STATE_ACTIVE && parent_state <= STATE_FAULTED;
    const auto active = [&] { return FunctionGraph_ReadByte(list, active_id, axis) != 0 ? STATE_ACTIVE : STATE_IDLE; };
    if (internal_state_id != 0 && parent_counts) {
        const std::uint8_t internal = FunctionGraph_ReadByte(list, internal_state_id, axis);
        if (internal == fault_value) {
            state = STATE_FAULTED;
        } else if (completes != 0 && internal != 0) {
            state = STATE_PROCESS_COMPLETE;
        } else {
            state = active();
        }
        return true;
    }
    state = active();
    return false;
}

bool CFunctionGraph::CAttributeFunction::IsAnySourceOff(CCommandList& /*list*/, std::uint16_t /*axis*/,
                                                        const SourceList& /*inputs*/, const SourceList& /*fsoe*/)
{
    return false;
}

bool CFunctionGraph::CAttributeFunctionSDI::IsEnabled(CCommandList& list, std::uint16_t axis)
{
    return FunctionGraph_ReadByte(list, activation_id, axis) != 0 &&
           (FunctionGraph_ReadByte(list, fsoe_id, axis) == 1 || FunctionGraph_ReadByte(list, safe_input_id, axis) != 0);
}

bool CFunctionGraph::CAttributeFunctionSDI::Evaluate(CCommandList& list, std::uint16_t axis, const SourceList& inputs,
                                                     const SourceList& fsoe, std::uint8_t parent_state)
{
    const bool parent_counts = parent_state >= STATE_ACTIVE && parent_state <= STATE_FAULTED;
    if (internal_state_id != 0 && parent_counts) {
        if (FunctionGraph_ReadByte(list, internal_state_id, axis) == fault_value) {
            state = STATE_FAULTED;
        } else {
            state = IsAnySourceOff(list, axis, inputs, fsoe) ? STATE_ACTIVE : STATE_IDLE;
        }
        return true;
    }
    state = IsAnySourceOff(list, axis, inputs, fsoe) ? STATE_ACTIVE : STATE_IDLE;
    return false;
}

bool CFunctionGraph::CAttributeFunctionSDI::IsAnySourceOff(CCommandList& list, std::uint16_t axis,
                                                           const SourceList& inputs, const SourceList& fsoe)
{
    bool off = false;
    for (const CNode* node : inputs) {
        VRX_ASSERT_AT(node != nullptr && node->GetType() == NODE_SAFE_INPUT, SOURCE_PATH, 171);
        off = off || !IsSourceOn(*node, list, axis);
    }
    for (const CNode* node : fsoe) {
        VRX_ASSERT_AT(node != nullptr && node->GetType() == NODE_FSOE, SOURCE_PATH, 176);
        off = off || !IsSourceOn(*node, list, axis);
    }
    return off;
}

// ---- nodes ----

CFunctionGraph::CNode::CNode(CAttributeFunction* function, ErrorData* error, InputData* input,
                             std::uint32_t* fsoe_mask, std::string name, std::string display)
    : function(function), error(error), input(input), fsoe_mask(fsoe_mask), name(std::move(name)),
      display(std::move(display))
{
    const int set = (function != nullptr ? 1 : 0) + (error != nullptr ? 1 : 0) + (input != nullptr ? 1 : 0) +
                    (fsoe_mask != nullptr ? 1 : 0);
    VRX_ASSERT_AT(set == 1, SOURCE_PATH, 190);
}

CFunctionGraph::NodeType CFunctionGraph::CNode::GetType() const
{
    if (function != nullptr) {
        return NODE_FUNCTION;
    }
    if (input != nullptr) {
        return NODE_SAFE_INPUT;
    }
    if (fsoe_mask != nullptr) {
        return NODE_FSOE;
    }
    return NODE_ERROR;
}

bool CFunctionGraph::IsSourceOn(const CNode& node, CCommandList& list, std::uint16_t axis)
{
    if (node.GetType() == NODE_SAFE_INPUT) {
        const std::uint16_t first =
            node.input->dual != 0 ? kFunctionGraph_DualInputStateId : kFunctionGraph_SingleInputStateId;
        return FunctionGraph_ReadByte(list, static_cast<std::uint16_t>(first + node.input->input - 1U), 1) != 0;
    }
    if (node.GetType() == NODE_FSOE) {
        if (FunctionGraph_ReadByte(list, CSafetyDevice::ID_FSOE_STATE, axis) != FSOE_STATE_DATA) {
            return false;
        }
        const auto bits = static_cast<std::uint32_t>(FunctionGraph_Read(list, ID_FSOE_REQUEST_BITS, axis));
        return (bits & *node.fsoe_mask) == *node.fsoe_mask;
    }
    return false;
}

// ---- the graph ----

CFunctionGraph::CFunctionGraph(CCommandList& list, std::uint16_t axis, bool module_type3)
    : m_list(list), m_module_type3(module_type3 ? 1 : 0), m_axis(axis)
{
    m_errors[0] = {KEY_SS1_1, CSafetyDevice::ID_SAFE_STATE};
    m_errors[1] = {KEY_STO, CSafetyDevice::ID_SAFE_STATE};
    m_nodes.emplace(2, CNode(nullptr, &m_errors[0], nullptr, nullptr, "IOErrorSS1", "IO Error"));
    m_nodes.emplace(3, CNode(nullptr, &m_errors[1], nullptr, nullptr, "IOErrorSTO", "IO Error"));
    std::size_t index = 0;
    for (const FunctionGraph_InputRow& row : kFunctionGraph_Inputs) {
        InputData& data = m_inputs[index++];
        data.input = row.input;
        data.dual = row.dual ? 1 : 0;
        m_nodes.emplace(row.key, CNode(nullptr, nullptr, &data, nullptr, row.name, row.display));
    }
    index = 0;
    for (const FunctionGraph_FunctionRow& row : kFunctionGraph_Functions) {
        m_fsoe_masks[index] = row.fsoe_mask;
        m_nodes.emplace(static_cast<std::uint8_t>(kFunctionGraph_FirstFsoeKey + index),
                        CNode(nullptr, nullptr, nullptr, &m_fsoe_masks[index], std::string("FSOE_") + row.name,
                              "FSoE"));
        if (row.sdi) {
            m_functions.push_back(std::make_unique<CAttributeFunctionSDI>(
                row.fault_value, row.active_id, row.internal_state_id, row.activation_id, row.safe_input_id,
                row.fsoe_id, row.completes));
        } else {
            m_functions.push_back(std::make_unique<CAttributeFunction>(
                row.fault_value, row.active_id, row.internal_state_id, row.activation_id, row.safe_input_id,
                row.fsoe_id, row.completes));
        }
        m_nodes.emplace(static_cast<std::uint8_t>(kFunctionGraph_FirstFunctionKey + index),
                        CNode(m_functions.back().get(), nullptr, nullptr, nullptr, row.name, row.display));
        ++index;
    }
}

CFunctionGraph::~CFunctionGraph() = default;

CFunctionGraph::CNode* CFunctionGraph::FindNode(std::uint8_t key)
{
    const auto it = m_nodes.find(key);
    return it != m_nodes.end() ? &it->second : nullptr;
}

CFunctionGraph::CNode& CFunctionGraph::NodeOf(std::uint8_t key)
{
    CNode* node = FindNode(key);
    VRX_ASSERT_AT(node != nullptr, SOURCE_PATH, 266);
    return *node;
}

void CFunctionGraph::Configure(const Configuration& configuration)
{
    for (auto& [key, node] : m_nodes) {
        node.InputSource.clear();
        node.FSoESource.clear();
        node.FunctionSource.clear();
        node.FaultReactionSource.clear();
        node.SubFunction.clear();
        if (node.input != nullptr) {
            node.input->functions.clear();
        }
    }
    m_root = configuration.root != 0 ? &NodeOf(configuration.root) : nullptr;
    for (const Configuration::Source& source : configuration.sources) {
        CNode& node = NodeOf(source.node);
        CNode* entry = FindNode(source.source);
        switch (source.role) {
        case ROLE_INPUT: node.InputSource.push_back(entry); break;
        case ROLE_FSOE: node.FSoESource.push_back(entry); break;
        case ROLE_FUNCTION: node.FunctionSource.push_back(entry); break;
        default: node.FaultReactionSource.push_back(entry); break;
        }
    }
    for (const Configuration::Text& text : configuration.sub_functions) {
        NodeOf(text.node).SubFunction.push_back(text.text);
    }
    for (const Configuration::Text& text : configuration.input_functions) {
        CNode& node = NodeOf(text.node);
        VRX_ASSERT_AT(node.input != nullptr, SOURCE_PATH, 298);
        node.input->functions.push_back(text.text);
    }
    m_configured = configuration.configured ? 1 : 0;
}

void CFunctionGraph::ClearVisited()
{
    for (auto& [key, node] : m_nodes) {
        node.visited = 0;
    }
}

void CFunctionGraph::Evaluate()
{
    if (m_configured == 0 || m_root == nullptr) {
        return;
    }
    std::vector<std::pair<CNode*, CNode*>> stack;
    stack.emplace_back(nullptr, m_root);
    std::size_t steps = 0;
    while (!stack.empty()) {
        if (++steps > STEP_BOUND) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", CYCLIC_GRAPH);
            return;
        }
        const auto [parent, node] = stack.back();
        stack.pop_back();
        if (node->GetType() != NODE_FUNCTION) {
            continue;
        }
        if (node->visited == 0) {
            const std::uint8_t parent_state =
                parent != nullptr && parent->function != nullptr ? parent->function->state : std::uint8_t{STATE_IDLE};
            node->visited =
                node->function->Evaluate(m_list, m_axis, node->InputSource, node->FSoESource, parent_state) ? 1 : 0;
        }
        for (CNode* child : node->FunctionSource) {
            if (child != nullptr) {
                stack.emplace_back(node, child);
            }
        }
        for (CNode* child : node->FaultReactionSource) {
            if (child != nullptr) {
                stack.emplace_back(node, child);
            }
        }
    }
}

const char* CFunctionGraph::StateWord(CNode& node)
{
    switch (node.GetType()) {
    case NODE_SAFE_INPUT:
    case NODE_FSOE: return IsSourceOn(node, m_list, m_axis) ? "On" : "Off";
    case NODE_FUNCTION:
        switch (node.function->state) {
        case STATE_IDLE: return "Idle";
        case STATE_ACTIVE: return "Active";
        case STATE_PROCESS_COMPLETE: return "ProcessComplete";
        case STATE_FAULTED: return "Faulted";
        default: VRX_FAIL_AT(SOURCE_PATH, 355);
        }
    default: break;
    }
    const std::uint8_t module_state = FunctionGraph_ReadByte(m_list, node.error->state_id, 1);
    if (module_state != 8 && module_state != 9) {
        return "Normal";
    }
    const bool complete = NodeOf(KEY_SS1_1).function->state == STATE_PROCESS_COMPLETE;
    const bool error = node.error->related_key == KEY_SS1_1 ? complete : !complete;
    return error ? "Error" : "Normal";
}

void CFunctionGraph::PrintNode(CCharBuf& output, CNode& node)
{
    const char* type = "ERROR";
    switch (node.GetType()) {
    case NODE_SAFE_INPUT: type = node.input->dual != 0 ? "SINDUAL" : "SIN"; break;
    case NODE_FSOE: type = "FSOE"; break;
    case NODE_FUNCTION: type = "FUNCTION"; break;
    default: break;
    }
    const std::string state = StateWord(node);
    const auto body = [&] {
        output << "Name(" << node.display << "); Type(" << type << "); State(" << state << ")";
        const auto list = [&](const char* label, const SourceList& sources, bool input) {
            if (!FunctionGraph_HasSources(sources)) {
                return;
            }
            output << "; " << label << "(";
            bool first = true;
            for (const CNode* source : sources) {
                if (source == nullptr) {
                    continue;
                }
                output << (first ? "" : ", ") << source->name;
                if (input) {
                    output << "_" << node.name;
                }
                first = false;
            }
            output << ")";
        };
        list("InputSource", node.InputSource, true);
        list("FSoESource", node.FSoESource, false);
        list("FunctionSource", node.FunctionSource, false);
        list("FaultReactionSource", node.FaultReactionSource, false);
        if (!node.SubFunction.empty()) {
            output << "; SubFunction(";
            for (std::size_t i = 0; i < node.SubFunction.size(); ++i) {
                output << (i == 0 ? "" : ", ") << node.SubFunction[i];
            }
            output << ")";
        }
        output << "\r\n";
    };
    if (node.input != nullptr) {
        for (const std::string& function : node.input->functions) {
            output << node.name << "_" << function << ": ";
            body();
        }
        return;
    }
    output << node.name << ": ";
    body();
}

EStatus CFunctionGraph::Print(CCharBuf& output)
{
    ClearVisited();
    Evaluate();
    ClearVisited();
    if (m_configured == 0 || m_root == nullptr) {
        output << NO_CONFIGURATION;
        return STATUS_SUCCESS;
    }
    // Bounded like the evaluation, so that a cyclic graph cannot hold the
    // thread that prints it.
    std::vector<CNode*> stack{m_root};
    std::size_t steps = 0;
    while (!stack.empty() && ++steps <= STEP_BOUND) {
        CNode* node = stack.back();
        stack.pop_back();
        if (node->visited == 0) {
            PrintNode(output, *node);
            node->visited = 1;
        }
        for (const SourceList* sources :
             {&node->InputSource, &node->FSoESource, &node->FunctionSource, &node->FaultReactionSource}) {
            for (CNode* source : *sources) {
                if (source != nullptr) {
                    stack.push_back(source);
                }
            }
        }
    }
    return STATUS_SUCCESS;
}

std::pair<std::uint8_t, std::uint8_t> CFunctionGraph::GetSdiRequests()
{
    if (m_configured == 0 || m_module_type3 == 0) {
        return {0, 0};
    }
    const auto request = [this](std::uint8_t key) -> std::uint8_t {
        CNode& node = NodeOf(key);
        return node.function->IsEnabled(m_list, m_axis) &&
                       node.function->IsAnySourceOff(m_list, m_axis, node.InputSource, node.FSoESource)
                   ? 1
                   : 0;
    };
    const std::uint8_t negative = request(KEY_SDI_NEGATIVE);
    const std::uint8_t positive = request(KEY_SDI_POSITIVE);
    return {positive, negative};
}

}  // namespace Safety
