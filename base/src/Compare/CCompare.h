// The owner of the drive's compare channels (at most two): creates them on
// the general-purpose bus, keeps their source feed records in the compare
// data table for the cyclic update and re-applies their position sources
// after feedback and axis changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Compare/CCompareChannel.h"

class CCommandList;
class CFpgaCyclicDouble;
class CFpgaGeneralPurposeDouble;
class IAxisManager;
class IFeedbackManager;

struct CCompareDataTable
{
    CFpgaCyclicDouble* cyclic = nullptr;
    std::vector<CCompareSourceFeed*> feeds;
};

class CCompare
{
public:
    static constexpr std::uint8_t MAX_CHANNELS = 2;

    explicit CCompare(IAxisManager* axes = nullptr) : m_axes(axes) {}
    CCompare(const CCompare&) = delete;
    CCompare& operator=(const CCompare&) = delete;

    void SetAxisManager(IAxisManager* axes) { m_axes = axes; }
    // Replaces the channels with `count` (at most 2) new ones. Runs on main
    // at start-up, after the axes and feedbacks exist.
    void Initialize(CFpgaGeneralPurposeDouble& bus, CFpgaCyclicDouble* cyclic, std::uint8_t count,
                    IFeedbackManager& feedbacks);
    // The keywords of every channel.
    void RegisterCommands(CCommandList& list);
    // A feedback's user parameters changed: with bit 16 of the mask every
    // channel applies its source again. Runs on the thread that changes
    // them (service_thread).
    void OnFeedbackChanged(std::uint64_t mask);
    // After an axis position change (a new position-loop feedback, a restored
    // homing offset): the axis position is brought up to date and every
    // channel applies its source again. Runs on service_thread (and main at
    // start-up).
    void RefreshSources(std::uint16_t axis_id);
    // The keywords were reset to their defaults (DRV.RSTVAR, the reset that
    // begins a load of the drive's NV files): every setpoint of every
    // channel disarmed, as at start. Runs on the thread of the reset.
    void OnParametersReset();
    // A parameter load (or reset) ended: every channel settles the
    // setpoints the load wrote (CCompareChannel::SettleLoadedSetpoints).
    // Runs on the thread of the load.
    void OnParameterLoadEnded();

    // The channel count as keyword 65 reads it.
    const std::uint8_t& GetCountCell() const { return m_count; }
    std::uint8_t GetCount() const { return m_count; }
    CCompareChannel* GetChannel(std::uint16_t number) const
    {
        return number >= 1 && number <= m_channels.size() ? m_channels[number - 1U].get() : nullptr;
    }
    CCompareDataTable* GetDataTable() const { return m_table.get(); }

private:
    void ReapplySources(std::uint32_t line);

    IAxisManager* m_axes;
    std::unique_ptr<CCompareDataTable> m_table;
    std::vector<std::unique_ptr<CCompareChannel>> m_channels;
    std::uint8_t m_count = 0;
};
