// Gain conversion of the block-model position-loop proportional gains in
// (rev/s)/rev (units type 11) of a block sampled at fs: the block holds the
// per-sample gain x / fs of a user gain x. The keywords of GAIN blocks
// convert through it.
#pragma once

#include <memory>

class CConvertCommandData;

class PLKPGainConversion
{
public:
    explicit PLKPGainConversion(double sample_rate) : m_fs(sample_rate) {}
    virtual ~PLKPGainConversion() = default;

    double ToInternal(double user) const;
    double ToUser(double internal) const;
    // The keyword converter over a shared conversion of the rate.
    static std::shared_ptr<CConvertCommandData> MakeConverter(double sample_rate);

private:
    double m_fs;
};
