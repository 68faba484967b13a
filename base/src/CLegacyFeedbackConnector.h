// Feedback connectors 23, 55 and 56 of the control board: their pins serve
// FB3 (or the board's other feedback on them), output an emulated encoder
// channel, or work as digital I/O.
#pragma once

#include "CConnector.h"
#include "CEEOCfgGroup.h"

class CLegacyFeedbackConnector : public CConnector
{
public:
    // `connectors`: the board's connector list (encoder-output channel,
    // connector number, A, B and Z DIOs). `feedback_variant`: 2 when the
    // connector serves FB3 or FB5, 3 when FB3 or FB4, 0 when the board
    // description gives no variant.
    CLegacyFeedbackConnector(IFeedbackManager& feedbacks, CDigitalIoManager& dios, std::uint8_t number,
                             const CEEOCfgGroup& connectors, std::uint8_t feedback_variant = 0);

    // The shared steps, then the variant check and the pin table; a board
    // description that does not fit the connector is logged and answered 1.
    EStatus Initialize() override;
    EStatus ConfigureDio(CDigitalIo& dio) override;
    void RegisterCommands(CCommandList& list) override;

    std::uint8_t GetVariantOffset() const { return m_variant_offset; }

private:
    const CEEOCfgGroup& m_connectors;
    std::uint8_t m_feedback_variant;
    // 0 when the feedback is FB3, 1 otherwise.
    std::uint8_t m_variant_offset = 0;
};
