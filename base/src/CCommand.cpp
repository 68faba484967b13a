#include "CCommand.h"

#include <array>
#include <cstring>

#include "CCharBuf.h"
#include "Log.h"

namespace {

constexpr const char* COMMAND_LOG_PATH = "base/src/CCommand";

const std::shared_ptr<CGetCommandData>& NullGetter()
{
    static const std::shared_ptr<CGetCommandData> getter = std::make_shared<CGetCommandDataNull>();
    return getter;
}

const std::shared_ptr<CSetCommandData>& NullSetter()
{
    static const std::shared_ptr<CSetCommandData> setter = std::make_shared<CSetCommandDataNull>();
    return setter;
}

const std::shared_ptr<CCheckBlockedStatusFunction>& NullBlockedCheck()
{
    static const std::shared_ptr<CCheckBlockedStatusFunction> check =
        std::make_shared<CCheckBlockedStatusFunctionNull>();
    return check;
}

}  // namespace

CCommand::CCommand()
    : m_getter(NullGetter()), m_setter(NullSetter()), m_background_write([] {}), m_blocked(NullBlockedCheck())
{
}

CCommand::CCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance, std::uint64_t flags_low,
                   std::uint32_t flags_high, std::uint8_t fieldbus_type)
    : CCommand()
{
    m_flags = JoinFlags(flags_low, flags_high);
    m_fieldbus_type = fieldbus_type;
    SetIdentity(id, name_pattern, instance);
}

CCommand::~CCommand() = default;

void CCommand::SetIdentity(std::uint16_t id, const char* name_pattern, std::uint16_t instance)
{
    m_id = id;
    m_instance = instance;
    if (name_pattern != nullptr && name_pattern[0] != '\0') {
        m_name = ExpandName(name_pattern, instance);
    }
}

std::string CCommand::ExpandName(const char* pattern, std::uint16_t instance)
{
    VRX_ASSERT_AT(pattern != nullptr && pattern[0] != '\0', ASSERT_PATH, __LINE__);
    std::string name(pattern);
    const std::size_t hash = name.find('#');
    if (hash != std::string::npos) {
        name.replace(hash, 1, std::to_string(instance));
    }
    return name;
}

void CCommand::SetName(const char* pattern) { m_name = ExpandName(pattern, m_instance); }

// ---- virtual operations ----

EStatus CCommand::RunAction(std::uint32_t requester, std::uint32_t a, std::uint32_t b)
{
    if (!m_action) {
        return CmdStatus::InvalidAccess;
    }
    return m_action->Run(static_cast<std::uint16_t>(requester), a, b);
}

EStatus CCommand::RunElementAction(std::uint32_t index, std::uint32_t requester, std::uint32_t a, std::uint32_t b)
{
    if (!m_action) {
        return CmdStatus::InvalidAccess;
    }
    return m_action->RunElement(static_cast<std::uint16_t>(index), static_cast<std::uint16_t>(requester), a, b);
}

EStatus CCommand::WriteDirect(std::uint32_t /*argument*/, const std::uint64_t* value)
{
    VRX_ASSERT_AT(value != nullptr, ASSERT_PATH, __LINE__);
    const EStatus status = m_setter->SetValue(*value);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    return AfterDirectWrite();
}

EStatus CCommand::WriteDirectFrom(const std::uint64_t& value)
{
    m_setter->SetValueRef(value);
    return AfterDirectWrite();
}

EStatus CCommand::AfterDirectWrite()
{
    if (m_observer) {
        std::uint64_t value = 0;
        if (m_getter->Get(value) == STATUS_SUCCESS) {
            NotifyObserver(value, 0);
        }
    }
    if (m_write_callback_arg != nullptr && m_write_callback) {
        return m_write_callback(m_write_callback_arg);
    }
    return STATUS_SUCCESS;
}

EStatus CCommand::ReadDirect(std::uint64_t& result) { return m_getter->Get(result); }

EStatus CCommand::WriteElementDirect(std::uint16_t index, std::uint64_t value)
{
    return m_setter->SetElement(index, value);
}

EStatus CCommand::ReadElementDirect(std::uint16_t index, std::uint64_t& result)
{
    return m_getter->GetElement(index, result);
}

std::uint64_t CCommand::GetMin()
{
    std::uint64_t value = 0;
    (void)GetMinValue(value);
    return value;
}

std::uint64_t CCommand::GetMax()
{
    std::uint64_t value = 0;
    (void)GetMaxValue(value);
    return value;
}

EStatus CCommand::ToInternal(std::uint64_t user, std::uint64_t* internal)
{
    *internal = user;
    return STATUS_SUCCESS;
}

EStatus CCommand::ToInternal(std::int32_t user, double* internal)
{
    *internal = static_cast<double>(user);
    return STATUS_SUCCESS;
}

EStatus CCommand::ToInternal(std::int64_t user, std::int64_t* internal)
{
    *internal = user;
    return STATUS_SUCCESS;
}

EStatus CCommand::ToUser(std::uint64_t internal, std::uint64_t* user)
{
    *user = internal;
    return STATUS_SUCCESS;
}

EStatus CCommand::ToUser(double internal, std::int32_t* user)
{
    // Truncation toward zero, kept inside the 32-bit range.
    if (!(internal == internal)) {
        *user = 0;
    } else if (internal >= 2147483647.0) {
        *user = INT32_MAX;
    } else if (internal <= -2147483648.0) {
        *user = INT32_MIN;
    } else {
        *user = static_cast<std::int32_t>(internal);
    }
    return STATUS_SUCCESS;
}

EStatus CCommand::ToUser(std::int64_t internal, std::int64_t* user)
{
    *user = internal;
    return STATUS_SUCCESS;
}

EStatus CCommand::GetScaleFactor(double* factor)
{
    const auto converter = GetConverter();
    if (!converter) {
        return CmdStatus::UnknownDataType;
    }
    return converter->GetScaleFactor(factor);
}

// ---- request builders ----

namespace {

CCommandRequest MakeRequest(std::uint16_t id, std::uint8_t operation, std::uintptr_t argument)
{
    CCommandRequest request;
    request.id = id;
    request.operation = operation;
    request.argument = argument;
    request.requester = CmdRequester::Interpreter;
    return request;
}

}  // namespace

EStatus CCommand::GetValue(std::uint64_t& result, std::uintptr_t argument)
{
    CCommandRequest request = MakeRequest(m_id, CmdOperation::Read, argument);
    const EStatus status = Execute(request);
    result = request.value;
    return status;
}

EStatus CCommand::SetValue(std::uint64_t value, std::uintptr_t argument, std::uint16_t requester,
                           std::uint64_t value2, std::uint8_t flag)
{
    CCommandRequest request = MakeRequest(m_id, CmdOperation::Write, argument);
    request.value = value;
    request.requester = requester;
    request.value2 = value2;
    request.flag = flag;
    return Execute(request);
}

EStatus CCommand::GetRawValue(std::uint64_t& value, std::uintptr_t argument)
{
    CCommandRequest request = MakeRequest(m_id, CmdOperation::ReadInternal, argument);
    request.value = value & 0xFFFFFFFFULL;
    const EStatus status = Execute(request);
    value = request.value;
    return status;
}

EStatus CCommand::SetRawValue(std::uint64_t value, std::uintptr_t argument, std::uint16_t requester,
                              std::uint64_t value2)
{
    CCommandRequest request = MakeRequest(m_id, CmdOperation::WriteInternal, argument);
    request.value = value;
    request.requester = requester;
    request.value2 = value2;
    return Execute(request);
}

EStatus CCommand::GetMinValue(std::uint64_t& result, std::uintptr_t argument)
{
    CCommandRequest request = MakeRequest(m_id, CmdOperation::Minimum, argument);
    const EStatus status = Execute(request);
    result = request.value;
    return status;
}

EStatus CCommand::GetMaxValue(std::uint64_t& result, std::uintptr_t argument)
{
    CCommandRequest request = MakeRequest(m_id, CmdOperation::Maximum, argument);
    const EStatus status = Execute(request);
    result = request.value;
    return status;
}

EStatus CCommand::GetDefaultValue(std::uint64_t& result, std::uintptr_t argument)
{
    CCommandRequest request = MakeRequest(m_id, CmdOperation::Default, argument);
    const EStatus status = Execute(request);
    result = request.value;
    return status;
}

EStatus CCommand::GetArrayData(std::uint32_t& count, const void*& address)
{
    CCommandRequest request = MakeRequest(m_id, CmdOperation::ArrayData, 0);
    const EStatus status = Execute(request);
    count = request.GetListCount();
    address = request.GetListAddress();
    return status;
}

EStatus CCommand::PrintInfo(CCharBuf* output)
{
    if ((m_flags & ATT_INFO) == 0) {
        return CmdStatus::UnknownFault;
    }
    CCommandRequest request = MakeRequest(m_id, CmdOperation::Read, 0);
    request.output = output;
    return Execute(request);
}

// ---- attributes ----

bool CCommand::IsNvCandidate() const
{
    constexpr std::uint64_t excluded = ATT_HIDDEN | ATT_NOT_SAVED | ATT_NOLIST | ATT_MAINTAINER;
    // A read-only keyword is saved only where it kept NV when the motor
    // auto-set locked it: a value taken from the motor memory while auto-set
    // is off, which no start takes again.
    const bool read_only = (m_flags & ATT_READONLY) != 0 && (m_flags & ATT_AUTOSET) == 0;
    return (m_flags & ATT_NV) != 0 && (m_flags & excluded) == 0 && !read_only;
}

EStatus CCommand::GetListedValue(std::uint64_t& result) { return GetValue(result, 0); }

void CCommand::SetReadOnly()
{
    AddFlags(ATT_READONLY);
    m_flags &= ~ATT_NV;
}

void CCommand::DetermineDataType()
{
    const std::uint64_t f = m_flags;
    const bool is_signed = (f & ATT_SIGNED) != 0;
    auto by_width = [&](std::uint8_t s8, std::uint8_t u8, std::uint8_t s16, std::uint8_t u16, std::uint8_t s32,
                        std::uint8_t u32, std::uint8_t s64, std::uint8_t u64) -> std::uint8_t {
        if ((f & ATT_INT8) != 0) {
            return is_signed ? s8 : u8;
        }
        if ((f & ATT_INT16) != 0) {
            return is_signed ? s16 : u16;
        }
        if ((f & ATT_INT32) != 0) {
            return is_signed ? s32 : u32;
        }
        if ((f & ATT_INT64) != 0) {
            return is_signed ? s64 : u64;
        }
        return DataType::None;
    };

    std::uint8_t code = DataType::None;
    if ((f & ATT_STRING) != 0) {
        code = (f & ATT_ARRAY) != 0 ? DataType::ArrayText : DataType::Text;
    } else if ((f & ATT_IPADDRESS) != 0) {
        code = DataType::IpAddress;
    } else if ((f & ATT_ARRAY) != 0) {
        code = (f & ATT_DOUBLE_IEEE) != 0
                   ? DataType::ArrayDouble
                   : by_width(DataType::ArrayS8, DataType::ArrayU8, DataType::ArrayS16, DataType::ArrayU16,
                              DataType::ArrayS32, DataType::ArrayU32, DataType::ArrayS64, DataType::ArrayU64);
    } else if ((f & ATT_FLOAT_IEEE) != 0) {
        code = DataType::Float;
    } else if ((f & ATT_DOUBLE_IEEE) != 0) {
        code = DataType::Double;
    } else {
        code = by_width(DataType::S8, DataType::U8, DataType::S16, DataType::U16, DataType::S32, DataType::U32,
                        DataType::S64, DataType::U64);
        if (code == DataType::None && is_signed && (f & ATT_NV) != 0) {
            VRX_LOG(COMMAND_LOG_PATH, Log::Thread, Log::Error, "Invalid data type specified for NV parametered");
        }
    }
    if (code != DataType::None) {
        m_data_type = code;
    }
}

// ---- texts ----

const char* CCommand::GetUnits() const
{
    if (m_dynamic_units) {
        const char* text = m_dynamic_units();
        return text != nullptr ? text : "";
    }
    return m_units;
}

const char* CCommand::GetElementLabel(std::uint16_t index) const
{
    if (index >= m_element_labels.size() || m_element_labels[index] == nullptr) {
        return "";
    }
    return m_element_labels[index];
}

void CCommand::SetEnumDescriptions(const EnumDescription* table)
{
    m_enum_descriptions = table;
    m_flags |= ATT_ENUM;
}

void CCommand::UpdateEnumText(std::uint64_t value)
{
    if ((m_flags & ATT_ENUM) != 0 && m_enum_descriptions != nullptr) {
        m_enum_text = GetEnumDescription(*m_enum_descriptions, static_cast<std::int16_t>(value & 0xFFFFU));
    }
}

EStatus CCommand::WriteEnumList(const CCommandRequest& request) const
{
    if ((m_flags & ATT_ENUM) == 0 || m_enum_descriptions == nullptr || request.output == nullptr) {
        return STATUS_SUCCESS;
    }
    CCharBuf& out = *request.output;
    CCharBuf::CNumberFormatGuard decimal(out, CCharBuf::kModeDecimal);
    std::size_t written = 0;
    for (const auto& [key, text] : m_enum_descriptions->values) {
        if (written == 255) {
            break;  // a description table holds at most 255 entries
        }
        if (written != 0) {
            out << ", ";
        }
        out << static_cast<std::int32_t>(key) << " (" << text << ")";
        ++written;
    }
    return STATUS_SUCCESS;
}

// ---- policies and hooks ----

void CCommand::SetGetter(std::shared_ptr<CGetCommandData> getter)
{
    m_getter = getter ? std::move(getter) : NullGetter();
}

void CCommand::SetSetter(std::shared_ptr<CSetCommandData> setter)
{
    m_setter = setter ? std::move(setter) : NullSetter();
}

void CCommand::SetWriteCallback(WriteCallback function, void* argument)
{
    m_write_callback = std::move(function);
    m_write_callback_arg = m_write_callback ? (argument != nullptr ? argument : static_cast<void*>(this)) : nullptr;
}

void CCommand::SetBackgroundWriteNotification(std::function<void()> function)
{
    m_background_write = function ? std::move(function) : [] {};
}

void CCommand::SetDataObserver(std::shared_ptr<CCommandDataObserver> observer)
{
    VRX_ASSERT_AT(!m_observer, ASSERT_PATH, __LINE__);
    m_observer = std::move(observer);
}

void CCommand::SetCheckBlockedStatusFunction(std::shared_ptr<CCheckBlockedStatusFunction> check)
{
    m_blocked = check ? std::move(check) : NullBlockedCheck();
}

void CCommand::NotifyObserver(std::uint64_t value, std::uint16_t index) const
{
    if (m_observer) {
        m_observer->OnDataWritten(MakeObjectData(value, m_data_type), CIndex(index));
    }
}

bool CCommand::ReadFastAccessValue(std::uint64_t& result) const
{
    if (m_fast_access == nullptr) {
        return false;
    }
    std::uint64_t raw = 0;
    bool narrow = true;
    switch (m_data_type) {
    case DataType::S8:
    case DataType::U8: {
        std::uint8_t v = 0;
        std::memcpy(&v, m_fast_access, sizeof v);
        raw = v;
        break;
    }
    case DataType::S16:
    case DataType::U16: {
        std::uint16_t v = 0;
        std::memcpy(&v, m_fast_access, sizeof v);
        raw = v;
        break;
    }
    case DataType::S32:
    case DataType::U32: {
        std::uint32_t v = 0;
        std::memcpy(&v, m_fast_access, sizeof v);
        raw = v;
        break;
    }
    case DataType::S64:
    case DataType::U64:
    case DataType::Double:
        std::memcpy(&raw, m_fast_access, sizeof raw);
        narrow = false;
        break;
    default:
        return false;
    }
    raw >>= m_bit_shift;
    raw &= narrow ? (m_bit_mask & 0xFFFFFFFFULL) : m_bit_mask;
    result = raw;
    return true;
}

void CCommand::SetupObserverFunction(void* target, std::uint8_t code, void* argument, WriteCallback after_write)
{
    if (!m_observer) {
        return;
    }
    std::function<void(void*)> callback;
    if (after_write) {
        callback = [function = std::move(after_write)](void* arg) { (void)function(arg); };
    }
    m_observer->AddTarget(target, code, std::move(callback), argument);
    if (m_fast_access == nullptr) {
        return;
    }
    UObjectData data{};
    data.u64 = 0;
    switch (m_data_type) {
    case DataType::S8: std::memcpy(&data.s8, m_fast_access, 1); break;
    case DataType::U8: std::memcpy(&data.u8, m_fast_access, 1); break;
    case DataType::S16:
    case DataType::U16: std::memcpy(&data.u16, m_fast_access, 2); break;
    case DataType::S32:
    case DataType::U32:
    case DataType::Float: std::memcpy(&data.u32, m_fast_access, 4); break;
    case DataType::S64:
    case DataType::U64:
    case DataType::Double: std::memcpy(&data.u64, m_fast_access, 8); break;
    case DataType::ArrayS64:
    case DataType::ArrayDouble:
    case DataType::ArrayS8:
    case DataType::ArrayU8:
    case DataType::ArrayS16:
    case DataType::ArrayU16:
    case DataType::ArrayS32:
    case DataType::ArrayU32:
    case DataType::ArrayU64: {
        // An array keyword's cells start with its element 0, never with the
        // address of its storage.
        std::uint64_t element = 0;
        if (!m_getter || m_getter->GetElement(0, element) != STATUS_SUCCESS) {
            return;
        }
        data = MakeObjectData(element, m_data_type);
        break;
    }
    default: return;
    }
    m_observer->OnDataWritten(data, CIndex(0));
}

EStatus CCommand::WriteSteps(const CCommandRequest& request, bool element_write)
{
    const EStatus status = m_setter->Set(request);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (m_observer) {
        std::uint64_t value = 0;
        const std::uint16_t index = element_write ? request.GetIndex() : 0;
        const EStatus read = element_write ? m_getter->GetElement(index, value) : m_getter->Get(value);
        if (read == STATUS_SUCCESS) {
            NotifyObserver(value, index);
        }
    }
    if (HasWriteCallback()) {
        (void)m_write_callback(m_write_callback_arg);
    }
    return STATUS_SUCCESS;
}
