// The MAC addresses of the fieldbus ports, group "FieldbusMAC": a "Count"
// parameter and one MAC-address parameter per port, with the address values
// kept alongside as 48-bit numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CEdsParameters.h"
#include "CEdsParamsBase.h"

class CFieldbusMacGroup : public CEdsParamsBase
{
public:
    CFieldbusMacGroup();

    // "Count" resizes the addresses (new ones 0); "Address..." gives every
    // address, 6 bytes each; other names are taken without effect.
    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;
    EStatus AccessByText(const SEdsTextRequest& request, CCharBuf& reply);

    std::uint8_t GetCount() const { return m_count.GetValue(); }
    const std::vector<std::uint64_t>& GetAddresses() const { return m_values; }
    const CEdsParameterU8& GetCountParameter() const { return m_count; }
    const CEdsParameterMacAddress& GetAddressParameter(std::size_t index) const;

private:
    CEdsParameterU8 m_count;
    std::vector<std::unique_ptr<CEdsParameterMacAddress>> m_addresses;
    std::vector<std::uint64_t> m_values;
};
