#include "CFanCfgFactoryGroup.h"

#include <cstring>

#include "Log.h"
#include "ParameterFileTypes.h"

EStatus CFanCfgFactoryGroup::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                           const std::uint8_t* data)
{
    if (std::strncmp(name, "FanPwmFrequency", std::strlen("FanPwmFrequency")) == 0) {
        return STATUS_SUCCESS;
    }
    if (std::strcmp(name, "Fan") != 0) {
        return CmdStatus::DataNotFound;
    }
    if (type != ParamType::U8 || byte_count != 1) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Invalid Fan count: type = %d, byte_count = %d", type, byte_count);
        return CmdStatus::UnknownFault;
    }
    m_fans.assign(data[0], 0);
    return STATUS_SUCCESS;
}
