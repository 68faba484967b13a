// The manufacturer objects of a drive that belong to the drive as a whole:
// the drive status word and the groups of the position feedbacks, gantry,
// action table, user integers, capture and compare channels, emulated
// encoder outputs, PLL mode, brakes, connector modes and block models, after
// the common device objects. Almost every object reads and writes a keyword.
#pragma once

#include <cstdint>
#include <optional>

#include "CCommonDeviceObjects.h"

class CCommand;
class CCommandList;
class CDigitalIoManager;
class CSystemInfo;

namespace CanOpen {

class CAxisScaling;
class CObjectDictionary;

class CDriveObjects
{
public:
    static constexpr std::uint16_t INDEX_DRIVE_STATUS = 0x3001;
    static constexpr std::uint16_t INDEX_GANTRY = 0x300E;
    static constexpr std::uint16_t INDEX_PLL_MODE = 0x300F;
    static constexpr std::uint16_t INDEX_BRAKES = 0x3012;
    static constexpr std::uint16_t INDEX_CONNECTORS = 0x3015;
    static constexpr std::uint16_t INDEX_BLOCK_MODELS = 0x30E0;
    static constexpr std::uint16_t INDEX_FEEDBACK = 0x3500;
    static constexpr std::uint16_t INDEX_FEEDBACK_FAULTS = 0x3510;
    static constexpr std::uint16_t INDEX_ACTION_TABLE = 0x3900;
    static constexpr std::uint16_t INDEX_ACTION_RUNNING = 0x390A;
    static constexpr std::uint16_t INDEX_USER_INTEGERS = 0x4100;
    static constexpr std::uint16_t INDEX_CAPTURE = 0x4400;
    static constexpr std::uint16_t INDEX_COMPARE = 0x4500;
    static constexpr std::uint16_t INDEX_ENCODER_OUTPUT = 0x4600;
    // Keyword ids the status word reads.
    static constexpr std::uint16_t ID_FB_FAULTBITS = 400;
    static constexpr std::uint16_t ID_AXIS_FAULTED = 1288;
    static constexpr std::uint16_t ID_PLL_MODE = 436;

    // `digital_io` may be null (test set-ups): the common device objects
    // are then left out.
    CDriveObjects(CSystemInfo& system_info, CDigitalIoManager* digital_io);
    CDriveObjects(const CDriveObjects&) = delete;
    CDriveObjects& operator=(const CDriveObjects&) = delete;

    // The common device objects, then every group in its fixed order. The
    // keywords are found in the command handler (else in `list`); a bound
    // instance that is not registered is an assertion.
    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list);
    // Recomputes the drive status word (feedback fault bits 0-4, axis 1
    // faulted bit 16, axis 2 faulted bit 17). Fieldbus cycle.
    void UpdateDriveStatus();
    std::uint32_t GetDriveStatus() const { return m_drive_status; }

    void SetAxisScaling(CAxisScaling* scaling) { m_axis1_scaling = scaling; }
    void SetCommandHandler(CCommandList& handler) { m_command_handler = &handler; }
    CCommandList* GetCommandHandler() const { return m_command_handler; }

    // The module ident of a connector for the feedback groups (0 for a
    // connector without a module): the modular device profile's connector
    // modules.
    static std::uint32_t ModuleIdent(std::uint8_t connector);

private:
    // The registered keyword at (id, instance), or an assertion.
    CCommand& Keyword(std::uint16_t id, std::uint16_t instance) const;
    // The keyword at (id, instance) when it is registered and available.
    CCommand* AvailableKeyword(std::uint16_t id, std::uint16_t instance) const;

    void CreateDriveStatusObjects(CObjectDictionary& dictionary);
    void CreateFeedbackObjects(CObjectDictionary& dictionary);
    void CreateGantryObjects(CObjectDictionary& dictionary);
    void CreateActionTableObjects(CObjectDictionary& dictionary);
    void CreateUserIntegerObjects(CObjectDictionary& dictionary);
    void CreateCaptureObjects(CObjectDictionary& dictionary);
    void CreateCompareObjects(CObjectDictionary& dictionary);
    void CreateEncoderOutputObjects(CObjectDictionary& dictionary);
    void CreatePllModeObjects(CObjectDictionary& dictionary);
    void CreateBrakeObjects(CObjectDictionary& dictionary);
    void CreateConnectorObjects(CObjectDictionary& dictionary);
    void CreateBlockModelObjects(CObjectDictionary& dictionary);

    CAxisScaling* m_axis1_scaling = nullptr;
    std::uint32_t m_drive_status = 0;
    CSystemInfo& m_system_info;
    CCommandList* m_command_handler = nullptr;
    // The list objects are being created from (set during CreateObjects).
    CCommandList* m_list = nullptr;
    std::optional<CCommonDeviceObjects> m_common;
};

}  // namespace CanOpen
