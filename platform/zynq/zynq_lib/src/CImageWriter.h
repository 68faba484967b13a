// The writers that the image download hands an image to: each writer decides
// whether an image is its own and puts it into some memory, chunk by chunk,
// reporting progress. This class itself is the control board's writer (the
// default writer), which stores an image as a file of the board's flash file
// system; the writers of remote modules derive from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CMessageQueue.h"
#include "CProgressNotifier.h"
#include "EStatus.h"

class CFlashDriver;
class IFile;

class CImageWriter
{
public:
    // What the download knows of an image; its data is the host file of its
    // name in the working directory.
    struct SImage
    {
        std::string name;
        std::string version;
        std::uint32_t size = 0;
        // Offset of the image's "#IT:" line in its package.
        std::uint32_t offset = 0;
    };

    // `flash`: the control board's flash; null for a writer whose derived
    // class stores images elsewhere.
    explicit CImageWriter(CFlashDriver* flash = nullptr);
    virtual ~CImageWriter();
    CImageWriter(const CImageWriter&) = delete;
    CImageWriter& operator=(const CImageWriter&) = delete;

    // The control board takes every image whose name is a flash file name.
    virtual bool IsMyImage(const std::string& name);
    // 0 for a foreign image; else its size plus its size in whole 64 KiB
    // sectors (the erase and the write).
    virtual std::uint32_t GetProgressTotal(const SImage& image);
    // Commits the stored image, closes the temporary file's handle and
    // deletes the file: 1 when the close fails.
    virtual EStatus Finish(const std::string& temporary_path, int handle);
    // Control board: opens a new version of the flash file of the image's
    // size (6 for an empty image, 2 when no file can be made).
    virtual EStatus Prepare(const SImage& image);
    virtual EStatus Begin(const std::string& name);
    virtual EStatus WriteChunk(std::uint32_t offset, const std::uint8_t* data, std::uint32_t length);

    // Posts the job that stores the image from its host file and removes the
    // host file (also when storing fails). The job's bytes go to the
    // notifier's progress and its status to the final-status observers. In
    // this program the job runs at once, on the caller's thread. False (and
    // nothing done) when the image is not this writer's.
    bool PostWrite(const SImage& image, CProgressNotifier& progress);

    CProgressNotifier& GetProgress() { return m_progress; }

protected:
    // Throws away what a failed job stored so far.
    virtual void Cancel();

private:
    EStatus RunJob(const SImage& image, CProgressNotifier& progress);

    CFlashDriver* m_flash;
    std::unique_ptr<IFile> m_file;
    CProgressNotifier m_progress;
    vrx::CMessageQueue m_messages;
};
