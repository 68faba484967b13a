#include "CAnalogIoCfgGroup.h"

#include <array>

namespace {
using AnalogIoCfgGroupConfig = SAnalogIoConfig;
using EdsRecord::Field;

constexpr const char* ANALOG_IO_CFG_GROUP_ASSERT_PATH = "base/src/CAnalogIoCfgGroup";

const std::array<EdsRecord::SField<AnalogIoCfgGroupConfig>, 4> ANALOG_IO_CFG_GROUP_FIELDS{{
    Field<AnalogIoCfgGroupConfig, &AnalogIoCfgGroupConfig::Id>("Id", ParamType::U8, "Invalid AnalogIo.Id length: %d"),
    Field<AnalogIoCfgGroupConfig, &AnalogIoCfgGroupConfig::FpgaIndex>("FpgaIndex", ParamType::U8, "Invalid AnalogIo.FpgaIndex length: %d"),
    Field<AnalogIoCfgGroupConfig, &AnalogIoCfgGroupConfig::CalScale>("CalScale", ParamType::Double, "Invalid AnalogIo.CalScale length: %d"),
    Field<AnalogIoCfgGroupConfig, &AnalogIoCfgGroupConfig::CalOffset>("CalOffset", ParamType::Double, "Invalid AnalogIo.CalOffset length: %d"),
}};

AnalogIoCfgGroupConfig DefaultRecord(std::uint8_t direction)
{
    VRX_ASSERT_AT(direction == CAnalogIoCfgGroup::INPUTS || direction == CAnalogIoCfgGroup::OUTPUTS, ANALOG_IO_CFG_GROUP_ASSERT_PATH,
                  __LINE__);
    AnalogIoCfgGroupConfig record;
    if (direction == CAnalogIoCfgGroup::OUTPUTS) {
        record.CalScale = 0.15538464942397193;
        record.CalOffset = 5000.0;
    }
    return record;
}
}  // namespace

CAnalogIoCfgGroup::CAnalogIoCfgGroup(std::uint8_t direction)
    : CRecordListGroup(ANALOG_IO_CFG_GROUP_ASSERT_PATH, DefaultRecord(direction)), m_direction(direction)
{
}

EStatus CAnalogIoCfgGroup::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                         const std::uint8_t* data)
{
    return ApplyRecord(ANALOG_IO_CFG_GROUP_FIELDS, name, type, byte_count, data, "Invalid AnalogIo.Count length: %d",
                       "Invalid AnalogIo param order, parameter set before count");
}

EStatus CAnalogIoCfgGroup::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    return AccessRecordsByText(ANALOG_IO_CFG_GROUP_FIELDS, GroupName(), request, reply, "CAnalogIoCfgGroup data not initialized");
}

EStatus CAnalogIoCfgGroup::WriteGroup(CParameterFileWriter& writer) const
{
    return WriteRecords(writer, GroupName(), ANALOG_IO_CFG_GROUP_FIELDS);
}
