// The printer of the EtherCAT slave information document (ECAT.PRINTESI).
// The document generator does not exist yet: printing answers status 1 and
// writes nothing, never a made-up document.
#pragma once

#include "CmdStatus.h"
#include "EStatus.h"

class CCharBuf;

class CGenerateEsi
{
public:
    EStatus Print(CCharBuf& /*output*/) { return CmdStatus::UnknownFault; }
};
