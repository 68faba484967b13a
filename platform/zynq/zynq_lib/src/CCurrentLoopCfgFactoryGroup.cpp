#include "CCurrentLoopCfgFactoryGroup.h"

#include <array>
#include <memory>

#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"

namespace {
using CurrentLoopCfgFactoryGroupConfig = SCurrentLoopFactoryConfig;
using EdsRecord::Field;

constexpr const char* CURRENT_LOOP_CFG_FACTORY_GROUP_ASSERT_PATH = "base/src/CCurrentLoopCfgFactoryGroup";
constexpr const char* MSG_COUNT_NOT_SET = "Current loops counts not set";
constexpr const char* UNITS_ARMS = " [Arms]";

// In the order of the record checks and of the file.
const std::array<EdsRecord::SField<CurrentLoopCfgFactoryGroupConfig>, 6> CURRENT_LOOP_CFG_FACTORY_GROUP_FIELDS{{
    Field<CurrentLoopCfgFactoryGroupConfig, &CurrentLoopCfgFactoryGroupConfig::ILoopId>("ILoopId", ParamType::U8, "Invalid Id length: %d", CheckCurrentLoopId),
    Field<CurrentLoopCfgFactoryGroupConfig, &CurrentLoopCfgFactoryGroupConfig::IPeak>("IPeak", ParamType::U32, "Invalid IPeak length: %d"),
    Field<CurrentLoopCfgFactoryGroupConfig, &CurrentLoopCfgFactoryGroupConfig::ICont>("ICont", ParamType::U32, "Invalid ICont length: %d"),
    Field<CurrentLoopCfgFactoryGroupConfig, &CurrentLoopCfgFactoryGroupConfig::IuScale>("IuScale", ParamType::U16, "Invalid IuScale length: %d"),
    Field<CurrentLoopCfgFactoryGroupConfig, &CurrentLoopCfgFactoryGroupConfig::IvScale>("IvScale", ParamType::U16, "Invalid IvScale length: %d"),
    Field<CurrentLoopCfgFactoryGroupConfig, &CurrentLoopCfgFactoryGroupConfig::CurrentSensorType>("CurrentSensorType", ParamType::U8,
                                              "Invalid current sensor type length: %d"),
}};
constexpr std::size_t CURRENT_SENSOR_TYPE = 5;
}  // namespace

EStatus CheckCurrentLoopId(std::uint64_t value)
{
    if (value == 0) {
        VRX_LOG(CURRENT_LOOP_CFG_FACTORY_GROUP_ASSERT_PATH, Log::Thread, Log::Error, "Invalid ILoopId value can't be 0");
        return CmdStatus::UnknownFault;
    }
    return STATUS_SUCCESS;
}

CCurrentLoopCfgFactoryGroup::CCurrentLoopCfgFactoryGroup() : CRecordListGroup(CURRENT_LOOP_CFG_FACTORY_GROUP_ASSERT_PATH, IlConfig{})
{
    SetCount(1);
}

void CCurrentLoopCfgFactoryGroup::SetCount(std::uint8_t count)
{
    m_records.assign(count, IlConfig{});
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        m_records[i].ILoopId = CId(static_cast<std::uint16_t>(i + 1));
    }
}

const CCurrentLoopCfgFactoryGroup::IlConfig* CCurrentLoopCfgFactoryGroup::FindRecord(CId loop_id) const
{
    for (const IlConfig& record : m_records) {
        if (record.ILoopId == loop_id) {
            return &record;
        }
    }
    return nullptr;
}

EStatus CCurrentLoopCfgFactoryGroup::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                                   const std::uint8_t* data)
{
    const Field* field = FindField(CURRENT_LOOP_CFG_FACTORY_GROUP_FIELDS, name);
    if (field == nullptr) {
        return CmdStatus::DataNotFound;
    }
    if (m_records.empty()) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "%s",
                field == &CURRENT_LOOP_CFG_FACTORY_GROUP_FIELDS[CURRENT_SENSOR_TYPE] ? "Current loop count not set" : MSG_COUNT_NOT_SET);
        return CmdStatus::UnknownFault;
    }
    return ApplyArray(*field, type, byte_count, data);
}

EStatus CCurrentLoopCfgFactoryGroup::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    return AccessPlainByText(CURRENT_LOOP_CFG_FACTORY_GROUP_FIELDS, request, reply);
}

EStatus CCurrentLoopCfgFactoryGroup::WriteGroup(CParameterFileWriter& writer) const
{
    return WriteFields(writer, "", CURRENT_LOOP_CFG_FACTORY_GROUP_FIELDS);
}

void CCurrentLoopCfgFactoryGroup::RegisterLoopKeywords(CCommandList& list)
{
    for (IlConfig& record : m_records) {
        auto* keyword = new CReadOnlyCommand<std::uint32_t>(
            ID_AXIS_IPEAK, "AXIS#.IPEAK", record.ILoopId.Get(), 0, 0, 0, FieldbusDataType::Real,
            std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&record.IPeak));
        // Shown in thousandths with three decimals.
        keyword->AddFlags(ATT_FLOAT);
        keyword->SetUnits(UNITS_ARMS);
        list.RegisterCommand(keyword);
    }
}
