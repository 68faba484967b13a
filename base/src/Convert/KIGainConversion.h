// Gain conversion of the block-model integral gains (block type 8): the block
// holds f * x / 2 pi for a user gain x.
#pragma once

class KIGainConversion
{
public:
    explicit KIGainConversion(double factor) : m_factor(factor) {}

    double ToInternal(double user) const;
    double ToUser(double internal) const;
    double GetFactor() const { return m_factor; }

private:
    double m_factor;
};
