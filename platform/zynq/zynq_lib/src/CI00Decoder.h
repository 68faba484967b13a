// Reads a signed package ("I00" file) once to verify it: every image's signed
// text is hashed and checked by a CFileSecurityLayerChecker, its Intel HEX
// data decoded into a host file of the image's name (bounded by its "#SIZE:"),
// and, for a firmware package, the package without its image data is written
// to the host file "FwImageMetaInfo". The image host files are removed again
// when the decode ends, accepted or not: the image loader writes them afresh.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CFileSecurityLayerChecker.h"
#include "EStatus.h"
#include "MfsUtility.h"

class CI00Decoder
{
public:
    static constexpr const char* SOURCE_PATH = "CI00Decoder";
    static constexpr const char* META_FILE = "FwImageMetaInfo";
    static constexpr std::size_t MAX_IMAGES = 10;
    static constexpr std::size_t NAME_SIZE = 32;
    static constexpr std::size_t MAX_NAME_LENGTH = NAME_SIZE - 1;
    static constexpr std::size_t VERSION_SIZE = 512;
    static constexpr std::size_t SIGNATURE_SIZE = 256;
    static constexpr std::size_t DATA_CHUNK_SIZE = 40960;
    static constexpr std::size_t DATA_CHUNK_LINES = 1000;
    static constexpr std::size_t SECTION_CHUNK_SIZE = 1024;
    static constexpr std::size_t SECTION_CHUNK_LINES = 100;
    static constexpr std::uint32_t MAX_REGION = 1024;
    static constexpr std::uint32_t MAX_TRAILER = 24;
    // The largest image of a package without "#SIZE:".
    static constexpr std::uint64_t MAX_UNSIZED_IMAGE = 32ULL * 1024 * 1024;

    static constexpr EStatus STATUS_HASH = CmdStatus::UnknownFault;
    static constexpr EStatus STATUS_NO_TRAILER = CmdStatus::DataNotFound;

    struct Region
    {
        std::uint32_t offset;
        std::uint32_t length;
    };

    // `role_level` gives the logged-in user's role to the checker of each decode.
    explicit CI00Decoder(CFileSecurityLayerChecker::RoleLevelSource role_level);

    // 0, or 1, 2, 255, 293, 294, 365, 366, 367.
    EStatus Decode(const char* package);

    const std::vector<std::string>& GetImageNames() const { return m_names; }
    const std::vector<Region>& GetRegions() const { return m_regions; }
    // Size of "FwImageMetaInfo" written by the last decode; 0 when none.
    std::uint32_t GetMetaSize() const { return m_meta_size; }

    // An image name is a plain file name of 1 to 31 printable characters.
    static bool IsPlainImageName(std::string_view name);
    // True for the names that make a firmware package: "FwPackageA..." and
    // "FsblCtrlOperational...".
    static bool IsFirmwareImage(std::string_view name);

private:
    bool FindTag(MfsUtility::MfsReader& reader, const char* tag, MfsUtility::Buffer& line,
                 MfsUtility::Buffer* value);
    EStatus DecodeImage(MfsUtility::MfsReader& reader, CFileSecurityLayerChecker& checker, const std::string& name,
                        std::uint64_t limit);
    // `bad_record` tells the caller that a record of the section failed
    // (did not decode, or has a type a section does not take).
    EStatus ReadSignature(MfsUtility::MfsReader& reader, const char* tag, MfsUtility::Buffer& out,
                          const std::string& name, bool& bad_record);
    EStatus WriteMetaInfo(const char* package);
    void RemoveImageFiles();

    CFileSecurityLayerChecker::RoleLevelSource m_role_level;
    MfsUtility::MfsFile m_package;
    std::vector<std::string> m_names;
    std::vector<Region> m_regions;
    std::uint32_t m_meta_size = 0;
    // Image host files this decode wrote.
    std::vector<std::string> m_written;
};
