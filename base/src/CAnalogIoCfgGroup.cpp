#include "CAnalogIoCfgGroup.h"

#include <array>

namespace {
using Config = SAnalogIoConfig;
using EdsRecord::Field;

constexpr const char* ASSERT_PATH = "base/src/CAnalogIoCfgGroup";

const std::array<EdsRecord::SField<Config>, 4> FIELDS{{
    Field<Config, &Config::Id>("Id", ParamType::U8, "Invalid AnalogIo.Id length: %d"),
    Field<Config, &Config::FpgaIndex>("FpgaIndex", ParamType::U8, "Invalid AnalogIo.FpgaIndex length: %d"),
    Field<Config, &Config::CalScale>("CalScale", ParamType::Double, "Invalid AnalogIo.CalScale length: %d"),
    Field<Config, &Config::CalOffset>("CalOffset", ParamType::Double, "Invalid AnalogIo.CalOffset length: %d"),
}};

Config DefaultRecord(std::uint8_t direction)
{
    VRX_ASSERT_AT(direction == CAnalogIoCfgGroup::INPUTS || direction == CAnalogIoCfgGroup::OUTPUTS, ASSERT_PATH,
                  __LINE__);
    Config record;
    if (direction == CAnalogIoCfgGroup::OUTPUTS) {
        record.CalScale = 0.15538464942397193;
        record.CalOffset = 5000.0;
    }
    return record;
}
}  // namespace

CAnalogIoCfgGroup::CAnalogIoCfgGroup(std::uint8_t direction)
    : CRecordListGroup(ASSERT_PATH, DefaultRecord(direction)), m_direction(direction)
{
}

EStatus CAnalogIoCfgGroup::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                         const std::uint8_t* data)
{
    return ApplyRecord(FIELDS, name, type, byte_count, data, "Invalid AnalogIo.Count length: %d",
                       "Invalid AnalogIo param order, parameter set before count");
}

EStatus CAnalogIoCfgGroup::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    return AccessRecordsByText(FIELDS, GroupName(), request, reply, "CAnalogIoCfgGroup data not initialized");
}

EStatus CAnalogIoCfgGroup::WriteGroup(CParameterFileWriter& writer) const
{
    return WriteRecords(writer, GroupName(), FIELDS);
}
