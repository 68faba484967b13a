#include "CFlashDriverFactory.h"

#include <cstdint>

#include "CFlashDriver3ByteCommands.h"
#include "CFlashDriver4ByteCommands.h"
#include "CMutex.h"
#include "CQSpi.h"
#include "CQSpiFake.h"
#include "Log.h"

namespace {

constexpr const char* FLASH_DRIVER_FACTORY_LOG_PATH = "platform/zynq/zynq_lib/src/CFlashDriverFactory";

// Reads the capacity code of the identification; false when it cannot be read.
bool LearnCapacity(CQSpi& controller, std::uint32_t& capacity_code)
{
    CFlashDriver3ByteCommands probe(controller, 0);
    std::uint32_t id = 0;
    EStatus status;
    {
        vrx::CMutexLock lock(controller.GetLock());
        status = probe.ReadId(id);
    }
    if (status != 0) {
        VRX_LOG(FLASH_DRIVER_FACTORY_LOG_PATH, Log::Thread, Log::Error, "LearnCapacity Error %d", static_cast<int>(status));
        return false;
    }
    capacity_code = (id >> 16) & 0xFF;
    return true;
}

}  // namespace

std::unique_ptr<CFlashDriver> CFlashDriverFactory::CreateFlashDriver(CQSpi& controller)
{
    std::unique_ptr<CFlashDriver> driver;
    std::uint32_t capacity_code = 0;
    if (!controller.IsFailed(CQSpiFlashDriver::CHIP_SELECT) && LearnCapacity(controller, capacity_code)) {
        switch (capacity_code) {
        case 22:
            driver = std::make_unique<CFlashDriver3ByteCommands>(controller, 0x400000);
            break;
        case 23:
            driver = std::make_unique<CFlashDriver3ByteCommands>(controller, 0x800000);
            break;
        case 24:
            driver = std::make_unique<CFlashDriver3ByteCommands>(controller, 0x1000000);
            break;
        case 25:
            driver = std::make_unique<CFlashDriver4ByteCommands>(controller, 0x2000000);
            break;
        default:
            VRX_LOG(FLASH_DRIVER_FACTORY_LOG_PATH, Log::Thread, Log::Error, "Unknown capacity %d", static_cast<int>(capacity_code));
            break;
        }
    }
    if (!driver) {
        VRX_LOG(FLASH_DRIVER_FACTORY_LOG_PATH, Log::Thread, Log::Error, "CreateFlashDriver - null pointer returned");
    }
    return driver;
}

std::shared_ptr<IBlockDevice> CFlashDriverFactory::CreateSimulatedFlash()
{
    struct SSimulatedFlash
    {
        std::unique_ptr<CQSpiFake> flash;
        std::unique_ptr<CFlashDriver> driver;  // declared last: goes before its flash
    };
    auto simulated = std::make_shared<SSimulatedFlash>();
    simulated->flash = std::make_unique<CQSpiFake>(CQSpiFake::CAPACITY_32MIB);
    if (simulated->flash->Initialize() != 0) {
        return nullptr;
    }
    simulated->driver = CreateFlashDriver(*simulated->flash);
    if (!simulated->driver) {
        return nullptr;
    }
    IBlockDevice* device = simulated->driver.get();
    return std::shared_ptr<IBlockDevice>(std::move(simulated), device);
}
