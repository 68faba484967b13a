// Connector 41 of a smart feedback adapter: its pins serve the adapter's
// feedback or output the adapter's emulated encoder signals.
#pragma once

#include "CConnector.h"
#include "CEEOCfgGroup.h"

class CX41Connector : public CConnector
{
public:
    static constexpr std::uint8_t NUMBER = 41;
    static constexpr std::uint16_t NAMELESS_MODE_INSTANCE = 2;

    // The pin table comes from the item's A, B and Z DIOs at once.
    CX41Connector(IFeedbackChannel& feedback, IFeedbackManager& feedbacks, CDigitalIoManager& dios,
                  const SEeoConfig& item);

    // 1 (logged) when the item names no A or B DIO, else the shared steps.
    EStatus Initialize() override;
    EStatus ConfigureDio(CDigitalIo& dio) override;
    void RegisterCommands(CCommandList& list) override;

private:
    SEeoConfig m_item;
};
