// The front-panel display as the drive core drives it through start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "EStatus.h"

class CCommandList;

namespace Display {

class CDisplay
{
public:
    virtual ~CDisplay() = default;
    // Registers the display's keywords with the core's service keywords.
    virtual void RegisterCommands(CCommandList& list) = 0;
    // The channel numbers of the digital inputs, outputs and DIOs, handed
    // over once the channels exist; a list is none when the board
    // description built no channels.
    using NumberList = std::shared_ptr<const std::vector<std::uint8_t>>;
    virtual void SetIoLists(NumberList inputs, NumberList outputs, NumberList dios) = 0;
    virtual EStatus InitializeBeforeThreadsStart(std::uint8_t display_type) = 0;
};

}  // namespace Display
