// The block-model loader: reads a model file of a slot into its block buffer
// as a model image and builds the slot's executable block lists from it. One
// loader serves the drive from start-up to shutdown.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EStatus.h"
#include "ModelImage.h"

class IFile;

class TfLoader
{
public:
    static constexpr std::uint32_t BlockBufferSize = 0x100000;
    static constexpr std::uint32_t ModelMemorySize = 0x80000;
    static constexpr std::size_t MODEL_SLOTS = 10;
    static constexpr std::size_t MAX_BLOCKS = 512;
    // The part of the buffer a text model can occupy: 512 records and the
    // parsers' work area behind them.
    static constexpr std::uint32_t TEXT_MODEL_BYTES = 389760;
    // The largest model slot the images may name in their model list.
    static constexpr std::int32_t MAX_LISTED_MODEL = 8;

    // Fills the block tag table when it is empty.
    TfLoader();
    // Empties the block tag table, so that the next loader fills it again.
    virtual ~TfLoader();
    TfLoader(const TfLoader&) = delete;
    TfLoader& operator=(const TfLoader&) = delete;

    // The flash file name of a slot 0-9, or null.
    static const char* SlotFileName(std::size_t slot);

    // Reads the file into the block buffer: a binary image as it is, a text
    // model through its parser.
    EStatus ReadModelFile(IFile& file, std::uint8_t slot);
    // Copies a binary image from an open file into the block buffer and
    // checks every record before anything uses it.
    EStatus ReadBinaryModel(IFile& file);

    ModelImage Image() const { return ModelImage(m_block_buffer, BlockBufferSize); }
    std::uint8_t* BlockBuffer() const { return m_block_buffer; }

private:
    EStatus CheckBinaryImage() const;

    // The process's one block buffer, a static area that every loader uses
    // in turn; loads run one after another on the thread that builds the drive.
    std::uint8_t* m_block_buffer;
};
