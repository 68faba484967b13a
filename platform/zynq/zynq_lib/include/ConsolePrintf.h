// The debug console output. The console is not connected in the offline
// drive: the text is formatted and dropped, and its length still returned.
#pragma once

// Formats at most 253 characters; a text ending in LF gets CR LF. Answers the
// length (counting an added CR), or -1 for a null format, a formatting error
// or a text of 254 characters or more.
int ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
