// Gain conversion of the block-model position-loop gains (block type 11): the
// block holds f * x for a user gain x.
#pragma once

class PLKPGainConversion
{
public:
    explicit PLKPGainConversion(double factor) : m_factor(factor) {}

    double ToInternal(double user) const { return m_factor * user; }
    double ToUser(double internal) const { return internal / m_factor; }
    double GetFactor() const { return m_factor; }

private:
    double m_factor;
};
