// One capture channel of the capture module: it latches the position of a
// chosen position source when a chosen hardware event (an input edge, the X23
// pin, an axis index pulse, a compare output) occurs. The channel programs its
// 32-bit control register, keeps the user's trigger, preselect and source and
// interpolates the captured position and time from the samples of its record.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Capture/CCaptureChannelData.h"
#include "EStatus.h"

class CCommand;
class CCommandList;
class CControlFactoryParams;
class CFpgaControlModule;
class CUnits;
class IAxisManager;
class IFeedbackManager;

class CCaptureChannel
{
public:
    static constexpr const char* ASSERT_PATH = "CCaptureChannel";
    // The captured position of axis n is position source 10 + n.
    static constexpr std::uint8_t SOURCE_AXIS_BASE = 10;

    // Trigger values (keys of the trigger-code table).
    static constexpr std::uint8_t TRIGGER_X23 = 33;
    static constexpr std::uint8_t TRIGGER_AXIS1_ZPULSE = 41;
    static constexpr std::uint8_t TRIGGER_AXIS2_ZPULSE = 42;
    static constexpr std::uint8_t TRIGGER_COMPARE1 = 51;
    static constexpr std::uint8_t TRIGGER_COMPARE2 = 52;
    // The FPGA code of the axis index pulses.
    static constexpr std::uint8_t CODE_ZPULSE = 40;

    // Control register fields.
    static constexpr std::uint32_t CONTROL_ARM = 0x1;
    static constexpr std::uint32_t PRE_MODE_SHIFT = 2;
    static constexpr std::uint32_t EDGE_SHIFT = 4;
    static constexpr std::uint32_t TRIGGER_SHIFT = 8;
    static constexpr std::uint32_t PRE_EDGE_SHIFT = 16;
    static constexpr std::uint32_t PRESELECT_SHIFT = 20;

    // A channel on the capture module, bound to the drive's managers. Reads
    // its control register into the image.
    CCaptureChannel(std::uint16_t number, CFpgaControlModule* module, IAxisManager* axes,
                    IFeedbackManager* feedbacks);
    // A channel without module and managers (users of a channel tested on
    // their own): it keeps its fields, and a position source is only checked
    // for its value.
    explicit CCaptureChannel(std::uint16_t number) : CCaptureChannel(number, nullptr, nullptr, nullptr) {}
    virtual ~CCaptureChannel();
    CCaptureChannel(const CCaptureChannel&) = delete;
    CCaptureChannel& operator=(const CCaptureChannel&) = delete;

    std::uint16_t GetNumber() const { return m_number; }

    virtual std::uint8_t GetPreMode() const { return Field(PRE_MODE_SHIFT, 0x3); }
    // The field setters write the control register; the keywords check ranges.
    virtual EStatus SetPreMode(std::uint8_t value);
    virtual std::uint8_t GetEdge() const { return Field(EDGE_SHIFT, 0x3); }
    virtual EStatus SetEdge(std::uint8_t value);
    std::uint8_t GetPreEdge() const { return Field(PRE_EDGE_SHIFT, 0x3); }
    EStatus SetPreEdge(std::uint8_t value);
    virtual std::uint8_t GetTrigger() const { return m_trigger; }
    // 3 when the trigger has no code on this board; the value is kept only
    // after a successful register write.
    virtual EStatus SetTrigger(std::uint8_t trigger);
    std::uint8_t GetPreselect() const { return m_preselect; }
    EStatus SetPreselect(std::uint8_t trigger);
    virtual std::uint8_t GetSource() const { return m_source; }
    // 0 when unchanged; 3 when the value is not in the position-source list.
    virtual EStatus SetSource(std::uint8_t source);
    // Points the record (and CAP#.P's units) at source 1-5 or 11-12; 3 for others.
    EStatus SetPositionSource(std::uint8_t source);
    virtual bool IsArmed() const { return m_data->armed != 0; }
    // Arming a disarmed channel clears its captured flag; the armed flag is
    // stored before the register write.
    virtual EStatus SetArm(bool arm);
    virtual std::uint16_t GetCount() const { return m_data->count; }
    virtual std::uint8_t GetRearmMode() const { return m_data->rearm_mode; }
    // 0 single shot, 1 continuous, 2 continuous with automatic re-arm (arms).
    virtual void SetRearmMode(std::uint8_t mode);
    // 1 while a capture is flagged, else 0.
    virtual std::uint16_t GetState() const { return m_data->captured != 0 ? 1 : 0; }
    // The captured position in counts of the source, interpolated between the
    // two latest samples; 0 while both sample times are equal.
    virtual std::int64_t GetPosition() const;
    // The event time in nanoseconds (40 ns per FPGA tick).
    std::uint64_t GetCaptureTime() const;
    // The fieldbus time of the event; 0 while both sample times are equal.
    std::uint64_t InterpolateCaptureFieldbusTime() const;
    // 285 when reserved already; else reserves the channel for the axis:
    // continuous re-arm instead of single shot, the axis position as source,
    // CAP#.SOURCE refused to clients.
    virtual EStatus Reserve(std::uint16_t axis);
    // Gives the channel back its own source, and single shot when the
    // reservation was what changed it (a rearm mode written meanwhile stays).
    virtual void Release();
    virtual bool IsReserved() const { return m_reserved; }
    // The channel's own settings: what it runs with unless reserved, what a
    // release gives back while it is. The saves and listings take these.
    std::uint8_t GetOwnSource() const;
    // The units of a position source (1-5 a feedback, 11-12 an axis); null
    // for one the drive does not have.
    const CUnits* UnitsOfSource(std::uint8_t source) const;
    std::uint8_t GetOwnRearmMode() const;
    // The writes of CAP#.SOURCE and CAP#.REARM. Unreserved they set the
    // channel. Reserved, a parameter load or reset sets the own setting and
    // leaves the claim's; a client's source is refused (7), its rearm mode
    // taken as it is.
    EStatus WriteSourceSetting(std::uint8_t source);
    void WriteRearmSetting(std::uint8_t mode);
    // Set by the first reservation.
    bool IsEnabled() const { return m_enabled; }
    bool IsSfaSource() const { return m_data->sfa_source != 0; }
    std::uint32_t GetControlWord() const { return m_data->control; }
    CCaptureChannelData& GetData() { return *m_data; }
    // Rewrites the trigger fields from the trigger-code table (after the axis
    // index-pulse codes changed).
    EStatus RefreshTriggerCodes();

    // The CAP#.* keywords of the channel. Runs on main at start-up.
    void RegisterCommands(CCommandList& list);

    // ---- the shared tables of all channels ----
    // Trigger value -> FPGA code, from the board description: inputs 1-12 and
    // DIOs 1-6 (21-26) by their bit offsets, X23 on its connector's third
    // DIO, the index pulses of the axes, the compare outputs.
    static void BuildTriggerCodeTable(const CControlFactoryParams& board, bool x23_present, std::uint8_t axis_count);
    // The code of a trigger; a missing trigger is added with code 0.
    static std::uint8_t& TriggerCode(std::uint8_t trigger);
    static const std::map<std::uint8_t, std::uint8_t>& GetTriggerCodes() { return s_trigger_codes; }
    static std::vector<std::uint8_t>& PositionSources() { return s_position_sources; }

private:
    class CapxPCommand;

    std::uint8_t Field(std::uint32_t shift, std::uint32_t mask) const
    {
        return static_cast<std::uint8_t>((m_data->control >> shift) & mask);
    }
    EStatus WriteField(std::uint32_t shift, std::uint32_t mask, std::uint32_t value);
    EStatus WriteControl();
    bool HasZPulseConflict(std::uint8_t trigger) const;
    // A value of the position-source list.
    static bool IsPositionSource(std::uint8_t source);

    static std::map<std::uint8_t, std::uint8_t> s_trigger_codes;
    static std::vector<std::uint8_t> s_position_sources;

    // Shared by reference with the cyclic update and the capture data table.
    std::unique_ptr<CCaptureChannelData> m_data;
    IAxisManager* m_axes = nullptr;
    IFeedbackManager* m_feedbacks = nullptr;
    CCommand* m_rearm_command = nullptr;
    CCommand* m_source_command = nullptr;
    CCommand* m_position_command = nullptr;
    // The units CAP#.P converts with (null: no conversion possible).
    const CUnits* m_units = nullptr;
    std::uint8_t m_trigger = 1;
    std::uint8_t m_preselect = 2;
    std::uint8_t m_source = 0;
    // The source the channel had before the reservation, taken back at its
    // release.
    std::uint8_t m_unreserved_source = 0;
    // The reservation turned single shot into continuous, and nothing
    // wrote the rearm mode since: the release turns it back.
    bool m_rearm_by_reservation = false;
    bool m_reserved = false;
    bool m_enabled = false;
    std::uint16_t m_number;
};
