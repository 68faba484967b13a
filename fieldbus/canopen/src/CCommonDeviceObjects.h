// The manufacturer objects every device of the family carries (firmware,
// drive settings, inputs and outputs, regeneration, bus voltage, fault
// history, CANopen, SD card, log, IP and Modbus settings). For now it keeps
// the references it is built with and creates no objects.
#pragma once

#include <cstdint>

class CCommandList;
class CDigitalIoManager;
class CSystemInfo;

namespace CanOpen {

class CObjectDictionary;

class CCommonDeviceObjects
{
public:
    CCommonDeviceObjects(CSystemInfo& system_info, CDigitalIoManager& digital_io);
    virtual ~CCommonDeviceObjects();

    // Creates the groups in the dictionary (once, while the stack builds it).
    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list);

private:
    CSystemInfo& m_system_info;
    CDigitalIoManager& m_digital_io;
    std::uint32_t m_output_mask = 0;
};

}  // namespace CanOpen
