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
    // The display's step once the drive's threads run (runs on main).
    virtual void InitializeAfterThreadsStart() = 0;

    // Shows the Maintainer access code of the user manager; an empty text
    // takes it off the display. Runs on service_thread.
    virtual void ShowAccessCode(const char* code) = 0;
    // True when a code shown here reaches a person who can type it back. The
    // user manager refuses every answer to a code that no one could read.
    virtual bool ShowsAccessCode() const = 0;
};

}  // namespace Display
