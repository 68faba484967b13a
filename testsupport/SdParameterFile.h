// The drive's parameter file on the card (written by SD.SAVEPARAM, read by
// SD.LOADPARAM) as tests change it: the lines after its header turned round,
// or replaced by lines of the test's own under the same header.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ScopedSdRoot.h"
#include "TelnetClient.h"

namespace SdParameterFile {

// The file of the drive folder "no-name" (a drive without DRV.NAME).
inline std::filesystem::path Path(const ScopedSdRoot& sd)
{
    return sd.Root() / "vrx7t_drives" / "no-name" / "parameters.vrx";
}

// The comment lines of the header stay first; `change` gets every line after
// them and the file is written again.
template <typename Change>
void ChangeBody(const std::filesystem::path& file, Change&& change)
{
    std::vector<std::string> lines = TelnetClient::SplitLines(ScopedSdRoot::Read(file));
    const auto body = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& line) { return line.empty() || line[0] != '#'; });
    ASSERT_NE(body, lines.begin()) << "no header in " << file;
    std::vector<std::string> header(lines.begin(), body);
    std::vector<std::string> rest(body, lines.end());
    change(rest);
    std::string text;
    for (const std::vector<std::string>* part : {&header, &rest}) {
        for (const std::string& line : *part) {
            text += line + "\r\n";
        }
    }
    ScopedSdRoot::Write(file, text);
}

// Every line after the header in the reverse order, but the action rows'
// switches (ACTION#.ACTIVE), which stay after every row's settings: a row's
// setting written after its switch switches the row off, as typed.
inline void ReverseBeforeRowSwitches(const std::filesystem::path& file)
{
    ChangeBody(file, [](std::vector<std::string>& body) {
        std::reverse(body.begin(), body.end());
        std::stable_partition(body.begin(), body.end(), [](const std::string& line) {
            return !(line.starts_with("ACTION") && line.find(".ACTIVE ") != std::string::npos);
        });
    });
}

// The header, then `lines` in their order.
inline void ReplaceBody(const std::filesystem::path& file, const std::vector<std::string>& lines)
{
    ChangeBody(file, [&lines](std::vector<std::string>& body) { body = lines; });
}

}  // namespace SdParameterFile
