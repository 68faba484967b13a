// Connector 22 of the control board: its pins work as digital I/O, output
// emulated-encoder channel 2 (A and B), or serve FB5.
#pragma once

#include "CConnector.h"

class CX22Connector : public CConnector
{
public:
    static constexpr std::uint8_t NUMBER = 22;
    // Codes of emulated-encoder channel 2's A and B signals.
    static constexpr std::uint32_t CODE_A = 7;
    static constexpr std::uint32_t CODE_B = 9;

    CX22Connector(IFeedbackManager& feedbacks, CDigitalIoManager& dios);

    // The shared steps, then the first DIO and the one numbered after it
    // carry channel 2's A and B.
    EStatus Initialize() override;
    EStatus ConfigureDio(CDigitalIo& dio) override;
    void RegisterCommands(CCommandList& list) override;
};
