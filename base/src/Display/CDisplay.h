// The front-panel display as the drive core drives it through start-up.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CCommandList;

namespace Display {

class CDisplay
{
public:
    virtual ~CDisplay() = default;
    // Registers the display's keywords with the core's service keywords.
    virtual void RegisterCommands(CCommandList& list) = 0;
    virtual EStatus InitializeBeforeThreadsStart(std::uint8_t display_type) = 0;
};

}  // namespace Display
