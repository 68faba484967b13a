#include "FillDefaultConnectors.h"

#include "CDigitalIoCfgGroup.h"
#include "CEEOCfgGroup.h"
#include "Log.h"

namespace {
constexpr const char* FILL_DEFAULT_CONNECTORS_LOG_PATH = "base/src/FillDefaultConnectors";
constexpr std::uint8_t CONNECTOR_21 = 21;
constexpr std::uint8_t CONNECTOR_22 = 22;
constexpr std::uint8_t CONNECTOR_23 = 23;

// The standard connector of an I/O, or 0 (logged) when there is none.
std::uint8_t StandardConnector(std::uint8_t type, std::uint8_t id)
{
    switch (type) {
    case SDigitalIoConfig::TYPE_INPUT:
        if (id >= 1 && id <= 8) {
            return CONNECTOR_21;
        }
        if (id >= 9 && id <= 12) {
            return CONNECTOR_22;
        }
        VRX_LOG(FILL_DEFAULT_CONNECTORS_LOG_PATH, Log::Thread, Log::Error, "Unknown connector for input %d", id);
        return 0;
    case SDigitalIoConfig::TYPE_OUTPUT:
        if ((id >= 1 && id <= 4) || id == 9) {
            return CONNECTOR_21;
        }
        if (id >= 5 && id <= 8) {
            return CONNECTOR_22;
        }
        VRX_LOG(FILL_DEFAULT_CONNECTORS_LOG_PATH, Log::Thread, Log::Error, "Unknown connector for output %d", id);
        return 0;
    case SDigitalIoConfig::TYPE_BIDIRECTIONAL:
        if (id >= 1 && id <= 2) {
            return CONNECTOR_22;
        }
        if (id >= 3 && id <= 6) {
            return CONNECTOR_23;
        }
        VRX_LOG(FILL_DEFAULT_CONNECTORS_LOG_PATH, Log::Thread, Log::Error, "Unknown connector for dio %d", id);
        return 0;
    default: return 0;
    }
}
}  // namespace

void FillDefaultConnectors(CDigitalIoCfgGroup& digital_io, CEEOCfgGroup& eeo)
{
    for (std::size_t i = 0; i < eeo.GetCount(); ++i) {
        SEeoConfig& record = eeo.GetRecord(i);
        if (record.AId != 0 || record.BId != 0 || record.ZId != 0) {
            continue;
        }
        if (record.ConnectorId == CONNECTOR_22) {
            record.AId = 1;
            record.BId = 2;
        } else if (record.ConnectorId == CONNECTOR_23) {
            record.AId = 3;
            record.BId = 4;
            record.ZId = 5;
        } else {
            VRX_LOG(FILL_DEFAULT_CONNECTORS_LOG_PATH, Log::Thread, Log::Error, "Unknown connector %d for eeo %d", record.ConnectorId,
                    static_cast<int>(record.Id.Get()));
        }
    }
    for (std::size_t i = 0; i < digital_io.GetCount(); ++i) {
        SDigitalIoConfig& record = digital_io.GetRecord(i);
        if (record.ConnectorId == 0) {
            record.ConnectorId = StandardConnector(record.Type, record.Id);
        }
    }
}
