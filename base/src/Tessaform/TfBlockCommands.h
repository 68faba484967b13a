// The keywords of block parameters whose writes do more than store: a plain
// block value, a biquad parameter that recomputes the filter's coefficients,
// the matrices, set action and bandwidth of a state observer, the transition
// time of a gain table and the frequency of a moving average. They write the
// block's parameters in model memory on service_thread without a lock; the
// update marks tell the block's cyclic code that new values are there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CCommand.h"
#include "EnumDescription.h"
#include "Tessaform/CModel.h"
#include "Tessaform/CTessaformModelInfo.h"

class IAxis;

namespace Tessaform {

class CBoxcarFilter;
class CModel;

// The transition modes of a gain-table block: "GainTable Mode Description".
extern const EnumDescription GAIN_TABLE_MODE_DESCRIPTION;

// Parameter words of a gain-table block (byte offsets in its parameter
// area): table length, allocated length, busy flag, the handles of the gains
// and thresholds tables in the model, and of their re-point hooks.
struct GainTableLayout
{
    static constexpr std::size_t TABLE_LENGTH = 28;
    static constexpr std::size_t ALLOCATED_LENGTH = 32;
    static constexpr std::size_t BUSY = 36;
    static constexpr std::size_t GAINS = 40;
    static constexpr std::size_t THRESHOLDS = 44;
    static constexpr std::size_t GAINS_HOOK = 48;
    static constexpr std::size_t THRESHOLDS_HOOK = 52;
};

// Resizes the gain and threshold tables of a gain-table block of the model
// to its table length after a write of the table's size keyword: both tables
// are replaced by zeroed ones and their keywords re-pointed; nothing happens
// when the length equals the allocated one or a re-point hook is missing.
// Answers 0. Runs on service_thread (a keyword write hook).
EStatus ResizeGainTable(CModel& model, CTessaformModelInfo::BlockInfo& block);
// The size keyword's write hook over ResizeGainTable for blocks of a model
// (the hook argument is the block's BlockInfo); does nothing once the model
// is gone.
CCommand::WriteCallback MakeGainTableResizeHook(std::weak_ptr<CModel> model);

// A double value keyword over a cell: get, get raw, maximum, minimum and
// default answer; set and set raw check the limits (6 below, 4 above), store
// and do the class's work, then notify the observers and run the write hook;
// other requests answer 3.
class TfBlockValueCommand : public CCommand
{
public:
    // Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override;
    std::uint64_t GetMin() override;
    std::uint64_t GetMax() override;
    double GetDouble() override { return *m_cell; }

protected:
    TfBlockValueCommand(std::uint16_t id, const char* name, std::uint16_t instance, std::uint64_t flags_low,
                        std::uint32_t flags_high, std::uint8_t fieldbus_type, double* cell, double minimum,
                        double maximum);
    // Stores the checked value and does the class's work; a failure keeps
    // the old value and is answered.
    virtual EStatus Apply(double value);
    // A write refused before the range check (0: none).
    virtual EStatus Refusal() const { return STATUS_SUCCESS; }

    double* m_cell;
    double m_minimum;
    double m_maximum;
    double m_default;

private:
    friend class CApplySetter;
};

// A block value shown as a double (DoubleIEEE) or as a signed 64-bit integer
// truncated toward zero; no range check. The value address is its own: the
// keyword has no fast-access address, whose readers would take the double's
// bits for the integer.
class TfUserBlockCommand : public CCommand
{
public:
    TfUserBlockCommand(std::uint16_t id, const char* name, std::uint16_t instance, double* cell,
                       std::uint64_t flags_low, std::uint32_t flags_high);
    // Points the keyword at another block value.
    void SetValueAddress(double* cell) { m_cell = cell; }
    // Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override;
    EStatus ReadDirect(std::uint64_t& result) override;
    std::uint64_t GetMin() override;
    std::uint64_t GetMax() override;

private:
    bool IsInteger() const { return (GetFlags() & ATT_DOUBLE_IEEE) == 0; }
    std::uint64_t Read() const;

    double* m_cell;
};

// One biquad parameter; a write recomputes b0, b1, b2, a1, a2 by the biquad
// type and sets the update mark.
class TfBiquadBlockCommand : public TfBlockValueCommand
{
public:
    TfBiquadBlockCommand(std::uint16_t instance, const char* name, double* cell,
                         const CTessaformModelInfo::BlockInfo& info, std::uint8_t biquad_type,
                         std::uint8_t sub_sample, std::uint8_t units_type, std::uint64_t flags_low = 0,
                         std::uint32_t flags_high = 0);

protected:
    EStatus Apply(double value) override;

private:
    CTessaformModelInfo::BlockInfo m_info;
    std::uint8_t m_biquad_type;
    std::uint8_t m_sub_sample;
};

// One matrix of a state observer, an array of doubles it owns.
class TfObserverMatrixCommand : public CCommand
{
public:
    static constexpr double LIMIT = 9007199254740992.0;

    TfObserverMatrixCommand(const char* name, std::uint8_t count, std::uint64_t flags_low, std::uint32_t flags_high,
                            std::uint16_t instance);
    // Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override;
    EStatus WriteElementDirect(std::uint16_t index, std::uint64_t value) override;
    std::uint64_t GetMin() override;
    std::uint64_t GetMax() override;
    EStatus ResetToDefault() override;
    EStatus GetIndexRange(std::uint16_t& first, std::uint16_t& last) const override;

    std::vector<double>& Values() { return m_values; }
    const std::vector<double>& Values() const { return m_values; }

private:
    std::vector<double> m_values;
    double m_default = 0.0;
};

// Copies the observer's matrices C, D, B, A and IV into the block from p 32
// and sets p 24 to 1.0; refused (11) while the observer's axis is enabled.
// It lists as in use only while its axis is disabled (state 7).
class TfObserverSetCommand : public CCommand
{
public:
    TfObserverSetCommand(const char* name, const CTessaformModelInfo::BlockInfo& info, IAxis* axis,
                         TfObserverMatrixCommand& a, TfObserverMatrixCommand& b, TfObserverMatrixCommand& c,
                         TfObserverMatrixCommand& d, TfObserverMatrixCommand& iv, std::uint16_t instance);
    // Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override;
    // Copies the matrices into the block.
    void ApplyMatrices();
    // Sets the model observer up again from the matrices the keyword holds:
    // after the parameters were loaded. Runs on the thread that loads them.
    void Reapply();
    std::uint8_t Order() const;

    TfObserverMatrixCommand& m_a;
    TfObserverMatrixCommand& m_b;
    TfObserverMatrixCommand& m_c;
    TfObserverMatrixCommand& m_d;
    TfObserverMatrixCommand& m_iv;

private:
    CTessaformModelInfo::BlockInfo m_info;
    IAxis* m_axis;
};

// The bandwidth of a third-order observer: a write computes the matrices
// from it and applies them. Another order answers 3 and keeps its value.
// Refused (11) while its axis is enabled; in use only while the axis is
// disabled (state 7).
class TfObserverBandwidthCommand : public TfBlockValueCommand
{
public:
    TfObserverBandwidthCommand(std::uint16_t instance, const char* name, double* cell, std::uint64_t flags_low,
                               std::uint32_t flags_high, IAxis* axis, TfObserverSetCommand& set,
                               std::uint8_t sub_sample);

protected:
    EStatus Apply(double value) override;
    EStatus Refusal() const override;

private:
    TfObserverSetCommand& m_set;
    IAxis* m_axis;
    double m_period;
};

// The transition time of a gain table, seconds; a write sets the transition
// length in samples (p 24).
class TfGainTableTime : public TfBlockValueCommand
{
public:
    static constexpr const char* ASSERT_PATH = "base/src/Tessaform/TfGainTableTime";

    TfGainTableTime(std::uint16_t instance, const char* name, double* cell, std::uint64_t flags_low,
                    std::uint32_t flags_high, const CTessaformModelInfo::BlockInfo& info, std::uint8_t sub_sample);

protected:
    EStatus Apply(double value) override;

private:
    CTessaformModelInfo::BlockInfo m_info;
    std::int32_t m_rate;
};

// The frequency of a moving-average block: a write rounds it by the block's
// sampling frequency and hands it to the block's filter.
class MovingAvgFilterFreqCommand : public TfBlockValueCommand
{
public:
    MovingAvgFilterFreqCommand(std::uint16_t instance, const char* name, double* cell,
                               const CTessaformModelInfo::BlockInfo& info, std::uint8_t sub_sample,
                               std::weak_ptr<CBoxcarFilter> filter, std::uint64_t flags_low = 0,
                               std::uint32_t flags_high = 0);

protected:
    EStatus Apply(double value) override;

private:
    CTessaformModelInfo::BlockInfo m_info;
    std::uint8_t m_sub_sample;
    std::weak_ptr<CBoxcarFilter> m_filter;
};

}  // namespace Tessaform
