// One keyword of the NV listing as text lines: the prefix, the name, a blank
// and the value in user units, then CR LF; arrays as one line per element.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "EStatus.h"

class CCharBuf;
class CCommand;

namespace NvParameters {

// The keyword's lines appended to `lines`; 59 for a data type that cannot be
// listed, and a failing read returns its status and appends nothing.
EStatus CollectKeywordLines(CCommand& command, const char* name, const char* prefix, std::string& lines);

// The value text a listing line gives the keyword as it holds it now, into
// `text`: without an element a scalar's value (text keywords their text);
// with one, that element of an array keyword, its own value whatever the
// keyword's element predicate says (the listing prints the default there).
// 59 for a data type that cannot be listed (or an element of a scalar, or no
// element of an array); a failing read returns its status.
EStatus FormatKeywordValue(CCommand& command, std::optional<std::uint16_t> element, std::string& text);

// As CollectKeywordLines, into the buffer. 59 for a data type that cannot be listed; a failing read returns its status
// and nothing of the keyword is written.
EStatus WriteKeywordListing(CCommand& command, const char* name, CCharBuf& buffer, const char* prefix);

}  // namespace NvParameters
