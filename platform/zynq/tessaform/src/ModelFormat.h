// Tells the kinds of model file apart from their first three lines: a text
// model has a line starting with "Model"; its "Version" line decides between
// the classic text format and the XML package. Anything else is a binary image.
#pragma once

#include <string_view>

#include "EStatus.h"

class IFile;

struct ModelFormatInfo
{
    bool textModel = false;
    bool classicText = false;
};

// Looks at the first three lines of the text.
ModelFormatInfo DetectModelFormat(std::string_view head);
// Reads the head of an open file and detects its format; a read failure
// answers its status.
EStatus DetectModelFormat(IFile& file, ModelFormatInfo& info);
