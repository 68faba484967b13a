// What the owner of a feedback connector calls on it: set its pins up and
// register its keywords. The smart feedback adapter owns its connector 41
// through this; the connectors themselves (base floor) implement it, since
// they work on the feedback channels and digital I/O above this floor.
#pragma once

#include "EStatus.h"

class CCommandList;

class IConnector
{
public:
    virtual ~IConnector() = default;
    // Configures the pins; 1 (logged) when something is missing.
    virtual EStatus Initialize() = 0;
    virtual void RegisterCommands(CCommandList& list) = 0;
};
