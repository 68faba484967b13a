// Base of the safety link's file channels (module parameters, firmware):
// the transfer of a stored image to the module joins with those channels;
// until then the handler has no frame of its own and takes every payload.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Safety/CDataHandler.h"

namespace Safety {

class CSmmFileDataHandler : public CDataHandler
{
public:
    std::uint8_t ReceivePayload(const std::uint8_t* /*payload*/, std::uint8_t /*length*/) override
    {
        return RECEIVE_ACCEPTED;
    }
    std::uint8_t FillPayload(std::uint8_t* /*buffer*/, std::size_t /*capacity*/, std::uint8_t& length) override
    {
        length = 0;
        return FILL_NOTHING;
    }
};

}  // namespace Safety
