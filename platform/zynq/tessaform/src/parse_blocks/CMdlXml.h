// Splits an OPC text package, as the modelling tool saves a model, into the
// XML documents of the model's systems and the model's version text. The XML
// model reader then parses each system document. Runs on the thread that
// loads the models, one package at a time.
#pragma once

#include <string>
#include <vector>

#include "EStatus.h"

class IFile;

// One system of the package: its id ("root" or the subsystem's number), the
// part name as it stands in the package and the part's XML text.
struct ModelXmlPart
{
    std::string id;
    std::string name;
    std::string text;
};

class CMdlXml
{
public:
    static constexpr std::uint32_t READ_CHUNK = 2048;
    static constexpr std::uint32_t LINE_SIZE = 2048;

    // Reads the opened file line by line and appends its system parts in file
    // order; version takes the text behind the first "Version". 0 when the
    // whole file was read; 372 when a read failed or a line did not fit the
    // line buffer, so that no part is ever lost without a failure.
    static EStatus ParseModelToXmls(IFile& file, std::vector<ModelXmlPart>& parts, std::string& version);
};
