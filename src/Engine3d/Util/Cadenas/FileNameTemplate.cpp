// File-name template expansion: the path is split once and the template's
// codes are replaced by its parts. An unknown code is copied as written and a
// template ending in '&' keeps that '&'.
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"

#include <cstring>
#include <string>

char* ExpandFileNameTemplate(char* out, const char* path, const char* templ, int outSize) {
    if (!out || outSize <= 0)
        return out;
    char drive[PATH_DRIVE_SIZE], dir[PATH_PART_SIZE], name[PATH_PART_SIZE], ext[PATH_PART_SIZE];
    SplitPath(path ? path : "", drive, dir, name, ext);

    std::string s;
    for (const char* t = templ ? templ : ""; *t; ++t) {
        if (*t != '&') {
            s += *t;
            continue;
        }
        char code = t[1];
        switch (code) {
        case '&':
            s += '&';
            break;
        case 'U':
        case 'u':
            s += drive;
            break;
        case 'D':
        case 'd':
            s += dir;
            break;
        case 'N':
        case 'n':
            s += name;
            break;
        case 'E':
        case 'e':
            s += ext;
            break;
        case 0:
            s += '&';
            continue; // loop ends on the terminator
        default:
            s += '&';
            s += code;
            break;
        }
        ++t;
    }
    size_t n = s.size() < static_cast<size_t>(outSize) ? s.size() : static_cast<size_t>(outSize) - 1;
    std::memcpy(out, s.data(), n);
    out[n] = 0;
    return out;
}
