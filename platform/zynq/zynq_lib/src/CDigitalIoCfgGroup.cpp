#include "CDigitalIoCfgGroup.h"

#include <array>
#include <cstring>

namespace {
using DigitalIoCfgGroupConfig = SDigitalIoConfig;
using EdsRecord::Field;

constexpr const char* DIGITAL_IO_CFG_GROUP_ASSERT_PATH = "base/src/CDigitalIoCfgGroup";
constexpr const char* DIGITAL_IO_CFG_GROUP_GROUP = "DigitalIo";
constexpr const char* DEFAULT_FAULT_OUTPUT = "DefaultFaultOutput";

// In the order of the file.
const std::array<EdsRecord::SField<DigitalIoCfgGroupConfig>, 6> DIGITAL_IO_CFG_GROUP_FIELDS{{
    Field<DigitalIoCfgGroupConfig, &DigitalIoCfgGroupConfig::Type>("Type", ParamType::U8, "Invalid DigitalIo.Type length: %d"),
    Field<DigitalIoCfgGroupConfig, &DigitalIoCfgGroupConfig::Id>("Id", ParamType::U8, "Invalid DigitalIo.Id length: %d"),
    Field<DigitalIoCfgGroupConfig, &DigitalIoCfgGroupConfig::BitOffset>("BitOffset", ParamType::U8, "Invalid DigitalIo.BitOffset length: %d"),
    Field<DigitalIoCfgGroupConfig, &DigitalIoCfgGroupConfig::Cfg>("Cfg", ParamType::U32, "Invalid DigitalIo.Cfg length: %d"),
    Field<DigitalIoCfgGroupConfig, &DigitalIoCfgGroupConfig::HwTypes>("HwTypes", ParamType::U32, "Invalid DigitalIo.HwTypes length: %d"),
    Field<DigitalIoCfgGroupConfig, &DigitalIoCfgGroupConfig::ConnectorId>("ConnectorId", ParamType::U8, "Invalid DigitalIo.ConnectorId length: %d"),
}};
}  // namespace

CDigitalIoCfgGroup::CDigitalIoCfgGroup(std::uint8_t default_fault_output)
    : CRecordListGroup(DIGITAL_IO_CFG_GROUP_ASSERT_PATH, DigitalIoCfgGroupConfig{}), m_default_fault_output(default_fault_output)
{
}

EStatus CDigitalIoCfgGroup::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                          const std::uint8_t* data)
{
    // Allowed before the count.
    if (EdsRecord::NameIs(name, DEFAULT_FAULT_OUTPUT)) {
        if (type != ParamType::U8 || byte_count != 1) {
            VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Invalid DigitalIo.DefaultFaultOutput length: %d", byte_count);
            return CmdStatus::UnknownFault;
        }
        m_default_fault_output = data[0];
        return STATUS_SUCCESS;
    }
    return ApplyRecord(DIGITAL_IO_CFG_GROUP_FIELDS, name, type, byte_count, data, "Invalid DigitalIo.Count length: %d",
                       "Invalid DigitalIo param order, parameter set before count");
}

EStatus CDigitalIoCfgGroup::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    char group[NAME_PART_SIZE + 1];
    char parameter[NAME_PART_SIZE + 1];
    if (SplitGroupName(request.name.c_str(), group, parameter) && std::strcmp(group, DIGITAL_IO_CFG_GROUP_GROUP) == 0 &&
        EdsRecord::NameIs(parameter, DEFAULT_FAULT_OUTPUT)) {
        if (!request.values.empty()) {
            return ApplyText(parameter, ParamType::U8, request);
        }
        reply << m_default_fault_output;
        return STATUS_SUCCESS;
    }
    return AccessRecordsByText(DIGITAL_IO_CFG_GROUP_FIELDS, DIGITAL_IO_CFG_GROUP_GROUP, request, reply, "CDigitalIoCfgGroup data not initialized");
}

EStatus CDigitalIoCfgGroup::WriteGroup(CParameterFileWriter& writer) const
{
    const EStatus status = WriteRecords(writer, DIGITAL_IO_CFG_GROUP_GROUP, DIGITAL_IO_CFG_GROUP_FIELDS);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    return writer.WriteData("DigitalIo.DefaultFaultOutput", ParamType::U8, &m_default_fault_output, 1);
}
