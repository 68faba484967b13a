// The block-model loader: reads a model file of a slot into its block buffer
// as a model image and builds the slot's executable block lists from it. One
// loader serves the drive from start-up to shutdown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CExpected.h"
#include "CId.h"
#include "EStatus.h"
#include "ModelImage.h"
#include "TfModelRecord.h"

class CCommandList;
class CFlashDriver;
class IModelHost;
class IFile;

class TfLoader
{
public:
    static constexpr std::uint32_t BlockBufferSize = 0x100000;
    static constexpr std::uint32_t ModelMemorySize = 0x80000;
    // The part of the buffer a text model can occupy: 512 records and the
    // parsers' work area behind them.
    static constexpr auto TEXT_MODEL_BYTES = static_cast<std::uint32_t>(ModelImage::WORK_AREA_END);
    // The largest model slot the images may name in their model list.
    static constexpr std::int32_t MAX_LISTED_MODEL = 8;
    static constexpr std::size_t MODEL_RECORDS = 10;
    // At most nine models are loaded (slots 0-8).
    static constexpr std::uint32_t MAX_LOADED_MODELS = 9;
    // The model library version this firmware runs.
    static constexpr const char* TfLibraryVersion = "3.003";
    // Bytes of model memory an execution entry takes.
    static constexpr std::uint32_t EXEC_ENTRY_BYTES = 24;
    // The axis limit handed to the text parsers.
    static constexpr std::uint16_t PARSER_AXIS_LIMIT = 10;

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
    // Copies a binary image of size bytes (at most the buffer's size) from an
    // open file into the block buffer and checks every record before anything
    // uses it. The buffer's bytes up to size that the image leaves unread are
    // zero.
    EStatus ReadBinaryModel(IFile& file, std::uint32_t size);

    ModelImage Image() const { return ModelImage(m_block_buffer, BlockBufferSize); }
    std::uint8_t* BlockBuffer() const { return m_block_buffer; }

    // Runs on main while the drive starts: the drive the loader serves, and
    // the ten model records at the start of the model memory (the model
    // memory is cleared and the loaded-model count is reset).
    void SetUp(IModelHost& drive);
    // Loads one file into one slot: a new model object in the drive's slot,
    // read, built, checked against the slot the model states. 0 when loaded.
    EStatus LoadModel(IFile& file, std::uint8_t slot);
    // Plans, allocates, copies and registers the executable blocks of the
    // image into the slot's model.
    EStatus BuildModel(const ModelImage& image, std::uint8_t slot);

    struct Region
    {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
    };
    // The two passes visit the records of the image being built in the
    // order BuildModel computed.
    // The planning pass: library version, execution lists, region size and
    // reservation.
    EStatus CheckLibraryVersion(std::uint8_t slot, std::uint16_t& count, std::uint32_t& cumulative_end,
                                Region& region);
    // The allocation pass: one parameter and one output area per block.
    EStatus CheckMemory(std::uint32_t& parameter_total, std::uint16_t& count);

    // Keyword ids of the model keywords.
    static constexpr std::uint16_t ID_USER_BUFFER = 676;
    static constexpr std::uint16_t ID_MODEL_STATE = 680;
    static constexpr std::uint16_t ID_MODEL_ERASE = 681;
    static constexpr std::uint16_t ID_MODEL_VERSION = 682;
    static constexpr std::uint16_t ID_MODEL_NAME = 683;
    static constexpr std::uint16_t ID_MODEL_ACTIVE = 684;
    // The axis's current-loop offset keyword ("AXIS#.IL.OFFSET").
    static constexpr std::uint16_t ID_CURRENT_OFFSET = 134;
    static constexpr std::uint16_t MODEL_TEXT_LENGTH = 256;

    // What the model keywords need of the drive besides the block-model
    // drive: the flash that holds the model files, the drive's axis count
    // (the default of TF.MODEL#.STATE) and the number of axes of the axis
    // manager (whose axes get their current-offset keyword).
    struct SKeywordContext
    {
        CFlashDriver* flash = nullptr;
        std::uint8_t systemAxisCount = 0;
        std::size_t axisCount = 0;
    };
    // Runs on main once, in the drive core's keyword registration, after the
    // models are loaded and linked: the slot keywords of slots 1-8 (each
    // loaded model's active flag set to its state keyword's default, then
    // the axes' torque blocks marked for those states), the axes' current-offset
    // keyword references, TF.USERBUFFER and the four model listings.
    void RegisterCommands(CCommandList& list, const SKeywordContext& context);
    // The action of TF.MODEL#.ERASE: the slot's model stops being active and
    // its file is deleted (the model stays loaded until the next start).
    // Runs on service_thread.
    EStatus EraseModel(CId slot);
    // The model's version text, name text and active flag; an empty text or
    // false without a model; 60 for a slot of 10 or more.
    CExpected<const char*> GetModelVersion(CId slot) const;
    CExpected<const char*> GetModelName(CId slot) const;
    CExpected<bool> GetModelActive(CId slot) const;
    // Points every input of an executable block (image record index) at the
    // output of its source block and gives drive-signal blocks whose axis
    // word is 0 the default axis; runs for each block while BuildModel builds
    // it. 0, or 284 after a model error was reported.
    EStatus WireBlockInputs(const ModelImage& image, std::uint16_t block, std::uint8_t default_axis,
                            std::uint8_t slot);
    // Binds the blocks of the slot's built model that read or write the drive
    // to the drive's cells and gives them their readers and writers. Runs on
    // main before the threads start, once per loaded model. 0, or the first
    // failure (284 after a reported model error).
    EStatus LinkModelAddresses(std::uint8_t slot);
    // The checks of wiring and linking: 0, or 284 after the fault "Model
    // <slot>, Block: <name>, <what> invalid" was reported on every axis index.
    EStatus CheckAxis(std::int32_t axis, const std::string& name, std::uint8_t slot);
    EStatus CheckObject(const void* object, const std::string& name, std::uint8_t slot, const char* kind);
    EStatus CheckUserBuffer(std::int32_t index, const std::string& name, std::uint8_t slot);
    // Reports "Model <slot>, Block: <name>, <what> invalid" and answers 284.
    EStatus ReportBlockError(const std::string& name, std::uint8_t slot, const char* what);

    std::uint32_t GetLoadedModelCount() const { return m_loaded_count; }
    std::uint32_t GetNextFree() const { return m_next_free; }
    std::uint32_t GetCumulativeEnd() const { return m_cumulative_end; }
    const TfModelRecord& GetModelRecord(std::size_t index) const { return ModelRecords()[index]; }
    // The model memory at an offset (0 is the start of the model records).
    static std::uint8_t* ModelMemory(std::uint32_t offset);
    // The execution entry k of a record's model.
    static const TfExecEntry* ExecEntry(const TfModelRecord& record, std::size_t k);

private:
    EStatus CheckBinaryImage() const;
    TfModelRecord* ModelRecords() const;
    // The image's records in execution-order visiting order: every record
    // whose order lies in 0..highest, by order, then by record index.
    std::vector<std::uint16_t> VisitOrder() const;
    bool IsFirstOfItsOrder(const std::vector<std::uint16_t>& visit, std::size_t position) const;

    // The process's one block buffer, a static area that every loader uses
    // in turn; loads run one after another on the thread that builds the drive.
    std::uint8_t* m_block_buffer;

    IModelHost* m_drive = nullptr;
    // The flash whose files TF.MODEL#.ERASE deletes.
    CFlashDriver* m_flash = nullptr;
    // Set while a model is built.
    ModelImage m_image{nullptr, 0};
    std::vector<std::uint16_t> m_visit;
    bool m_binary_image = false;
    // The staging entries of the model being built and, for execution
    // index k, the index of its image record (static areas, like the buffer).
    TfExecEntry* m_staging;
    std::uint16_t* m_staging_index;
    // Instance counters per block type code, cleared for every model.
    std::map<std::int16_t, std::uint16_t> m_instances;
    std::uint32_t m_cursor = 0;
    std::uint32_t m_alloc_end = 0;
    std::uint32_t m_next_free = 0;
    std::uint32_t m_cumulative_end = 0;
    std::uint32_t m_loaded_count = 0;
    // While a model is built: the parameter area and its size of each image
    // record's block (null for records that are not built).
    std::vector<std::pair<std::uint8_t*, std::uint32_t>> m_wired_areas;
};
