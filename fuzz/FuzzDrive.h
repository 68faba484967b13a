// A drive core for the fuzz targets: built, described as a two-axis drive
// and with every keyword registered, but without the service thread or the
// telnet server. Lines run on the caller's thread, so a fuzz input drives the
// interpreter directly and nothing else touches the drive meanwhile.
#pragma once

#include <string_view>

class CDriveCore;
class CCharBuf;

namespace FuzzDrive {

// The one drive of the process, made on first use and kept until exit.
CDriveCore& Get();

// Executes one keyword line on the telnet channel; the reply goes to `reply`.
void ExecuteLine(std::string_view line, CCharBuf& reply);

// Runs the process in a fresh temporary folder, made once and removed at
// exit, with the SD card folder inside it; returns its path.
const char* WorkingDirectory();

// Empties the SD card folder, so files written by one input neither slow
// down nor change the next.
void ClearSdCard();

}  // namespace FuzzDrive
