// A fixture for the model parsers: a block-model drive with a model in slot
// 5, the block tag table filled, and a zeroed image buffer of a text model's
// size with lookups of the parsed records by name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CTessaformDrive.h"
#include "ModelImage.h"
#include "ScopedLogCapture.h"
#include "Tessaform/CModel.h"
#include "TfLoader.h"

class ParsedModelFixture : public ::testing::Test
{
protected:
    static constexpr std::uint8_t SLOT = 5;

    ParsedModelFixture() { m_drive.Model(SLOT) = std::make_shared<Tessaform::CModel>(SLOT, &m_drive); }

    ModelImage ClearedImage()
    {
        std::fill(m_buffer.begin(), m_buffer.end(), 0);
        return Image();
    }
    ModelImage Image() { return ModelImage(m_buffer.data(), m_buffer.size()); }
    ModelBlockRecord Record(std::size_t i) { return Image().Record(i); }
    // The index of the record of that name, or -1.
    std::int32_t Find(const std::string& name)
    {
        for (std::int32_t i = 0; i < Image().BlockCount(); ++i) {
            if (name == Record(static_cast<std::size_t>(i)).Name()) {
                return i;
            }
        }
        return -1;
    }

    ScopedLogCapture m_log;
    TfLoader m_loader;  // fills the block tag table
    CTessaformDrive m_drive;
    std::vector<std::uint8_t> m_buffer = std::vector<std::uint8_t>(TfLoader::TEXT_MODEL_BYTES);
};
