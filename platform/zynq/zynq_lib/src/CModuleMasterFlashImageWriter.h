// Writes a downloaded image into a named file of a module-master flash; the
// derived writer of a module decides which images are its own.
#pragma once

#include <cstdint>
#include <string>

#include "CImageWriter.h"
#include "CModuleMasterFiles.h"

class CModuleMasterFlash;

class CModuleMasterFlashImageWriter : public CImageWriter
{
public:
    explicit CModuleMasterFlashImageWriter(CModuleMasterFlash& flash) : m_files(flash) {}

    // 2 for an unknown name, 4 when the image does not fit its file.
    EStatus Prepare(const SImage& image) override;
    // Opens file access and erases the file's area (access stays open).
    EStatus Begin(const std::string& name) override;
    EStatus WriteChunk(std::uint32_t offset, const std::uint8_t* data, std::uint32_t length) override;
    // Restores the image and the flash access found at Begin, then the base step.
    EStatus Finish(const std::string& temporary_path, int handle) override;

protected:
    CModuleMasterFiles& Files() { return m_files; }

private:
    CModuleMasterFiles m_files;
    std::string m_image_name;
};
