// The drive's EtherCAT slave as the rest of the firmware sees it: the
// fieldbus object the factory builds for an EtherCAT board. So far it holds
// the references its stack and controller will use, accepts every sample
// period and prints no information lines of its own.
#pragma once

#include <memory>

#include "CFieldbus.h"

namespace EtherCat {

class CEtherCat : public CFieldbus
{
public:
    static constexpr const char* CLASS_TEXT = "CEtherCAT";

    CEtherCat(CHwInterface& hw, CFieldbusAsciiBuffer& ascii_buffer, CImageLoader& image_loader,
              CDigitalIoManager* digital_io, std::unique_ptr<Safety::CSafetySystem>& safety_system);

    bool QueryAxisFlag(CId /*axis*/) override { return false; }
    EStatus PrintInfo(CCharBuf& /*output*/) override { return STATUS_SUCCESS; }
    EStatus SetCycleTime(std::uint16_t /*requester*/, std::uint32_t /*ticks*/) override { return STATUS_SUCCESS; }

    CFieldbusAsciiBuffer& GetAsciiBuffer() { return m_ascii_buffer; }
    CImageLoader& GetImageLoader() { return m_image_loader; }
    CDigitalIoManager* GetDigitalIoManager() { return m_digital_io; }
    std::unique_ptr<Safety::CSafetySystem>& GetSafetySystemSlot() { return m_safety_system; }

private:
    CFieldbusAsciiBuffer& m_ascii_buffer;
    CImageLoader& m_image_loader;
    CDigitalIoManager* m_digital_io;
    std::unique_ptr<Safety::CSafetySystem>& m_safety_system;
};

}  // namespace EtherCat
