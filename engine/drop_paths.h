// The paths of a drop as the batch takes them: a dropped folder stands for the pictures directly
// inside it. Shared by the window and the command-line program.
#pragma once

#include <string>
#include <vector>

// True when the last extension of the file name `name` (after its last dot) names a readable
// picture format and the name rules accept the name. A file inside a dropped folder counts only
// then, so "sign.tga.org" backups and "notes.png.txt" are never picked up from a folder.
bool IsFolderPictureName(const char* name);

// The dropped paths in their order, each folder replaced by the pictures directly inside it
// (not in its sub-folders) in name order: the names compared as the name rules lower them, then
// byte by byte. Every other path, whether it exists or not, stands for itself.
std::vector<std::string> ExpandDroppedPaths(const std::vector<std::string>& paths);
