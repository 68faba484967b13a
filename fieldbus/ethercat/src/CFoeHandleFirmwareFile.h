// A firmware package received over FoE: stored in the host file "foe_file"
// and handed to the image download. Downloading the safety module's user
// parameter image does not restart the drive.
#pragma once

#include <cstdint>
#include <string>

#include "CFoeHandleFile.h"
#include "CImageLoader.h"

namespace EtherCat {

class CFoeHandleFirmwareFile : public CFoeHandleFile
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/ethercat/src/CFoeHandleFirmwareFile";
    static constexpr const char* FILE_NAME = "foe_file";
    // The longest wait for the image download to finish.
    static constexpr std::chrono::seconds DOWNLOAD_WAIT{60};

    // `loader` may be null (no image download: every file fails).
    explicit CFoeHandleFirmwareFile(CImageLoader* loader);
    ~CFoeHandleFirmwareFile() override;

    // Observes the loader's processed file names; a refused registration is
    // an assertion. The observer is removed again when this handler goes.
    void AttachToLoader();

    std::uint32_t Begin() override;
    void Write(const std::uint8_t* data, std::uint32_t length) override;
    // Hands the file to the image download and waits for it (at most 60 s).
    std::uint32_t Finish() override;
    bool RestartRequested() override { return m_restart != 0; }
    void Close() override;

    // A file name the image download processed; runs on the thread of the
    // download.
    void OnFileNotification(const char* name);

private:
    CImageLoader* m_loader;
    int m_handle = -1;
    std::string m_file_name;
    std::uint8_t m_restart = 1;
    CImageLoader::CNameNotifier::CObserver* m_observer = nullptr;
};

}  // namespace EtherCat
