#include "CSocketNull.h"

namespace vrx_sockets {

CSocketNull& CSocketNull::Instance()
{
    static CSocketNull instance;
    return instance;
}

}  // namespace vrx_sockets
