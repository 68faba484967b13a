// The data recorder: up to N keywords or memory cells (its channels) recorded
// into one sample buffer, with an optional trigger channel, configured and
// read back through keywords named after a prefix ("REC", or the inertia
// measurement's "AXIS#.INERTIA"). Nothing samples in this build: the recorder
// holds the configuration, arming, state and retrieval logic and the data
// layout a sampler fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory_resource>
#include <string>
#include <vector>

#include "CCommand.h"
#include "CCommandDataAddress.h"

class CCharBuf;
class CCommandList;
namespace UserMgmt {
class CDriveUserManager;
}

class CRecorder
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/CRecorder.cpp";
    // Keyword ids (the same for every instance).
    static constexpr std::uint16_t ID_ACTIVE = 685;
    static constexpr std::uint16_t ID_CH_BASE = 685;  // + channel number
    static constexpr std::uint16_t ID_CHINFO = 698;
    static constexpr std::uint16_t ID_DONE = 700;
    static constexpr std::uint16_t ID_FEATURESEN = 701;
    static constexpr std::uint16_t ID_GAP = 702;
    static constexpr std::uint16_t ID_NUMPOINTS = 704;
    static constexpr std::uint16_t ID_OFF = 705;
    static constexpr std::uint16_t ID_RETRIEVE = 706;
    static constexpr std::uint16_t ID_RETRIEVEDATA = 707;
    static constexpr std::uint16_t ID_RETRIEVEFRMT = 708;
    static constexpr std::uint16_t ID_RETRIEVEHDR = 709;
    static constexpr std::uint16_t ID_RETRIEVESIZE = 711;
    static constexpr std::uint16_t ID_RETRIEVETIMESTAMP = 712;
    static constexpr std::uint16_t ID_STOPTYPE = 714;
    static constexpr std::uint16_t ID_TRIG = 715;
    static constexpr std::uint16_t ID_TRIGMASK = 716;
    static constexpr std::uint16_t ID_TRIGPARAM = 717;
    static constexpr std::uint16_t ID_TRIGPOS = 718;
    static constexpr std::uint16_t ID_TRIGSLOPE = 719;
    static constexpr std::uint16_t ID_TRIGTYPE = 720;
    static constexpr std::uint16_t ID_TRIGVAL = 721;

    static constexpr std::uint32_t POINTS_WITHOUT_FEATURES = 10000;
    // Point counts are 16-bit in the writers and in REC.RETRIEVEDATA: the
    // limit never goes beyond.
    static constexpr std::uint32_t POINT_LIMIT_MAX = 65535;
    static constexpr std::size_t MAX_CHANNEL_TEXT = 80;
    static constexpr std::uint8_t BASE_CHANNELS = 6;

    enum State : std::uint8_t { IDLE = 0, ARMED = 1, RECORDING = 3, DONE = 4, OFF = 5 };
    enum TriggerType : std::uint8_t { TRIGGER_IMMEDIATE = 0, TRIGGER_EVENT = 1 };
    enum TriggerSlope : std::uint8_t { SLOPE_NEGATIVE = 0, SLOPE_POSITIVE = 1 };
    enum StopType : std::uint8_t { STOP_WHEN_DONE = 0, STOP_CONTINUOUS = 1 };
    enum RetrieveFormat : std::uint8_t { FORMAT_DECIMAL = 0, FORMAT_HEX = 1, FORMAT_COMPACT = 2 };

    struct Channel
    {
        std::uint16_t instance = 0;
        CCommand* keyword = nullptr;
        std::string name = "Empty";
        std::uint8_t* data = nullptr;
        std::uint8_t is_trigger = 0;
        std::uint8_t is_timestamp = 0;
        std::uint8_t index = 0;
    };

    struct RecordingInfo
    {
        struct DataChannel
        {
            CCommand* keyword = nullptr;
            const std::uint8_t* data = nullptr;
            std::string name;
        };
        std::uint32_t points = 0;
        std::uint32_t gap = 0;
        std::uint32_t start = 0;
        std::uint32_t samples = 0;
        std::vector<DataChannel> channels;
    };

    CRecorder(const char* prefix, std::uint16_t instance, std::pmr::memory_resource& memory, std::uint8_t channels,
              std::uint32_t buffer_size);
    ~CRecorder();
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;

    // Creates and registers the keywords; the extra flags are ORed into every
    // keyword's attributes. The user manager (may be null) decides whether a
    // numeric memory address may be bound.
    void RegisterCommands(CCommandList& list, UserMgmt::CDriveUserManager* users, std::uint64_t extra_low,
                          std::uint32_t extra_high);

    // The command-activity flag, for the interpreter to raise (runs on
    // service_thread).
    bool& GetEventFlag() { return m_event_flag; }

    // Takes the sample buffer (buffer size bytes, alignment 8) from the memory
    // resource; the owner calls it before arming.
    void AllocateBuffer();
    bool HasBuffer() const { return m_buffer != nullptr; }
    // Returns the sample buffer to the memory resource (the inertia
    // measurement holds it only while it measures).
    void ReleaseBuffer();

    EStatus SetChannel(std::uint16_t channel, CCommand* keyword, std::uint16_t instance);
    EStatus ClearChannel(std::uint16_t channel);
    // The address object a channel is bound to a memory cell with: the
    // trigger's or that of a data channel; null for any other number.
    CCommandDataAddress* GetAddressObject(std::uint16_t channel);
    std::uint32_t GetMaxPoints() const;
    EStatus Arm();
    EStatus Off();
    EStatus ConvertTriggerValue(bool from_setter);
    // Converts the trigger value again with the trigger keyword's conversion
    // in force, so that the level stands for the value TRIGVAL shows after
    // that keyword's units changed; nothing while a recording is armed or
    // running, nor when the conversion refuses the value now.
    void FollowTriggerUnits();
    EStatus GetRecordingInfo(RecordingInfo& info);
    EStatus GetRetrieveInfo(RecordingInfo& info, const std::uint32_t* start);
    // Binds the default channels; a keyword that is not registered leaves its
    // channel empty and is logged.
    void SetDefaultChannels(CCommandList& list, bool power_supply);
    void SetFeaturesEnabled(bool enabled);
    bool GetFeaturesEnabled() const { return m_features_enabled != 0; }
    void SetTimestampsOn(bool on) { m_timestamps_on = on ? 1 : 0; }

    EStatus SetGap(std::uint16_t gap);
    EStatus SetNumPoints(std::uint32_t points);
    EStatus SetTriggerPosition(std::uint8_t percent);
    EStatus SetTriggerType(std::uint8_t type);
    EStatus SetStopType(std::uint8_t type);
    EStatus SetRetrieveSize(std::uint32_t size);
    EStatus SetTriggerMask(std::uint32_t mask);
    EStatus SetTriggerValue(double value);
    EStatus SetTriggerSlope(std::uint8_t slope) { m_trigger_slope = slope; return STATUS_SUCCESS; }
    EStatus SetRetrieveFormat(std::uint8_t format) { m_retrieve_format = format; return STATUS_SUCCESS; }

    // The text writers.
    EStatus PrintChannelInfo(CCharBuf& out);
    EStatus PrintRetrieve(CCharBuf& out);
    EStatus PrintRetrieveHeader(CCharBuf& out);
    EStatus PrintRetrieveData(CCharBuf& out, std::uint16_t count, const char* const* arguments);
    // The header and points of a recording, written straight into the reply
    // buffer, which passes full pieces on to its sink as it goes; decimal
    // integers follow the buffer's current number format.
    static void WriteRecordingHeader(const RecordingInfo& info, CCharBuf& out);
    static void WriteSamples(const RecordingInfo& info, std::uint8_t format, CCharBuf& out);
    // The count that opens a REC.RETRIEVEDATA answer.
    static void WriteCount(std::uint32_t count, std::uint8_t format, CCharBuf& out);

    // The one observer of completed recordings (a second asserts). It is
    // called by the code that completes a recording, on that code's thread.
    using DataObserver = std::function<void()>;
    void AttachDataObserver(DataObserver observer);
    // Reports the recording complete to the observer.
    void NotifyRecordingComplete() const
    {
        if (m_data_observer) {
            m_data_observer();
        }
    }
    // The channel number under which SetChannel assigns the trigger source.
    std::uint16_t GetTriggerChannelNumber() const { return static_cast<std::uint16_t>(m_trigger_index + 1U); }
    std::uint16_t GetGap() const { return m_gap; }

    std::uint8_t GetState() const { return m_state; }
    std::uint32_t GetBufferSize() const { return m_buffer_size; }
    std::uint32_t GetDroppedSamples() const { return m_dropped_samples; }
    std::uint32_t GetMostSamplesInBuffer() const { return m_most_samples_in_buffer; }
    std::uint32_t GetSamplesInBuffer() const { return m_samples_in_buffer; }
    std::uint32_t GetExecuteTime() const { return m_execute_time; }
    std::uint32_t GetExecuteTimeMax() const { return m_execute_time_max; }
    std::uint32_t GetNumPoints() const { return m_points; }
    double GetTriggerValue() const { return m_trigger_value; }
    const Channel& GetChannel(std::uint16_t index) const { return m_channels.at(index); }
    std::uint8_t GetChannelCount() const { return m_channel_count; }
    // Sample width in bytes of a data-type code.
    static std::uint32_t SampleWidth(std::uint8_t type);

    // Test and sampler access: the armed layout and the ring counters.
    const Channel& GetArmedChannel(std::uint16_t index) const { return m_armed_channels.at(index); }
    std::uint8_t* Buffer() { return m_buffer; }
    void SetRecorded(std::uint32_t record_count, std::uint32_t write_position, std::uint8_t state)
    {
        m_record_count = record_count;
        m_write_position = write_position;
        m_state = state;
    }

private:
    void InitChannels();
    bool IsBusy() const { return m_state != IDLE && m_state != DONE && m_state != OFF; }
    void ClampPoints();
    void RecomputePreTrigger() { m_pre_trigger_points = m_points * m_trigger_position / 100U; }
    // Data-type codes 14 and 16 (double, double array) hold a double level.
    static bool IsDoubleTriggerType(std::uint8_t type) { return type == 14 || type == 16; }
    // The trigger value in the keyword's internal unit into the level; a
    // refused conversion leaves the level and answers its status.
    EStatus ConvertTriggerLevel(CCommand& keyword, bool is_double);
    void FillChannels(RecordingInfo& info) const;
    // No buffer: 32; stop type 0 before the done state: 22 (the info emptied).
    EStatus CheckRetrievable(RecordingInfo& info) const;

    std::string m_prefix;
    std::uint16_t m_instance;
    std::uint8_t m_channel_count;
    std::uint32_t m_buffer_size;
    std::pmr::memory_resource& m_memory;
    std::uint8_t* m_buffer = nullptr;
    std::uint8_t m_state = IDLE;
    double m_trigger_value = 0.0;
    // The command-activity flag: raised by the interpreter before every
    // keyword it runs, cleared when a recording is armed for trigger type 1.
    bool m_event_flag = false;
    std::uint8_t m_trigger_type = 0;
    std::uint32_t m_pre_trigger_points = 100;
    std::uint8_t m_trigger_position = 10;
    std::int64_t m_trigger_level = 0;
    std::uint8_t m_level_is_double = 0;
    std::uint8_t m_trigger_slope = SLOPE_POSITIVE;
    std::int64_t m_trigger_mask = 0;
    std::int64_t m_trigger_data = 0;
    std::uint16_t m_gap = 0;
    std::uint32_t m_points = 1000;
    std::vector<Channel> m_channels;
    std::uint16_t m_trigger_index = 0;
    std::uint16_t m_timestamp_index = 0;
    std::uint16_t m_armed_gap = 0;
    std::uint32_t m_armed_points = 0;
    std::vector<Channel> m_armed_channels;
    std::uint16_t m_armed_trigger_index = 0;
    std::uint16_t m_armed_timestamp_index = 0;
    std::uint8_t m_timestamps_on = 0;
    std::vector<std::unique_ptr<CCommandDataAddress>> m_address_objects;
    CCommandDataAddress m_trigger_address;
    std::uint32_t m_start_position = 0;
    std::uint32_t m_read_position = 0;
    std::uint32_t m_handed_out = 0;
    std::uint32_t m_record_count = 0;
    std::uint32_t m_samples_in_buffer = 0;
    std::uint32_t m_most_samples_in_buffer = 0;
    std::uint32_t m_write_position = 0;
    std::uint32_t m_points_to_record_after_trigger = 0;
    std::uint32_t m_armed_pre_trigger_points = 0;
    std::uint32_t m_retrieve_size = 1000;
    std::uint8_t m_stop_type = 0;
    std::uint8_t m_retrieve_format = FORMAT_HEX;
    std::uint32_t m_dropped_samples = 0;
    std::uint16_t m_sample_width_sum = 0;
    std::uint32_t m_execute_time = 0;
    std::uint32_t m_execute_time_max = 0;
    std::uint8_t m_features_enabled = 0;
    std::vector<CCommand*> m_extended_channel_keywords;
    std::vector<CCommand*> m_default_text_keywords;  // CH1..CH3 and TRIGPARAM
    DataObserver m_data_observer;
};
