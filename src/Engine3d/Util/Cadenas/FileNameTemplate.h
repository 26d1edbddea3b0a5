// File-name templates.
//
// Side files of a model or scene are named from the main file's path by a
// template: "&U&D&N.INI" gives the same folder and name with the extension
// ".INI". "&U" is the drive, "&D" the directory, "&N" the name, "&E" the
// extension (dot included), "&&" one '&'; the letters may be lower case and
// nothing changes case. Other characters, '%' included, are copied, so the
// result can go on to serve as a format text.
#pragma once

#include "Engine3d/Util/Cadenas/PathText.h"

// Fills the template from the path into out (outSize bytes, cut to fit).
char* ExpandFileNameTemplate(char* out, const char* path, const char* templ, int outSize = PATH_TEXT_SIZE);
