// Reads a classic text model, line by line, into a model image: the blocks in
// file order with their hierarchical names (subsystem, colon, block), kinds,
// types, parameters and connections; then resolves connections through the
// subsystem ports and puts the blocks into execution order. Subsystems nest
// up to eight levels; a masked subsystem's variables serve as values of the
// blocks inside. Runs on the thread that loads the models, one model at a time.
#pragma once

#include <cstdint>
#include <string_view>

#include "EStatus.h"
#include "ModelImage.h"

class IModelHost;
class IFile;

class CModelTextParser
{
public:
    static constexpr EStatus STATUS_FAILED = CmdStatus::UnknownFault;
    static constexpr std::int32_t MAX_LEVELS = 8;
    static constexpr std::uint32_t LINE_SIZE = 4096;
    static constexpr std::uint32_t READ_CHUNK = 2048;

    // Parses the opened file into the image, which the caller has zeroed. The
    // drive receives fault reports and fieldbus-table entries; its model of the
    // slot receives the model identification and the default axis. 0; 1 for
    // an error in the lines; 124 for too many blocks or no execution order.
    static EStatus ParseModel(IFile& file, ModelImage image, IModelHost* drive, std::uint8_t slot,
                              std::uint16_t axis_limit);
};
