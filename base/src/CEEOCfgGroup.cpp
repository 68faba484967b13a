#include "CEEOCfgGroup.h"

#include <array>

namespace {
using Config = SEeoConfig;
using EdsRecord::Field;

constexpr const char* ASSERT_PATH = "base/src/CEEOCfgGroup";
constexpr const char* GROUP = "EEO";

EStatus CheckId(std::uint64_t value)
{
    if (value == 0) {
        VRX_LOG(ASSERT_PATH, Log::Thread, Log::Error, "Invalid EEO.Id value can't be 0");
        return 1;
    }
    return STATUS_SUCCESS;
}

const std::array<EdsRecord::SField<Config>, 5> FIELDS{{
    Field<Config, &Config::Id>("Id", ParamType::U8, "Invalid EEO.Id length: %d", CheckId),
    Field<Config, &Config::ConnectorId>("ConnectorId", ParamType::U8, "Invalid EEO.ConnectorId length: %d"),
    Field<Config, &Config::AId>("AId", ParamType::U8, "Invalid EEO.AId length: %d"),
    Field<Config, &Config::BId>("BId", ParamType::U8, "Invalid EEO.BId length: %d"),
    Field<Config, &Config::ZId>("ZId", ParamType::U8, "Invalid EEO.ZId length: %d"),
}};
}  // namespace

CEEOCfgGroup::CEEOCfgGroup(const std::vector<SEeoConfig>& initial) : CRecordListGroup(ASSERT_PATH, Config{})
{
    m_records = initial;
}

EStatus CEEOCfgGroup::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                    const std::uint8_t* data)
{
    const bool is_count = EdsRecord::NameIs(name, "Count");
    const EStatus status = ApplyRecord(FIELDS, name, type, byte_count, data, "Invalid EEO.Count length: %d",
                                       "Invalid EEO param order, parameter set before count");
    if (status != STATUS_SUCCESS && !is_count) {
        ResetRecords("Resetting items vector to empty");
        return 1;
    }
    return status;
}

EStatus CEEOCfgGroup::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    return AccessRecordsByText(FIELDS, GROUP, request, reply, "CEEOCfgGroup data not initialized");
}

EStatus CEEOCfgGroup::WriteGroup(CParameterFileWriter& writer) const
{
    return WriteRecords(writer, GROUP, FIELDS);
}
