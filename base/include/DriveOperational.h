// The process-wide drive-operational flag: false until the drive core has
// finished starting operation. The core sets it as the last start-up step
// and clears it when a new core is constructed.
#pragma once

#include <cstddef>
#include <cstdint>

bool IsDriveOperational();
void SetDriveOperational(bool operational);

// The drive's two fallback-mode flags (a drive started from its fallback
// image runs restricted). Nothing in this program sets them at start-up.
bool IsDriveInFallbackMode();
void SetDriveFallbackMode(std::size_t which, bool set);

// The process-wide simulation flag, set with the drive core's simulation
// mode (simulated hardware readings at start-up).
bool IsDriveSimulated();
void SetDriveSimulated(bool simulated);

// The process-wide drive fault word: fault-source-1 bits raised outside the
// axes (the drive core's fault collection reports them to every axis), and
// the flash-error flag, which that collection turns into the internal
// firmware error (0x40) once. Both are cleared when a new core is
// constructed; nothing in this program raises them at run time.
std::uint32_t GetDriveFaultWord();
void RaiseDriveFaultBits(std::uint32_t bits);
void SetFlashErrorFlag();
// Answers the flash-error flag and clears it.
bool TakeFlashErrorFlag();
void ResetDriveFaults();

// The process-wide drive warning word: warning-source-1 bits raised outside
// the axes (bit value 4: the flash directory was repaired at start-up). The
// drive core's fault collection reports them with every axis's warnings;
// cleared with the fault word when a new core is constructed.
std::uint32_t GetDriveWarningWord();
void RaiseDriveWarningBits(std::uint32_t bits);
