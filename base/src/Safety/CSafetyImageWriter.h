// The image writer of the safety module's package images: "ParamSmmUser"
// (the module's user parameter file) and "FwSmmOperational" (its operational
// firmware). When the package download has stored such an image in its host
// file, the writer hands the file to the safety card, which sends it to the
// module, and then closes and removes the host file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CImageWriter.h"

namespace Safety {

class CSafetyDevice;

class CSafetyImageWriter : public CImageWriter
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CSafetyImageWriter";
    static constexpr const char* PARAMETER_IMAGE = "ParamSmmUser";
    static constexpr const char* FIRMWARE_IMAGE = "FwSmmOperational";
    static constexpr std::size_t NAME_SIZE = 32;

    explicit CSafetyImageWriter(CSafetyDevice& card);

    static bool IsValidImage(const std::string& name);
    bool IsMyImage(const std::string& name) override { return IsValidImage(name); }
    // The image's size when it is this writer's, else 0.
    std::uint32_t GetProgressTotal(const SImage& image) override;
    // Sends the host file to the module through the card, then closes the
    // handle and removes the file (in every case). The card's status when it
    // is not 0, else the close's. Runs on the thread of the download.
    EStatus Finish(const std::string& temporary_path, int handle) override;
    // The module takes the image whole from its host file in Finish, so
    // nothing is opened beforehand.
    EStatus Prepare(const SImage& /*image*/) override { return STATUS_SUCCESS; }
    // Keeps the name of the image being written.
    EStatus Begin(const std::string& name) override;
    // No chunk is stored here: the host file already holds the whole image.
    EStatus WriteChunk(std::uint32_t /*offset*/, const std::uint8_t* /*data*/, std::uint32_t /*length*/) override
    {
        return STATUS_SUCCESS;
    }

private:
    CSafetyDevice& m_card;
    std::array<char, NAME_SIZE + 1> m_image_name{};
};

}  // namespace Safety
