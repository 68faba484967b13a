// The control board's factory description ("CtrlFactoryParams"), generated from
// the decoded model: identity texts, board settings and the connector tables of
// digital and analog I/O, feedback, encoder outputs and fieldbus MAC addresses.
#pragma once

#include "EdsGenerator/CParameterFile.h"

namespace EdsGenerator
{
class CEdsGenCtrlParams : public CParameterFile
{
public:
    static constexpr const char* kSetName = "CtrlFactoryParams";

    // Throws std::runtime_error for a model without drive type or fieldbus,
    // and the parameter's error for a MAC text that does not convert.
    CEdsGenCtrlParams(const CModelNumber& model, const std::string& mac_address);

    std::uint8_t SetKind() const override { return 0; }
    bool IsUnitSpecific(const CParameter& parameter) const override;

private:
    void AddBoardParameters(const std::string& mac_address);
    void AddInterfaceParameters();
    void AddDigitalIoParameters();
    void AddAnalogParameters();
    void AddAnalogGroup(const std::string& prefix, const std::vector<std::uint8_t>& ids,
                        const std::vector<std::uint8_t>& fpga_indexes,
                        const std::vector<double>& scales, const std::vector<double>& offsets);
    void AddFeedbackParameters();
    void AddEeoParameters();
    void AddFieldbusMacParameters();
    void AddFanParameters();

    // The option configuration's connector properties.
    bool HasThirdFeedback() const;
    bool HasIoExtension() const;
    bool HasSecondBrake() const;
};
} // namespace EdsGenerator
