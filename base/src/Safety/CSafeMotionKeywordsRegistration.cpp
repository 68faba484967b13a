// The registration of the safe motion keywords: the global, axis and
// extended steps, which prepare the records of their lists for the module
// and drive at hand and register them, and the keywords beside the records
// (validation log, data monitor words, configuration error, function
// graphs, safe stop decelerations).
#include <memory>
#include <string>

#include "AssertException.h"
#include "CCharBuf.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CInfoCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CSetCommandData.h"
#include "CmdStatus.h"
#include "Convert/CConvert.h"
#include "Convert/CUnits.h"
#include "Safety/CGetSafeParametersCommandData.h"
#include "Safety/CSafeMotionKeywords.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Safety/CSetSafeParametersCommandData.h"
#include "Safety/SafetyEnumDataTypes.h"

namespace Safety {

namespace {

using SafeKwRegRecord = CSafeMotionKeywords::CSafetyKeywordBase;
using SafeKwRegCard = CSafeMotionMonitor;

// The records the steps prepare (ids of the record table).
using SafeKwRegIds = CSafeMotionKeywords;
constexpr std::uint16_t kSafeKwReg_EncoderIds[] = {SafeKwRegIds::ID_ENCODER_HDSL_TYPE1, SafeKwRegIds::ID_ENCODER_HDSL_TYPE2,
                                                   SafeKwRegIds::ID_HDSL_SINGLETURN_RES1,
                                                   SafeKwRegIds::ID_HDSL_SINGLETURN_RES2,
                                                   SafeKwRegIds::ID_ENCODER_ENDAT_TYPE};
// The output-source records, instance by instance (each row's ids step by 1).
constexpr std::uint16_t kSafeKwReg_OutputSources[] = {
    SafeKwRegIds::ID_SOUT_DUAL_SOURCE,     SafeKwRegIds::ID_SOUT_DUAL_SOURCE + 1, SafeKwRegIds::ID_SOUT_SOURCE,
    SafeKwRegIds::ID_SOUT_SOURCE + 1,      SafeKwRegIds::ID_SOUT_SOURCE + 2,      SafeKwRegIds::ID_SOUT_SOURCE + 3};
constexpr std::uint16_t kSafeKwReg_HardwareRevisionLength = 9;
// The writable FSoE connection values, written as U16 module parameters.
constexpr std::uint16_t kSafeKwReg_FsoeWritable[] = {SafeKwRegIds::ID_FSOE_SAFETY_ADDRESS,
                                                     SafeKwRegIds::ID_FSOE_WATCHDOG_TIME,
                                                     SafeKwRegIds::ID_FSOE_CONNECTION_TYPE};
constexpr std::uint16_t kSafeKwReg_ValidationLog = 1391;
constexpr std::uint16_t kSafeKwReg_FunctionGraph = 1370;
constexpr std::uint16_t kSafeKwReg_Ss1Decelerations = 1323;
constexpr std::uint16_t kSafeKwReg_Ss2Decelerations = 1328;
constexpr std::uint16_t kSafeKwReg_ConfigErrorNumber = 15;
// The live values: keyword id and module value.
struct SafeKwRegLiveValue
{
    std::uint16_t id;
    std::uint16_t (CSafetyDevice::*read)(std::uint8_t, std::uint32_t&);
    bool absolute;
};
const SafeKwRegLiveValue kSafeKwReg_LiveValues[] = {
    {SafeKwRegIds::ID_SAFE_POSITION, &CSafetyDevice::GetSafePosition, false},
    {SafeKwRegIds::ID_SAFE_ABSOLUTE_POSITION, &CSafetyDevice::GetSafeAbsolutePosition, true},
    {SafeKwRegIds::ID_SAFE_VELOCITY, &CSafetyDevice::GetSafeVelocity, false},
    {SafeKwRegIds::ID_SAFE_ACCELERATION, &CSafetyDevice::GetSafeAcceleration, false},
};
// The data monitor keywords: name, module parameter, field.
struct SafeKwRegMonitorKeyword
{
    const char* name;
    std::uint8_t monitor;
    std::uint8_t field;
};
constexpr SafeKwRegMonitorKeyword kSafeKwReg_MonitorKeywords[] = {
    {"SAFE.MONITOR1.SOURCE", 1, CSafeMonitorSourceParameter::FIELD_SOURCE},
    {"SAFE.MONITOR2.SOURCE", 2, CSafeMonitorSourceParameter::FIELD_SOURCE},
    {"SAFE.MONITOR1.AXIS", 1, CSafeMonitorSourceParameter::FIELD_AXIS},
    {"SAFE.MONITOR2.AXIS", 2, CSafeMonitorSourceParameter::FIELD_AXIS},
    {"SAFE.MONITOR1.INSTANCE", 1, CSafeMonitorSourceParameter::FIELD_INSTANCE},
    {"SAFE.MONITOR2.INSTANCE", 2, CSafeMonitorSourceParameter::FIELD_INSTANCE},
};
constexpr std::uint16_t kSafeKwReg_FirstMonitorParameter = 7;
// The safe stop decelerations.
constexpr std::uint32_t kSafeKwReg_DefaultDeceleration = 44739;
constexpr const char* kSafeKwReg_MonitorHeader = "base/src/Safety/CSafeMotionMonitor.h";
constexpr int kSafeKwReg_MissingGraphLine = 319;

// The record's one axis (records split per axis carry one).
std::uint8_t SafeKwReg_AxisOf(const SafeKwRegRecord& record)
{
    const std::vector<std::uint8_t> axes = record.GetAxes();
    return axes.empty() ? 0 : axes.front();
}

bool SafeKwReg_AppliesTo(const SafeKwRegRecord& record, std::uint8_t generation)
{
    for (std::uint8_t g : record.GetGenerations()) {
        if (g == generation) {
            return true;
        }
    }
    return false;
}

// The description table index of the output sources by module type code,
// axis count and generation.
std::uint8_t SafeKwReg_OutputSourceTable(bool module_type3, std::uint8_t axis_count, std::uint8_t generation)
{
    if (module_type3) {
        if (axis_count == 1) {
            return generation >= 2 ? 9 : 7;
        }
        return generation >= 2 ? 8 : 6;
    }
    return axis_count == 1 ? 5 : 4;
}

// The card's in-use tests of the live values (a failed read is "not in use").
bool SafeKwReg_Test(SafeKwRegCard& card, bool absolute, std::uint8_t axis)
{
    std::uint32_t value = 0;
    const std::uint16_t status =
        absolute ? card.HasAbsolutePosition(axis, value) : card.HasEncoderSource(axis, value);
    return status == 0 && value != 0;
}

// A getter and a setter of a safe stop's mode byte.
void SafeKwReg_BindStopMode(SafeKwRegRecord& record, SafeKwRegCard& card, std::uint8_t kind, std::uint16_t instance)
{
    using Stop = CSafeMotionMonitor::CSafeStop;
    Stop* stop = card.GetSafeStop(SafeKwReg_AxisOf(record), kind, instance);
    VRX_ASSERT_AT(stop != nullptr, CSafeMotionKeywords::SOURCE_PATH, 412);
    record.SetCustomGetter(std::make_shared<CGetCmdDataReturnType<Stop, SafeStop::SafeStopMode>>(
        stop, [](Stop* s) { return s->GetMode(); }));
    record.SetCustomSetter(std::make_shared<CSetCmdDataReturnVoid<Stop, SafeStop::SafeStopMode>>(
        stop, [](Stop* s, SafeStop::SafeStopMode mode) { s->SetMode(mode); }));
}

}  // namespace

std::vector<CSafeMotionKeywords::CSafetyKeywordBase*> CSafeMotionKeywords::RecordsOf(std::uint16_t id) const
{
    std::vector<CSafetyKeywordBase*> found;
    for (const auto& record : m_records) {
        if (record->GetCommandId() == id) {
            found.push_back(record.get());
        }
    }
    return found;
}

void CSafeMotionKeywords::AppendConditional(std::uint16_t id, RecordList& list)
{
    for (CSafetyKeywordBase* record : m_conditional) {
        if (record->GetCommandId() == id) {
            list.push_back(record);
        }
    }
}

void CSafeMotionKeywords::RegisterKeywords(CSafeMotionMonitor& card, CCommandList& list, const RecordList& records)
{
    const std::uint8_t generation = card.GetFirmwareGeneration();
    for (std::uint16_t axis = 1; axis <= m_axis_count; ++axis) {
        for (CSafetyKeywordBase* record : records) {
            if (!SafeKwReg_AppliesTo(*record, generation)) {
                continue;
            }
            std::uint16_t keyword_instance = 1;
            std::uint8_t axis_argument = 0;
            bool registered = false;
            for (std::uint8_t a : record->GetAxes()) {
                if (a == 0 && axis == 1) {
                    registered = true;
                    axis_argument = 0;
                    keyword_instance =
                        record->GetCommandId() == ID_AXIS_CONFIG_ENABLE && record->GetInstance() == 2 ? 2 : 1;
                }
                if (a == axis) {
                    registered = true;
                    axis_argument = a;
                    keyword_instance = axis;
                }
            }
            if (!registered) {
                continue;
            }
            std::uint32_t function_instance = record->GetInstance();
            if (function_instance == 0 && (record->GetParameterNumber() & CYCLIC_ITEM) != 0) {
                function_instance = 1;
            }
            const auto setter = m_axis_setters.find(record);
            if (setter != m_axis_setters.end()) {
                record->SetCustomSetter(setter->second(axis_argument));
            }
            CCommand* command = record->CreateCommand(card, keyword_instance, axis_argument, function_instance);
            if (record->GetDescriptionTableIndex() != 0) {
                // A table index without a table (17) keeps the attribute: the
                // keyword then lists no values and reads as a number.
                const SafetyEnumDataType* table = FindSafetyEnumDataType(record->GetDescriptionTableIndex());
                if (table != nullptr) {
                    command->SetEnumDescriptions(table);
                } else {
                    command->AddFlags(ATT_ENUM);
                }
            }
            if (record->GetInUseCondition()) {
                command->SetInUseCallback(record->GetInUseCondition());
            }
            command->SetUnits(record->GetUnits());
            list.RegisterCommand(command);
        }
    }
}

void CSafeMotionKeywords::RegisterGlobalKeywords(CSafeMotionMonitor& card, CCommandList& list)
{
    using C = CSafeMotionMonitor;
    const bool module_type3 = card.GetSafetyOption() == 3;
    const std::uint8_t generation = card.GetFirmwareGeneration();
    if (m_brake_count >= 2) {
        AppendConditional(ID_BRAKE2_ELAPSED, m_global_list);
        AppendConditional(ID_BRAKE2_CURRENT, m_global_list);
    }
    for (CSafetyKeywordBase* record : RecordsOf(ID_AXIS_CONFIG_ENABLE)) {
        if (record->GetInstance() == 2) {
            auto* typed = dynamic_cast<CSafetyKeyword<std::uint8_t, CSafeMotionKeywords>*>(record);
            VRX_ASSERT_AT(typed != nullptr, SOURCE_PATH, 440);
            typed->SetDefault(m_axis_count != 1 ? 1 : 0);
        }
    }
    if (module_type3) {
        for (CSafetyKeywordBase* record : m_conditional) {
            for (std::uint16_t id : kSafeKwReg_EncoderIds) {
                if (record->GetCommandId() == id) {
                    m_global_list.push_back(record);
                }
            }
        }
    }
    const std::uint8_t table = SafeKwReg_OutputSourceTable(module_type3, m_axis_count, generation);
    for (std::uint16_t id : kSafeKwReg_OutputSources) {
        for (CSafetyKeywordBase* record : RecordsOf(id)) {
            auto* typed = dynamic_cast<CSafetyKeyword<std::uint8_t, CSafeMotionKeywords>*>(record);
            VRX_ASSERT_AT(typed != nullptr, SOURCE_PATH, 458);
            typed->SetDescriptionTableIndex(table);
        }
    }
    for (CSafetyKeywordBase* record : RecordsOf(ID_CRC)) {
        record->SetCustomGetter(std::make_shared<CGetCmdDataReturnExpected<C, std::uint32_t>>(
            &card, [](C* c) -> CExpected<std::uint32_t> {
                std::uint32_t value = 0;
                const std::uint16_t status = c->GetParameterCrc(value);
                return status != 0 ? CExpected<std::uint32_t>(0, status) : CExpected<std::uint32_t>(value);
            }));
    }
    for (CSafetyKeywordBase* record : RecordsOf(ID_ID)) {
        record->SetCustomGetter(
            std::make_shared<CGetCmdDataReturnExpected<C, std::uint8_t>>(&card, [](C* c) -> CExpected<std::uint8_t> {
                std::uint8_t value = 0;
                const std::uint16_t status = c->ReadSafeId(value);
                return status != 0 ? CExpected<std::uint8_t>(0, status) : CExpected<std::uint8_t>(value);
            }));
    }
    for (CSafetyKeywordBase* record : RecordsOf(ID_ERROR_INSTANCE)) {
        record->SetCustomGetter(std::make_shared<CGetCmdDataReturnExpected<C, std::uint32_t>>(
            &card, [](C* c) -> CExpected<std::uint32_t> {
                std::uint16_t status = 0;
                const std::uint32_t value = c->GetErrorInstance(status);
                return status != 0 ? CExpected<std::uint32_t>(0, status) : CExpected<std::uint32_t>(value);
            }));
        record->SetInUseCondition([&card] { return card.HasErrorInstance(); });
    }
    for (CSafetyKeywordBase* record : RecordsOf(ID_HARDWARE_REVISION)) {
        record->SetMaxLength(kSafeKwReg_HardwareRevisionLength);
    }

    RegisterKeywords(card, list, m_global_list);

    list.RegisterCommand(new CInfoCommand<C>(kSafeKwReg_ValidationLog, "SAFE.VALIDATIONLOG", &card,
                                             [](C* c, CCharBuf& out) { return c->PrintValidationLog(out); }));
    for (const SafeKwRegMonitorKeyword& k : kSafeKwReg_MonitorKeywords) {
        list.RegisterCommand(new CSafeMonitorSourceParameter(
            card, k.name, static_cast<std::uint16_t>(kSafeKwReg_FirstMonitorParameter + k.monitor - 1U),
            card.GetDataMonitorWord(k.monitor), k.field));
    }
    const std::string error_name = card.GetKeywordName(kSafeKwReg_ConfigErrorNumber);
    list.RegisterCommand(new CInfoCommand<C>(CCommandList::AUTOMATIC_ID, error_name.c_str(), &card,
                                             [](C* c, CCharBuf& out) { return c->PrintConfigurationError(out); }));
}

void CSafeMotionKeywords::RegisterAxisKeywords(CSafeMotionMonitor& card, CCommandList& list)
{
    using C = CSafeMotionMonitor;
    if (m_brake_count >= 2) {
        AppendConditional(ID_SECOND_BRAKE_STATE, m_axis_list);
    }
    for (const bool state : {true, false}) {
        for (CSafetyKeywordBase* record : RecordsOf(state ? ID_BRAKE_TEST_STATE : ID_BRAKE_TEST_ERROR)) {
            const std::uint16_t axis = SafeKwReg_AxisOf(*record);
            record->SetCustomGetter(std::make_shared<CGetCmdDataReturnExpected<C, std::uint8_t>>(
                &card, [axis, state](C* c) -> CExpected<std::uint8_t> {
                    CSafeBrakeTest* test = c->GetBrakeTest();
                    const SafeBrakeTest::CAxisStateMachine* machine =
                        test != nullptr ? test->GetMachine(axis) : nullptr;
                    if (machine == nullptr) {
                        return CExpected<std::uint8_t>(0, CmdStatus::InvalidData);
                    }
                    return state ? machine->state : machine->error;
                }));
        }
    }
    for (std::uint16_t instance = 1; instance <= 3; ++instance) {
        for (CSafetyKeywordBase* record : RecordsOf(static_cast<std::uint16_t>(ID_SS1_1_MODE + instance - 1U))) {
            SafeKwReg_BindStopMode(*record, card, CSafeMotionMonitor::CSafeStop::KIND_SS1, instance);
        }
    }
    for (CSafetyKeywordBase* record : RecordsOf(ID_SRA_CRC)) {
        // The fixed keys 0x10E9 and 0x20E9, outside the parameter cache.
        const std::uint16_t key = CSafetyDevice::ComposeParameterNumber(
            static_cast<std::uint16_t>(record->GetParameterNumber()), SafeKwReg_AxisOf(*record), 0);
        record->SetCustomGetter(
            std::make_shared<CGetSafeParametersCommandData<std::uint32_t>>(card, key, CParameterEntry::TYPE_U32));
        record->SetCustomSetter(
            std::make_shared<CSetSafeParametersCommandData<std::uint32_t>>(card, key, CParameterEntry::TYPE_U32));
    }
    for (std::uint16_t id : kSafeKwReg_FsoeWritable) {
        for (CSafetyKeywordBase* record : RecordsOf(id)) {
            // The value goes to the module: a setter that reported success
            // and kept nothing would hide the lost write.
            const auto number = static_cast<std::uint16_t>(record->GetParameterNumber());
            m_axis_setters[record] = [&card, number](std::uint8_t axis) -> std::shared_ptr<CSetCommandData> {
                return std::make_shared<CSetSafeParametersCommandData<std::uint16_t>>(
                    card, CSafetyDevice::ComposeParameterNumber(number, axis, 0), CParameterEntry::TYPE_U16);
            };
        }
    }

    RegisterKeywords(card, list, m_axis_list);

    for (std::uint16_t axis = 1; axis <= m_axis_count; ++axis) {
        VRX_ASSERT_AT(card.GetFunctionGraph(axis) != nullptr, kSafeKwReg_MonitorHeader, kSafeKwReg_MissingGraphLine);
        list.RegisterCommand(new CInfoCommand<C>(
            kSafeKwReg_FunctionGraph, "AXIS#.SAFE.FUNCTIONGRAPH", axis, &card,
            [axis](C* c, CCharBuf& out) { return c->GetFunctionGraph(axis)->Print(out); }, 0, 0));
    }
    RegisterDecelerationKeywords(card, list, CSafeMotionMonitor::CSafeStop::KIND_SS1, kSafeKwReg_Ss1Decelerations, 3);
}

void CSafeMotionKeywords::RegisterExtendedKeywords(CSafeMotionMonitor& card, CCommandList& list)
{
    using C = CSafeMotionMonitor;
    for (const SafeKwRegLiveValue& live : kSafeKwReg_LiveValues) {
        for (CSafetyKeywordBase* record : RecordsOf(live.id)) {
            const std::uint8_t axis = SafeKwReg_AxisOf(*record);
            const auto read = live.read;
            record->SetCustomGetter(std::make_shared<CGetCmdDataReturnExpected<C, std::int32_t>>(
                &card, [read, axis](C* c) -> CExpected<std::int32_t> {
                    std::uint32_t value = 0;
                    const std::uint16_t status = (c->*read)(axis, value);
                    return status != 0 ? CExpected<std::int32_t>(0, status)
                                       : CExpected<std::int32_t>(static_cast<std::int32_t>(value));
                }));
            const bool absolute = live.absolute;
            record->SetInUseCondition([&card, absolute, axis] { return SafeKwReg_Test(card, absolute, axis); });
        }
    }
    for (std::uint16_t instance = 1; instance <= 2; ++instance) {
        for (CSafetyKeywordBase* record : RecordsOf(static_cast<std::uint16_t>(ID_SS2_1_MODE + instance - 1U))) {
            SafeKwReg_BindStopMode(*record, card, CSafeMotionMonitor::CSafeStop::KIND_SS2, instance);
        }
    }

    RegisterKeywords(card, list, m_extended_list);

    RegisterDecelerationKeywords(card, list, CSafeMotionMonitor::CSafeStop::KIND_SS2, kSafeKwReg_Ss2Decelerations, 2);
}

void CSafeMotionKeywords::RegisterDecelerationKeywords(CSafeMotionMonitor& card, CCommandList& list,
                                                       std::uint8_t kind, std::uint16_t first_id,
                                                       std::uint16_t instances)
{
    using Stop = CSafeMotionMonitor::CSafeStop;
    const char* prefix = kind == Stop::KIND_SS1 ? "AXIS#.SAFE.SS1_" : "AXIS#.SAFE.SS2_";
    for (std::uint16_t axis = 1; axis <= m_axis_count; ++axis) {
        const CId id(axis);
        std::shared_ptr<CCommandLimits> limits = card.GetAccelerationLimits(axis);
        const CUnits* units = CConvert::GetDriveData(id).units;
        const char* label = units != nullptr ? units->GetLabel(CUnits::LABEL_ACCELERATION) : "";
        for (std::uint16_t instance = 1; instance <= instances; ++instance) {
            Stop* stop = card.GetSafeStop(axis, kind, instance);
            VRX_ASSERT_AT(stop != nullptr, SOURCE_PATH, 560);
            const std::string name = prefix + std::to_string(instance) + ".DEC";
            auto* command = new CReadWriteScaledCommand<std::uint64_t, std::uint32_t>(
                static_cast<std::uint16_t>(first_id + instance - 1U), name.c_str(), axis,
                kSafeKwReg_DefaultDeceleration, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Acceleration,
                std::make_shared<CGetCmdDataReturnType<Stop, std::uint32_t>>(
                    stop, [](Stop* s) { return s->GetDeceleration(); }),
                std::make_shared<CSetCmdDataReturnVoid<Stop, std::uint32_t>>(
                    stop, [](Stop* s, std::uint32_t value) { s->SetDeceleration(value); }),
                CConvert::GetAccelerationConverter(id), limits);
            command->SetUnits(label);
            // The deceleration is used only while the drive stops the axis itself.
            command->SetInUseCallback([stop] { return stop->IsDecelerationUsed(); });
            list.RegisterCommand(command);
        }
    }
}

}  // namespace Safety
