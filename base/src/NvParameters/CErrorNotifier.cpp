#include "CErrorNotifier.h"

#include <cstdio>
#include <cstring>

#include "CCharBuf.h"
#include "CStatusMessage.h"
#include "CmdHndlDataTypes.h"
#include "Log.h"

namespace NvParameters {

namespace {

constexpr const char* ERROR_NOTIFIER_LOG_PATH = "base/src/NvParameters/CErrorNotifier";
constexpr std::size_t VALUE_TEXT_SIZE = 100;

template <typename T>
T ErrorNotifierLoad(const void* value)
{
    T result{};
    std::memcpy(&result, value, sizeof result);
    return result;
}

// The value by its data-type code into `text`; false when there is none.
bool FormatValue(const void* value, std::uint8_t type_code, char (&text)[VALUE_TEXT_SIZE])
{
    if (value == nullptr) {
        return false;
    }
    switch (type_code) {
    case DataType::S8: std::snprintf(text, sizeof text, "%d", ErrorNotifierLoad<std::int8_t>(value)); return true;
    case DataType::U8: std::snprintf(text, sizeof text, "%d", ErrorNotifierLoad<std::uint8_t>(value)); return true;
    case DataType::S16: std::snprintf(text, sizeof text, "%d", ErrorNotifierLoad<std::int16_t>(value)); return true;
    case DataType::U16: std::snprintf(text, sizeof text, "%d", ErrorNotifierLoad<std::uint16_t>(value)); return true;
    case DataType::S32: std::snprintf(text, sizeof text, "%d", ErrorNotifierLoad<std::int32_t>(value)); return true;
    case DataType::U32: std::snprintf(text, sizeof text, "%u", ErrorNotifierLoad<std::uint32_t>(value)); return true;
    case DataType::S64: std::snprintf(text, sizeof text, "%lld", static_cast<long long>(ErrorNotifierLoad<std::int64_t>(value))); return true;
    case DataType::U64:
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(ErrorNotifierLoad<std::uint64_t>(value)));
        return true;
    case DataType::Text: std::snprintf(text, sizeof text, "%s", static_cast<const char*>(value)); return true;
    case DataType::Float: std::snprintf(text, sizeof text, "%f", static_cast<double>(ErrorNotifierLoad<float>(value))); return true;
    case DataType::Double: std::snprintf(text, sizeof text, "%lf", ErrorNotifierLoad<double>(value)); return true;
    default: return false;
    }
}

}  // namespace

void CErrorNotifier::SetObserver(std::function<void(ErrorNotification::Value)> observer)
{
    DeleteAllObservers();
    AppendObserver(new CCustomisedObserverStdFunction(std::move(observer)));
}

void CErrorNotifier::Report(EStatus status, const char* name, const void* value, std::uint8_t type_code,
                            const char* text)
{
    if (name == nullptr) {
        VRX_LOG(ERROR_NOTIFIER_LOG_PATH, Log::Thread, Log::Error, "Name is null");
        return;
    }
    const char* status_text = text != nullptr ? text : "";
    char value_text[VALUE_TEXT_SIZE] = {};
    const bool has_value = FormatValue(value, type_code, value_text) && value_text[0] != '\0';
    if (has_value) {
        VRX_LOG(ERROR_NOTIFIER_LOG_PATH, Log::Thread, Log::Error, "(%s %s) %s Error: [%d] %s", name, value_text, m_operation,
                static_cast<int>(status), status_text);
    } else {
        VRX_LOG(ERROR_NOTIFIER_LOG_PATH, Log::Thread, Log::Error, "(%s) %s Error: [%d] %s", name, m_operation,
                static_cast<int>(status), status_text);
    }
    if (m_reply != nullptr) {
        CCharBuf::CNumberFormatGuard decimal(*m_reply, CCharBuf::kModeDecimal);
        *m_reply << "(" << name;
        if (has_value) {
            *m_reply << " " << value_text;
        }
        *m_reply << ") " << m_operation << " Error: [" << static_cast<std::uint32_t>(status) << "] " << status_text
                 << "\r\n";
    }
    Notify(ErrorNotification::KeywordFailed);
}

void CErrorNotifier::ReportStatus(EStatus status, const char* name, const void* value, std::uint8_t type_code)
{
    Report(status, name, value, type_code, CStatusMessage::GetText(status));
}

}  // namespace NvParameters
