// The per-axis graph of the safe functions of a safety module: which safe
// inputs and FSoE request bits request each function, and which functions
// follow from others. It works out each function's state from the keywords
// that mirror the module's cyclic data, prints the graph for
// AXIS#.SAFE.FUNCTIONGRAPH and yields the two safe-direction request flags.
// A graph only reads keywords. Nothing in the drive configures one: an
// unconfigured graph prints "No configuration" and evaluates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "EStatus.h"

class CCharBuf;
class CCommandList;

namespace Safety {

class CFunctionGraph
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CFunctionGraph";
    static constexpr const char* NO_CONFIGURATION = "No configuration";
    static constexpr const char* CYCLIC_GRAPH = "Unable to parse the graph. The graph seems to be cyclic";
    // Pops of a walk before the graph counts as cyclic.
    static constexpr std::size_t STEP_BOUND = 200;
    // FSoE connection state "Data" of AXIS#.SAFE.FSOE.STATE.
    static constexpr std::uint8_t FSOE_STATE_DATA = 0x36;
    // The safe-function request bits of the axis's FSoE frame (no name).
    static constexpr std::uint16_t ID_FSOE_REQUEST_BITS = 1398;
    // Node keys the graph looks up itself.
    static constexpr std::uint8_t KEY_STO = 37;
    static constexpr std::uint8_t KEY_SS1_1 = 38;
    static constexpr std::uint8_t KEY_SDI_NEGATIVE = 51;
    static constexpr std::uint8_t KEY_SDI_POSITIVE = 52;

    enum NodeType : std::uint8_t
    {
        NODE_SAFE_INPUT = 0,
        NODE_FSOE = 1,
        NODE_FUNCTION = 2,
        NODE_ERROR = 3,
    };

    enum FunctionState : std::uint8_t
    {
        STATE_IDLE = 0,
        STATE_ACTIVE = 1,
        STATE_PROCESS_COMPLETE = 2,
        STATE_FAULTED = 3,
    };

    // A safe input: its number (1 to 4, or 1 and 2 for a dual input), the
    // dual flag and the names of the functions it feeds (printing only).
    struct InputData
    {
        std::uint8_t input = 0;
        std::uint8_t dual = 0;
        std::vector<std::string> functions;
    };

    // An error reaction: the key of its related function node and the
    // keyword of the module state.
    struct ErrorData
    {
        std::uint8_t related_key = 0;
        std::uint16_t state_id = 0;
    };

    class CNode;
    using SourceList = std::vector<CNode*>;

    // The keywords of a safe function and the result of its last evaluation.
    class CAttributeFunction
    {
    public:
        CAttributeFunction(std::uint8_t fault_value, std::uint16_t active_id, std::uint16_t internal_state_id,
                           std::uint16_t activation_id, std::uint16_t safe_input_id, std::uint16_t fsoe_id,
                           bool completes)
            : fault_value(fault_value),
              active_id(active_id),
              internal_state_id(internal_state_id),
              activation_id(activation_id),
              safe_input_id(safe_input_id),
              fsoe_id(fsoe_id),
              completes(completes ? 1 : 0)
        {
        }
        virtual ~CAttributeFunction() = default;
        // The function's activation parameter is set.
        virtual bool IsEnabled(CCommandList& list, std::uint16_t axis);
        // Sets `state`; true when the evaluation took the parent state into
        // account (the node is then not evaluated again in this walk).
        virtual bool Evaluate(CCommandList& list, std::uint16_t axis, const SourceList& inputs,
                              const SourceList& fsoe, std::uint8_t parent_state);
        // Any safe input or FSoE source of the function reads Off.
        virtual bool IsAnySourceOff(CCommandList& list, std::uint16_t axis, const SourceList& inputs,
                                    const SourceList& fsoe);

        std::uint8_t fault_value;
        std::uint16_t active_id;
        std::uint16_t internal_state_id;
        std::uint16_t activation_id;
        std::uint16_t safe_input_id;
        std::uint16_t fsoe_id;
        std::uint8_t completes;
        std::uint8_t state = STATE_IDLE;
    };

    // A safe direction function: requested while any of its sources is Off.
    class CAttributeFunctionSDI : public CAttributeFunction
    {
    public:
        using CAttributeFunction::CAttributeFunction;
        bool IsEnabled(CCommandList& list, std::uint16_t axis) override;
        bool Evaluate(CCommandList& list, std::uint16_t axis, const SourceList& inputs, const SourceList& fsoe,
                      std::uint8_t parent_state) override;
        bool IsAnySourceOff(CCommandList& list, std::uint16_t axis, const SourceList& inputs,
                            const SourceList& fsoe) override;
    };

    // One node: exactly one of the four data pointers is set (all owned by
    // the graph), and the node's sources by role.
    class CNode
    {
    public:
        // Asserts unless exactly one pointer is given.
        CNode(CAttributeFunction* function, ErrorData* error, InputData* input, std::uint32_t* fsoe_mask,
              std::string name, std::string display);
        NodeType GetType() const;

        CAttributeFunction* function;
        ErrorData* error;
        InputData* input;
        std::uint32_t* fsoe_mask;
        SourceList InputSource;
        SourceList FSoESource;
        SourceList FunctionSource;
        SourceList FaultReactionSource;
        std::vector<std::string> SubFunction;
        std::uint8_t visited = 0;
        std::string name;
        std::string display;
    };

    // The roles a source can take in a node.
    enum SourceRole : std::uint8_t
    {
        ROLE_INPUT = 0,
        ROLE_FSOE = 1,
        ROLE_FUNCTION = 2,
        ROLE_FAULT_REACTION = 3,
    };

    // A graph's configuration: the root, the sources of each node (a source
    // key that names no node is kept as an empty entry), the sub-function
    // texts of function nodes, the function names of the safe inputs, and
    // whether the graph counts as configured. Nothing in the drive builds
    // one; tests do.
    struct Configuration
    {
        struct Source
        {
            std::uint8_t node;
            SourceRole role;
            std::uint8_t source;
        };
        struct Text
        {
            std::uint8_t node;
            std::string text;
        };
        std::uint8_t root = 0;
        std::vector<Source> sources;
        std::vector<Text> sub_functions;
        std::vector<Text> input_functions;
        bool configured = true;
    };

    // Builds the records and the 60 nodes; root empty, not configured.
    CFunctionGraph(CCommandList& list, std::uint16_t axis, bool module_type3);
    ~CFunctionGraph();
    CFunctionGraph(const CFunctionGraph&) = delete;
    CFunctionGraph& operator=(const CFunctionGraph&) = delete;

    // Replaces the root, the sources, the texts and the configured flag.
    // A node key that names no node is an assertion.
    void Configure(const Configuration& configuration);

    // The body of AXIS#.SAFE.FUNCTIONGRAPH; always 0. Runs on service_thread;
    // two prints of one graph must not overlap (they share the visited flags).
    EStatus Print(CCharBuf& output);
    // Recomputes the states of the function nodes reachable from the root.
    void Evaluate();
    // The request flags of the positive and the negative safe direction;
    // (0, 0) unless configured on a module of type code 3. Runs in the
    // card's cyclic step.
    std::pair<std::uint8_t, std::uint8_t> GetSdiRequests();

    std::uint16_t GetAxis() const { return m_axis; }
    bool IsModuleType3() const { return m_module_type3 != 0; }
    bool IsConfigured() const { return m_configured != 0; }
    // The node of a key, or null.
    CNode* FindNode(std::uint8_t key);

    // "On" for a safe input or FSoE node whose source is active.
    static bool IsSourceOn(const CNode& node, CCommandList& list, std::uint16_t axis);

private:
    CNode& NodeOf(std::uint8_t key);
    void ClearVisited();
    const char* StateWord(CNode& node);
    void PrintNode(CCharBuf& output, CNode& node);

    std::array<ErrorData, 2> m_errors{};
    std::array<std::uint32_t, 26> m_fsoe_masks{};
    std::array<InputData, 6> m_inputs{};
    std::vector<std::unique_ptr<CAttributeFunction>> m_functions;
    std::unordered_map<std::uint8_t, CNode> m_nodes;
    CCommandList& m_list;
    std::uint8_t m_module_type3;
    CNode* m_root = nullptr;
    std::uint16_t m_axis;
    std::uint8_t m_configured = 0;
};

}  // namespace Safety
