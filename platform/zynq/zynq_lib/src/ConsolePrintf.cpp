#include "ConsolePrintf.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr int LINE_LIMIT = 254;

}  // namespace

int ConsolePrintf(const char* format, ...)
{
    if (format == nullptr) {
        return -1;
    }
    char text[LINE_LIMIT + 2];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, LINE_LIMIT, format, args);
    va_end(args);
    if (length < 0 || length >= LINE_LIMIT) {
        return -1;
    }
    int result = length;
    if (length > 0 && text[length - 1] == '\n') {
        text[length - 1] = '\r';
        text[length] = '\n';
        text[length + 1] = '\0';
        ++result;
    }
    // No console is connected: the text goes nowhere.
    return result;
}
