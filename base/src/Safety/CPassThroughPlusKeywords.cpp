// The pass-through-plus card's keywords: module values read as parameters,
// the module and input states of the cyclic data, and per axis the function
// status, function graph and FSoE connection data.
#include <cstdint>
#include <iterator>
#include <memory>

#include "AssertException.h"
#include "CActionCommand.h"
#include "CActionCommandData.h"
#include "CCharBuf.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CInfoCommand.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "Safety/CGetSafeParametersCommandData.h"
#include "Safety/CGetSafetyCyclicDataCommand.h"
#include "Safety/CPassThroughPlus.h"
#include "Safety/CSafeMotionKeywords.h"
#include "Safety/CSetSafeParametersCommandData.h"
#include "Safety/SafetyKeywordTables.h"

namespace Safety {

namespace {

constexpr std::uint32_t PASS_THROUGH_PLUS_KEYWORDS_ACCESS_LEVEL_BIT = static_cast<std::uint32_t>(ATT_MAINTAINER >> 32);
constexpr const char* TEMPERATURE_UNITS = " [degC]";

// An FSoE connection value of an axis: its keyword number, value number,
// parameter type and, for a writable one, default and limits (the address
// limits grow with the axis number).
struct SFsoeKeyword
{
    std::uint16_t id;
    std::uint16_t value;
    std::uint8_t type;
    bool writable;
    std::uint32_t default_value;
    std::uint32_t minimum;
    std::uint32_t maximum;
    bool per_axis_limits;
};

constexpr SFsoeKeyword FSOE_KEYWORDS[] = {
    {1361, 224, CParameterEntry::TYPE_U8, false, 0, 0, 0, false},
    {1362, 225, CParameterEntry::TYPE_ARRAY, false, 0, 0, 0, false},
    {1363, 226, CParameterEntry::TYPE_U16, true, 100, 100, 9900, true},
    {1364, 227, CParameterEntry::TYPE_U16, false, 0, 0, 0, false},
    {1366, 230, CParameterEntry::TYPE_U16, true, 1, 0, 1, false},
    {1365, 228, CParameterEntry::TYPE_U16, true, 100, 7, 65535, false},
    {1367, 231, CParameterEntry::TYPE_U16, true, 2, 0, 65535, false},
    {1368, 232, CParameterEntry::TYPE_U16, false, 0, 0, 0, false},
    {1369, 233, CParameterEntry::TYPE_U32, true, 0, 0, 0xFFFFFFFFU, false},
};

// A read-only keyword of a module value.
template <typename T>
CCommand* ModuleValueKeyword(CSafetyDevice& card, std::uint16_t id, const std::string& name, std::uint16_t instance,
                             std::uint16_t number, std::uint8_t type, std::uint8_t length = 0)
{
    return new CReadOnlyCommand<T>(id, name.c_str(), instance, 0, 0, 0, FieldbusDataType::Integer,
                                   std::make_shared<CGetSafeParametersCommandData<T>>(card, number, type, length));
}

// A read-write keyword of a module value; writes go to the module.
template <typename T>
CCommand* WritableModuleValueKeyword(CSafetyDevice& card, std::uint16_t id, const std::string& name,
                                     std::uint16_t instance, std::uint16_t number, std::uint8_t type, T default_value,
                                     T minimum, T maximum)
{
    return new CReadWriteCommand<T>(id, name.c_str(), instance, default_value, 0, 0, FieldbusDataType::Integer, true,
                                    std::make_shared<CGetSafeParametersCommandData<T>>(card, number, type),
                                    std::make_shared<CSetSafeParametersCommandData<T>>(card, number, type),
                                    std::make_shared<CCommandLimitsMinMax<T>>(minimum, maximum));
}

}  // namespace

void CPassThroughPlus::BuildKeywordNameMap()
{
    for (const SafetyValueName& entry : MODULE_VALUE_NAMES) {
        (void)m_keyword_names.emplace(entry.number, entry.name);
    }
}

void CPassThroughPlus::CreateFunctionGraphs(CCommandList& list)
{
    for (std::uint16_t axis = 1; axis <= m_axis_count; ++axis) {
        m_function_graphs[axis - 1U] = std::make_unique<CFunctionGraph>(list, axis, false);
    }
    BuildKeywordNameMap();
}

void CPassThroughPlus::RegisterCommands(CCommandList& list)
{
    using C = CPassThroughPlus;
    list.RegisterCommand(new CSafeVerifyFw(ID_VERIFY_FIRMWARE, "SAFE.VERIFYFW", *this));
    list.RegisterCommand(
        ModuleValueKeyword<std::uint16_t>(*this, 1356, GetKeywordName(VALUE_ERROR), 1, VALUE_ERROR,
                                          CParameterEntry::TYPE_U16));

    auto* error_instance = new CReadOnlyCommand<std::uint32_t>(
        1390, GetKeywordName(VALUE_ERROR_INSTANCE).c_str(), 1, 0, 0, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnExpected<C, std::uint32_t>>(this, [](C* card) -> CExpected<std::uint32_t> {
            std::uint16_t status = 0;
            const std::uint32_t value = card->GetErrorInstance(status);
            if (status != 0) {
                return CExpected<std::uint32_t>(0, status);
            }
            return value;
        }));
    error_instance->SetInUseCallback([this] { return HasErrorInstance(); });
    list.RegisterCommand(error_instance);

    CCommand* temperature = ModuleValueKeyword<std::uint32_t>(*this, 833, GetKeywordName(VALUE_TEMPERATURE_1), 1,
                                                              VALUE_TEMPERATURE_1, CParameterEntry::TYPE_U32);
    temperature->SetUnits(TEMPERATURE_UNITS);
    list.RegisterCommand(temperature);

    list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(
        1357, "SAFE.ID", 1, 0, 0, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnExpected<C, std::uint8_t>>(this, [](C* card) -> CExpected<std::uint8_t> {
            std::uint8_t safe_id = 0;
            const std::uint16_t status = card->ReadSafeId(safe_id);
            if (status != 0) {
                return CExpected<std::uint8_t>(0, status);
            }
            return safe_id;
        })));
    list.RegisterCommand(ModuleValueKeyword<std::uint64_t>(*this, 1358, "SAFE.IDANDCRC", 1, VALUE_PARAMETER_CRC,
                                                           CParameterEntry::TYPE_ARRAY, 5));
    list.RegisterCommand(ModuleValueKeyword<std::uint8_t>(*this, 1355, GetKeywordName(VALUE_SAFE_ID_SWITCH), 1,
                                                          VALUE_SAFE_ID_SWITCH, CParameterEntry::TYPE_U8));
    list.RegisterCommand(new CInfoCommand<C>(1391, "SAFE.VALIDATIONLOG", this,
                                             [](C* card, CCharBuf& out) { return card->PrintValidationLog(out); }));
    list.RegisterCommand(CActionCommand::MakeAlt(
        ID_RESTART_MODULE, 1, 0,
        std::make_shared<CSimpleActionCommandData<C>>(this, [](C* card) { return card->RestartModule(); })));
    RegisterAxisCommands(list);
    RegisterStateCommands(list);
}

void CPassThroughPlus::RegisterAxisCommands(CCommandList& list)
{
    using C = CPassThroughPlus;
    for (std::uint16_t n = 1; n <= m_axis_count; ++n) {
        list.RegisterCommand(new CReadOnlyCommand<std::uint64_t>(
            ID_FUNCTION_STATUS, "AXIS#.SAFE.FUNCTIONSTATUS", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
            std::make_shared<CGetCmdDataDirect<std::uint64_t>>(&m_function_state[n - 1U].function_status)));
        list.RegisterCommand(new CInfoCommand<C>(
            ID_FUNCTION_GRAPH, "AXIS#.SAFE.FUNCTIONGRAPH", n, this,
            [n](C* card, CCharBuf& out) {
                CFunctionGraph* graph = card->GetFunctionGraph(n);
                VRX_ASSERT_AT(graph != nullptr, SOURCE_PATH, 119);
                return graph->Print(out);
            },
            0, 0));
        const auto axis = static_cast<std::uint8_t>(n);
        for (const SFsoeKeyword& k : FSOE_KEYWORDS) {
            const std::uint16_t number = ComposeParameterNumber(k.value, axis, 0);
            const std::string name = GetKeywordName(k.value);
            if (!k.writable) {
                list.RegisterCommand(k.type == CParameterEntry::TYPE_U8
                                         ? ModuleValueKeyword<std::uint8_t>(*this, k.id, name, n, number, k.type)
                                         : ModuleValueKeyword<std::uint16_t>(*this, k.id, name, n, number, k.type, 2));
            } else if (k.type == CParameterEntry::TYPE_U32) {
                list.RegisterCommand(WritableModuleValueKeyword<std::uint32_t>(*this, k.id, name, n, number, k.type,
                                                                               k.default_value, k.minimum, k.maximum));
            } else {
                const std::uint32_t shift = k.per_axis_limits ? n : 0U;
                list.RegisterCommand(WritableModuleValueKeyword<std::uint16_t>(
                    *this, k.id, name, n, number, k.type, static_cast<std::uint16_t>(k.default_value + shift),
                    static_cast<std::uint16_t>(k.minimum + shift), static_cast<std::uint16_t>(k.maximum + shift)));
            }
        }
    }
}

void CPassThroughPlus::RegisterStateCommands(CCommandList& list)
{
    const std::uint8_t* data = m_cyclic_data.data();
    const auto add = [&list, data](CCommand* command, std::size_t byte, std::uint8_t shift, std::uint8_t mask) {
        command->SetFastAccessAddress(data + byte);
        command->SetBitField(shift, mask);
        list.RegisterCommand(command);
    };
    const auto byte_keyword = [this](std::uint16_t id, const char* name, std::uint16_t instance, std::size_t byte,
                                     std::uint32_t flags_high) {
        return new CReadOnlyCommand<std::uint8_t>(
            id, name, instance, 0, ATT_RECORDABLE, flags_high, FieldbusDataType::Integer,
            std::make_shared<CGetSafetyCyclicDataCommand<std::uint8_t>>(m_cyclic_data, byte, 0, 8, false));
    };
    const auto bit_keyword = [this](std::uint16_t id, const char* name, std::uint16_t instance, std::size_t byte,
                                    std::uint8_t bit) {
        return new CReadOnlyCommand<bool>(id, name, instance, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
                                          std::make_shared<CGetSafetyCyclicDataCommand<bool>>(m_cyclic_data, byte, bit, 1, false));
    };

    add(byte_keyword(ID_SAFE_STATE, "SAFE.STATE", 1, 0, 0), 0, 0, 0xFF);
    for (const SafetyStateKeyword& k : SAFE_INPUT_KEYWORDS) {
        add(new CReadOnlyCommand<std::uint8_t>(
                k.id, k.name, 1, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
                std::make_shared<CGetSafetyCyclicDataCommand<std::uint8_t>>(m_cyclic_data, k.byte, k.bit, k.width, false)),
            k.byte, k.bit, static_cast<std::uint8_t>((1U << k.width) - 1U));
    }
    for (std::uint16_t n = 1; n <= m_axis_count; ++n) {
        const std::size_t block = CCyclicData::AXIS_FUNCTIONS[n - 1U];
        add(byte_keyword(ID_FSOE_STATE, "AXIS#.SAFE.FSOE.STATE", n, FSOE_STATE[n - 1U], 0), FSOE_STATE[n - 1U], 0, 0xFF);
        add(byte_keyword(1330, "AXIS#.SAFE.STATE", n, n, PASS_THROUGH_PLUS_KEYWORDS_ACCESS_LEVEL_BIT), n, 0, 0xFF);
        add(bit_keyword(1462, "AXIS#.SAFE.ERROR.ACTIVE", n, block, 7), block, 7, 1);
        add(bit_keyword(1464, "AXIS#.SAFE.TEMPWARNING.ACTIVE", n, block + 1, 7), block + 1, 7, 1);
    }
}

}  // namespace Safety
