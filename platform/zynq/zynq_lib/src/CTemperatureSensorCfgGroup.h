// The factory description of a board's temperature sensors, group
// "TempSensor": per sensor its identifier, type, the coefficients of its
// conversion polynomial and its name (with the display label made from it),
// and the list of sensor identifiers in record order.
#pragma once

#include <cstdint>
#include <vector>

#include "CRecordListGroup.h"

struct STemperatureSensorConfig
{
    static constexpr std::size_t NAME_SIZE = 10;   // 9 characters and NUL
    static constexpr std::size_t LABEL_SIZE = 22;  // " (" name ")" " [degC]" and NUL

    std::uint8_t Id = 0;
    std::uint8_t Type = 0;
    double a0 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
    char Name[NAME_SIZE] = "Sensor";
    char Label[LABEL_SIZE] = " [degC]";
};

class CTemperatureSensorCfgGroup : public CRecordListGroup<STemperatureSensorConfig>
{
public:
    CTemperatureSensorCfgGroup();

    // The parameter part of "TempSensor.<parameter>".
    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;
    EStatus AccessByText(const SEdsTextRequest& request, CCharBuf& reply);
    EStatus WriteGroup(CParameterFileWriter& writer) const;

    const std::vector<std::uint8_t>& GetIds() const { return m_ids; }

private:
    EStatus ApplyNames(std::uint8_t type, std::uint16_t byte_count, const std::uint8_t* data);

    std::vector<std::uint8_t> m_ids;
};
