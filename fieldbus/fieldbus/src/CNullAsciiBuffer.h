// The fieldbus's keyword-line channel as its users see it: a buffer that has
// no text to give and takes every reply. The fieldbus ASCII buffer derives
// from it and does the real work.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CNullAsciiBuffer
{
public:
    virtual ~CNullAsciiBuffer() = default;

    // Gives a text; the base gives an empty one and answers 0.
    virtual EStatus ReadText(std::uint32_t /*selector*/, char* text, std::uint32_t /*size*/, std::uint32_t /*flags*/)
    {
        if (text != nullptr) {
            *text = '\0';
        }
        return STATUS_SUCCESS;
    }
    // Takes reply text: on true the text was taken, `text` is advanced past
    // it and `length` is 0; on false nothing changed. The base takes nothing
    // and answers true. Runs on service_thread.
    virtual bool WriteReply(const char*& /*text*/, std::uint32_t& /*length*/) { return true; }
};
