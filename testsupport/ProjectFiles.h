// Files of the project's own tree (the README, say) for tests that check
// what those files state against the program.
#pragma once

#include <string>

// The path of `relative_path` below the project's top folder.
std::string ProjectFilePath(const std::string& relative_path);

// The whole text of `relative_path` below the project's top folder; empty
// when the file cannot be read.
std::string ReadProjectFile(const std::string& relative_path);
