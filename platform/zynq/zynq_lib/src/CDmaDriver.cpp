#include "CDmaDriver.h"

CDmaDriver::CDmaDriver()
{
    for (std::uint16_t n = 0; n < CHANNEL_COUNT; ++n) {
        m_channels[n] = std::make_unique<Channel>(Channel{n, *this, 0});
    }
}
