#include "CEdsParamsBase.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "CEdsParameters.h"
#include "CParameterFileWriter.h"
#include "Log.h"
#include "ParameterFileTypes.h"

namespace {

bool InTypeRange(std::uint8_t type, std::int64_t value)
{
    switch (type) {
    case ParamType::S8: return value >= -128 && value <= 127;
    case ParamType::U8: return value >= 0 && value <= 255;
    case ParamType::S16: return value >= -32768 && value <= 32767;
    case ParamType::U16: return value >= 0 && value <= 65535;
    case ParamType::S32: return value >= -2147483648LL && value <= 2147483647LL;
    case ParamType::U32: return value >= 0 && value <= 4294967295LL;
    default: return true;
    }
}

void StoreLittleEndian(std::uint64_t value, std::uint8_t* bytes, std::uint16_t size)
{
    for (std::uint16_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}
}  // namespace

EStatus CEdsParamsBase::WriteItem(CParameterFileWriter& writer, const CEdsParameter& parameter)
{
    return writer.WriteData(parameter.GetName(), static_cast<std::uint8_t>(parameter.GetType()),
                            parameter.GetValuePtr(), parameter.GetSize());
}

EStatus CEdsParamsBase::FindAndSetItem(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                       const std::uint8_t* data)
{
    CEdsParameter* item = FindItem(name);
    return item != nullptr ? item->SetFromRecord(type, byte_count, data) : CmdStatus::DataNotFound;
}

CEdsParameter* CEdsParamsBase::FindItem(const char* name) const
{
    for (CEdsParameter* item : m_items) {
        if (std::strncmp(item->GetName(), name, CEdsParameter::NAME_SIZE) == 0) {
            return item;
        }
    }
    return nullptr;
}

bool CEdsParamsBase::SplitGroupName(const char* full_name, char (&group)[NAME_PART_SIZE + 1],
                                    char (&parameter)[NAME_PART_SIZE + 1])
{
    const char* dot = std::strchr(full_name, '.');
    if (dot == nullptr) {
        return false;
    }
    const std::size_t group_length = static_cast<std::size_t>(dot - full_name);
    const std::size_t parameter_length = std::strlen(dot + 1);
    if (group_length > NAME_PART_SIZE || parameter_length > NAME_PART_SIZE) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Group name or parameter length too big: %s", full_name);
        return false;
    }
    std::memcpy(group, full_name, group_length);
    group[group_length] = '\0';
    std::memcpy(parameter, dot + 1, parameter_length + 1);
    return true;
}

std::uint16_t CEdsParamsBase::ElementSize(std::uint8_t type)
{
    return ParamType::ElementSize(type);
}

EStatus CEdsParamsBase::ParseValues(const SEdsTextRequest& request, std::uint8_t type, std::uint16_t& byte_count,
                                    std::vector<std::uint8_t>& data)
{
    if (request.values.empty()) {
        return CmdStatus::UnknownFault;
    }
    if (type > ParamType::Last || type == ParamType::FixShift) {
        return CmdStatus::DataTypeIncorrect;
    }
    const std::uint16_t element = ElementSize(type);
    std::size_t total = 0;
    for (const std::string& text : request.values) {
        total += type == ParamType::String ? std::strlen(text.c_str()) + 1 : element;
    }
    byte_count = static_cast<std::uint16_t>(total);
    data.assign(total, 0);

    std::uint8_t* out = data.data();
    for (const std::string& value : request.values) {
        const char* text = value.c_str();
        if (type == ParamType::String) {
            const std::size_t length = std::strlen(text) + 1;
            std::memcpy(out, text, length);
            out += length;
            continue;
        }
        std::string prepared;
        if (type == ParamType::MacAddress) {
            prepared = "0x";
            for (const char c : value) {
                if (c != '-') {
                    prepared += c;
                }
            }
            text = prepared.c_str();
        }
        char* end = nullptr;
        if (type == ParamType::Float || type == ParamType::Double) {
            const double number = std::strtod(text, &end);
            if (end == text) {
                VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Unable to parse value for param %s (%s)",
                        request.name.c_str(), value.c_str());
                return CmdStatus::InvalidData;
            }
            if (type == ParamType::Float) {
                const float single = static_cast<float>(number);
                std::memcpy(out, &single, sizeof single);
            } else {
                std::memcpy(out, &number, sizeof number);
            }
            out += element;
            continue;
        }
        errno = 0;
        const unsigned long long number = std::strtoull(text, &end, 0);
        if (end == text) {
            VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Unable to parse value for param %s (%s)",
                    request.name.c_str(), value.c_str());
            return CmdStatus::InvalidData;
        }
        if (!InTypeRange(type, static_cast<std::int64_t>(number))) {
            VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Value %d for parameter %s out of range for type %d (%d)",
                    static_cast<int>(number), request.name.c_str(), type, CmdStatus::OutOfDataRange);
            return CmdStatus::OutOfDataRange;
        }
        StoreLittleEndian(number, out, element);
        out += element;
    }
    return STATUS_SUCCESS;
}

EStatus CEdsParamsBase::ApplyText(const char* parameter, std::uint8_t type, const SEdsTextRequest& request)
{
    std::uint16_t byte_count = 0;
    std::vector<std::uint8_t> data;
    const EStatus status = ParseValues(request, type, byte_count, data);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    return SetFromRecord(parameter, type, byte_count, data.data());
}

EStatus CEdsParamsBase::SkipUnknown(const char* name, std::uint8_t type, std::uint16_t byte_count)
{
    VRX_LOG(LOG_PATH, Log::Thread, Log::Debug, "Unknown Parameter %s, type = %d length = %d", name, type, byte_count);
    return STATUS_SUCCESS;
}
