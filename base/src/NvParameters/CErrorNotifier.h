// The shared error report of the NV load, save and reset: a keyword that
// fails becomes a log line, a line in the reply of the keyword that started
// the operation, and a notification of the one observer (the NV manager).
#pragma once

#include <cstdint>
#include <functional>

#include "CNotifier.h"
#include "EStatus.h"

class CCharBuf;

namespace NvParameters {

namespace ErrorNotification {
enum Value : std::uint8_t
{
    KeywordFailed = 0
};
}  // namespace ErrorNotification

class CErrorNotifier : public CNotifier<ErrorNotification::Value, 1>
{
public:
    // `operation` is "Load", "Save" or "Reset"; `reply` may be null.
    CErrorNotifier(const char* operation, CCharBuf* reply) : m_operation(operation), m_reply(reply) {}

    // Attaches the one observer; it runs on the thread of the operation.
    void SetObserver(std::function<void(ErrorNotification::Value)> observer);

    // Logs "(name value) operation Error: [status] text", writes the same
    // line into the reply (when there is one) and notifies the observer.
    // `value` points to a value of the data-type code (1 to 8 integers of
    // their width, 9 a text, 13 float, 14 double); null or another code
    // prints no value.
    void Report(EStatus status, const char* name, const void* value, std::uint8_t type_code, const char* text);
    // Report with the status text of the status.
    void ReportStatus(EStatus status, const char* name, const void* value, std::uint8_t type_code);

    const char* GetOperation() const { return m_operation; }
    CCharBuf* GetReply() const { return m_reply; }

private:
    const char* m_operation;
    CCharBuf* m_reply;
};

}  // namespace NvParameters
