// The owner of the drive's capture channels (at most 12): creates them on the
// capture module, keeps their records in the capture data table for the
// cyclic update, registers the CAP#.* keywords of the first two channels and
// the CAP.DIAG listing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CCaptureChannel.h"
#include "EStatus.h"

class CCharBuf;
class CCommandList;
class CFpgaControlModule;
class CFpgaCyclicDouble;
class IAxisManager;
class IFeedbackManager;

// The records of all channels as the cyclic update reads them.
struct CCaptureDataTable
{
    CFpgaCyclicDouble* cyclic = nullptr;
    std::uint32_t work[5] = {};
    std::vector<CCaptureChannelData*> records;
};

class CCapture
{
public:
    static constexpr std::uint8_t MAX_CHANNELS = 12;
    static constexpr std::uint8_t KEYWORD_CHANNELS = 2;

    CCapture() = default;
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;

    // Replaces the channels with `count` (at most 12) new ones; each gets its
    // preselect code 1 written. Runs on main at start-up.
    void Initialize(CFpgaControlModule& module, CFpgaCyclicDouble* cyclic, IFeedbackManager& feedbacks,
                    IAxisManager& axes, std::uint8_t count);
    // CAP#.* of channels 1 and 2 and, with any channel, CAP.DIAG.
    void RegisterCommands(CCommandList& list);
    // The CAP.DIAG text: a header and one line per channel.
    EStatus PrintDiagnostics(CCharBuf& output);

    std::uint8_t GetCount() const { return static_cast<std::uint8_t>(m_channels.size()); }
    // Channel 1..count; null for any other number.
    CCaptureChannel* GetChannel(std::uint16_t number) const
    {
        return number >= 1 && number <= m_channels.size() ? m_channels[number - 1U].get() : nullptr;
    }
    CCaptureDataTable* GetDataTable() const { return m_table.get(); }

    // After feedback f became the position-loop source of axis a: the index
    // pulse code of axis a (the X23 code for feedback 3), the trigger fields of
    // the channels that use an index pulse, every channel's source again.
    // Runs on service_thread (and main at start-up).
    void OnPositionLoopFeedback(std::uint16_t feedback_id, std::uint16_t axis_id);
    // Every channel points at its source again (a feedback's type changed).
    void ReapplySources();
    // After a parameter reset: the channels the CAP# keywords serve are
    // disarmed, as at start (a reset puts their re-arm mode back, but a
    // channel the mode armed stayed armed). A load then arms those its
    // re-arm mode arms. Runs on the thread of the reset.
    void OnParametersReset();

private:
    std::unique_ptr<CCaptureDataTable> m_table;
    std::vector<std::unique_ptr<CCaptureChannel>> m_channels;
};
