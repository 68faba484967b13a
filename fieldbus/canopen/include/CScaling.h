// The conversion between the drive's internal integer units and the units of
// the CiA 402 objects of an axis. A scale points to a factor owned by its
// scaling and to the drive's unit-mode flag: with the flag clear values are
// multiplied or divided by the factor; with it set they go through the bound
// keyword's (or the axis') own unit conversion and the factor is not used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CCommand;
class CConvertCommandData;

namespace CanOpen {

// Round to nearest, halves away from zero; NaN gives 0 and values beyond
// the target type stop at its extremes.
std::int64_t RoundToInt64(double value);
std::int32_t RoundToInt32(double value);

class CScale
{
public:
    // `factor` and `unit_mode` are owned by the scaling and the profile and
    // must outlive the scale; `converter` is the axis' shared converter slot
    // of the scale's quantity (may be null when the flag is never set).
    CScale(const double* factor, const bool* unit_mode, std::string name,
           const std::shared_ptr<CConvertCommandData>* converter = nullptr);
    virtual ~CScale();

    // Internal value of `command` to fieldbus units, rounded.
    std::int64_t ToFieldbus(std::int64_t value, CCommand& command) const;
    double ToFieldbusFloat(double value, CCommand& command) const;
    // Fieldbus value (any 32-bit value, signed or unsigned) to internal units.
    std::int64_t FromFieldbus(std::int64_t value, CCommand& command) const;
    double FromFieldbusFloat(double value, CCommand& command) const;
    // The same through the axis' converter instead of a keyword.
    std::int64_t ToFieldbusAxis(std::int64_t value) const;
    std::int64_t FromFieldbusAxis(std::int64_t value) const;

    // True while values go through the keyword's or axis' own conversion.
    bool UsesUnitConversion() const { return m_unit_mode != nullptr && *m_unit_mode; }
    double GetFactor() const { return m_factor != nullptr ? *m_factor : 1.0; }
    const std::string& GetName() const { return m_name; }

private:
    CConvertCommandData* Converter() const;

    const double* m_factor;
    const bool* m_unit_mode;
    std::string m_name;
    const std::shared_ptr<CConvertCommandData>* m_converter;
};

}  // namespace CanOpen
