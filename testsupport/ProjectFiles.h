// Files of the project's own tree (the README, say) for tests that check
// what those files state against the program.
#pragma once

#include <string>

// The path of `relative_path` below the project's top folder.
std::string ProjectFilePath(const std::string& relative_path);

// The whole text of `relative_path` below the project's top folder; empty
// when the file cannot be read.
std::string ReadProjectFile(const std::string& relative_path);

// ReadProjectFile's text with every line break and run of white space folded
// into one blank, so that a sentence the file wraps reads as one line.
std::string ReadProjectFileFolded(const std::string& relative_path);
