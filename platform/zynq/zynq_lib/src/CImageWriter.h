// The base of the writers that the image download hands an image to: each
// writer decides whether an image is its own and puts it into some memory,
// chunk by chunk, reporting progress.
#pragma once

#include <cstdint>
#include <string>

#include "CMessageQueue.h"
#include "CProgressNotifier.h"
#include "EStatus.h"

class CImageWriter
{
public:
    // What the download knows of an image.
    struct SImage
    {
        std::string name;
        std::uint32_t size = 0;
    };

    CImageWriter();
    virtual ~CImageWriter() = default;
    CImageWriter(const CImageWriter&) = delete;
    CImageWriter& operator=(const CImageWriter&) = delete;

    virtual bool IsMyImage(const std::string& name) = 0;
    // 0 for a foreign image; else its size plus its size in whole 64 KiB
    // sectors (the erase and the write).
    virtual std::uint32_t GetProgressTotal(const SImage& image);
    // Closes the temporary file's handle and deletes the file: 1 when the
    // close fails.
    virtual EStatus Finish(const std::string& temporary_path, int handle);
    virtual EStatus Prepare(const SImage& image) = 0;
    virtual EStatus Begin(const std::string& name) = 0;
    virtual EStatus WriteChunk(std::uint32_t offset, const std::uint8_t* data, std::uint32_t length) = 0;

    CProgressNotifier& GetProgress() { return m_progress; }

private:
    CProgressNotifier m_progress;
    vrx::CMessageQueue m_messages;
};
