// The manufacturer objects that every device of the family carries, drive or
// central power supply: firmware, DRV settings, the digital and analog I/O
// and PWM outputs, regeneration, bus voltage, fault history, the CANopen
// settings, SD logging, the log source, IP and Modbus. Built into the drive
// objects of the drive profile and into the power-supply profile; each owner
// calls CreateObjects once while the stack builds its dictionary.
#pragma once

#include <cstdint>
#include <memory>

#include "CId.h"

class CCommandList;
class CDigitalIoManager;
class CSystemInfo;

namespace CanOpen {

class CObjectDictionary;

class CCommonDeviceObjects
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/canopen/src/CCommonDeviceObjects";
    static constexpr std::int32_t LINE_ANALOG_INPUT_NUMBER = 392;
    static constexpr std::int32_t LINE_ANALOG_OUTPUT_NUMBER = 432;

    // Connector code of the X23 option connector (X22's is its connector's;
    // their module identifiers are the modular device profile's).
    static constexpr std::uint8_t CONNECTOR_X23 = 23;

    // Indices of the groups (n is the I/O or PWM number).
    static constexpr std::uint16_t INDEX_FIRMWARE = 0x2F00;
    static constexpr std::uint16_t INDEX_DRV = 0x3000;
    static constexpr std::uint16_t INDEX_REGEN = 0x3007;
    static constexpr std::uint16_t INDEX_VBUS = 0x300A;
    static constexpr std::uint16_t INDEX_CANOPEN = 0x300B;
    static constexpr std::uint16_t INDEX_FAULT_NUMBERS = 0x300C;
    static constexpr std::uint16_t INDEX_FAULT_TIMES = 0x300D;
    static constexpr std::uint16_t INDEX_SD = 0x3010;
    static constexpr std::uint16_t INDEX_LOG = 0x3011;
    static constexpr std::uint16_t INDEX_IP = 0x3013;
    static constexpr std::uint16_t INDEX_MODBUS = 0x3014;
    static constexpr std::uint16_t INDEX_INPUT_STATES = 0x3580;
    static constexpr std::uint16_t INDEX_INPUT_BASE = 0x358F;
    static constexpr std::uint16_t INDEX_OUTPUT_STATES = 0x3600;
    static constexpr std::uint16_t INDEX_OUTPUT_CONTROL = 0x3601;
    static constexpr std::uint16_t INDEX_OUTPUT_BASE = 0x3609;
    static constexpr std::uint16_t INDEX_DIO_STATES = 0x3680;
    static constexpr std::uint16_t INDEX_DIO_BASE = 0x3689;
    static constexpr std::uint16_t INDEX_ANALOG_INPUT_BASE = 0x377F;
    static constexpr std::uint16_t INDEX_ANALOG_OUTPUT_BASE = 0x37FF;
    static constexpr std::uint16_t INDEX_PWM_BASE = 0x38EF;

    // The keywords shown in the display texts; both are optional.
    static constexpr std::uint16_t ID_DISPLAY_MONITOR_LABEL = 257;
    static constexpr std::uint16_t ID_DISPLAY_MONITOR_VALUE = 258;

    // Runs on main while the owner is built.
    CCommonDeviceObjects(CSystemInfo& system_info, CDigitalIoManager& digital_io);
    CCommonDeviceObjects(const CCommonDeviceObjects&) = delete;
    CCommonDeviceObjects& operator=(const CCommonDeviceObjects&) = delete;
    // Observers left with the outputs do nothing afterwards.
    virtual ~CCommonDeviceObjects();

    // Every group, in the fixed order; a missing keyword instance or an
    // unusable I/O number stops start-up with an assertion. Runs on the
    // thread that builds the stack.
    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list);

    // The texts of "Firmware version" and "Drive HW serial number"; run on
    // the thread that serves the SDO read.
    const char* GetFirmwareVersionText() const;
    const char* GetSerialNumberText() const;

    // The setter of "Output mask": outputs whose bit is newly set go to the
    // fieldbus source, outputs whose bit is newly clear to the user source;
    // bits of no output are kept. Runs on the thread that serves the SDO
    // write; never fails.
    void SetOutputMask(std::uint32_t mask);
    std::uint32_t GetOutputMask() const { return m_output_mask; }
    // Observer of every digital output's source: keeps the output's mask bit
    // equal to "under fieldbus control". Runs on the thread that changed the
    // source (service_thread for a keyword write). An id above 255 is an
    // assertion; an id of no output changes nothing.
    void OnOutputSourceChanged(CId output);

private:
    void CreateFirmwareObjects(CObjectDictionary& dictionary, CCommandList& list);
    void CreateDrvObjects(CObjectDictionary& dictionary, CCommandList& list);
    void CreateDigitalInputObjects(CObjectDictionary& dictionary, CCommandList& list);
    void CreateDigitalOutputObjects(CObjectDictionary& dictionary, CCommandList& list);
    void CreateDigitalIoObjects(CObjectDictionary& dictionary, CCommandList& list);
    void CreateAnalogInputObjects(CObjectDictionary& dictionary, CCommandList& list);
    void CreateAnalogOutputObjects(CObjectDictionary& dictionary, CCommandList& list);
    void CreateRegenObjects(CObjectDictionary& dictionary, CCommandList& list);
    void CreateCanOpenObjects(CObjectDictionary& dictionary, CCommandList& list);
    void CreateBusVoltageObjects(CObjectDictionary& dictionary, CCommandList& list);
    void CreateFaultHistoryObjects(CObjectDictionary& dictionary, CCommandList& list);
    void CreateSdCardObjects(CObjectDictionary& dictionary, CCommandList& list);
    void CreateLogObjects(CObjectDictionary& dictionary, CCommandList& list);
    void CreateIpObjects(CObjectDictionary& dictionary, CCommandList& list);
    void CreateModbusObjects(CObjectDictionary& dictionary, CCommandList& list);
    void CreatePwmObjects(CObjectDictionary& dictionary, CCommandList& list);

    std::uint8_t GetDeviceKind() const;

    CSystemInfo& m_system_info;
    CDigitalIoManager& m_digital_io;
    std::uint32_t m_output_mask = 0;
    // Shared with the output-source observers; cleared by the destructor.
    std::shared_ptr<CCommonDeviceObjects*> m_alive;
};

}  // namespace CanOpen
