// The feedback channels of a board, group "Feedback": per channel its number,
// connector, input circuit, the feedback device types the circuit serves
// (a 64-bit mask and the list of its bit numbers) and a resolver's
// calibration. A circuit type decides the supported types whenever a
// description gives both.
#pragma once

#include <cstdint>
#include <vector>

#include "CId.h"
#include "CRecordListGroup.h"

struct SFeedbackConfig
{
    SFeedbackConfig() = default;
    // Stores every value as given and builds the type list from the mask.
    SFeedbackConfig(CId id, std::uint8_t circuit_type, std::uint64_t types_supported, std::uint8_t connector_id,
                    double gain_pct, double phase_adj);

    CId Id{1};
    std::uint8_t CircuitType = 0;
    std::uint64_t TypesSupported = 0;
    std::vector<std::uint16_t> Types;  // bit numbers of TypesSupported, ascending
    std::uint8_t ConnectorId = 0;
    double ResolverSineCalibrationGainPct = 100.0;
    double ResolverPhaseAdj = 0.0;
};

class CFeedbackCfgGroup : public CRecordListGroup<SFeedbackConfig>
{
public:
    // Circuit types from this one on are unknown.
    static constexpr std::uint8_t CIRCUIT_TYPE_COUNT = 8;

    explicit CFeedbackCfgGroup(const std::vector<SFeedbackConfig>& initial = {});

    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;
    EStatus AccessByText(const SEdsTextRequest& request, CCharBuf& reply);
    EStatus WriteGroup(CParameterFileWriter& writer) const;

    // Stores the mask and rebuilds the record's type list.
    static void SetTypesSupported(SFeedbackConfig& record, std::uint64_t mask);
    // The mask of a circuit type (bit 1 only for an unknown one).
    static std::uint64_t CircuitTypeMask(std::uint8_t circuit_type);
    // "Reseting items vector to empty" at Info and no records.
    void ResetRecords();

    // Of the first record; an empty list is an assertion.
    double GetFirstResolverGainPct() const { return GetRecord(0).ResolverSineCalibrationGainPct; }
    double GetFirstResolverPhaseAdj() const { return GetRecord(0).ResolverPhaseAdj; }
    bool AreCircuitTypesGiven() const { return m_circuit_types_given; }

private:
    bool m_circuit_types_given = false;
};
