#include "CFieldbusMacGroup.h"

#include <cstring>

#include "AssertException.h"
#include "CCharBuf.h"
#include "Log.h"
#include "PrintTypedValue.h"

namespace {
constexpr const char* FIELDBUS_MAC_GROUP_ASSERT_PATH = "base/src/CFieldbusMacGroup";
constexpr const char* FIELDBUS_MAC_GROUP_GROUP = "FieldbusMAC";
constexpr const char* FIELDBUS_MAC_GROUP_ADDRESS = "Address";
}  // namespace

CFieldbusMacGroup::CFieldbusMacGroup() : m_count("Count", 0, 0, 255) { AddItem(m_count); }

const CEdsParameterMacAddress& CFieldbusMacGroup::GetAddressParameter(std::size_t index) const
{
    VRX_ASSERT_AT(index < m_addresses.size(), FIELDBUS_MAC_GROUP_ASSERT_PATH, __LINE__);
    return *m_addresses[index];
}

EStatus CFieldbusMacGroup::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                         const std::uint8_t* data)
{
    const EStatus found = FindAndSetItem(name, type, byte_count, data);
    if (found != 2) {
        if (found == STATUS_SUCCESS) {
            const std::size_t count = m_count.GetValue();
            m_addresses.resize(count);
            for (auto& address : m_addresses) {
                if (!address) {
                    address = std::make_unique<CEdsParameterMacAddress>(FIELDBUS_MAC_GROUP_ADDRESS, 0);
                }
            }
            m_values.resize(count, 0);
        }
        return found;
    }
    if (std::strncmp(name, FIELDBUS_MAC_GROUP_ADDRESS, std::strlen(FIELDBUS_MAC_GROUP_ADDRESS)) != 0) {
        return STATUS_SUCCESS;
    }
    if (m_addresses.empty()) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Invalid param order, parameter set before count");
        return CmdStatus::UnknownFault;
    }
    if (type != ParamType::MacAddress || byte_count != 6 * m_addresses.size()) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Invalid FieldbusMac.Address length: %d", byte_count);
        return CmdStatus::UnknownFault;
    }
    for (std::size_t i = 0; i < m_addresses.size(); ++i) {
        m_addresses[i]->SetFromRecord(type, 6, data + 6 * i);
        m_values[i] = m_addresses[i]->GetValue();
    }
    return STATUS_SUCCESS;
}

EStatus CFieldbusMacGroup::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    char group[NAME_PART_SIZE + 1];
    char parameter[NAME_PART_SIZE + 1];
    if (!SplitGroupName(request.name.c_str(), group, parameter) || std::strcmp(group, FIELDBUS_MAC_GROUP_GROUP) != 0) {
        return CmdStatus::DataNotFound;
    }
    std::uint8_t type = 0;
    if (std::strcmp(parameter, "Count") == 0) {
        type = ParamType::U8;
    } else if (std::strncmp(parameter, FIELDBUS_MAC_GROUP_ADDRESS, std::strlen(FIELDBUS_MAC_GROUP_ADDRESS)) == 0) {
        type = ParamType::MacAddress;
    } else {
        return CmdStatus::InvalidData;
    }
    if (request.values.empty()) {
        if (type == ParamType::U8) {
            reply << m_count.GetValue();
            return STATUS_SUCCESS;
        }
        for (std::size_t i = 0; i < m_addresses.size(); ++i) {
            if (i != 0) {
                reply << ",";
            }
            PrintTypedValue(ParamType::MacAddress, m_addresses[i]->GetValuePtr(), reply);
        }
        return STATUS_SUCCESS;
    }
    return ApplyText(parameter, type, request);
}
