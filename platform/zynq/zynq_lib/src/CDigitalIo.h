// One digital input, output or bidirectional channel of an FPGA digital-I/O
// block: it keeps an image of the channel's FPGA configuration register and
// writes only the register parts it owns, and it places the channel in the
// output-source words of its manager.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CFpgaDigitalIO.h"
#include "CId.h"
#include "CNotifier.h"
#include "EStatus.h"

class CDigitalIoManager;

class CDigitalIo
{
public:
    // Who drives an output.
    enum OutputSource : std::uint8_t
    {
        SOURCE_USER = 0,
        SOURCE_ACTION = 1,
        SOURCE_FIELDBUS = 2,
        SOURCE_SEQUENCER = 3,
        SOURCE_FPGA_BY_ID = 4,
        SOURCE_5 = 5,
        SOURCE_FPGA_SIGNAL = 6,
        SOURCE_DIRECT = 100,
    };
    enum InputInversion : std::uint8_t
    {
        INVERSION_OFF = 0,
        INVERSION_ON = 1,
    };
    using Termination = std::uint8_t;

    // Register parts a channel may own alone.
    static constexpr std::uint32_t INPUT_PART = 0x4027;
    static constexpr std::uint32_t OUTPUT_PART = 0x1F20C0;
    static constexpr std::uint32_t TERMINATION_PART = 0x4000;

    // `type`: the kind of the description item (SDigitalIoConfig::TYPE_...).
    CDigitalIo(std::uint8_t id, std::uint8_t type, std::uint8_t bit, std::uint32_t cfg, std::uint32_t hw_types,
               std::uint8_t connector_id, const CFpgaDigitalIO& fpga, CDigitalIoManager& manager);
    virtual ~CDigitalIo() = default;
    CDigitalIo(const CDigitalIo&) = delete;
    CDigitalIo& operator=(const CDigitalIo&) = delete;

    void SetConfig(std::uint32_t word);
    EStatus SetDirection(std::uint8_t direction);
    EStatus SetInversion(std::uint8_t inversion);
    EStatus SetFilter(std::uint8_t filter);
    EStatus SetOutputSource(std::uint8_t source);
    std::uint8_t GetDefaultOutputSource() const;
    void SetUserState(bool state);
    bool GetUserState() const;
    EStatus SetActionState(bool state);
    EStatus SetSourceId(std::uint8_t id);
    EStatus SetTermination(Termination termination);
    void SetDrivenState(bool state);
    bool GetState() const;
    void WriteConfig();
    void WriteInitialConfig();
    // Ownership flags from the value's bytes, lowest first: whole register,
    // input part, output part, termination part.
    void SetOwnership(std::uint32_t ownership);
    void Reapply();
    // Direct access to the channel's FPGA register, whatever the channel
    // owns: the connectors set a pin's direction, termination and loopback
    // bits this way, reading the register for the bits they keep (0 when the
    // read fails, as a merge in WriteConfig takes it).
    std::uint32_t ReadRegister() const;
    void WriteRegister(std::uint32_t value);
    // The pin's FPGA source (register bits 16 to 20) through the block's pin
    // selector, whatever the channel owns: the connectors route a pin to a
    // feedback or encoder signal this way.
    void SelectPinSource(std::uint8_t source);

    std::uint8_t GetType() const { return m_type; }
    std::uint32_t GetNumber() const { return m_number; }
    std::uint8_t GetBit() const { return m_bit; }
    std::uint32_t GetMask() const { return m_mask; }
    std::uint32_t GetCfg() const { return m_cfg; }
    std::uint8_t GetSource() const { return m_source; }
    std::uint8_t GetDirection() const { return m_direction; }
    std::uint8_t GetInversion() const { return m_inversion; }
    std::uint8_t GetFilter() const { return m_filter; }
    Termination GetTermination() const { return m_termination; }
    std::uint8_t GetTerminationInversion() const { return m_termination_inversion; }
    std::uint8_t GetSourceId() const { return m_source_id; }
    std::uint8_t GetConnectorId() const { return m_connector_id; }
    void SetConnectorId(std::uint8_t id) { m_connector_id = id; }
    // The connector's name, its number (its mode keyword is "X" + name +
    // ".MODE"), and whether the connector is in GPIO mode (GPIO mode until a
    // connector description says otherwise).
    std::string GetConnectorName() const { return std::to_string(m_connector_id); }
    bool IsConnectorInGpioMode() const { return m_connector_gpio_mode; }
    void SetConnectorGpioMode(bool gpio) { m_connector_gpio_mode = gpio; }
    std::uint32_t GetImage() const { return m_image; }
    const std::vector<Termination>& GetAllowedTerminations() const { return m_allowed_terminations; }
    const std::vector<std::uint8_t>& GetSources() const { return m_sources; }
    const std::vector<std::uint8_t>& GetSourcesWithDirect() const { return m_sources_with_direct; }
    // Told the channel number when an output's source changes (one place).
    CNotifier<CId, 1>& GetOutputSourceNotifier() { return m_source_notifier; }

    // In-use conditions of the channel's keywords.
    bool OwnsWholeRegister() const { return m_own_whole != 0; }
    bool InputSettingsInUse() const { return m_own_input != 0 && m_direction == 0; }
    bool OutputSettingsInUse() const { return m_own_output != 0 && m_direction == 1; }
    bool UserStateInUse() const { return OutputSettingsInUse() && m_source == SOURCE_USER; }
    bool SourceIdInUse() const { return OutputSettingsInUse() && m_source == SOURCE_FPGA_BY_ID; }
    bool TerminationInUse() const { return m_own_input != 0 || m_own_termination != 0; }

private:
    void UpdateDriveMask();
    void ApplyInversionBit();
    void ApplyFilterBits();
    void LeaveSourceMasks();

    std::uint8_t m_type;
    std::uint32_t m_number;
    std::uint8_t m_bit;
    std::uint32_t m_mask;
    CFpgaDigitalIO m_fpga;
    std::uint32_t m_cfg;
    std::uint8_t m_source = 0;
    std::uint8_t m_direction = 0;
    std::uint8_t m_inversion = 0;
    std::uint8_t m_filter = 0;
    std::vector<Termination> m_allowed_terminations;
    std::uint8_t m_termination_inversion = 0;
    Termination m_termination = 0;
    std::uint32_t m_image;
    std::uint8_t m_source_id = 0;
    std::uint8_t m_own_whole = 1;
    std::uint8_t m_own_input = 1;
    std::uint8_t m_own_output = 1;
    std::uint8_t m_own_termination = 1;
    CDigitalIoManager& m_manager;
    std::vector<std::uint8_t> m_sources;
    std::vector<std::uint8_t> m_sources_with_direct;
    CNotifier<CId, 1> m_source_notifier;
    bool m_connector_gpio_mode = true;
    std::uint8_t m_connector_id;
};
