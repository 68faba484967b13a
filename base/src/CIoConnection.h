// The per-axis choice of the digital input or DIO that serves as hardware
// enable, home switch and hardware limit switches: the selections, their
// keywords and the configuration conflicts when a selected channel cannot
// serve as an input.
#pragma once

#include <array>
#include <cstdint>

#include "CCommand.h"
#include "EStatus.h"

class CCommandList;
class CDigitalIo;
class CDigitalIoManager;
class IAxisManager;

class CIoConnection
{
public:
    struct SourceSelection
    {
        CDigitalIoManager* manager = nullptr;
        std::uint8_t source = 0;          // 0 none, n DINn, 100 + n DIOn
        std::uint8_t default_source = 0;  // the keyword's default
        CDigitalIo* channel = nullptr;    // resolved by an accepted write
    };

    static constexpr std::size_t AXES = 2;

    CIoConnection() = default;
    CIoConnection(const CIoConnection&) = delete;
    CIoConnection& operator=(const CIoConnection&) = delete;

    // Takes both managers; hardware enable defaults to DIN3 on axis 1 and
    // DIN4 on axis 2.
    void Attach(CDigitalIoManager& digital_io, IAxisManager& axes);
    void RegisterCommands(CCommandList& list);

    static EStatus SetSource(SourceSelection& selection, std::uint8_t value);
    static bool HasConfigConflict(const SourceSelection& selection);
    static CConfigConflictReasons GetConfigConflictReasons(const SourceSelection& selection);

    const SourceSelection& GetHardwareEnable(std::size_t index) const { return m_hardware_enable.at(index); }

    // The digital input that reports the power stage's I/O supply: none
    // until one is selected (no keyword selects it on this drive). The
    // supply counts as missing while a selected input reads 0.
    EStatus SetPowerStageReadyInput(std::uint8_t source) { return SetSource(m_power_stage_ready, source); }
    bool IsPowerStageReadyInputLow() const;

private:
    std::array<SourceSelection, AXES> m_hardware_enable{};
    std::array<SourceSelection, AXES> m_home_switch{};
    std::array<SourceSelection, AXES> m_positive_limit{};
    std::array<SourceSelection, AXES> m_negative_limit{};
    SourceSelection m_power_stage_ready{};
    CDigitalIoManager* m_digital_io = nullptr;
    IAxisManager* m_axes = nullptr;
};
