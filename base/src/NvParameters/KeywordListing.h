// One keyword of the NV listing as text lines: the prefix, the name, a blank
// and the value in user units, then CR LF; arrays as one line per element.
#pragma once

#include "EStatus.h"

class CCharBuf;
class CCommand;

namespace NvParameters {

// 59 for a data type that cannot be listed; a failing read returns its status.
EStatus WriteKeywordListing(CCommand& command, const char* name, CCharBuf& buffer, const char* prefix);

}  // namespace NvParameters
