// Gain conversion of the block-model integral gains in Hz (units type 8) of
// a block sampled at fs: the block holds the per-sample gain x * 2 pi / fs of
// a user gain x. The keywords of GAIN and CONSTANT blocks convert through it.
#pragma once

#include <memory>

class CConvertCommandData;

class KIGainConversion
{
public:
    explicit KIGainConversion(double sample_rate) : m_fs(sample_rate) {}
    virtual ~KIGainConversion() = default;

    double ToInternal(double user) const;
    double ToUser(double internal) const;
    // The keyword converter over a shared conversion of the rate.
    static std::shared_ptr<CConvertCommandData> MakeConverter(double sample_rate);

private:
    double m_fs;
};
