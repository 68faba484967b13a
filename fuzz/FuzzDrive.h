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

// Runs the process in a fresh temporary folder (SD folder, host files), made
// once; returns its path.
const char* WorkingDirectory();

}  // namespace FuzzDrive
