// Builds the flash driver of the control board's QSPI flash: reads the
// device identification and picks the three- or four-byte address commands.
#pragma once

#include <memory>

class CFlashDriver;
class CQSpi;
class IBlockDevice;

class CFlashDriverFactory
{
public:
    // The driver for the device behind the controller; null when the
    // controller has failed or the capacity is not known (logged).
    static std::unique_ptr<CFlashDriver> CreateFlashDriver(CQSpi& controller);
    // A simulated 32 MiB QSPI flash and its driver as one device, which keeps
    // the flash alive (the maker of CFlashRecordManager::AttachSimulatedFlash);
    // null when the flash or the driver cannot be made.
    static std::shared_ptr<IBlockDevice> CreateSimulatedFlash();
};
