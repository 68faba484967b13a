// The analog channels of one direction of a board, group "AnalogInput" or
// "AnalogOutput": per channel its number, FPGA index and calibration.
#pragma once

#include <cstdint>

#include "CRecordListGroup.h"

struct SAnalogIoConfig
{
    std::uint8_t Id = 0;
    std::uint8_t FpgaIndex = 0;
    double CalScale = 1.0;
    double CalOffset = 0.0;
};

class CAnalogIoCfgGroup : public CRecordListGroup<SAnalogIoConfig>
{
public:
    static constexpr std::uint8_t INPUTS = 0;
    static constexpr std::uint8_t OUTPUTS = 1;

    // The direction is INPUTS or OUTPUTS; any other value is an assertion.
    explicit CAnalogIoCfgGroup(std::uint8_t direction);

    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;
    EStatus AccessByText(const SEdsTextRequest& request, CCharBuf& reply);
    EStatus WriteGroup(CParameterFileWriter& writer) const;

    std::uint8_t GetDirection() const { return m_direction; }

private:
    const char* GroupName() const { return m_direction == INPUTS ? "AnalogInput" : "AnalogOutput"; }

    std::uint8_t m_direction;
};
