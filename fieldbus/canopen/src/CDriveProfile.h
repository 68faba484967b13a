// The CiA 402 drive profile of a drive board: the device profile of device
// kinds 2, 3 and 4. It owns the CiA 402 part of every axis and the
// drive-level objects, fans the profile operations out to them, registers
// CANOPEN.TUNESTAGEUNITS and turns the fieldbus cycle into the
// interpolation period of every axis.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "CAxisObjects.h"
#include "CDriveObjects.h"
#include "CProfile.h"

class CDigitalIoManager;
class CSystemInfo;

namespace CanOpen {

class CDriveProfile : public CProfile
{
public:
    static constexpr std::uint16_t ID_TUNESTAGEUNITS = 463;
    // The cycle-time mode that leaves the interpolation period as it is.
    static constexpr std::uint16_t CYCLE_MODE_KEEP = 2;
    // Four fixed capture channels come first in the list, then four per axis.
    static constexpr std::size_t CAPTURE_CHANNELS_FIXED = 4;
    static constexpr std::size_t CAPTURE_CHANNELS_PER_AXIS = 4;
    // The text of the out-of-range error of an unknown axis.
    static constexpr const char* TEXT_INVALID_AXIS = "invalid vector subscript";

    // `cycle_time`: the fieldbus's cycle in ticks of 62.5 us (the axis
    // context of the per-axis objects); `cycle_time_counter`: the fieldbus's
    // tick within that cycle. They are the interpolation counters of every
    // axis and must outlive the profile. `digital_io` may be null (test
    // set-ups without the common device objects).
    CDriveProfile(CSystemInfo& system_info, CDigitalIoManager* digital_io, const std::uint32_t& cycle_time,
                  std::uint32_t& cycle_time_counter);
    ~CDriveProfile() override;

    void CyclicUpdate() override;
    void BackgroundUpdate() override;
    void ResetAxisFaultReporting(CId axis) override;
    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list, SafetyContext context) override;
    void RegisterCommands(CCommandList& list) override;
    void SetCommandHandler(CCommandList& handler) override;
    void SetCycleTime(std::uint16_t mode, std::uint32_t ticks) override;
    const SEmergencyEntry* GetPendingEmergencies(bool& pending) override;
    bool IsAnyAxisOperationEnabled() override;
    void InterpolateCommands() override;
    void SetCaptureChannels(const std::vector<CCaptureChannel*>& channels) override;
    void SetEmergencyErrorCode(std::uint16_t code) override;
    // Slots 13 to 15: an axis id outside 1 to the axis count throws
    // std::out_of_range "invalid vector subscript".
    std::uint8_t GetAxisModeClass(CId axis) override;
    void OnCommandStateChanged(CId axis, std::uint32_t state) override;
    CAxisScaling* GetAxisScaling(CId axis) override;

    // CANOPEN.TUNESTAGEUNITS: a changed value is stored and the scales are
    // refreshed; an equal value changes nothing. Runs on service_thread.
    void SetToolUnits(bool value);
    bool GetToolUnits() const { return m_tool_units; }
    // Recomputes the six position-mode scalings of every axis.
    void RefreshScales();

    std::size_t GetAxisCount() const { return m_axes.size(); }
    CAxisObjects& GetAxis(CId axis) { return Axis(axis); }
    CDriveObjects& GetDriveObjects() { return m_drive_objects; }
    const std::uint32_t& GetCycleTimeReference() const { return m_cycle_time; }

private:
    // Checked lookup by position id - 1.
    CAxisObjects& Axis(CId axis);
    // Appends `entries` (at most 16, ended by code 0) at the buffer's end;
    // what does not fit waits in the carry-over for the next collection.
    void Collect(const SEmergencyEntry* entries, std::size_t& count);

    bool m_tool_units = false;
    std::vector<std::unique_ptr<CAxisObjects>> m_axes;
    CDriveObjects m_drive_objects;
    std::array<SEmergencyEntry, MAX_EMERGENCIES> m_emergencies{};
    // Entries taken from an axis that found no place in the last list.
    std::array<SEmergencyEntry, MAX_EMERGENCIES> m_carry{};
    std::size_t m_carry_count = 0;
    const std::uint32_t& m_cycle_time;
    // The fieldbus's tick within its cycle: advanced by InterpolateCommands,
    // cleared by the fieldbus at each cycle start (both in the cyclic
    // context).
    std::uint32_t& m_cycle_time_counter;
};

}  // namespace CanOpen
