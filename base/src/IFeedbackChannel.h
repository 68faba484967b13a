// A position-feedback channel wired to a connector of the drive, as the
// connectors and the capture channels use it: its connector, its
// identification and the connector's feedback mode. The
// drive's feedback channels implement it; other position feedbacks (the null
// and block-model feedbacks) are not on a connector.
#pragma once

#include <cstdint>

#include "IPositionFeedback.h"

class IFeedbackChannel : public IPositionFeedback
{
public:
    virtual std::uint8_t GetConnector() const = 0;
    // Identifies the selected type, or searches when it is -1 (auto).
    virtual void Identify() = 0;
    virtual std::int16_t GetIdentifiedType() const = 0;
    virtual void SetConnectorActive(bool active) = 0;
};
