#include "CFeedbackCfgGroup.h"

#include <array>

namespace {
using FeedbackCfgGroupConfig = SFeedbackConfig;
using EdsRecord::Field;

constexpr const char* FEEDBACK_CFG_GROUP_ASSERT_PATH = "base/src/CFeedbackCfgGroup";
constexpr const char* FEEDBACK_CFG_GROUP_GROUP = "Feedback";
constexpr std::uint64_t UNKNOWN_CIRCUIT_MASK = 0x0000000000000002ULL;

constexpr std::array<std::uint64_t, CFeedbackCfgGroup::CIRCUIT_TYPE_COUNT> CIRCUIT_MASKS{
    0x0000000000000002ULL, 0xBE00600000000002ULL, 0xBE000317C0307C02ULL, 0xBE00001480006802ULL,
    0xBE00000000006802ULL, 0xBE00060480006802ULL, 0xBE00010000000002ULL, 0xBE000217C0307C02ULL,
};

EStatus FeedbackCfgGroupCheckId(std::uint64_t value)
{
    if (value == 0) {
        VRX_LOG(FEEDBACK_CFG_GROUP_ASSERT_PATH, Log::Thread, Log::Error, "Invalid Feedback.Id value can't be 0");
        return CmdStatus::UnknownFault;
    }
    return STATUS_SUCCESS;
}

enum FeedbackCfgGroupEField : std::size_t { ID, CONNECTOR_ID, CIRCUIT_TYPE, TYPES_SUPPORTED, GAIN, PHASE };

// In the order of the file: the circuit type before the supported types, so
// that a written description reloads with the masks of its circuit types.
const std::array<EdsRecord::SField<FeedbackCfgGroupConfig>, 6> FEEDBACK_CFG_GROUP_FIELDS{{
    Field<FeedbackCfgGroupConfig, &FeedbackCfgGroupConfig::Id>("Id", ParamType::U8, "Invalid Feedback.Id length: %d", FeedbackCfgGroupCheckId),
    Field<FeedbackCfgGroupConfig, &FeedbackCfgGroupConfig::ConnectorId>("ConnectorId", ParamType::U8, "Invalid Feedback.ConnectorId length: %d"),
    Field<FeedbackCfgGroupConfig, &FeedbackCfgGroupConfig::CircuitType>("CircuitType", ParamType::U8, "Invalid Feedback.CircuitType length: %d"),
    Field<FeedbackCfgGroupConfig, &FeedbackCfgGroupConfig::TypesSupported>("TypesSupported", ParamType::U64,
                                           "Invalid Feedback.TypesSupported length: %d"),
    Field<FeedbackCfgGroupConfig, &FeedbackCfgGroupConfig::ResolverSineCalibrationGainPct>("ResolverSineCalibrationGainPct", ParamType::Double,
                                                           "Invalid ResolverSineCalibrationGainPct length: %d"),
    Field<FeedbackCfgGroupConfig, &FeedbackCfgGroupConfig::ResolverPhaseAdj>("ResolverPhaseAdj", ParamType::Double,
                                             "Invalid ResolverPhaseAdj length: %d"),
}};

std::uint64_t Element(const std::uint8_t* data, std::size_t index, std::size_t size)
{
    std::uint64_t bits = 0;
    for (std::size_t b = 0; b < size; ++b) {
        bits |= static_cast<std::uint64_t>(data[index * size + b]) << (8 * b);
    }
    return bits;
}
}  // namespace

SFeedbackConfig::SFeedbackConfig(CId id, std::uint8_t circuit_type, std::uint64_t types_supported,
                                 std::uint8_t connector_id, double gain_pct, double phase_adj)
    : Id(id),
      CircuitType(circuit_type),
      ConnectorId(connector_id),
      ResolverSineCalibrationGainPct(gain_pct),
      ResolverPhaseAdj(phase_adj)
{
    CFeedbackCfgGroup::SetTypesSupported(*this, types_supported);
}

CFeedbackCfgGroup::CFeedbackCfgGroup(const std::vector<SFeedbackConfig>& initial)
    : CRecordListGroup(FEEDBACK_CFG_GROUP_ASSERT_PATH, FeedbackCfgGroupConfig{})
{
    m_records = initial;
}

void CFeedbackCfgGroup::SetTypesSupported(SFeedbackConfig& record, std::uint64_t mask)
{
    record.TypesSupported = mask;
    record.Types.clear();
    for (std::uint16_t bit = 0; bit < 64; ++bit) {
        if ((mask >> bit & 1U) != 0) {
            record.Types.push_back(bit);
        }
    }
}

std::uint64_t CFeedbackCfgGroup::CircuitTypeMask(std::uint8_t circuit_type)
{
    return circuit_type < CIRCUIT_MASKS.size() ? CIRCUIT_MASKS[circuit_type] : UNKNOWN_CIRCUIT_MASK;
}

void CFeedbackCfgGroup::ResetRecords() { CRecordListGroup::ResetRecords("Reseting items vector to empty"); }

EStatus CFeedbackCfgGroup::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                         const std::uint8_t* data)
{
    if (EdsRecord::NameIs(name, "Count")) {
        return ApplyCount(type, byte_count, data, "Invalid Feedback.Count length: %d");
    }
    const Field* field = nullptr;
    for (const std::size_t index : {ID, TYPES_SUPPORTED, CIRCUIT_TYPE, CONNECTOR_ID, GAIN, PHASE}) {
        if (EdsRecord::NameIs(name, FEEDBACK_CFG_GROUP_FIELDS[index].name)) {
            field = &FEEDBACK_CFG_GROUP_FIELDS[index];
            break;
        }
    }
    if (field == nullptr) {
        return SkipUnknown(name, type, byte_count);
    }
    // Circuit types decide the supported types, in either order.
    if (field == &FEEDBACK_CFG_GROUP_FIELDS[TYPES_SUPPORTED] && m_circuit_types_given) {
        return STATUS_SUCCESS;
    }
    if (m_records.empty()) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Invalid Feedback param order, parameter set before count");
        return CmdStatus::UnknownFault;
    }
    const bool resets = field != &FEEDBACK_CFG_GROUP_FIELDS[GAIN] && field != &FEEDBACK_CFG_GROUP_FIELDS[PHASE];
    if (!HasShape(*field, type, byte_count)) {
        RefuseShape(*field, type, byte_count);
        if (resets) {
            ResetRecords();
        }
        return CmdStatus::UnknownFault;
    }
    if (field == &FEEDBACK_CFG_GROUP_FIELDS[TYPES_SUPPORTED]) {
        for (std::size_t i = 0; i < m_records.size(); ++i) {
            SetTypesSupported(m_records[i], Element(data, i, 8));
        }
        return STATUS_SUCCESS;
    }
    if (field == &FEEDBACK_CFG_GROUP_FIELDS[CIRCUIT_TYPE]) {
        for (std::size_t i = 0; i < m_records.size(); ++i) {
            m_circuit_types_given = true;
            const std::uint8_t circuit = data[i];
            if (circuit >= CIRCUIT_TYPE_COUNT) {
                VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Unknown Circuit Type: %d", circuit);
            }
            m_records[i].CircuitType = circuit;
            SetTypesSupported(m_records[i], CircuitTypeMask(circuit));
        }
        return STATUS_SUCCESS;
    }
    const EStatus status = StoreElements(*field, data, m_records.size());
    if (status != STATUS_SUCCESS) {
        // Only an identifier of 0 is refused here.
        ResetRecords();
    }
    return status;
}

EStatus CFeedbackCfgGroup::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    return AccessRecordsByText(FEEDBACK_CFG_GROUP_FIELDS, FEEDBACK_CFG_GROUP_GROUP, request, reply, "CFeedbackCfgGroup data not initialized");
}

EStatus CFeedbackCfgGroup::WriteGroup(CParameterFileWriter& writer) const
{
    return WriteRecords(writer, FEEDBACK_CFG_GROUP_GROUP, FEEDBACK_CFG_GROUP_FIELDS);
}
