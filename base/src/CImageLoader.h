// Brings a signed package that arrived as a host file (SD firmware load,
// EtherCAT file transfer) into the drive's flash: checks its CRC-32, has the
// package decoder verify every image, reads the package a second time to
// write each image into a host file of its name, applies the naming rules
// (test images, boot slots, power-board FPGA images) and hands the images and
// "FwImageMetaInfo" to the flash image writers. TRANSFER.* show its progress.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CFileSecurityLayerChecker.h"
#include "CI00Decoder.h"
#include "CImageWriter.h"
#include "CNotifier.h"
#include "CProgressNotifier.h"
#include "EStatus.h"

class CCommandList;
class CFlashDriver;
class CSystemInfo;

class CImageLoader
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/CImageLoader";
    static constexpr std::uint16_t ID_CURRENTBYTES = 1181;
    static constexpr std::uint16_t ID_NUMBYTES = 1182;
    static constexpr std::uint16_t ID_STATE = 1183;
    static constexpr std::uint16_t ID_STATUS = 1184;
    static constexpr std::uint16_t ID_TIME = 1185;
    static constexpr std::size_t MAX_LINE = 1023;
    static constexpr std::size_t VERSION_KEPT = 63;

    // TRANSFER.STATE.
    enum Phase : std::int32_t
    {
        Failed = -1,
        Idle = 0,
        Validating = 1,
        Saving = 2,
        Done = 3
    };

    // Status codes of a download (TRANSFER.STATUS).
    static constexpr std::int32_t STATUS_WRITER_3 = -3;
    static constexpr std::int32_t STATUS_OPEN = -4;
    static constexpr std::int32_t STATUS_RECORD = -5;
    static constexpr std::int32_t STATUS_NO_IMAGE = -7;
    static constexpr std::int32_t STATUS_WRITER_OTHER = -10;
    static constexpr std::int32_t STATUS_SIZE = -11;
    static constexpr std::int32_t STATUS_BUSY = -13;
    static constexpr std::int32_t STATUS_INVALID = -20;
    static constexpr std::int32_t STATUS_INCOMPATIBLE = -25;
    static constexpr std::int32_t STATUS_SEND = 246;

    using SImage = CImageWriter::SImage;
    using CNameNotifier = CNotifier<const char*, 4>;

    // `flash` is the control board's flash (null: no test images to remove).
    CImageLoader(CFlashDriver* flash, CSystemInfo& system_info);
    ~CImageLoader();
    CImageLoader(const CImageLoader&) = delete;
    CImageLoader& operator=(const CImageLoader&) = delete;

    // The role of the logged-in user, for the package checks.
    void SetRoleSource(CFileSecurityLayerChecker::RoleLevelSource role_level);
    // The loader owns these writers; the default writer (the control board's)
    // takes what no other writer takes, and the meta information.
    void AddWriter(std::unique_ptr<CImageWriter> writer, bool is_default);
    // A writer another object owns (a module's flash writer): its owner
    // removes it before the writer goes.
    void AddWriter(CImageWriter& writer);
    void RemoveWriter(const CImageWriter& writer);
    // TRANSFER.CURRENTBYTES, NUMBYTES, STATE, STATUS and TIME.
    void RegisterCommands(CCommandList& list);

    // Runs on the caller's thread; 0, a negative code or 246. The package
    // file stays with the caller.
    std::int32_t ProcessFile(const char* package);
    std::int32_t LastStatus() const { return m_status.load(); }
    // True when the package's "#FILEEND:" CRC matches (or it has none).
    bool CheckContent(const char* package);

    // Waits until the download is done or failed; false after the time-out.
    bool WaitForCompletion(std::chrono::milliseconds timeout);

    std::int32_t GetPhase() const { return m_phase.load(); }
    std::int32_t GetStatus() const { return m_status.load(); }
    std::uint32_t GetTotalBytes() const { return m_total_bytes.load(); }
    std::uint32_t GetCurrentBytes();
    std::uint32_t GetDownloadTime() const { return m_download_time.load(); }
    const std::vector<SImage>& GetImages() const { return m_images; }
    CNameNotifier& GetNameNotifier() { return m_name_notifier; }
    // Set when a file passed the checks and its images are being saved; the
    // one who handed the file over (the EtherCAT file transfer) clears it
    // when it has finished with the download.
    bool IsPending() const { return m_pending.load(); }
    void ClearPending() { m_pending = false; }

private:
    class CCompletionObserver;

    std::int32_t ImageDownload(const char* package);
    std::int32_t ArrangeImages(std::vector<SImage>& completed);
    EStatus Save();
    void AdvancePhase();
    // One finished write job (or, with `release`, the end of posting).
    void OnWriteComplete(EStatus status);
    bool Post(CImageWriter& writer, const SImage& image);
    // Removes the host files of the images and the meta information that no
    // writer took.
    void RemoveLeftOverFiles(const std::vector<SImage>& images);
    static std::int32_t MapWriterStatus(EStatus status);

    CFlashDriver* m_flash;
    CSystemInfo& m_system_info;
    CI00Decoder m_decoder;
    CFileSecurityLayerChecker::RoleLevelSource m_role_level;
    std::vector<std::unique_ptr<CImageWriter>> m_owned_writers;
    // Every writer, owned or not, in the order they were added.
    std::vector<CImageWriter*> m_writers;
    CImageWriter* m_default_writer = nullptr;
    CProgressNotifier m_progress;
    CNameNotifier m_name_notifier;
    bool m_completion_registered = false;

    std::atomic<std::int32_t> m_phase{Idle};
    std::atomic<bool> m_pending{false};
    std::atomic<std::int32_t> m_status{0};
    std::atomic<std::uint32_t> m_total_bytes{0};
    std::atomic<std::uint32_t> m_download_time{0};
    std::uint32_t m_record_count = 0;
    std::uint64_t m_start_time = 0;
    std::uint64_t m_end_time = 0;

    std::vector<SImage> m_images;
    SImage m_meta;
    std::uint32_t m_meta_size = 0;
    // Names of host files handed to a writer in this download.
    std::vector<std::string> m_posted;

    // Guards the pending count and the recorded writer error; the waiters
    // wait on it for the end of the download.
    std::mutex m_mutex;
    std::condition_variable m_finished;
    std::uint32_t m_pending_writes = 0;
    std::int32_t m_write_error = 0;
};
