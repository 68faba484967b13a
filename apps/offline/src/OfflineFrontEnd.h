// The process entry's pieces: the command line, the channel of the offline
// control protocol (standard streams or one loopback TCP client) and the
// prompt loop.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>

// The port of "-p<port>", absent without the option. Throws std::runtime_error
// with the command-line error texts.
std::optional<std::uint16_t> ParseOfflineCommandLine(int argc, const char* const* argv);

// Parses the command line and runs the prompt loop on the chosen channel.
void RunOfflineFrontEnd(int argc, const char* const* argv);

// Prompt loop: "==>", one line, dispatch, until "exit" or the end of input.
void RunOfflineCommandLoop(std::istream& in, std::ostream& out);

// Runs the front end under the process entry's exception handling and
// returns the exit code; error texts go to `err`.
int RunOfflineMain(int argc, const char* const* argv, std::ostream& err);
