// A histogram that averages samples per position bin: bins of equal width
// spread from a minimum to a maximum position (the first and last bins
// centred on them), each with a sample count and a sum. Its three arrays come
// from the large-data pool, not from the heap. The cogging teach fills one.
#pragma once

#include <cstdint>
#include <memory>

#include "CLargeDataChannel.h"
#include "Log.h"

template <typename TPosition, typename TSample>
class CAveragingHistogram
{
public:
    static constexpr const char* SOURCE_PATH = "base/include/CAveragingHistogram";
    static constexpr const char* TEXT_INVALID_BINS =
        "CAveragingHistogram::Calculate() detected an invalid m_bins (possible divide by zero).";

    // modulo 0 for a table that is not modulo. The count buffer is taken
    // first, then the position and sum buffers.
    CAveragingHistogram(TPosition minimum, TPosition maximum, std::uint16_t bins, TPosition modulo)
        : m_minimum(minimum), m_maximum(maximum), m_bins(bins),
          m_count_buffer(std::make_unique<CLargeDataChannel>(bins, sizeof(std::uint16_t))),
          m_position_buffer(std::make_unique<CLargeDataChannel>(bins, sizeof(double))),
          m_sum_buffer(std::make_unique<CLargeDataChannel>(bins, sizeof(double))),
          m_counts(static_cast<std::uint16_t*>(m_count_buffer->Data())),
          m_positions(static_cast<double*>(m_position_buffer->Data())),
          m_sums(static_cast<double*>(m_sum_buffer->Data())), m_modulo(modulo)
    {
    }
    virtual ~CAveragingHistogram() = default;
    CAveragingHistogram(const CAveragingHistogram&) = delete;
    CAveragingHistogram& operator=(const CAveragingHistogram&) = delete;

    // The bin layout, every bin empty. Needs two bins or more: with fewer
    // the step would divide by zero, so the bins are left as they are.
    void Calculate()
    {
        if (m_bins <= 1) {
            VRX_LOG_AT(50, SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_INVALID_BINS);
            return;
        }
        m_step = static_cast<double>(m_maximum - m_minimum) / (m_bins - 1);
        m_empty_bins = 0;
        m_samples_per_bin = 0.0;
        m_mean = 0.0;
        for (std::uint16_t i = 0; i < m_bins; ++i) {
            m_positions[i] = i * m_step + static_cast<double>(m_minimum);
            m_counts[i] = 0;
            m_sums[i] = 0.0;
        }
    }

    TPosition GetMinimum() const { return m_minimum; }
    TPosition GetMaximum() const { return m_maximum; }
    TPosition GetModulo() const { return m_modulo; }
    std::uint16_t GetBins() const { return m_bins; }
    double GetStep() const { return m_step; }
    std::uint16_t* Counts() { return m_counts; }
    double* Positions() { return m_positions; }
    double* Sums() { return m_sums; }
    std::uint16_t& EmptyBins() { return m_empty_bins; }
    double& SamplesPerBin() { return m_samples_per_bin; }
    double& Mean() { return m_mean; }

private:
    TPosition m_minimum;
    TPosition m_maximum;
    std::uint16_t m_empty_bins = 0;
    double m_samples_per_bin = 0.0;
    std::uint16_t m_bins;
    std::unique_ptr<CLargeDataChannel> m_count_buffer;
    std::unique_ptr<CLargeDataChannel> m_position_buffer;
    std::unique_ptr<CLargeDataChannel> m_sum_buffer;
    std::uint16_t* m_counts;
    double* m_positions;
    double* m_sums;
    TPosition m_modulo;
    double m_mean = 0.0;
    double m_step = 1.0;
};
