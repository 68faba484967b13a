#include "Tessaform/TfBlockCommands.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "AssertException.h"
#include "BiquadLowPassCoefficients.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CSetCommandData.h"
#include "IAxis.h"
#include "Log.h"
#include "ModelImage.h"
#include "Tessaform/CBoxcarFilter.h"
#include "Tessaform/CModel.h"
#include "CHwInterface.h"

namespace Tessaform {

namespace {

double ReadDouble(const std::uint8_t* base, std::size_t offset)
{
    double value = 0.0;
    std::memcpy(&value, base + offset, sizeof value);
    return value;
}

void WriteDouble(std::uint8_t* base, std::size_t offset, double value)
{
    std::memcpy(base + offset, &value, sizeof value);
}

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

}  // namespace

// The write step of the value keywords: the checked value goes to Apply.
class CApplySetter : public CSetCommandData
{
public:
    explicit CApplySetter(TfBlockValueCommand& command) : m_command(command) {}
    EStatus Set(const CCommandRequest& request) override { return m_command.Apply(request.GetDouble()); }
    EStatus SetValue(std::uint64_t value) override { return m_command.Apply(std::bit_cast<double>(value)); }

private:
    TfBlockValueCommand& m_command;
};

// ---- value keywords ----

TfBlockValueCommand::TfBlockValueCommand(std::uint16_t id, const char* name, std::uint16_t instance,
                                         std::uint64_t flags_low, std::uint32_t flags_high,
                                         std::uint8_t fieldbus_type, double* cell, double minimum, double maximum)
    : CCommand(id, name, instance, flags_low, flags_high | static_cast<std::uint32_t>(ATT_DOUBLE_IEEE >> 32),
               fieldbus_type),
      m_cell(cell),
      m_minimum(minimum),
      m_maximum(maximum),
      m_default(*cell)
{
    SetGetter(std::make_shared<CGetCmdDataDirect<double>>(cell));
    SetSetter(std::make_shared<CApplySetter>(*this));
    SetFastAccessAddress(cell);
    DetermineDataType();
}

EStatus TfBlockValueCommand::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal: request.SetDouble(*m_cell); return STATUS_SUCCESS;
    case CmdOperation::Maximum: request.SetDouble(m_maximum); return STATUS_SUCCESS;
    case CmdOperation::Minimum: request.SetDouble(m_minimum); return STATUS_SUCCESS;
    case CmdOperation::Default: request.SetDouble(m_default); return STATUS_SUCCESS;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: {
        const EStatus refusal = Refusal();
        if (refusal != STATUS_SUCCESS) {
            return refusal;
        }
        const double value = request.GetDouble();
        if (value < m_minimum) {
            return CmdStatus::BelowMinimum;
        }
        if (value > m_maximum) {
            return CmdStatus::AboveMaximum;
        }
        return WriteSteps(request);
    }
    default: return CmdStatus::InvalidData;
    }
}

std::uint64_t TfBlockValueCommand::GetMin() { return Bits(m_minimum); }
std::uint64_t TfBlockValueCommand::GetMax() { return Bits(m_maximum); }

EStatus TfBlockValueCommand::Apply(double value)
{
    *m_cell = value;
    return STATUS_SUCCESS;
}

// ---- user block value ----

TfUserBlockCommand::TfUserBlockCommand(std::uint16_t id, const char* name, std::uint16_t instance, double* cell,
                                       std::uint64_t flags_low, std::uint32_t flags_high)
    : CCommand(id, name, instance, flags_low, flags_high, 0), m_cell(cell)
{
    if (IsInteger()) {
        AddFlags(ATT_SIGNED | ATT_INT64);
        SetFieldbusType(FieldbusDataType::Integer);
    } else {
        SetFieldbusType(FieldbusDataType::Real);
    }
    DetermineDataType();
}

std::uint64_t TfUserBlockCommand::Read() const
{
    if (IsInteger()) {
        const double value = *m_cell;
        // Truncation toward zero, bounded to the integer's range.
        if (std::isnan(value)) {
            return 0;
        }
        if (value >= 9223372036854775808.0) {
            return static_cast<std::uint64_t>(INT64_MAX);
        }
        if (value <= -9223372036854775808.0) {
            return static_cast<std::uint64_t>(INT64_MIN);
        }
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    }
    return Bits(*m_cell);
}

EStatus TfUserBlockCommand::ReadDirect(std::uint64_t& result)
{
    result = Read();
    return STATUS_SUCCESS;
}

std::uint64_t TfUserBlockCommand::GetMin()
{
    return IsInteger() ? static_cast<std::uint64_t>(-INT64_MAX) : Bits(-9223372036854775808.0);
}

std::uint64_t TfUserBlockCommand::GetMax()
{
    return IsInteger() ? static_cast<std::uint64_t>(INT64_MAX) : Bits(9223372036854775808.0);
}

EStatus TfUserBlockCommand::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal:
    case CmdOperation::Default: request.value = Read(); return STATUS_SUCCESS;
    case CmdOperation::Maximum: request.value = GetMax(); return STATUS_SUCCESS;
    case CmdOperation::Minimum: request.value = GetMin(); return STATUS_SUCCESS;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal:
        *m_cell = IsInteger() ? static_cast<double>(static_cast<std::int64_t>(request.value)) : request.GetDouble();
        NotifyObserver(Read(), 0);
        if (HasWriteCallback()) {
            (void)GetWriteCallback()(GetWriteCallbackArgument());
        }
        return STATUS_SUCCESS;
    default: return CmdStatus::InvalidData;
    }
}

// ---- biquad ----

namespace {

struct SUnitsLimits
{
    const char* units;
    double minimum;
    double maximum;
};

SUnitsLimits UnitsLimits(std::uint8_t units_type)
{
    switch (units_type) {
    case 5: return {" [ms]", 0.0, 5000.0};
    case 8: return {" [Hz]", 5.0, 5000.0};
    case 17: return {nullptr, 0.1, 40.0};
    case 18: return {nullptr, -5000.0, 5000.0};
    default: return {nullptr, 0.0, 0.0};
    }
}

// Parameter record of a biquad block and its set-up values.
constexpr std::size_t P_UPDATE = 8;
constexpr std::size_t P_TYPE = 16;
constexpr std::size_t P_FS = 24;
constexpr std::size_t P_B0 = 32;
constexpr std::size_t S_FIRST = 80;
constexpr std::size_t S_SECOND = 120;
constexpr std::size_t S_THIRD = 160;
constexpr std::size_t S_FOURTH = 200;
constexpr std::size_t S_FIFTH = 240;

}  // namespace

TfBiquadBlockCommand::TfBiquadBlockCommand(std::uint16_t instance, const char* name, double* cell,
                                           const CTessaformModelInfo::BlockInfo& info, std::uint8_t biquad_type,
                                           std::uint8_t sub_sample, std::uint8_t units_type,
                                           std::uint64_t flags_low, std::uint32_t flags_high)
    : TfBlockValueCommand(CCommandList::AUTOMATIC_ID, name, instance, flags_low | ATT_NV, flags_high, FieldbusDataType::Real,
                          cell, UnitsLimits(units_type).minimum, UnitsLimits(units_type).maximum),
      m_info(info),
      m_biquad_type(biquad_type),
      m_sub_sample(sub_sample)
{
    if (const char* units = UnitsLimits(units_type).units) {
        SetUnits(units);
    }
}

EStatus TfBiquadBlockCommand::Apply(double value)
{
    std::uint8_t* p = m_info.parameters;
    const std::uint8_t* s = m_info.extra;
    if (p == nullptr || s == nullptr || m_info.extraBytes < S_FIFTH + sizeof(double)) {
        *m_cell = value;
        return STATUS_SUCCESS;
    }
    const double old = *m_cell;
    *m_cell = value;
    const double fs = ReadDouble(p, P_FS);
    const auto type = static_cast<std::uint8_t>(static_cast<std::int64_t>(ReadDouble(p, P_TYPE)));
    CBiquadCoefficients c;
    c.b1 = c.b2 = c.a1 = c.a2 = 0.0;
    switch (type) {
    case 0: {
        const double wn = 2.0 * std::numbers::pi * ReadDouble(s, S_SECOND);
        const double qn = ReadDouble(s, S_THIRD);
        const double wd = 2.0 * std::numbers::pi * ReadDouble(s, S_FOURTH);
        const double qd = ReadDouble(s, S_FIFTH);
        const double n2 = 4.0 * fs * fs / (wn * wn);
        const double n1 = 2.0 * fs / (wn * qn);
        const double d2 = 4.0 * fs * fs / (wd * wd);
        const double d1 = 2.0 * fs / (wd * qd);
        const double d = d1 + d2 + 1.0;
        c.b0 = (n1 + n2 + 1.0) / d;
        c.b1 = (2.0 - 2.0 * n2) / d;
        c.b2 = (n2 - n1 + 1.0) / d;
        c.a1 = -(2.0 - 2.0 * d2) / d;
        c.a2 = -(d2 - d1 + 1.0) / d;
        break;
    }
    case 1: {
        const double lag = ReadDouble(s, S_FIRST);
        if (1000.0 / lag == 0.0) {
            c.b0 = 1.0;
            c.a1 = 0.0;
        } else {
            const double g = std::exp(-(1000.0 / fs) / (1000.0 / lag));
            c.b0 = 1.0 - g;
            c.a1 = g;
        }
        break;
    }
    case 2: {
        const EStatus status = BiquadLowPassCoefficients(c, ReadDouble(s, S_FIRST), fs);
        if (status != STATUS_SUCCESS) {
            *m_cell = old;
            return status;
        }
        break;
    }
    case 3:
        c.b0 = ReadDouble(s, S_FIRST);
        c.b1 = ReadDouble(s, S_SECOND);
        c.b2 = ReadDouble(s, S_THIRD);
        c.a1 = ReadDouble(s, S_FOURTH);
        c.a2 = ReadDouble(s, S_FIFTH);
        break;
    default: return STATUS_SUCCESS;
    }
    WriteDouble(p, P_B0, c.b0);
    WriteDouble(p, P_B0 + 8, c.b1);
    WriteDouble(p, P_B0 + 16, c.b2);
    WriteDouble(p, P_B0 + 24, c.a1);
    WriteDouble(p, P_B0 + 32, c.a2);
    WriteDouble(p, P_UPDATE, 1.0);
    return STATUS_SUCCESS;
}

// ---- observer matrices ----

TfObserverMatrixCommand::TfObserverMatrixCommand(const char* name, std::uint8_t count, std::uint64_t flags_low,
                                                 std::uint32_t flags_high, std::uint16_t instance)
    : CCommand(CCommandList::AUTOMATIC_ID, name, instance, flags_low | ATT_GROUPED | ATT_NV | ATT_ARRAY,
               flags_high | static_cast<std::uint32_t>(ATT_DOUBLE_IEEE >> 32), FieldbusDataType::Real),
      m_values(count, 0.0)
{
    DetermineDataType();
}

EStatus TfObserverMatrixCommand::Execute(CCommandRequest& request)
{
    const std::uint16_t index = request.GetIndex();
    if (index >= m_values.size()) {
        return CmdStatus::InvalidIndex;
    }
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal: request.SetDouble(m_values[index]); return STATUS_SUCCESS;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: {
        const double value = request.GetDouble();
        if (value < -LIMIT) {
            return CmdStatus::BelowMinimum;
        }
        if (value > LIMIT) {
            return CmdStatus::AboveMaximum;
        }
        m_values[index] = value;
        NotifyObserver(Bits(value), index);
        return STATUS_SUCCESS;
    }
    case CmdOperation::Default: request.SetDouble(m_default); return STATUS_SUCCESS;
    case CmdOperation::ArrayData:
        request.SetList(static_cast<std::uint32_t>(m_values.size()), m_values.data());
        return STATUS_SUCCESS;
    default: return CmdStatus::InvalidData;
    }
}

EStatus TfObserverMatrixCommand::WriteElementDirect(std::uint16_t index, std::uint64_t value)
{
    if (index >= m_values.size()) {
        return CmdStatus::InvalidIndex;
    }
    m_values[index] = std::bit_cast<double>(value);
    return STATUS_SUCCESS;
}

std::uint64_t TfObserverMatrixCommand::GetMin() { return Bits(-LIMIT); }
std::uint64_t TfObserverMatrixCommand::GetMax() { return Bits(LIMIT); }

EStatus TfObserverMatrixCommand::ResetToDefault()
{
    std::fill(m_values.begin(), m_values.end(), m_default);
    return STATUS_SUCCESS;
}

EStatus TfObserverMatrixCommand::GetIndexRange(std::uint16_t& first, std::uint16_t& last) const
{
    first = 0;
    last = static_cast<std::uint16_t>(m_values.empty() ? 0 : m_values.size() - 1);
    return STATUS_SUCCESS;
}

// ---- observer set ----

namespace {

// The in-use test of the observer keywords: their axis is disabled.
bool TfBlockCommandsAxisDisabled(const IAxis* axis) { return axis != nullptr && axis->IsInDisabledState(); }

bool TfBlockCommandsAxisEnabled(const IAxis* axis) { return axis != nullptr && axis->IsEnabled(); }

}  // namespace

TfObserverSetCommand::TfObserverSetCommand(const char* name, const CTessaformModelInfo::BlockInfo& info, IAxis* axis,
                                           TfObserverMatrixCommand& a, TfObserverMatrixCommand& b,
                                           TfObserverMatrixCommand& c, TfObserverMatrixCommand& d,
                                           TfObserverMatrixCommand& iv, std::uint16_t instance)
    : CCommand(CCommandList::AUTOMATIC_ID, name, instance, ATT_ACTION, 0, 0),
      m_a(a),
      m_b(b),
      m_c(c),
      m_d(d),
      m_iv(iv),
      m_info(info),
      m_axis(axis)
{
    SetInUseCallback([this] { return TfBlockCommandsAxisDisabled(m_axis); });
}

EStatus TfObserverSetCommand::Execute(CCommandRequest& request)
{
    if (request.operation != CmdOperation::Write && request.operation != CmdOperation::WriteInternal) {
        return CmdStatus::InvalidData;
    }
    if (TfBlockCommandsAxisEnabled(m_axis)) {
        return CmdStatus::AxisEnabled;
    }
    ApplyMatrices();
    return STATUS_SUCCESS;
}

std::uint8_t TfObserverSetCommand::Order() const
{
    return m_info.parameters == nullptr ? 0 : m_info.parameters[8];
}

void TfObserverSetCommand::ApplyMatrices()
{
    if (m_info.parameters == nullptr) {
        return;
    }
    std::size_t offset = 32;
    for (const TfObserverMatrixCommand* matrix : {&m_c, &m_d, &m_b, &m_a, &m_iv}) {
        for (const double value : matrix->Values()) {
            WriteDouble(m_info.parameters, offset, value);
            offset += sizeof(double);
        }
    }
    WriteDouble(m_info.parameters, 24, 1.0);
}

void TfObserverSetCommand::Reapply() { ApplyMatrices(); }

// ---- observer bandwidth ----

TfObserverBandwidthCommand::TfObserverBandwidthCommand(std::uint16_t instance, const char* name, double* cell,
                                                       std::uint64_t flags_low, std::uint32_t flags_high, IAxis* axis,
                                                       TfObserverSetCommand& set, std::uint8_t sub_sample)
    : TfBlockValueCommand(CCommandList::AUTOMATIC_ID, name, instance, flags_low | ATT_NV, flags_high, FieldbusDataType::Real,
                          cell, 1.0, 8000.0),
      m_set(set),
      m_axis(axis),
      m_period(sub_sample != 0 ? 1.0 / 4000.0 : 1.0 / CHwInterface::SAMPLE_RATE_HZ)
{
    SetUnits(" [Hz]");
    SetInUseCallback([this] { return TfBlockCommandsAxisDisabled(m_axis); });
}

EStatus TfObserverBandwidthCommand::Refusal() const
{
    return TfBlockCommandsAxisEnabled(m_axis) ? CmdStatus::AxisEnabled : STATUS_SUCCESS;
}

EStatus TfObserverBandwidthCommand::Apply(double value)
{
    // The matrices below are those of a third-order observer; another order
    // keeps its value and its matrices.
    constexpr std::uint8_t ORDER = 3;
    if (m_set.Order() != ORDER) {
        return CmdStatus::InvalidData;
    }
    *m_cell = value;
    const double w = 2.0 * std::numbers::pi * value * m_period;
    const double h = 0.01 * w * w * w + 0.1 * w * w + w;
    const double k1 = 2.0 * h - 2.0 * w - 0.1 * w * w;
    const double k2 = w - h;
    const auto fill = [](TfObserverMatrixCommand& matrix, std::initializer_list<double> values) {
        std::vector<double>& target = matrix.Values();
        std::copy_n(values.begin(), std::min(values.size(), target.size()), target.begin());
    };
    fill(m_set.m_c, {0.0, 0.0, 1.0});
    fill(m_set.m_d, {0.0, 0.0});
    fill(m_set.m_b, {0.0, 0.0, 1.0, k1, k2, h});
    fill(m_set.m_a, {2.0, 1.0, -k1, -1.0, 0.0, -k2, 1.0, 0.0, 1.0 - h});
    fill(m_set.m_iv, {0.0, 0.0, 1.0});
    m_set.ApplyMatrices();
    return STATUS_SUCCESS;
}

// ---- gain table time ----

TfGainTableTime::TfGainTableTime(std::uint16_t instance, const char* name, double* cell, std::uint64_t flags_low,
                                 std::uint32_t flags_high, const CTessaformModelInfo::BlockInfo& info,
                                 std::uint8_t sub_sample)
    : TfBlockValueCommand(CCommandList::AUTOMATIC_ID, name, instance, flags_low | ATT_NV, flags_high, FieldbusDataType::Real,
                          cell, 0.0, 10.0),
      m_info(info),
      m_rate(sub_sample != 0 ? 4000 : CHwInterface::SAMPLE_RATE_HZ)
{
    if ((flags_low & (ATT_INT8 | ATT_INT16 | ATT_INT32)) != 0) {
        VRX_LOG(ASSERT_PATH, Log::Thread, Log::Error, "Gain Table Time created with incorrect unit attributes (0x%X)",
                static_cast<unsigned>(flags_low));
        VRX_FAIL_AT(ASSERT_PATH, __LINE__);
    }
    SetUnits(" [s]");
}

EStatus TfGainTableTime::Apply(double value)
{
    *m_cell = value;
    if (m_info.parameters != nullptr) {
        const auto samples = static_cast<std::int32_t>(value * m_rate);
        std::memcpy(m_info.parameters + 24, &samples, sizeof samples);
    }
    return STATUS_SUCCESS;
}

// ---- moving average frequency ----

MovingAvgFilterFreqCommand::MovingAvgFilterFreqCommand(std::uint16_t instance, const char* name, double* cell,
                                                       const CTessaformModelInfo::BlockInfo& info,
                                                       std::uint8_t sub_sample, std::weak_ptr<CBoxcarFilter> filter,
                                                       std::uint64_t flags_low, std::uint32_t flags_high)
    : TfBlockValueCommand(CCommandList::AUTOMATIC_ID, name, instance, flags_low | ATT_NV, flags_high, FieldbusDataType::Real,
                          cell, 0.0, info.parameters == nullptr ? 0.0 : ReadDouble(info.parameters, 24) / 2.0),
      m_info(info),
      m_sub_sample(sub_sample),
      m_filter(std::move(filter))
{
    SetUnits(" [Hz]");
}

EStatus MovingAvgFilterFreqCommand::Apply(double value)
{
    *m_cell = value;
    std::uint8_t* p = m_info.parameters;
    if (p == nullptr) {
        return STATUS_SUCCESS;
    }
    WriteDouble(p, 16, 1.0);
    const double rounded = RoundFilterFrequency(ReadDouble(p, 24), ReadDouble(p, 32));
    WriteDouble(p, 32, rounded);
    if (const std::shared_ptr<CBoxcarFilter> filter = m_filter.lock()) {
        filter->RequestFrequency(rounded);
    }
    return STATUS_SUCCESS;
}

}  // namespace Tessaform

namespace Tessaform {

namespace {
constexpr const char* GAIN_TABLE_PATH = "base/src/Tessaform/TfBlockCommands";
}  // namespace

const EnumDescription GAIN_TABLE_MODE_DESCRIPTION{"GainTable Mode Description",
                                                  {{0, "Direct Select"}, {1, "Input Threshold"}}};

EStatus ResizeGainTable(CModel& model, CTessaformModelInfo::BlockInfo& block)
{
    std::uint8_t* p = block.parameters;
    if (p == nullptr) {
        return STATUS_SUCCESS;
    }
    using L = GainTableLayout;
    const std::int32_t length = ModelImageBytes::ReadI32(p + L::TABLE_LENGTH);
    if (length == ModelImageBytes::ReadI32(p + L::ALLOCATED_LENGTH)) {
        return STATUS_SUCCESS;
    }
    auto* gains_hook = model.GetObject<TableRepointHook>(ModelImageBytes::ReadU32(p + L::GAINS_HOOK));
    auto* thresholds_hook = model.GetObject<TableRepointHook>(ModelImageBytes::ReadU32(p + L::THRESHOLDS_HOOK));
    // A table is never resized to nothing: the keywords' index ranges would end
    // at the length minus one, below their start.
    if (gains_hook == nullptr || !*gains_hook || thresholds_hook == nullptr || !*thresholds_hook || length < 1) {
        return STATUS_SUCCESS;
    }
    VRX_LOG(GAIN_TABLE_PATH, Log::Thread, Log::Info, "Resizing Gain Table to size: %d", length);
    p[L::BUSY] = 1;
    const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(length);
    // Each table gets new zeroed storage under its handle; the old storage is
    // freed first. The keywords compare the old address only, never read it.
    const auto replace = [&](std::size_t word) -> std::pair<void*, void*> {
        std::vector<std::uint8_t>* table = model.GetTable(ModelImageBytes::ReadU32(p + word));
        if (table == nullptr) {
            const std::uint32_t handle = model.AddTable(bytes);
            ModelImageBytes::WriteU32(p + word, handle);
            return {nullptr, model.GetTable(handle)->data()};
        }
        void* old_array = table->data();
        std::vector<std::uint8_t> fresh(bytes, std::uint8_t{0});
        table->swap(fresh);
        std::vector<std::uint8_t>().swap(fresh);
        return {old_array, table->data()};
    };
    const auto [old_gains, new_gains] = replace(L::GAINS);
    const auto [old_thresholds, new_thresholds] = replace(L::THRESHOLDS);
    const auto last = static_cast<std::uint16_t>(length - 1);
    (void)(*gains_hook)(0, last, old_gains, new_gains);
    (void)(*thresholds_hook)(0, last, old_thresholds, new_thresholds);
    ModelImageBytes::WriteI32(p + L::ALLOCATED_LENGTH, length);
    p[L::BUSY] = 0;
    return STATUS_SUCCESS;
}

CCommand::WriteCallback MakeGainTableResizeHook(std::weak_ptr<CModel> model)
{
    return [model = std::move(model)](void* argument) -> EStatus {
        const std::shared_ptr<CModel> owner = model.lock();
        if (!owner || argument == nullptr) {
            return STATUS_SUCCESS;
        }
        return ResizeGainTable(*owner, *static_cast<CTessaformModelInfo::BlockInfo*>(argument));
    };
}

}  // namespace Tessaform
