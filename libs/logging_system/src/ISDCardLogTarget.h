// What the SD-card log reader needs of the SD-card manager: append one text
// to the current log file (or close it when SD-card logging is off), and
// close the log file.
#pragma once

#include "EStatus.h"

class ISDCardLogTarget
{
public:
    virtual ~ISDCardLogTarget() = default;
    // `text` is NUL-terminated, at most 255 characters.
    virtual void AppendLogText(const char* text) = 0;
    virtual EStatus CloseLogFile() = 0;
};
