// Reads a model saved as an OPC text package into a model image: each system
// part's blocks and lines, the root system with its subsystems merged in
// through their ports, the blocks sorted so that every block runs after its
// sources, and the connections turned from block ids into record indices.
// Runs on the thread that loads the models, one model at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CMdlXml.h"
#include "EStatus.h"
#include "ModelImage.h"

class IFile;
namespace Tessaform {
class CModel;
}

class CModelXmlParser
{
public:
    static constexpr EStatus STATUS_NOT_XML = CmdStatus::UnknownFault;
    static constexpr int MAX_ORDER_PASSES = 11;

    // Parses the opened package into the image, which the caller has zeroed;
    // the model receives the model identification and the default axis. An
    // output block whose keyword name selects no axis up to the limit is left
    // out.
    static EStatus ParseModel(IFile& file, ModelImage image, Tessaform::CModel* model, std::uint16_t axis_limit);
    // The same for parts already split from a package.
    static EStatus ParseParts(const std::vector<ModelXmlPart>& parts, ModelImage image, Tessaform::CModel* model,
                              std::uint16_t axis_limit);
};
