// The display of a drive without display hardware: it shows nothing (not
// even the Maintainer code) and only keeps the axis-order setting,
// DISPLAY.AXISORDER.
#pragma once

#include "CDisplay.h"

namespace Display {

class CNullDisplay : public CDisplay
{
public:
    void RegisterCommands(CCommandList& list) override;
    // Nothing to show the channels on.
    void SetIoLists(NumberList, NumberList, NumberList) override {}
    EStatus InitializeBeforeThreadsStart(std::uint8_t) override { return 0; }
    void InitializeAfterThreadsStart() override {}
    // No one sees a code here, so no code can be answered.
    void ShowAccessCode(const char*) override {}
    bool ShowsAccessCode() const override { return false; }

    bool GetAxisOrder() const { return m_axis_order; }

private:
    bool m_axis_order = false;
};

}  // namespace Display
