#include "CI00Decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CFlashHexFileConverter.h"
#include "Log.h"

using namespace MfsUtility;

namespace {

constexpr std::size_t TAG_LINE_SIZE = 512;
constexpr std::size_t SHORT_VALUE_SIZE = 32;
constexpr std::size_t ZERO_CHUNK = 4096;

// The line without its line end.
std::string_view RecordText(const char* line, std::size_t length)
{
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) {
        --length;
    }
    return std::string_view(line, length);
}

// A decimal size below 4 GiB.
bool ParseSize(const std::string& text, std::uint64_t& size)
{
    if (text.empty() || text.size() > 10) {
        return false;
    }
    size = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        size = size * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return size <= 0xFFFFFFFFULL;
}

// Reads the next chunk at the reader's position: up to the first "#" (which
// ends the section: `at_tag`) or the last complete line; with `max_lines`,
// a chunk of more lines ends at the end of its `max_lines`th line and the
// next chunk goes on from there. False when nothing is left; `too_long` when
// a line does not fit the chunk.
bool ReadChunk(MfsReader& reader, std::vector<char>& scratch, LinesBuffer& chunk, bool& at_tag, bool& too_long,
               std::size_t max_lines = 0)
{
    chunk.Clear();
    at_tag = false;
    too_long = false;
    const long got = reader.Read(scratch.data(), scratch.size());
    if (got <= 0) {
        return false;
    }
    std::size_t take = static_cast<std::size_t>(got);
    if (const void* hash = std::memchr(scratch.data(), '#', take)) {
        take = static_cast<std::size_t>(static_cast<const char*>(hash) - scratch.data());
        at_tag = true;
    } else if (take == scratch.size()) {
        std::size_t last = take;
        while (last > 0 && scratch[last - 1] != '\n') {
            --last;
        }
        if (last == 0) {
            too_long = true;
            return false;
        }
        take = last;
    }
    if (max_lines != 0) {
        std::size_t lines = 0;
        for (std::size_t i = 0; i + 1 < take; ++i) {
            if (scratch[i] == '\n' && ++lines == max_lines) {
                take = i + 1;
                at_tag = false;
                break;
            }
        }
    }
    (void)chunk.Append(scratch.data(), take);
    return take != 0 || !at_tag;
}

// The record's whole line without its line end; the log line holds a record
// of any length the record decoder takes and cuts a longer line at its bound.
void LogBadRecord(std::string_view hex, int decoded)
{
    VRX_LOG(CI00Decoder::SOURCE_PATH, Log::Thread, Log::Warning, "Failed decoding hex record '%s' (%d).",
            std::string(hex).c_str(), decoded);
}

void LogUnsupportedType(std::uint8_t type)
{
    VRX_LOG(CI00Decoder::SOURCE_PATH, Log::Thread, Log::Warning, "Intel record type 0x%02x is not supported.",
            static_cast<unsigned>(type));
}

}  // namespace

CI00Decoder::CI00Decoder(CFileSecurityLayerChecker::RoleLevelSource role_level)
    : m_role_level(std::move(role_level))
{
}

bool CI00Decoder::IsPlainImageName(std::string_view name)
{
    if (name.empty() || name.size() > MAX_NAME_LENGTH || name == "." || name == "..") {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F && c != '/' && c != '\\';
    });
}

bool CI00Decoder::IsFirmwareImage(std::string_view name)
{
    return name.substr(0, 10) == "FwPackageA" || name.substr(0, 19) == "FsblCtrlOperational";
}

bool CI00Decoder::FindTag(MfsReader& reader, const char* tag, Buffer& line, Buffer* value)
{
    const std::uint32_t start = m_package.position;
    std::uint32_t index = 0;
    if (!reader.ReadTag(tag, line, value, index)) {
        m_package.position = start;
        return false;
    }
    const std::uint32_t offset = start + index;
    if (m_regions.empty() && start == 0) {
        m_regions.push_back({0, offset});
    }
    m_regions.push_back({offset, static_cast<std::uint32_t>(line.Used())});
    return true;
}

EStatus CI00Decoder::Decode(const char* package)
{
    RemoveImageFiles();
    m_names.clear();
    m_regions.clear();
    m_meta_size = 0;
    m_package = MfsFile{package != nullptr ? package : "", 0, 0, ModeRead};

    MfsReader reader(m_package);
    if (!Prepare(m_package) || !Open(reader)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed to open MFS file for reading.");
    }
    CFileSecurityLayerChecker checker(m_role_level);
    Buffer line(TAG_LINE_SIZE);
    Buffer name_value(SHORT_VALUE_SIZE);
    Buffer version(VERSION_SIZE);
    Buffer size_value(SHORT_VALUE_SIZE);
    Buffer signature(SIGNATURE_SIZE);
    Buffer key(CFileSecurityLayerChecker::KEY_SIZE);
    Buffer key_signature(SIGNATURE_SIZE);

    EStatus status = STATUS_SUCCESS;
    while (status == STATUS_SUCCESS && m_package.position < m_package.size && m_names.size() < MAX_IMAGES &&
           FindTag(reader, "#IT:", line, &name_value)) {
        const std::string name = name_value.Text();
        if (!IsPlainImageName(name)) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Invalid image name in file '%s'.", package);
            status = CmdStatus::MessageParseFailed;
            break;
        }
        checker.ResetHash();
        if (checker.StartHash() != STATUS_SUCCESS || checker.UpdateHash(line.Data(), line.Used()) != STATUS_SUCCESS) {
            status = STATUS_HASH;
            break;
        }
        if (!FindTag(reader, "#VER:", line, &version)) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed to read version tag.");
            status = CmdStatus::MessageParseFailed;
            break;
        }
        if (checker.UpdateHash(line.Data(), line.Used()) != STATUS_SUCCESS) {
            status = STATUS_HASH;
            break;
        }
        if (FindTag(reader, "#SIZE:", line, &size_value)) {
            std::uint64_t size = 0;
            if (!ParseSize(size_value.Text(), size)) {
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Invalid image size for file '%s'.", name.c_str());
                status = CmdStatus::MessageParseFailed;
                break;
            }
            if (checker.UpdateHash(line.Data(), line.Used()) != STATUS_SUCCESS) {
                status = STATUS_HASH;
                break;
            }
            const auto read_section = [&](const char* tag, Buffer& out) {
                bool bad_record = false;
                const EStatus section = ReadSignature(reader, tag, out, name, bad_record);
                if (bad_record) {
                    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed to decode %s's hex data for file %s.",
                            tag, name.c_str());
                }
                return section;
            };
            status = DecodeImage(reader, checker, name, size);
            if (status == STATUS_SUCCESS) {
                status = read_section("#SIGNI00", signature);
            }
            if (status == STATUS_SUCCESS) {
                status = read_section("#KEY", key);
            }
            if (status == STATUS_SUCCESS) {
                status = read_section("#SIGNKEY", key_signature);
            }
            if (status != STATUS_SUCCESS) {
                break;
            }
        } else {
            status = DecodeImage(reader, checker, name, MAX_UNSIZED_IMAGE);
            if (status != STATUS_SUCCESS) {
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed to decode hex to binary image %s.",
                        name.c_str());
                break;
            }
        }
        if (checker.FinishHash() != STATUS_SUCCESS) {
            status = STATUS_HASH;
            break;
        }
        status = checker.Verify(name.c_str(), signature.Data(), signature.Used(), key.Data(), key.Used(),
                                key_signature.Data(), key_signature.Used());
        if (status != STATUS_SUCCESS) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed security layer for file '%s'.", name.c_str());
            break;
        }
        m_names.push_back(name);
    }
    reader.Close();

    if (status == STATUS_SUCCESS) {
        if (m_names.size() >= MAX_IMAGES) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Too many images '%d' in file '%s'.",
                    static_cast<int>(m_names.size()), package);
            status = CmdStatus::MessageParseFailed;
        } else if (m_names.empty()) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed to decode file '%s'.", package);
            status = CmdStatus::MessageParseFailed;
        } else {
            status = WriteMetaInfo(package);
        }
    }
    RemoveImageFiles();
    if (status != STATUS_SUCCESS) {
        m_names.clear();
    }
    return status;
}

EStatus CI00Decoder::DecodeImage(MfsReader& reader, CFileSecurityLayerChecker& checker, const std::string& name,
                                 std::uint64_t limit)
{
    // A file of the image's name that is already there is written over.
    MfsFile image{name, 0, 0, ModeWrite};
    if (!Prepare(image)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed to create MFS file.");
    }
    MfsWriter writer(image);
    if (!Open(writer)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed to open MFS file for writing.");
        return CmdStatus::FlashFileNotFound;
    }
    m_written.push_back(name);

    std::vector<char> scratch(DATA_CHUNK_SIZE);
    LinesBuffer chunk(DATA_CHUNK_SIZE, DATA_CHUNK_LINES);
    const std::vector<std::uint8_t> zeros(ZERO_CHUNK, 0);
    std::uint64_t upper = 0;
    bool complete = false;
    bool at_tag = false;
    bool too_long = false;
    while (ReadChunk(reader, scratch, chunk, at_tag, too_long)) {
        if (!chunk.SplitLines()) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Too many lines in a chunk of file '%s'.", name.c_str());
            return CmdStatus::MessageParseFailed;
        }
        for (std::size_t i = 0; i < chunk.LineCount() && !complete; ++i) {
            const char* text = chunk.Line(i);
            const std::size_t length = chunk.LineLength(i);
            if (checker.UpdateHash(text, length) != STATUS_SUCCESS) {
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed security layer update for file '%s'.",
                        name.c_str());
                return CmdStatus::MessageParseFailed;
            }
            CFlashHexFileConverter::Record record;
            const std::string_view hex = RecordText(text, length);
            const int decoded = CFlashHexFileConverter::Decode(hex, record);
            if (decoded != CFlashHexFileConverter::DECODE_OK) {
                LogBadRecord(hex, decoded);
                return CmdStatus::MessageParseFailed;
            }
            switch (record.type) {
            case CFlashHexFileConverter::Data: {
                const std::uint64_t address = upper * 65536 + record.address;
                if (address < image.size || address + record.length > limit) {
                    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning,
                            "Hex record at 0x%08x outside the image '%s' (written %u, limit %llu).",
                            static_cast<unsigned>(address), name.c_str(), static_cast<unsigned>(image.size),
                            static_cast<unsigned long long>(limit));
                    return CmdStatus::MessageParseFailed;
                }
                bool written = true;
                while (written && image.size < address) {
                    image.position = image.size;
                    written = writer.Write(zeros.data(), std::min<std::uint64_t>(zeros.size(), address - image.size));
                }
                image.position = image.size;
                if (!written || !writer.Write(record.data, record.length)) {
                    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed to write bytes to mfs file '%s'",
                            name.c_str());
                    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed to write hex record to mfs file.");
                    return CmdStatus::MessageParseFailed;
                }
                break;
            }
            case CFlashHexFileConverter::ExtendedLinearAddress:
                if (record.length >= 2) {
                    upper = std::max<std::uint64_t>(upper, (std::uint64_t{record.data[0]} << 8) | record.data[1]);
                }
                break;
            case CFlashHexFileConverter::EndOfFile:
                complete = true;
                break;
            default:
                LogUnsupportedType(record.type);
                return CmdStatus::MessageParseFailed;
            }
        }
        (void)Advance(m_package, static_cast<std::int64_t>(chunk.Used()));
        if (at_tag) {
            break;
        }
    }
    if (too_long) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Line too long in file '%s'.", name.c_str());
        return CmdStatus::MessageParseFailed;
    }
    return STATUS_SUCCESS;
}

EStatus CI00Decoder::ReadSignature(MfsReader& reader, const char* tag, Buffer& out, const std::string& name,
                                   bool& bad_record)
{
    bad_record = false;
    out.Clear();
    Buffer line(TAG_LINE_SIZE);
    if (!FindTag(reader, tag, line, nullptr)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed to read tag %s for file'%s'.", tag, name.c_str());
        return CmdStatus::MessageParseFailed;
    }
    Region& region = m_regions.back();
    std::vector<char> scratch(SECTION_CHUNK_SIZE);
    LinesBuffer chunk(SECTION_CHUNK_SIZE, SECTION_CHUNK_LINES);
    bool complete = false;
    bool at_tag = false;
    bool too_long = false;
    while (ReadChunk(reader, scratch, chunk, at_tag, too_long, SECTION_CHUNK_LINES)) {
        if (!chunk.SplitLines()) {
            too_long = true;
            break;
        }
        for (std::size_t i = 0; i < chunk.LineCount() && !complete; ++i) {
            CFlashHexFileConverter::Record record;
            const std::string_view hex = RecordText(chunk.Line(i), chunk.LineLength(i));
            const int decoded = CFlashHexFileConverter::Decode(hex, record);
            if (decoded != CFlashHexFileConverter::DECODE_OK) {
                LogBadRecord(hex, decoded);
                bad_record = true;
                return CmdStatus::MessageParseFailed;
            }
            if (record.type == CFlashHexFileConverter::Data) {
                (void)out.Append(record.data, record.length);
            } else if (record.type == CFlashHexFileConverter::EndOfFile) {
                complete = true;
            } else if (record.type != CFlashHexFileConverter::ExtendedLinearAddress) {
                LogUnsupportedType(record.type);
                bad_record = true;
                return CmdStatus::MessageParseFailed;
            }
        }
        region.length += static_cast<std::uint32_t>(chunk.Used());
        (void)Advance(m_package, static_cast<std::int64_t>(chunk.Used()));
        if (region.length > MAX_REGION) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Section %s too long in file '%s'.", tag, name.c_str());
            return CmdStatus::MessageParseFailed;
        }
        if (at_tag) {
            break;
        }
    }
    if (too_long) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Section %s malformed in file '%s'.", tag, name.c_str());
        return CmdStatus::MessageParseFailed;
    }
    return STATUS_SUCCESS;
}

EStatus CI00Decoder::WriteMetaInfo(const char* package)
{
    const std::size_t firmware = static_cast<std::size_t>(
        std::count_if(m_names.begin(), m_names.end(), [](const std::string& name) { return IsFirmwareImage(name); }));
    if (firmware != 2) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, "No meta information downloaded.");
        return STATUS_SUCCESS;
    }
    const int in = ::open(package, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return CmdStatus::OpenFailed;
    }
    const int out = ::open(META_FILE, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (out < 0) {
        (void)::close(in);
        return CmdStatus::OpenFailed;
    }
    auto fail = [&](EStatus status) {
        (void)::close(in);
        (void)::close(out);
        (void)std::remove(META_FILE);
        return status;
    };
    struct stat info {};
    if (::fstat(in, &info) != 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed to seek to end of file[%s]", package);
        return fail(CmdStatus::SeekFailed);
    }
    Region& last = m_regions.back();
    const std::uint64_t end = std::uint64_t{last.offset} + last.length;
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    if (size < end || size - end > MAX_TRAILER) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Failed getting #FILEEND tag from firmware file");
        return fail(STATUS_NO_TRAILER);
    }
    last.length += static_cast<std::uint32_t>(size - end);
    for (const Region& region : m_regions) {
        if (region.length > MAX_REGION) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Region [%u:%u] too long in file[%s]",
                    static_cast<unsigned>(region.offset), static_cast<unsigned>(region.length), package);
            return fail(CmdStatus::MessageParseFailed);
        }
    }
    char head[32];
    const int head_length = std::snprintf(head, sizeof(head), "#FILESIZE:%llu\r\n", static_cast<unsigned long long>(size));
    if (::write(out, head, static_cast<std::size_t>(head_length)) != head_length) {
        return fail(CmdStatus::MessageParseFailed);
    }
    char buffer[MAX_REGION];
    for (const Region& region : m_regions) {
        const ssize_t got = ::pread(in, buffer, region.length, region.offset);
        if (got < 0) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed to seek to [%d] in file[%s]",
                    static_cast<int>(region.offset), package);
            return fail(CmdStatus::SeekFailed);
        }
        if (static_cast<std::uint32_t>(got) != region.length) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed to read [%d:%d] from file[%s]",
                    static_cast<int>(region.offset), static_cast<int>(region.length), package);
            return fail(CmdStatus::ReadFailed);
        }
        if (::write(out, buffer, region.length) != static_cast<ssize_t>(region.length)) {
            return fail(CmdStatus::MessageParseFailed);
        }
    }
    const off_t meta_end = ::lseek(out, 0, SEEK_END);
    if (meta_end < 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Failed to seek to end of file[%s]", META_FILE);
        return fail(CmdStatus::SeekFailed);
    }
    (void)::close(in);
    (void)::close(out);
    m_meta_size = static_cast<std::uint32_t>(meta_end);
    return STATUS_SUCCESS;
}

void CI00Decoder::RemoveImageFiles()
{
    for (const std::string& name : m_written) {
        (void)std::remove(name.c_str());
    }
    m_written.clear();
}
