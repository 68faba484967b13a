#include "CLoad.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CConnector.h"
#include "CFlashDriver.h"
#include "CMotorParameters.h"
#include "CParameterFileReader.h"
#include "IAxis.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "IKeywordTable.h"
#include "Log.h"
#include "ParameterFileTypes.h"
#include "TypeConversions.h"
#include "Utilities.h"

namespace NvParameters {

namespace {

constexpr const char* LOAD_LOG_PATH = "base/src/NvParameters/CLoad";
constexpr std::uint32_t CHUNK_SIZE = 256;

constexpr const char* SKIPPED_PREFIX = "MOTOR.IDDATAVALID";
constexpr std::uint64_t DISTURBANCE_TIMEOUT_FOR_ZERO = 120000;

bool LoadIsNumericArray(std::uint8_t data_type)
{
    return data_type == DataType::ArrayS64 || (data_type >= DataType::ArrayDouble && data_type <= DataType::ArrayU64);
}

bool IsSignedStored(std::uint8_t type)
{
    return type == ParamType::S8 || type == ParamType::S16 || type == ParamType::S32 || type == ParamType::S64;
}

bool IsIntegerStored(std::uint8_t type)
{
    return IsSignedStored(type) || type == ParamType::U8 || type == ParamType::U16 || type == ParamType::U32 ||
           type == ParamType::U64;
}

// A little-endian integer of `size` bytes, sign-extended when signed.
std::uint64_t DecodeInteger(const std::uint8_t* value, std::uint8_t size, bool is_signed)
{
    std::uint64_t result = 0;
    for (std::uint8_t i = 0; i < size; ++i) {
        result |= static_cast<std::uint64_t>(value[i]) << (8 * i);
    }
    if (is_signed && size < 8 && (result & (1ULL << (8 * size - 1))) != 0) {
        result |= ~0ULL << (8 * size);
    }
    return result;
}

float DecodeFloat(const std::uint8_t* value)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(DecodeInteger(value, 4, false)));
}

double DecodeDouble(const std::uint8_t* value)
{
    return std::bit_cast<double>(DecodeInteger(value, 8, false));
}

// Range of an integer element code.
void RangeOf(std::uint8_t code, long double& minimum, long double& maximum)
{
    switch (code) {
    case DataType::S8: minimum = INT8_MIN; maximum = INT8_MAX; break;
    case DataType::U8: minimum = 0; maximum = UINT8_MAX; break;
    case DataType::S16: minimum = INT16_MIN; maximum = INT16_MAX; break;
    case DataType::U16: minimum = 0; maximum = UINT16_MAX; break;
    case DataType::S32: minimum = INT32_MIN; maximum = INT32_MAX; break;
    case DataType::U32: minimum = 0; maximum = UINT32_MAX; break;
    case DataType::S64: minimum = static_cast<long double>(INT64_MIN); maximum = static_cast<long double>(INT64_MAX); break;
    default: minimum = 0; maximum = static_cast<long double>(UINT64_MAX); break;
    }
}

bool LoadIsIntegerCode(std::uint8_t code) { return code >= DataType::S8 && code <= DataType::U64; }

std::string DottedQuad(std::uint32_t value)
{
    char text[20];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (value >> 24) & 0xFFU, (value >> 16) & 0xFFU, (value >> 8) & 0xFFU,
                  value & 0xFFU);
    return text;
}

// A stored double in the keyword's user units, as a read of the keyword shows
// it; the stored value itself when the keyword has no conversion.
double DoubleInUserUnits(CCommand& command, const std::uint8_t* value)
{
    const std::uint64_t stored = DecodeInteger(value, 8, false);
    std::uint64_t user = 0;
    if (command.ToUser(stored, &user) != STATUS_SUCCESS) {
        return std::bit_cast<double>(stored);
    }
    switch (command.GetScaledUserType()) {
    case DataType::S8:
    case DataType::S16:
    case DataType::S32:
    case DataType::S64: return static_cast<double>(static_cast<std::int64_t>(user));
    case DataType::U8:
    case DataType::U16:
    case DataType::U32:
    case DataType::U64: return static_cast<double>(user);
    default: return std::bit_cast<double>(user);
    }
}

}  // namespace

CLoad::CLoad(CCommandList& list, IKeywordTable& keywords, CFlashDriver& flash, std::uint64_t attribute_mask,
             CCharBuf* reply, CCharBuf* dump)
    : CErrorNotifier("Load", reply), m_list(list), m_keywords(keywords), m_flash(flash),
      m_attribute_mask(attribute_mask), m_dump(dump)
{
}

EStatus CLoad::Load(const char* file_name, bool wide_lengths) { return Run(file_name, wide_lengths, false); }

EStatus CLoad::Dump(const char* file_name, bool wide_lengths) { return Run(file_name, wide_lengths, true); }

EStatus CLoad::Run(const char* file_name, bool wide_lengths, bool dump)
{
    std::unique_ptr<IFile> file = IFileFactory::CreateFile(m_flash, file_name);
    if (!file) {
        VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Error, "Nv parameters load cannot access the directory");
        return CmdStatus::UnknownFault;
    }
    CParameterFileReader reader(CHUNK_SIZE);
    CParameterFileReader::CCallback<CLoad> callback(*this, dump ? &CLoad::OnRecordDump : &CLoad::OnRecord);
    return reader.Read(*file, callback, wide_lengths, EXPECTED_VERSION);
}

std::uint8_t CLoad::ElementCodeOf(std::uint8_t data_type, std::uint8_t& expected_stored)
{
    switch (data_type) {
    case DataType::ArrayS64: expected_stored = ParamType::S64; return DataType::S64;
    case DataType::ArrayDouble: expected_stored = ParamType::Double; return DataType::Double;
    case DataType::ArrayS8: expected_stored = ParamType::S8; return DataType::S8;
    case DataType::ArrayU8: expected_stored = ParamType::U8; return DataType::U8;
    case DataType::ArrayS16: expected_stored = ParamType::S16; return DataType::S16;
    case DataType::ArrayU16: expected_stored = ParamType::U16; return DataType::U16;
    case DataType::ArrayS32: expected_stored = ParamType::S32; return DataType::S32;
    case DataType::ArrayU32: expected_stored = ParamType::U32; return DataType::U32;
    case DataType::ArrayU64: expected_stored = ParamType::U64; return DataType::U64;
    default: return data_type;
    }
}

bool CLoad::TypesMatch(std::uint8_t element_code, std::uint8_t stored_type)
{
    switch (stored_type) {
    case ParamType::String: return element_code == DataType::Text || element_code == DataType::ArrayText;
    case ParamType::S8: return element_code == DataType::S8;
    case ParamType::S16: return element_code == DataType::S16;
    case ParamType::S32: return element_code == DataType::S32;
    case ParamType::S64: return element_code == DataType::S64;
    case ParamType::U8: return element_code == DataType::U8;
    case ParamType::U16: return element_code == DataType::U16;
    case ParamType::U32: return element_code == DataType::U32 || element_code == DataType::IpAddress;
    case ParamType::U64: return element_code == DataType::U64;
    case ParamType::Float: return element_code == DataType::Float;
    case ParamType::Double: return element_code == DataType::Double;
    default: return false;
    }
}

EStatus CLoad::ConvertStoredValue(std::uint8_t stored_type, const std::uint8_t* value, std::uint8_t element_code,
                                  std::uint64_t& result)
{
    const bool to_integer = LoadIsIntegerCode(element_code);
    const bool to_float = element_code == DataType::Float;
    const bool to_double = element_code == DataType::Double;
    if (!to_integer && !to_float && !to_double) {
        return CmdStatus::InvalidData;
    }
    const std::uint8_t size = SizeOfType(stored_type);
    if (IsIntegerStored(stored_type)) {
        const bool is_signed = IsSignedStored(stored_type);
        const std::uint64_t raw = DecodeInteger(value, size, is_signed);
        const long double number = is_signed ? static_cast<long double>(static_cast<std::int64_t>(raw))
                                             : static_cast<long double>(raw);
        if (to_integer) {
            long double minimum = 0;
            long double maximum = 0;
            RangeOf(element_code, minimum, maximum);
            if (number < minimum) {
                return CmdStatus::BelowMinimum;
            }
            if (number > maximum) {
                return CmdStatus::AboveMaximum;
            }
            result = raw;
            return STATUS_SUCCESS;
        }
        result = to_float ? CCommandValue::From(static_cast<float>(number))
                          : CCommandValue::From(static_cast<double>(number));
        return STATUS_SUCCESS;
    }
    if (stored_type != ParamType::Float && stored_type != ParamType::Double) {
        return CmdStatus::InvalidData;
    }
    const bool from_float = stored_type == ParamType::Float;
    const double number = from_float ? static_cast<double>(DecodeFloat(value)) : DecodeDouble(value);
    if (to_integer) {
        if (std::isnan(number)) {
            return CmdStatus::InvalidData;
        }
        const double rounded = number >= 0.0 ? std::floor(number + 0.5) : std::ceil(number - 0.5);
        long double minimum = 0;
        long double maximum = 0;
        RangeOf(element_code, minimum, maximum);
        if (static_cast<long double>(rounded) < minimum) {
            return CmdStatus::BelowMinimum;
        }
        if (static_cast<long double>(rounded) > maximum) {
            return CmdStatus::AboveMaximum;
        }
        result = rounded < 0.0 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(rounded))
                               : static_cast<std::uint64_t>(rounded);
        VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Warning,
                from_float ? "NV load rounding saved float value %f to integer value %d"
                           : "NV load rounding saved double value %f to integer value %d",
                number, static_cast<int>(static_cast<std::int64_t>(result)));
        return STATUS_SUCCESS;
    }
    if (to_float) {
        if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) {
            return number > 0 ? CmdStatus::AboveMaximum : CmdStatus::BelowMinimum;
        }
        result = CCommandValue::From(static_cast<float>(number));
        return STATUS_SUCCESS;
    }
    result = CCommandValue::From(number);
    return STATUS_SUCCESS;
}

EStatus CLoad::RawWrite(CCommand& command, std::uint64_t value, std::uint16_t element)
{
    return m_list.SetRawValue(command.GetId(), value, element, command.GetInstance(), RESTORE_SOURCE);
}

void CLoad::ReportRecord(EStatus status, const char* name, std::uint8_t stored_type, std::uint32_t length,
                         const std::uint8_t* value)
{
    // The stored value as it was read, when the record holds exactly one.
    const std::uint8_t size = SizeOfType(stored_type);
    if (value != nullptr && IsIntegerStored(stored_type) && length == size) {
        const bool is_signed = IsSignedStored(stored_type);
        const std::uint64_t raw = DecodeInteger(value, size, is_signed);
        ReportStatus(status, name, &raw, is_signed ? DataType::S64 : DataType::U64);
    } else if (value != nullptr && stored_type == ParamType::Float && length == size) {
        const float f = DecodeFloat(value);
        ReportStatus(status, name, &f, DataType::Float);
    } else if (value != nullptr && stored_type == ParamType::Double && length == size) {
        const double d = DecodeDouble(value);
        ReportStatus(status, name, &d, DataType::Double);
    } else if (value != nullptr && stored_type == ParamType::String && length != 0 && value[length - 1] == 0) {
        ReportStatus(status, name, value, DataType::Text);
    } else {
        ReportStatus(status, name, nullptr, 0);
    }
}

EStatus CLoad::OnRecord(const char* name, std::uint8_t type, std::uint32_t length, const std::uint8_t* value)
{
    if (name == nullptr || value == nullptr) {
        VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Error, "Parameter %s cannot be restored: null pointer found ",
                name != nullptr ? name : "");
        Notify(ErrorNotification::KeywordFailed);
        return CmdStatus::UnknownFault;
    }
    if (std::strncmp(name, SKIPPED_PREFIX, std::strlen(SKIPPED_PREFIX)) == 0) {
        return STATUS_SUCCESS;
    }
    if (type == ParamType::U8 && std::strcmp(name, PLL_MODE_NAME) == 0) {
        if (length != 1 || value[0] != 0 || m_list.GetInstances(ID_USE_PLL).empty()) {
            return STATUS_SUCCESS;
        }
        return m_list.SetRawValue(ID_USE_PLL, 0, 0, 1, RESTORE_SOURCE);
    }
    std::uint16_t id = 0;
    std::uint16_t instance = 1;
    if (!m_keywords.FindKeyword(name, id, instance)) {
        // Only a connector that is really there takes it: the places before
        // a board's last connector that it does not have hold placeholders.
        if (type == ParamType::U8 && length == 1 && std::strcmp(name, X2_MODE_NAME) == 0 &&
            m_list.GetCommand(CConnector::ID_MODE, X2_MODE_INSTANCE).HasValue()) {
            return m_list.SetRawValue(CConnector::ID_MODE, value[0], 0, X2_MODE_INSTANCE, RESTORE_SOURCE);
        }
        VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Info, "Parameter %s not restored, failed to find EObjectId", name);
        return STATUS_SUCCESS;
    }
    CCommand* command = m_list.GetCommandInstance(id, instance);
    if (command == nullptr || (command->GetFlags() & m_attribute_mask) == 0) {
        return STATUS_SUCCESS;
    }
    const std::uint8_t data_type = command->GetDataType();
    std::uint8_t expected = type;
    const std::uint8_t element_code = ElementCodeOf(data_type, expected);
    if (length == 0) {
        VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Error, "Invalid byte count for %s", name);
        ReportStatus(CmdStatus::InvalidData, name, nullptr, 0);
        return CmdStatus::InvalidData;
    }
    EStatus status = STATUS_SUCCESS;
    if (TypesMatch(element_code, type)) {
        status = LoadIsNumericArray(data_type) ? RestoreArray(*command, type, element_code, length, value, false, name)
                                           : RestoreValue(*command, type, length, value, 0, name);
    } else if (SizeOfType(type) < length) {
        status = (command->GetFlags() & ATT_ARRAY) != 0
                     ? RestoreArray(*command, type, element_code, length, value, true, name)
                     : CmdStatus::InvalidData;
    } else if (SizeOfType(type) != length) {
        // Fewer bytes than one value of the stored type: nothing to read.
        VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Error, "Invalid byte count for %s", name);
        status = CmdStatus::InvalidData;
    } else {
        std::uint64_t converted = 0;
        status = ConvertStoredValue(type, value, element_code, converted);
        if (status == STATUS_SUCCESS) {
            status = RawWrite(*command, converted, 0);
        }
        if (status == STATUS_SUCCESS) {
            VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Info, "Succeeded convert command: %s nv type %d code type %d", name,
                    type, element_code);
        } else {
            VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Info, "Failed to convert command: %s nv type %d code type %d", name,
                    type, element_code);
        }
    }
    if (status != STATUS_SUCCESS) {
        ReportRecord(status, name, type, length, value);
        return status;
    }
    // The save held the keyword, so a client had accessed it: a keyword kept
    // out of the save until then stays in it with the value restored.
    command->MarkAccessed();
    return status;
}

EStatus CLoad::RestoreValue(CCommand& command, std::uint8_t stored_type, std::uint32_t length,
                            const std::uint8_t* value, std::uint16_t element, const char* name)
{
    if (stored_type > ParamType::Last || stored_type == ParamType::MacAddress || stored_type == ParamType::FixShift) {
        return CmdStatus::UnknownFault;
    }
    if (stored_type == ParamType::String) {
        // Every text must end with its NUL inside the record.
        if (length == 0 || value[length - 1] != 0) {
            VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Error, "Invalid byte count for %s", name);
            return CmdStatus::InvalidData;
        }
        std::uint16_t first = 0;
        std::uint16_t last = 0;
        if (command.GetIndexRange(first, last) != STATUS_SUCCESS) {
            return RawWrite(command, CCommandValue::From(reinterpret_cast<const char*>(value)), element);
        }
        // A text that fails does not keep the later ones from their elements;
        // the first failure is the answer.
        EStatus result = STATUS_SUCCESS;
        std::uint32_t offset = 0;
        for (std::uint32_t index = first; offset < length; ++index) {
            const char* piece = reinterpret_cast<const char*>(value + offset);
            const EStatus status =
                RawWrite(command, CCommandValue::From(piece), static_cast<std::uint16_t>(index));
            if (status != STATUS_SUCCESS && result == STATUS_SUCCESS) {
                result = status;
            }
            offset += static_cast<std::uint32_t>(std::strlen(piece)) + 1;
        }
        return result;
    }
    const std::uint8_t size = SizeOfType(stored_type);
    if (length != size) {
        VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Error, "Invalid byte count for %s", name);
        return CmdStatus::InvalidData;
    }
    std::uint64_t number = DecodeInteger(value, size, IsSignedStored(stored_type));
    if (stored_type == ParamType::Float) {
        // Float values travel through the keywords as doubles.
        number = CCommandValue::From(DecodeFloat(value));
    }
    if (command.GetId() == IAxis::ID_DISABLE_TIMEOUT && number == 0) {
        number = DISTURBANCE_TIMEOUT_FOR_ZERO;
    }
    return RawWrite(command, number, element);
}

EStatus CLoad::RestoreArray(CCommand& command, std::uint8_t stored_type, std::uint8_t element_code,
                            std::uint32_t length, const std::uint8_t* value, bool convert, const char* name)
{
    const std::uint16_t id = command.GetId();
    const std::uint8_t e = SizeOfType(stored_type);
    if (e == 0 || length % e != 0) {
        VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Error,
                "Failed to restore objectID: %d  total data length(%d) not divisible by element length(%d) ", id,
                static_cast<int>(length), e);
        return CmdStatus::InvalidData;
    }
    const std::uint32_t n = length / e;
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    const EStatus range = command.GetIndexRange(first, last);
    if (range != STATUS_SUCCESS) {
        return range;
    }
    if (static_cast<std::uint32_t>(last) - first + 1 != n && id != CMotorParameters::ID_DISAUTOSET) {
        VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Error,
                "Failed to restore objectID: %d  keyword index range(%d - %d) and saved element count(%d) do not "
                "match ",
                id, first, last, static_cast<int>(n));
        return CmdStatus::InvalidData;
    }
    // An element that fails is reported once, at the first failure; the
    // later elements are still restored, as a keyword may keep a value it
    // answers an error for.
    EStatus result = STATUS_SUCCESS;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* element = value + i * e;
        const auto index = static_cast<std::uint16_t>(first + i);
        EStatus status = STATUS_SUCCESS;
        if (convert) {
            std::uint64_t converted = 0;
            status = ConvertStoredValue(stored_type, element, element_code, converted);
            if (status == STATUS_SUCCESS) {
                status = RawWrite(command, converted, index);
            }
        } else {
            status = RestoreValue(command, stored_type, e, element, index, name);
        }
        if (status != STATUS_SUCCESS && result == STATUS_SUCCESS) {
            VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Error, "Error restoring array, ObjectID: %d.  EStatus: %d ", id,
                    static_cast<int>(status));
            result = CmdStatus::InvalidData;
        }
    }
    return result;
}

// ---------------------------------------------------------------- dump mode

EStatus CLoad::DumpLine(CCommand& command, const char* name, std::uint8_t stored_type, const std::uint8_t* value,
                        std::uint32_t length, bool with_index, std::uint16_t index)
{
    std::string text;
    if (stored_type == ParamType::String) {
        for (std::uint32_t offset = 0; offset < length;) {
            const char* piece = reinterpret_cast<const char*>(value + offset);
            const std::size_t piece_length = strnlen(piece, length - offset);
            text.append(piece, piece_length);
            offset += static_cast<std::uint32_t>(piece_length) + 1;
        }
    } else if (IsIntegerStored(stored_type)) {
        const std::uint8_t size = SizeOfType(stored_type);
        if (length != size) {
            return CmdStatus::InvalidData;
        }
        const bool is_signed = IsSignedStored(stored_type);
        const std::uint64_t raw = DecodeInteger(value, size, is_signed);
        if (command.GetDataType() == DataType::IpAddress) {
            text = DottedQuad(static_cast<std::uint32_t>(raw));
        } else if (is_signed) {
            std::int64_t user = 0;
            if (command.ToUser(static_cast<std::int64_t>(raw), &user) != STATUS_SUCCESS) {
                user = static_cast<std::int64_t>(raw);
            }
            text = (command.GetFlags() & ATT_FLOAT) != 0 ? FixedPoint3ToString(user) : std::to_string(user);
        } else {
            std::uint64_t user = 0;
            if (command.ToUser(raw, &user) != STATUS_SUCCESS) {
                user = raw;
            }
            text = (command.GetFlags() & ATT_FLOAT) != 0 ? UFixedPoint3ToString(user) : std::to_string(user);
        }
    } else if (stored_type == ParamType::Float || stored_type == ParamType::Double) {
        if (length != SizeOfType(stored_type)) {
            return CmdStatus::InvalidData;
        }
        const double shown =
            stored_type == ParamType::Float ? static_cast<double>(DecodeFloat(value)) : DoubleInUserUnits(command, value);
        char number[400];
        std::snprintf(number, sizeof number, "%f", shown);
        text = number;
    } else {
        return CmdStatus::UnknownFault;
    }
    if (m_dump != nullptr) {
        CCharBuf::CNumberFormatGuard decimal(*m_dump, CCharBuf::kModeDecimal);
        *m_dump << name << " ";
        if (with_index) {
            *m_dump << index << " ";
        }
        *m_dump << text << "\r\n";
    }
    return STATUS_SUCCESS;
}

EStatus CLoad::OnRecordDump(const char* name, std::uint8_t type, std::uint32_t length, const std::uint8_t* value)
{
    if (name == nullptr || value == nullptr) {
        VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Error, "Parameter %s cannot be restored: null pointer found ",
                name != nullptr ? name : "");
        Notify(ErrorNotification::KeywordFailed);
        return CmdStatus::UnknownFault;
    }
    std::uint16_t id = 0;
    std::uint16_t instance = 1;
    if (!m_keywords.FindKeyword(name, id, instance)) {
        VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Info, "Parameter %s not dumped, failed to find EObjectId", name);
        return STATUS_SUCCESS;
    }
    CCommand* command = m_list.GetCommandInstance(id, instance);
    if (command == nullptr || !command->IsNvCandidate()) {
        VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Info, "Parameter %s not dumped, command is not serializeable", name);
        return STATUS_SUCCESS;
    }
    const std::uint8_t data_type = command->GetDataType();
    std::uint8_t expected = type;
    const std::uint8_t element_code = ElementCodeOf(data_type, expected);
    if (!TypesMatch(element_code, type)) {
        Report(CmdStatus::UnknownFault, name, nullptr, 0, "Types are not compatible");
        return CmdStatus::UnknownFault;
    }
    if (length == 0) {
        return STATUS_SUCCESS;
    }
    if (type == ParamType::String && value[length - 1] != 0) {
        VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Error, "Invalid byte count for %s", name);
        ReportStatus(CmdStatus::InvalidData, name, nullptr, 0);
        return CmdStatus::InvalidData;
    }
    EStatus status = STATUS_SUCCESS;
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    if (LoadIsNumericArray(data_type)) {
        const std::uint8_t e = SizeOfType(type);
        if (e == 0 || length % e != 0) {
            VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Error,
                    "Failed to restore objectID: %d  total data length(%d) not divisible by element length(%d) ", id,
                    static_cast<int>(length), e);
            return STATUS_SUCCESS;
        }
        const std::uint32_t n = length / e;
        if (command->GetIndexRange(first, last) != STATUS_SUCCESS || static_cast<std::uint32_t>(last) - first + 1 != n) {
            VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Error,
                    "Failed to restore objectID: %d  keyword index range(%d - %d) and saved element count(%d) do not "
                    "match ",
                    id, first, last, static_cast<int>(n));
            return STATUS_SUCCESS;
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            status = DumpLine(*command, name, type, value + i * e, e, true, static_cast<std::uint16_t>(first + i));
            if (status != STATUS_SUCCESS) {
                VRX_LOG(LOAD_LOG_PATH, Log::Thread, Log::Error, "Error restoring array, ObjectID: %d.  EStatus: %d ", id,
                        static_cast<int>(status));
                return STATUS_SUCCESS;
            }
        }
        return STATUS_SUCCESS;
    }
    if (data_type == DataType::ArrayText && command->GetIndexRange(first, last) == STATUS_SUCCESS) {
        std::uint32_t offset = 0;
        for (std::uint32_t index = first; index <= last && offset < length && status == STATUS_SUCCESS; ++index) {
            const std::uint8_t* piece = value + offset;
            const auto piece_length = static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(piece))) + 1;
            status = DumpLine(*command, name, type, piece, piece_length, true, static_cast<std::uint16_t>(index));
            offset += piece_length;
        }
    } else {
        status = DumpLine(*command, name, type, value, length, false, 0);
    }
    if (status != STATUS_SUCCESS) {
        ReportRecord(status, name, type, length, value);
    }
    return status;
}

}  // namespace NvParameters
