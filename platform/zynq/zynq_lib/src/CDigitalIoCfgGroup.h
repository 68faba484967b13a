// The digital inputs, outputs and bidirectional I/Os of a board, group
// "DigitalIo": per I/O its number, kind, FPGA bit, configuration and hardware
// bits and connector, and the output used as fault output by default.
#pragma once

#include <cstdint>

#include "CRecordListGroup.h"

struct SDigitalIoConfig
{
    static constexpr std::uint8_t TYPE_INPUT = 1;
    static constexpr std::uint8_t TYPE_OUTPUT = 2;
    static constexpr std::uint8_t TYPE_BIDIRECTIONAL = 3;

    std::uint8_t Id = 0;
    std::uint8_t Type = 0;
    std::uint8_t BitOffset = 0;
    std::uint32_t Cfg = 0;
    std::uint32_t HwTypes = 0;
    std::uint8_t ConnectorId = 0;  // 0: not given
};

class CDigitalIoCfgGroup : public CRecordListGroup<SDigitalIoConfig>
{
public:
    explicit CDigitalIoCfgGroup(std::uint8_t default_fault_output = 9);

    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;
    EStatus AccessByText(const SEdsTextRequest& request, CCharBuf& reply);
    EStatus WriteGroup(CParameterFileWriter& writer) const;

    std::uint8_t GetDefaultFaultOutput() const { return m_default_fault_output; }

private:
    std::uint8_t m_default_fault_output;
};
