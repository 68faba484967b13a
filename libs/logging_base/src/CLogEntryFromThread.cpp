#include "CLogEntryFromThread.h"

namespace {

void CopyText(char* target, std::size_t capacity, const char* text, std::size_t length)
{
    std::size_t i = 0;
    if (text != nullptr) {
        for (; i < length && i + 1 < capacity && text[i] != '\0'; ++i) {
            target[i] = text[i];
        }
    }
    target[i] = '\0';
}

}  // namespace

void CLogEntryFromThread::SetMessage(const char* text, std::size_t length)
{
    CopyText(m_message, MESSAGE_SIZE, text, length);
}

void CLogEntryFromThread::SetPath(const char* text, std::size_t length)
{
    CopyText(m_path, PATH_SIZE, text, length);
}
