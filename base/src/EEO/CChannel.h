// One emulated-encoder engine: it turns a position source of the drive (a
// feedback or an axis position) into encoder signals on its connector. The
// channel keeps the settings, programs the engine's registers when its
// connector is in encoder-output mode and the drive is operational, and
// publishes the EEO#.* keywords.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "CEEOCfgGroup.h"
#include "CFeedbackCfgGroup.h"
#include "CFpgaControlModule.h"
#include "CFpgaEEO.h"
#include "CUnits.h"
#include "EStatus.h"
#include "OperationalNotifier.h"

class CCommand;
class CCommandList;
class CFpgaGeneralPurposeDouble;
class CSmartFeedbackAdapter;
class IAxisManager;
class IFeedbackManager;

namespace EEO {

// Position source -> address of its 64-bit position: 1-5 the feedbacks,
// 10 + a and 20 + a the positions of axis a.
std::map<std::uint8_t, const std::int64_t*>& PositionSources();
// Stores the two positions of axis a (0 to 2); 1 for a larger a.
EStatus RegisterAxisSources(const std::int64_t* position, const std::int64_t* second, std::uint16_t axis);

class CChannel
{
public:
    enum Status : std::uint8_t
    {
        Disabled = 0,
        Operational = 1,
        ConfigurationConflict = 10,
        Faulted = 11
    };

    // Channels 1 and 2 are the engines of the control board's FPGA, 3 and 4
    // those of the first and second smart feedback adapter (`adapter`).
    // `feedback_list`: the board's feedbacks with their connectors.
    CChannel(const SEeoConfig& item, CFpgaGeneralPurposeDouble& bus, IAxisManager& axes, IFeedbackManager& feedbacks,
             const CFeedbackCfgGroup& feedback_list, CSmartFeedbackAdapter* adapter = nullptr);
    virtual ~CChannel();
    CChannel(const CChannel&) = delete;
    CChannel& operator=(const CChannel&) = delete;

    std::uint8_t GetId() const { return m_id; }
    CSmartFeedbackAdapter* GetAdapter() const { return m_adapter; }
    // The EEO#.* keywords, then the connector's X#.MODE and X#.EEOLOOPBACK
    // observers. Runs on main at start-up.
    void RegisterCommands(CCommandList& list);

    // 0 clears the source; 1 for a source that is not registered.
    EStatus SetSource(std::uint8_t source);
    std::uint8_t GetSource() const { return m_source; }
    // Programs (true) or stops (false) the engine; 287 without a source.
    EStatus Configure(bool enable);
    // Disable and enable again, while the connector is enabled and the drive
    // operational.
    void Reconfigure();
    // The connector's mode changed (runs on service_thread).
    void SetConnectorEnabled(bool enabled);
    bool IsConnectorEnabled() const { return m_connector_enabled != 0; }
    bool IsEnabled() const { return m_enabled != 0; }
    Status GetStatus() const { return m_status; }
    // The channel's monitoring result (1 operational, 10 conflict, 11
    // faulted); nothing in this program monitors a running engine.
    void SetStatus(Status status) { m_status = status; }
    std::uint8_t GetFaultAxisMask() const { return m_fault_axis_mask; }
    bool HasPinPoutConflict() const;
    std::int64_t GetScaledSourceValue() const { return m_scaled_source_value; }

    // (pulse width in µs - 0.08) / 0.04, truncated.
    static std::uint32_t PulseWidthCode(double microseconds);
    // Mode code, 0x10 direction 1, 0x20 Z mode 1, 0x40 enable.
    static std::uint32_t ControlWord(std::uint8_t mode, std::uint8_t direction, std::uint8_t z_mode);

    // The settings (the keywords' setters).
    void SetMode(std::uint8_t mode) { Store(m_mode, mode); }
    void SetDirection(std::uint8_t direction) { Store(m_direction, direction); }
    void SetLines(std::uint32_t lines) { Store(m_lines, lines); }
    void SetPulseWidth(double width) { Store(m_pulse_width, width); }
    void SetZMode(std::uint8_t mode) { Store(m_z_mode, mode); }
    void SetZOffset(std::uint32_t offset) { Store(m_z_offset, offset); }
    void SetZPosition(std::int64_t position) { Store(m_z_position, position); }
    void SetPin(std::uint32_t value) { m_pin = value; }
    void SetPout(std::uint32_t value) { m_pout = value; }

private:
    template <typename T>
    void Store(T& field, T value)
    {
        field = value;
        Reconfigure();
    }
    void OnOperational(bool operational);
    EStatus Fail(const char* format, EStatus status);

    std::uint8_t m_operational_seen = 0;
    std::uint8_t m_id;
    SEeoConfig m_item;
    CSmartFeedbackAdapter* m_adapter;
    std::unique_ptr<CFpgaModule> m_window;
    CFpgaEEO m_engine;
    std::uint8_t m_enabled = 0;
    std::uint8_t m_source = 0;
    std::uint8_t m_mode = 0;
    std::uint8_t m_direction = 0;
    std::uint32_t m_lines = 1024;
    double m_pulse_width = 4.08;
    std::uint8_t m_z_mode = 0;
    std::uint32_t m_z_offset = 0;
    std::int64_t m_z_position = 0;
    std::string m_connector_mode_name;
    const std::int64_t* m_source_position = nullptr;
    // The engine's slot in the FPGA's cyclic encoder-output data (by id:
    // 8, 10, 96, 112), where the cyclic step puts the scaled source value.
    std::uint32_t m_cyclic_eeo_index;
    std::uint8_t m_connector_enabled = 0;
    IAxisManager& m_axes;
    IFeedbackManager& m_feedbacks;
    CCommand* m_z_offset_command = nullptr;
    CCommand* m_z_position_command = nullptr;
    std::int64_t m_scaled_source_value = 0;
    std::uint32_t m_pin = 1;
    std::uint32_t m_pout = 1;
    std::uint32_t m_remainder = 0;
    std::uint32_t m_last_source_low = 0;
    std::uint16_t m_feedback_number = 1;
    CUnits m_units;
    const CUnits* m_source_units = nullptr;
    Status m_status = Disabled;
    std::uint8_t m_fault_axis_mask = 0;
    std::uint8_t m_reconfiguring = 0;
    // The connectors of the feedbacks 1 to 5 (index = feedback number).
    std::uint8_t m_feedback_connectors[6] = {};
    COperationalNotifier::CObserver* m_operational_observer = nullptr;
};

}  // namespace EEO
