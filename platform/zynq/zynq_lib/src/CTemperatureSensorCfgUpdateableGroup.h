// The updateable description of the power board's temperature sensors, group
// "TempSensor": fan speeds and supervision temperatures per sensor. Its
// records follow the factory sensor list; a flag per parameter tells which
// parameters a description gave in full.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "CRecordListGroup.h"

struct STemperatureSensorUpdateableConfig
{
    std::uint8_t Id = 0;
    std::uint8_t FullFanSpeedTemp = 90;
    std::uint8_t LowFanSpeedTemp = 60;
    std::uint8_t FaultTemp = 100;
    std::uint8_t WarningTemp = 90;
};

class CTemperatureSensorCfgUpdateableGroup : public CRecordListGroup<STemperatureSensorUpdateableConfig>
{
public:
    // Flag positions, in the order of the parameters.
    enum EParameter : std::size_t { FULL_FAN_SPEED, LOW_FAN_SPEED, FAULT, WARNING, PARAMETER_COUNT };

    CTemperatureSensorCfgUpdateableGroup();

    // Replaces the records by count default records carrying the factory
    // identifiers, in order.
    void InitFromFactory(std::size_t count, const std::vector<std::uint8_t>& ids);

    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;
    EStatus AccessByText(const SEdsTextRequest& request, CCharBuf& reply);
    EStatus WriteGroup(CParameterFileWriter& writer) const;

    const std::vector<std::uint8_t>& GetIds() const { return m_ids; }
    // True once a record of the parameter was applied in full.
    bool IsSet(EParameter parameter) const { return m_set[parameter]; }

private:
    std::vector<std::uint8_t> m_ids;
    std::array<bool, PARAMETER_COUNT> m_set{};
};
