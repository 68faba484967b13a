#include "CImageLoader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

#include "CCrc32.h"
#include "CFlashDriver.h"
#include "CFlashHexFileConverter.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CSystemInfo.h"
#include "CmdHndlDataTypes.h"
#include "IDirectory.h"
#include "IDirectoryFactory.h"
#include "Log.h"
#include "SDCardManager.h"
#include "SteadyClock.h"

namespace {

constexpr std::uint32_t IMAGE_LOADER_HIGH_NOLIST = static_cast<std::uint32_t>(ATT_NOLIST >> 32);
constexpr std::uint64_t NS_PER_SECOND = 1000000000ULL;
constexpr std::size_t FILL_CHUNK = 4096;
constexpr std::size_t MODEL_COMPARE = 32;

constexpr const char* FILEEND_TAG = "#FILEEND:";

struct STestName
{
    const char* operational;
    const char* test;
};
constexpr STestName TEST_NAMES[] = {
    {"FpgaCtrlOperational", "FpgaCtrlTest"},
    {"FpgaPowerOperational", "FpgaPowerTest"},
    {"FpgaPowerOperationalS7", "FpgaPowerS7Test"},
    {"FwCtrlOperational", "FwCtrlTest"},
};
constexpr const char* TEST_FLASH_FILES[] = {"FpgaCtrlTest", "FwCtrlTest", "FpgaPowerTest", "FpgaPowerS7Test",
                                            "FpgaSfaTest"};

// Moves a host file without replacing an existing one.
bool MoveHostFile(const std::string& from, const std::string& to)
{
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    (void)::unlink(from.c_str());
    return true;
}

}  // namespace

class CImageLoader::CCompletionObserver : public CProgressNotifier::CStatusNotifier::CObserver
{
public:
    explicit CCompletionObserver(CImageLoader& loader) : m_loader(loader) {}
    // Runs on the thread that completes a write job.
    void Update(EStatus status) override { m_loader.OnWriteComplete(status); }

private:
    CImageLoader& m_loader;
};

CImageLoader::CImageLoader(CFlashDriver* flash, CSystemInfo& system_info)
    : m_flash(flash),
      m_system_info(system_info),
      m_decoder([this] { return m_role_level ? m_role_level() : std::uint8_t{0}; })
{
}

CImageLoader::~CImageLoader() = default;

void CImageLoader::SetRoleSource(CFileSecurityLayerChecker::RoleLevelSource role_level)
{
    m_role_level = std::move(role_level);
}

void CImageLoader::AddWriter(std::unique_ptr<CImageWriter> writer, bool is_default)
{
    if (is_default) {
        m_default_writer = writer.get();
    }
    m_writers.push_back(writer.get());
    m_owned_writers.push_back(std::move(writer));
}

void CImageLoader::AddWriter(CImageWriter& writer)
{
    m_writers.push_back(&writer);
}

void CImageLoader::RemoveWriter(const CImageWriter& writer)
{
    std::erase(m_writers, &writer);
}

void CImageLoader::RegisterCommands(CCommandList& list)
{
    using L = CImageLoader;
    list.RegisterCommand(CReadOnlyCommand<std::uint32_t>::Make(
        ID_CURRENTBYTES, "TRANSFER.CURRENTBYTES", 0, IMAGE_LOADER_HIGH_NOLIST, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<L, std::uint32_t>>(this, [](L* l) { return l->GetCurrentBytes(); })));
    list.RegisterCommand(CReadOnlyCommand<std::uint32_t>::Make(
        ID_NUMBYTES, "TRANSFER.NUMBYTES", 0, IMAGE_LOADER_HIGH_NOLIST, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<L, std::uint32_t>>(this, [](L* l) { return l->GetTotalBytes(); })));
    list.RegisterCommand(CReadOnlyCommand<std::int32_t>::Make(
        ID_STATE, "TRANSFER.STATE", 0, IMAGE_LOADER_HIGH_NOLIST, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<L, std::int32_t>>(this, [](L* l) { return l->GetPhase(); })));
    list.RegisterCommand(CReadOnlyCommand<std::int32_t>::Make(
        ID_STATUS, "TRANSFER.STATUS", 0, IMAGE_LOADER_HIGH_NOLIST, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<L, std::int32_t>>(this, [](L* l) { return l->GetStatus(); })));
    list.RegisterCommand(CReadOnlyCommand<std::uint32_t>::Make(
        ID_TIME, "TRANSFER.TIME", 0, IMAGE_LOADER_HIGH_NOLIST, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<L, std::uint32_t>>(this, [](L* l) { return l->GetDownloadTime(); })));
}

std::uint32_t CImageLoader::GetCurrentBytes()
{
    return static_cast<std::uint32_t>(m_progress.GetDone());
}

bool CImageLoader::WaitForCompletion(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_finished.wait_for(lock, timeout, [this] {
        const std::int32_t phase = m_phase.load();
        return phase == Done || phase == Failed;
    });
}

void CImageLoader::AdvancePhase()
{
    const std::int32_t phase = m_phase.load();
    const bool failed = m_status.load() < 0;
    switch (phase) {
    case Idle:
        m_phase = Validating;
        break;
    case Validating:
        m_phase = failed ? Failed : Saving;
        break;
    case Saving:
        m_phase = failed ? Failed : Done;
        break;
    case Done:
        m_phase = Idle;
        break;
    default:
        break;
    }
    if (m_phase.load() == Done || m_phase.load() == Failed) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished.notify_all();
    }
}

// ---------------------------------------------------------------- content check

bool CImageLoader::CheckContent(const char* package)
{
    FILE* file = std::fopen(package, "rb");
    if (file == nullptr) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "Couldn't open file %s", package);
        return false;
    }
    CCrc32 crc;
    std::string line;
    bool result = true;
    bool ended = false;
    while (!ended) {
        line.clear();
        int c = 0;
        while ((c = std::fgetc(file)) != EOF) {
            line.push_back(static_cast<char>(c));
            if (c == '\n' || line.size() > MAX_LINE) {
                break;
            }
        }
        if (line.empty()) {
            break;
        }
        if (line.size() > MAX_LINE) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Line too long in file %s", package);
            result = false;
            break;
        }
        const std::size_t tag = line.find(FILEEND_TAG);
        if (tag == std::string::npos) {
            crc.Update(line.data(), line.size());
            ended = c == EOF;
            continue;
        }
        // The value: after the first ":" up to the line's end or first NUL.
        const std::size_t colon = line.find(':');
        std::string value = line.substr(colon + 1);
        value = value.substr(0, value.find('\0'));
        errno = 0;
        char* end = nullptr;
        const unsigned long long number = std::strtoull(value.c_str(), &end, 0);
        result = !value.empty() && errno == 0 && end != nullptr && *end == '\0' &&
                 !(value[0] == '-' || value[0] == '+' || std::isspace(static_cast<unsigned char>(value[0]))) &&
                 number <= 0xFFFFFFFFULL && static_cast<std::uint32_t>(number) == crc.GetValue();
        break;
    }
    std::fclose(file);
    return result;
}

// ---------------------------------------------------------------- processing

std::int32_t CImageLoader::ProcessFile(const char* package)
{
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, " ImageDownload - processing file: %s ", package);
    if (m_phase.load() == Validating || m_phase.load() == Saving) {
        m_status = STATUS_BUSY;
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "Image Download - Error .. previous code load operation not complete ");
        return STATUS_BUSY;
    }
    m_start_time = GetSteadyClockNs64();
    m_end_time = 0;
    m_download_time = 0;
    m_progress.Start(0.0);
    m_posted.clear();
    m_images.clear();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_write_error = 0;
        m_pending_writes = 0;
    }
    m_status = 0;
    m_phase = Idle;
    AdvancePhase();

    auto fail = [this](std::int32_t status) {
        m_status = status;
        AdvancePhase();
        m_phase = Failed;
        (void)std::remove(CI00Decoder::META_FILE);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished.notify_all();
        return status;
    };

    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "Image Download Phase -- Content Check");
    if (!CheckContent(package)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "ImageDownload - Error %d validating file content",
                STATUS_INVALID);
        return fail(STATUS_INVALID);
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "Image Download Phase -- Validation (Security)");
    const EStatus decoded = m_decoder.Decode(package);
    if (decoded != STATUS_SUCCESS) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "ImageDownload - Error %d validating", STATUS_INVALID);
        return fail(STATUS_INVALID);
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "Image Download Phase -- Validation (I00)");
    const std::int32_t pass = ImageDownload(package);
    if (pass < 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                "ImageDownload - Error %d validating hex file @ record number %d bytes_processed %d", pass,
                static_cast<int>(m_record_count), static_cast<int>(GetCurrentBytes()));
        return fail(pass);
    }

    bool unmatched = false;
    for (const SImage& image : m_images) {
        const bool matched = std::any_of(m_writers.begin(), m_writers.end(),
                                         [&](const auto& writer) { return writer->IsMyImage(image.name); });
        if (!matched) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "No match for image %s", image.name.c_str());
            unmatched = true;
        }
    }
    if (unmatched) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Image match count (%d) less than image count (%d)",
                static_cast<int>(std::count_if(m_images.begin(), m_images.end(),
                                               [&](const SImage& image) {
                                                   return std::any_of(m_writers.begin(), m_writers.end(),
                                                                      [&](const auto& writer) {
                                                                          return writer->IsMyImage(image.name);
                                                                      });
                                               })),
                static_cast<int>(m_images.size()));
    }

    m_status = 0;
    m_pending = true;
    AdvancePhase();
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "Image Download Phase -- Saving");
    const std::vector<SImage> images = m_images;
    const EStatus saved = Save();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (saved != STATUS_SUCCESS && m_write_error == 0) {
            m_write_error = static_cast<std::int32_t>(saved);
        }
    }
    // Ends the posting: the download finishes with the last write job.
    OnWriteComplete(STATUS_SUCCESS);
    RemoveLeftOverFiles(images);
    if (saved != STATUS_SUCCESS) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "ImageDownload - Error %d saving hex file to flash ",
                static_cast<int>(saved));
    }
    return saved;
}

void CImageLoader::RemoveLeftOverFiles(const std::vector<SImage>& images)
{
    auto posted = [this](const std::string& name) {
        return std::find(m_posted.begin(), m_posted.end(), name) != m_posted.end();
    };
    for (const SImage& image : images) {
        if (!posted(image.name)) {
            (void)std::remove(image.name.c_str());
        }
    }
    if (!posted(CI00Decoder::META_FILE)) {
        (void)std::remove(CI00Decoder::META_FILE);
    }
}

// ---------------------------------------------------------------- second pass

std::int32_t CImageLoader::ImageDownload(const char* package)
{
    struct stat info {};
    if (::stat(package, &info) != 0 || static_cast<std::uint64_t>(info.st_size) > 0xFFFFFFFFULL) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "ImageDownload - Error %d determining hex file size",
                STATUS_SIZE);
        return STATUS_SIZE;
    }
    FILE* file = std::fopen(package, "rb");
    if (file == nullptr) {
        return STATUS_OPEN;
    }
    m_total_bytes = static_cast<std::uint32_t>(info.st_size);
    m_progress.Start(static_cast<double>(info.st_size));
    std::uint8_t directive_level = 1;
    bool model_matched = false;
    std::string firmware_model;
    (void)SDCardManager::BuildFirmwareModel(m_system_info.GetShortModelNumber(), firmware_model);

    std::vector<SImage> completed;
    SImage current;
    FILE* image = nullptr;
    bool in_image = false;
    std::uint64_t upper = 0;
    std::uint64_t expected = 0;
    std::uint64_t offset = 0;
    std::int32_t status = 0;
    const std::vector<std::uint8_t> fill(FILL_CHUNK, 0xFF);
    std::string line;
    bool more = true;
    m_record_count = 0;

    auto close_image = [&](bool remove) {
        if (image != nullptr) {
            const bool closed = std::fclose(image) == 0;
            image = nullptr;
            if (remove) {
                (void)std::remove(current.name.c_str());
            }
            return closed;
        }
        return true;
    };

    while (more && status == 0) {
        line.clear();
        const std::uint64_t line_offset = offset;
        int c = 0;
        bool too_long = false;
        while ((c = std::fgetc(file)) != EOF) {
            ++offset;
            if (c == '\n') {
                break;
            }
            if (std::isspace(c)) {
                continue;
            }
            if (line.size() == MAX_LINE) {
                too_long = true;
                break;
            }
            line.push_back(static_cast<char>(c));
        }
        more = c != EOF;
        if (too_long || line.empty()) {
            break;
        }
        m_progress.AddProgress(static_cast<double>(line.size() + 1));
        ++m_record_count;

        if (line[0] == '#') {
            const std::string value = line.substr(line.find(':') == std::string::npos ? line.size() : line.find(':') + 1);
            if (line.find("#IT:") != std::string::npos) {
                if (in_image || completed.size() >= CI00Decoder::MAX_IMAGES) {
                    status = STATUS_RECORD;
                    break;
                }
                current = SImage{};
                current.name = value.substr(0, CI00Decoder::MAX_NAME_LENGTH + 1);
                current.offset = static_cast<std::uint32_t>(line_offset);
                upper = 0;
                expected = 0;
                m_record_count = 0;
                in_image = true;
                if (!CI00Decoder::IsPlainImageName(current.name)) {
                    status = STATUS_INVALID;
                    break;
                }
                if ((current.name == "FwCtrlOperational" || current.name == "FwPackageA") &&
                    m_system_info.m_firmware_compatibility_level < directive_level) {
                    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, " ImageDownload - Firmware Version Incompatibility ");
                    status = STATUS_INCOMPATIBLE;
                    break;
                }
                const int fd = ::open(current.name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
                image = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
                if (image == nullptr) {
                    if (fd >= 0) {
                        (void)::close(fd);
                        (void)std::remove(current.name.c_str());
                    }
                    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, " ImageDownload - Can't create file: %s",
                            current.name.c_str());
                    in_image = false;
                    break;
                }
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, " ImageDownload - processing new image %s ",
                        current.name.c_str());
            } else if (line.find("#VER:") != std::string::npos) {
                current.version = value.substr(0, VERSION_KEPT);
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, " ImageDownload - image version: %s ",
                        current.version.c_str());
            } else if (line.find("#FILEVER:") != std::string::npos) {
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, " ImageDownload - file version: %s ", value.c_str());
            } else if (line.find("#MODEL:") != std::string::npos) {
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, " ImageDownload - firmware model found: %s ",
                        value.c_str());
                if (value.substr(0, MODEL_COMPARE) == firmware_model.substr(0, MODEL_COMPARE)) {
                    model_matched = true;
                    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, " ImageDownload - firmware model matched: %s ",
                            value.c_str());
                }
            } else if (line.find("#UPDATEDIRECTIVES:") != std::string::npos) {
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, " ImageDownload - firmware update directives found: %s ",
                        value.c_str());
                directive_level = 1;
                for (std::size_t at = value.find("CR"); at != std::string::npos; at = value.find("CR", at + 1)) {
                    if (at + 2 < value.size() && std::isdigit(static_cast<unsigned char>(value[at + 2]))) {
                        directive_level = value[at + 2] == '0' ? 0 : 1;
                        break;
                    }
                }
            }
            continue;
        }
        if (!in_image) {
            continue;
        }
        CFlashHexFileConverter::Record record;
        const int decoded = CFlashHexFileConverter::Decode(line, record);
        if (decoded != CFlashHexFileConverter::DECODE_OK) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, " Error processing Hex Record LoadStatus:%d ", decoded);
            status = STATUS_RECORD;
            break;
        }
        switch (record.type) {
        case CFlashHexFileConverter::Data: {
            const std::uint64_t address = upper * 65536 + record.address;
            if (address < expected) {
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, " Error processing Hex Record LoadStatus:%d ",
                        STATUS_RECORD);
                status = STATUS_RECORD;
                break;
            }
            bool written = true;
            for (std::uint64_t gap = address - expected; written && gap > 0;) {
                const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(gap, fill.size()));
                written = std::fwrite(fill.data(), 1, piece, image) == piece;
                gap -= piece;
            }
            written = written && std::fwrite(record.data, 1, record.length, image) == record.length;
            if (!written) {
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, " ImageDownload - Can't write file: %s",
                        current.name.c_str());
                status = STATUS_RECORD;
                break;
            }
            expected = address + record.length;
            break;
        }
        case CFlashHexFileConverter::EndOfFile:
            in_image = false;
            if (completed.size() < CI00Decoder::MAX_IMAGES) {
                current.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(expected, 0xFFFFFFFFULL));
                if (!close_image(false)) {
                    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, " ImageDownload - Can't close file: %s",
                            current.name.c_str());
                    (void)std::remove(current.name.c_str());
                    more = false;
                    break;
                }
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, " ImageDownload - %s processing complete size %d bytes image %d",
                        current.name.c_str(), static_cast<int>(current.size), static_cast<int>(completed.size()));
                m_name_notifier.Notify(current.name.c_str());
                completed.push_back(current);
            }
            break;
        case CFlashHexFileConverter::ExtendedLinearAddress:
            if (record.length >= 2) {
                upper = std::max<std::uint64_t>(upper, (std::uint64_t{record.data[0]} << 8) | record.data[1]);
            }
            break;
        case CFlashHexFileConverter::StartLinearAddress:
            break;
        default:
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "ProcessHexRecord: Unsupported record type: %d",
                    static_cast<int>(record.type));
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, " Error processing Hex Record LoadStatus:%d ", STATUS_RECORD);
            status = STATUS_RECORD;
            break;
        }
    }
    std::fclose(file);
    // An image without its end-of-file record is not kept.
    (void)close_image(true);

    auto clean_up = [&](std::int32_t result) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Cleaning up saved images. LoadStatus: %d", result);
        for (const SImage& done : completed) {
            (void)std::remove(done.name.c_str());
        }
        for (const SImage& done : m_images) {
            (void)std::remove(done.name.c_str());
        }
        m_images.clear();
        return result;
    };
    if (status < 0) {
        return clean_up(status);
    }
    status = ArrangeImages(completed);
    if (status < 0) {
        return clean_up(status);
    }
    if (m_images.size() > 1 && !model_matched) {
        return clean_up(STATUS_NO_IMAGE);
    }
    std::uint64_t total = 0;
    for (const SImage& done : m_images) {
        total += done.size;
    }
    m_total_bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0xFFFFFFFFULL));
    return 0;
}

std::int32_t CImageLoader::ArrangeImages(std::vector<SImage>& completed)
{
    m_images.clear();
    m_meta_size = m_decoder.GetMetaSize();
    const bool meta = m_meta_size != 0;
    // A file of the new name that is not this download's is never stored
    // in its place: a failed move fails the arrangement.
    bool moved = true;
    auto move = [&moved](SImage& image, const char* to) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "Moving [%s] -> [%s]", image.name.c_str(), to);
        if (!MoveHostFile(image.name, to)) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Rename to [%s] failed.", to);
            (void)std::remove(image.name.c_str());
            moved = false;
            return;
        }
        image.name = to;
    };
    for (SImage& image : completed) {
        if (completed.size() == 1) {
            for (const STestName& entry : TEST_NAMES) {
                if (image.name == entry.operational) {
                    move(image, entry.test);
                    break;
                }
            }
        } else if (meta) {
            if (image.name == "FpgaPowerOperational" || image.name == "FpgaPowerOperationalS7") {
                (void)std::remove(image.name.c_str());
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info,
                        image.name == "FpgaPowerOperational" ? "Spartan6 PB FPGA will be downloaded on boot."
                                                             : "Spartan7 PB FPGA will be downloaded on boot.");
                continue;
            }
            if (m_system_info.m_active_package_slot != 0) {
                if (image.name == "FsblCtrlOperational") {
                    move(image, "FsblCtrlFallback");
                } else if (image.name == "FwPackageA") {
                    move(image, "FwPackageB");
                }
            }
        }
        m_images.push_back(image);
    }
    if (m_images.empty() || !moved) {
        return STATUS_NO_IMAGE;
    }
    if (meta && m_flash != nullptr) {
        if (std::unique_ptr<IDirectory> directory = IDirectoryFactory::CreateDirectory(*m_flash)) {
            for (const char* name : TEST_FLASH_FILES) {
                if (directory->Exists(name) == STATUS_SUCCESS) {
                    (void)directory->Delete(name);
                }
            }
        }
    }
    return 0;
}

// ---------------------------------------------------------------- saving

bool CImageLoader::Post(CImageWriter& writer, const SImage& image)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_pending_writes;
    }
    m_posted.push_back(image.name);
    if (writer.PostWrite(image, m_progress)) {
        return true;
    }
    m_posted.pop_back();
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_pending_writes;
    return false;
}

EStatus CImageLoader::Save()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Held until every job is posted: a job that completes at once
        // cannot end the download early.
        m_pending_writes = 1;
    }
    m_meta = SImage{};
    if (m_meta_size != 0) {
        m_meta.name = CI00Decoder::META_FILE;
        m_meta.size = m_meta_size;
        bool found = false;
        for (const SImage& image : m_images) {
            if (image.name == "FwPackageA" || image.name == "FwPackageB") {
                m_meta.version = image.version;
                found = true;
            }
        }
        if (!found) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "No FwPackageX in UserImage!");
        }
    }
    std::uint64_t total = 0;
    for (const SImage& image : m_images) {
        for (const auto& writer : m_writers) {
            total += writer->GetProgressTotal(image);
        }
    }
    if (m_default_writer != nullptr && m_meta_size != 0) {
        total += m_default_writer->GetProgressTotal(m_meta);
    }
    m_total_bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0xFFFFFFFFULL));
    m_progress.Start(static_cast<double>(total));
    if (!m_completion_registered) {
        m_progress.AttachStatusObserver(new CCompletionObserver(*this));
        m_completion_registered = true;
    }

    std::vector<SImage> collected;
    for (const SImage& image : m_images) {
        CImageWriter* chosen = nullptr;
        for (const auto& writer : m_writers) {
            if (writer != m_default_writer && writer->IsMyImage(image.name)) {
                chosen = writer;
                break;
            }
        }
        if (chosen == nullptr) {
            collected.push_back(image);
        } else if (!Post(*chosen, image)) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Error processing SendImage on image [%s]",
                    image.name.c_str());
            return STATUS_SEND;
        }
    }
    if (m_meta_size != 0) {
        collected.push_back(m_meta);
    }
    for (const SImage& image : collected) {
        if (m_default_writer == nullptr || !m_default_writer->IsMyImage(image.name)) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Error [%d] processing SendImage on Control Board Image [%s]",
                    2, image.name.c_str());
            return STATUS_SEND;
        }
        if (!Post(*m_default_writer, image)) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Error [%d] processing SendImage on Control Board Image [%s]",
                    1, image.name.c_str());
            return STATUS_SEND;
        }
    }
    return STATUS_SUCCESS;
}

std::int32_t CImageLoader::MapWriterStatus(EStatus status)
{
    switch (status) {
    case 3:
        return -18;
    case 7:
    case 52:
    case 256:
    case 259:
    case 265:
        return -16;
    case 9:
        return -23;
    case 11:
        return -17;
    case 34:
        return -22;
    case 125:
    case 143:
        return -21;
    case 266:
        return -24;
    case 278:
        return -3;
    case 283:
        return -19;
    default:
        return STATUS_WRITER_OTHER;
    }
}

void CImageLoader::OnWriteComplete(EStatus status)
{
    std::int32_t error = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pending_writes > 0) {
            --m_pending_writes;
        }
        if (status != STATUS_SUCCESS && m_write_error == 0) {
            m_write_error = MapWriterStatus(status);
        }
        if (m_pending_writes != 0) {
            return;
        }
        error = m_write_error;
    }
    m_end_time = GetSteadyClockNs64();
    m_download_time = static_cast<std::uint32_t>((m_end_time - m_start_time) / NS_PER_SECOND);
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, " ImageDownload - total download time %d Sec ",
            static_cast<int>(m_download_time.load()));
    if (error != 0) {
        m_status = error;
        m_phase = Failed;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished.notify_all();
    } else {
        AdvancePhase();
    }
}
