// Shader programs, the compiled-stage cache and the constant setters.
//
// "Compiling" a stage prepares the GLSL the device builds a shader from: the
// variant source keeps both stages apart with "#ifdef VERTEX_SHADER" and
// "#ifdef PIXEL_SHADER" blocks; the other stage's blocks are cut, the entry
// point becomes the stage's main, and the stage's `uniform vec4` constants get
// float registers in declaration order. That text and table are the blob the
// cache keeps, so a warm start builds device shaders without reading sources.
#include "Engine3d/Render/ShaderProgram.h"

#include "Engine3d/Render/D3DApp.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/FilePack.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/userfs/UserFolders.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// While this is set, ShaderDevice returns it in place of the application's device. The pointer is
// only borrowed: no reference is taken or released here.
IDirect3DDevice9* g_deviceOverride = nullptr;
// Set by the first CreateShader call, also when packs are mounted and no folder is made, so the
// check costs one test afterwards.
bool g_cacheFolderMade = false;
ShaderCacheStats g_stats;

// Written right after the magic and compared on reading. Any change to the blob layout needs a new
// number; a cache file with another number is then refused and its stage compiled again.
constexpr uint32_t kBlobVersion = 1;
constexpr uint32_t kMaxBlobConstants = 256;
constexpr uint32_t kMaxConstantName = 255;

// Low byte first, whatever the host's byte order, so the reader must assemble it the same way. The
// magic 0x42534D44 goes out as 44 4D 53 42, which reads "DMSB" in the file.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    out.insert(out.end(), b, b + 4);
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// A bounds-checked cursor over the blob bytes. A read that does not fit returns 0, leaves the
// position alone and clears ok, which is never set again, so a caller may do several reads and
// test ok once after them.
struct Reader {
    const uint8_t* p;
    size_t left;
    bool ok = true;
    uint32_t U32() {
        if (left < 4) {
            ok = false;
            return 0;
        }
        uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4;
        left -= 4;
        return v;
    }
    uint16_t U16() {
        if (left < 2) {
            ok = false;
            return 0;
        }
        uint16_t v = uint16_t(p[0] | p[1] << 8);
        p += 2;
        left -= 2;
        return v;
    }
    // The length comes from the file, so it is compared with what is left before the string is
    // sized.
    bool Bytes(std::string* out, uint32_t n) {
        if (left < n) {
            ok = false;
            return false;
        }
        out->assign(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return true;
    }
};

// The cast matters: isalnum is undefined for negative values, which a plain char holds for bytes
// above 127 where char is signed.
bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Comments become blanks (line feeds kept) so declarations can be scanned.
std::string StripComments(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            while (i < out.size() && out[i] != '\n')
                out[i++] = ' ';
        } else if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            out[i] = out[i + 1] = ' ';
            i += 2;
            while (i < out.size() && !(out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/')) {
                if (out[i] != '\n')
                    out[i] = ' ';
                ++i;
            }
            if (i < out.size())
                out[i] = ' ';
            if (i + 1 < out.size())
                out[i + 1] = ' ';
            // i stands on the '*' of the closing pair here; this step and the loop's own move it
            // past the '/', which therefore cannot start another comment.
            ++i;
        }
    }
    return out;
}

// A text search, not a parse: the name must stand as a whole word with '(' as the next character
// after optional blanks. For "main", neither "xmain(" nor "main2(" counts, while "main (" does.
bool HasFunction(const std::string& text, const char* entry) {
    size_t n = std::strlen(entry);
    for (size_t pos = text.find(entry); pos != std::string::npos; pos = text.find(entry, pos + 1)) {
        if (pos > 0 && IsIdentChar(text[pos - 1]))
            continue;
        size_t k = pos + n;
        if (k < text.size() && IsIdentChar(text[k]))
            continue;
        while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k])))
            ++k;
        if (k < text.size() && text[k] == '(')
            return true;
    }
    return false;
}

// Keeps the lines of one stage. False with a message on unbalanced blocks.
bool CutStage(const std::string& text, bool pixel, std::string* out, std::string* error) {
    // Only #ifdef and #ifndef on the two stage names are resolved here, and their directive lines
    // vanish with them. Other conditionals are passed on for the GLSL compiler to evaluate.
    const char* own = pixel ? "PIXEL_SHADER" : "VERTEX_SHADER";
    const char* other = pixel ? "VERTEX_SHADER" : "PIXEL_SHADER";
    // One open conditional. For a stage block, active says whether its current branch belongs to
    // the wanted stage; for an ordinary one it stays true, and the entry exists only so that #else
    // and #endif pair with the right #if.
    struct Block {
        bool stage;
        bool active;
    };
    std::vector<Block> stack;
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        size_t i = line.find_first_not_of(" \t\r");
        bool keep = true;
        // A directive is recognised only when '#' is the first non-blank character; blanks between
        // '#' and the word are allowed, as in "#  ifdef VERTEX_SHADER".
        if (i != std::string::npos && line[i] == '#') {
            size_t w = line.find_first_not_of(" \t", i + 1);
            std::string word, arg;
            if (w != std::string::npos) {
                size_t we = w;
                while (we < line.size() && IsIdentChar(line[we]))
                    ++we;
                word = line.substr(w, we - w);
                size_t a = line.find_first_not_of(" \t", we);
                if (a != std::string::npos) {
                    size_t ae = a;
                    while (ae < line.size() && IsIdentChar(line[ae]))
                        ++ae;
                    arg = line.substr(a, ae - a);
                }
            }
            bool stageArg = arg == own || arg == other;
            if ((word == "ifdef" || word == "ifndef") && stageArg) {
                // Only the stage being cut counts as defined. When cutting the vertex stage,
                // "#ifndef PIXEL_SHADER" gives defined = false and so opens an active block, while
                // "#ifdef PIXEL_SHADER" opens an inactive one.
                bool defined = arg == own;
                stack.push_back({true, word == "ifdef" ? defined : !defined});
                keep = false;
            } else if (word == "if" || word == "ifdef" || word == "ifndef") {
                // "#if defined(PIXEL_SHADER)" also lands here, since its first word after #if is
                // "defined". It stays in the text and is decided by the stage macro that
                // CompileShader puts in front.
                stack.push_back({false, true});
            } else if (word == "else" || word == "elif") {
                if (stack.empty()) {
                    *error = "line " + std::to_string(lineNumber) + ": #" + word + " without #if";
                    return false;
                }
                if (stack.back().stage) {
                    if (word == "elif") {
                        *error = "line " + std::to_string(lineNumber) + ": #elif after a stage block";
                        return false;
                    }
                    // #else of a stage block switches to the other stage's lines. The directive
                    // itself must go, because its #ifdef has already been dropped.
                    stack.back().active = !stack.back().active;
                    keep = false;
                }
            } else if (word == "endif") {
                if (stack.empty()) {
                    *error = "line " + std::to_string(lineNumber) + ": #endif without #if";
                    return false;
                }
                // Read before the pop, while the entry still tells which kind of block is closing.
                // Only an #endif whose #if was kept may stay.
                keep = !stack.back().stage;
                stack.pop_back();
            } else if (word == "version") {
                keep = false; // the device writes its own
            }
        }
        if (!keep)
            continue;
        // A line needs every enclosing block to be active. An ordinary #if nested in a cut stage
        // block is therefore dropped together with its #else and #endif, and the kept text remains
        // balanced.
        bool active = true;
        for (const Block& b : stack)
            active = active && b.active;
        if (active) {
            *out += line;
            *out += '\n';
        }
    }
    if (!stack.empty()) {
        *error = "missing #endif";
        return false;
    }
    return true;
}

// Float registers for the stage's `uniform vec4` constants; samplers take none.
bool BuildConstantTable(const std::string& text, bool pixel, std::vector<ShaderConstantEntry>* table,
                        std::string* error) {
    // The scan runs on a copy without comments, so a commented-out uniform takes no register.
    // Ordinary #if branches are not evaluated, so the uniforms in each of them are counted.
    std::string clean = StripComments(text);
    // The next free register. "uniform vec4 a; uniform vec4 b[4]; uniform vec4 c;" gives a
    // register 0, b registers 1 to 4 and c register 5. Reordering declarations moves the
    // registers, which is why callers look constants up by name.
    uint32_t next = 0;
    uint32_t limit = pixel ? kPixelShaderRegisters : kVertexShaderRegisters;
    for (size_t pos = clean.find("uniform"); pos != std::string::npos; pos = clean.find("uniform", pos + 7)) {
        // Skips longer identifiers that merely contain the word, such as "uniformScale".
        if ((pos > 0 && IsIdentChar(clean[pos - 1])) || (pos + 7 < clean.size() && IsIdentChar(clean[pos + 7])))
            continue;
        size_t end = clean.find(';', pos);
        if (end == std::string::npos) {
            *error = "uniform without ';'";
            return false;
        }
        std::string decl = clean.substr(pos + 7, end - pos - 7);
        std::vector<std::string> words;
        std::string word;
        // The added blank flushes the last word. Brackets and commas are kept as words of their
        // own, so " highp vec4 a[4], b" becomes highp, vec4, a, [, 4, ], ",", b.
        for (char c : decl + " ") {
            if (IsIdentChar(c)) {
                word += c;
            } else {
                if (!word.empty())
                    words.push_back(word);
                word.clear();
                if (c == '[' || c == ']' || c == ',')
                    words.push_back(std::string(1, c));
            }
        }
        size_t w = 0;
        while (w < words.size() && (words[w] == "highp" || words[w] == "mediump" || words[w] == "lowp"))
            ++w;
        if (w >= words.size()) {
            *error = "uniform without a type";
            return false;
        }
        std::string type = words[w++];
        // The prefix test covers the whole sampler family, such as sampler2D and samplerCube.
        if (type.compare(0, 7, "sampler") == 0)
            continue;
        // One declaration may name several constants separated by commas; each gets its own table
        // entry, in the order written.
        while (w < words.size()) {
            std::string name = words[w++];
            uint32_t count = 1;
            if (w < words.size() && words[w] == "[") {
                if (w + 2 >= words.size() || words[w + 2] != "]") {
                    *error = "uniform '" + name + "': array size must be a number";
                    return false;
                }
                // A named size such as "[N]" parses as 0 and is then refused by the count test
                // below, since macros are not expanded here.
                count = uint32_t(std::strtoul(words[w + 1].c_str(), nullptr, 10));
                w += 3;
            }
            if (w < words.size() && words[w] == ",")
                ++w;
            if (type != "vec4") {
                *error = "uniform '" + name + "' of type " + type + ": constants are vec4 or vec4 arrays";
                return false;
            }
            if (name.empty() || name.size() > kMaxConstantName || count == 0 || next + count > limit) {
                *error = "uniform '" + name + "' does not fit the constant registers";
                return false;
            }
            ShaderConstantEntry e;
            e.name = name;
            // 3 is the float register set. Each vec4 is one row of four columns, so the number of
            // array elements equals the number of registers.
            e.desc.registerSet = 3;
            e.desc.rows = 1;
            e.desc.columns = 4;
            e.desc.elements = uint16_t(count);
            e.desc.registerIndex = uint16_t(next);
            e.desc.registerCount = uint16_t(count);
            table->push_back(e);
            next += count;
        }
    }
    return true;
}

bool ComposeVariantSource(const char* name, const std::vector<std::string>& defines, std::string* out);

// Set while a program without a variant file of its own is being built.
struct Composition {
    bool active = false;
    std::string name;
    std::vector<std::string> defines;
};
// CreateShader fills this when both caches look fresh and the program has no variant file, and
// clears it before returning. In between it makes ReadVariantSource compose the text instead of
// opening a file.
Composition g_composition;

// The whole variant source, or false with a log line.
bool ReadVariantSource(const std::string& path, std::string* out) {
    if (g_composition.active)
        return ComposeVariantSource(g_composition.name.c_str(), g_composition.defines, out);
    // Counted after the composition branch because ComposeVariantSource counts its own read;
    // otherwise one source would be counted twice.
    ++g_stats.sourceReads;
    cFilePack file;
    if (file.Open(path.c_str(), FILE_MODE_READ) != 1) {
        DebugPrintf("CShaderProgram::CreateShader (Variant source not found: %s)\n", path.c_str());
        return false;
    }
    int size = file.GetSize();
    if (size < 0 || uint32_t(size) >= kShaderSourceLimit) {
        DebugPrintf("CShaderProgram::CreateShader (Variant source too large: %s, %d bytes)\n", path.c_str(), size);
        file.Close();
        return false;
    }
    out->assign(size_t(size), '\0');
    // An empty file is not read at all and counts as success here; BuildStage later reports the
    // empty source.
    int got = size ? file.Read(&(*out)[0], size) : 0;
    file.Close();
    if (got != size) {
        DebugPrintf("CShaderProgram::CreateShader (Variant source cut short: %s)\n", path.c_str());
        return false;
    }
    return true;
}

// A whole data file, or false (quietly: the caller says what was missing).
bool ReadDataText(const std::string& path, std::string* out) {
    cFilePack file;
    if (file.Open(path.c_str(), FILE_MODE_READ) != 1)
        return false;
    // The same size limit as for variant files applies to each included part; ComposeVariantSource
    // checks the expanded total separately.
    int size = file.GetSize();
    if (size < 0 || uint32_t(size) >= kShaderSourceLimit) {
        file.Close();
        return false;
    }
    out->assign(size_t(size), '\0');
    int got = size ? file.Read(&(*out)[0], size) : 0;
    file.Close();
    return got == size;
}

// "//#include <part>" lines replaced by "bmp/vsh/inc/<part>.vsh", each part
// once, as make_shader_variants.py does. A part name is a plain name.
bool ExpandIncludes(const std::string& text, std::vector<std::string>* seen, int depth, std::string* out) {
    // Bounds the nesting of parts that include further parts. Repeats and cycles already end
    // through the seen list.
    if (depth > 16)
        return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Files with CR LF line ends come out with plain line feeds.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t a = line.find_first_not_of(" \t");
        const char* tag = "//#include";
        if (a == std::string::npos || line.compare(a, std::strlen(tag), tag) != 0) {
            *out += line;
            *out += '\n';
            continue;
        }
        size_t open = line.find('<', a), close = line.find('>', open == std::string::npos ? a : open);
        if (open == std::string::npos || close == std::string::npos)
            return false;
        std::string part = line.substr(open + 1, close - open - 1);
        // The name becomes part of a path, so separators and ".." are refused; they could lead out
        // of "bmp/vsh/inc/".
        if (part.empty() || part.find('/') != std::string::npos || part.find('\\') != std::string::npos ||
            part.find("..") != std::string::npos)
            return false;
        bool again = false;
        for (const std::string& s : *seen)
            again = again || s == part;
        if (again)
            continue;
        // Noted before the part is expanded, so a part that includes itself, directly or through
        // another, is skipped the second time instead of recursing.
        seen->push_back(part);
        std::string body;
        if (!ReadDataText("bmp/vsh/inc/" + part + ".vsh", &body) || !ExpandIncludes(body, seen, depth + 1, out))
            return false;
    }
    return true;
}

// The variant text made from the program's source and its define list, for
// programs whose variants are not written out one file each.
bool ComposeVariantSource(const char* name, const std::vector<std::string>& defines, std::string* out) {
    ++g_stats.sourceReads;
    std::string path = std::string("bmp/vsh/") + (name ? name : "") + ".vsh";
    std::string text;
    if (!ReadDataText(path, &text)) {
        DebugPrintf("CShaderProgram::CreateShader (Variant source not found: %s)\n", path.c_str());
        return false;
    }
    out->clear();
    // The defines come first so that they hold for the source and all its parts: the list A, B
    // yields "#define A 1" and "#define B 1" ahead of the first source line.
    for (const std::string& d : defines)
        *out += "#define " + d + " 1\n";
    std::vector<std::string> seen;
    // A failed expansion may leave half the text in out, so it is emptied below; an empty source
    // is what BuildStage takes as missing.
    if (!ExpandIncludes(text, &seen, 0, out) || out->size() >= kShaderSourceLimit) {
        DebugPrintf("CShaderProgram::CreateShader (Variant source cannot be composed: %s)\n", path.c_str());
        out->clear();
        return false;
    }
    return true;
}

// A failure is only logged. The stage goes on with the code in memory, and the cache is tried
// again when a later run finds it missing or old.
void WriteCache(const std::string& path, const void* code, uint32_t size) {
    char disk[FILE_PATH_SIZE * 2];
    if (!ResolveDataName(path.c_str(), disk, sizeof(disk)) || !WriteCacheFileAtomic(disk, code, size))
        DebugPrintf("CShaderProgram::CreateShader (Cannot write shader cache %s; compiled code used)\n", path.c_str());
}

} // namespace

// The field order and widths here are the file format and must match ReadShaderBlob step by step.
// Strings are stored as a length and their bytes, without a closing zero.
std::vector<uint8_t> WriteShaderBlob(const ShaderBlob& blob) {
    std::vector<uint8_t> out;
    PutU32(out, kShaderBlobMagic);
    PutU32(out, kBlobVersion);
    PutU32(out, blob.backend);
    PutU32(out, blob.stage);
    PutU32(out, uint32_t(blob.text.size()));
    out.insert(out.end(), blob.text.begin(), blob.text.end());
    PutU32(out, uint32_t(blob.constants.size()));
    for (const ShaderConstantEntry& c : blob.constants) {
        PutU32(out, uint32_t(c.name.size()));
        out.insert(out.end(), c.name.begin(), c.name.end());
        PutU16(out, uint16_t(c.desc.registerSet));
        PutU16(out, c.desc.rows);
        PutU16(out, c.desc.columns);
        PutU16(out, c.desc.elements);
        PutU16(out, c.desc.registerIndex);
        PutU16(out, c.desc.registerCount);
    }
    return out;
}

bool ReadShaderBlob(const void* data, size_t size, ShaderBlob* out, const char* what) {
    // Null data is treated as zero bytes, so the first read fails and it is reported as no blob.
    // Everything is gathered in b and moved to out only after the last check, so a refused blob
    // leaves out as it was.
    Reader r{static_cast<const uint8_t*>(data), data ? size : 0};
    const char* why = nullptr;
    ShaderBlob b;
    if (r.U32() != kShaderBlobMagic || !r.ok)
        why = "not a shader blob";
    else if (r.U32() != kBlobVersion || !r.ok)
        why = "other blob version";
    else if ((b.backend = r.U32()) != kShaderBlobBackendGLSL || !r.ok)
        why = "other backend";
    else {
        b.stage = r.U32();
        uint32_t textLength = r.U32();
        // One ok test covers the two reads above. The text length is limited before Bytes copies,
        // and a zero inside the text is refused because the device gets it as a C string, which
        // would end there.
        if (!r.ok || (b.stage != 1 && b.stage != 2) || textLength >= kShaderSourceLimit ||
            !r.Bytes(&b.text, textLength))
            why = "damaged stage text";
        else if (b.text.find('\0') != std::string::npos)
            why = "damaged stage text";
    }
    if (!why) {
        uint32_t count = r.U32();
        // The register limit depends on the stage, so the stage value has to be validated before
        // the table is read.
        uint32_t limit = b.stage == 2 ? kPixelShaderRegisters : kVertexShaderRegisters;
        if (!r.ok || count > kMaxBlobConstants)
            why = "damaged constant table";
        for (uint32_t i = 0; !why && i < count; ++i) {
            ShaderConstantEntry e;
            uint32_t n = r.U32();
            if (!r.ok || n == 0 || n > kMaxConstantName || !r.Bytes(&e.name, n) ||
                e.name.find('\0') != std::string::npos) {
                why = "damaged constant table";
                break;
            }
            e.desc.registerSet = r.U16();
            e.desc.rows = r.U16();
            e.desc.columns = r.U16();
            e.desc.elements = r.U16();
            e.desc.registerIndex = r.U16();
            e.desc.registerCount = r.U16();
            // The sum is taken in 32 bits: index 65535 with count 2 gives 65537 and is refused,
            // where 16-bit arithmetic would wrap to 1 and pass.
            if (!r.ok || e.desc.registerCount == 0 || uint32_t(e.desc.registerIndex) + e.desc.registerCount > limit)
                why = "damaged constant table";
            else
                b.constants.push_back(e);
        }
    }
    // The blob must use up its bytes exactly; leftovers mean that a length or a count does not fit
    // the data.
    if (!why && r.left != 0)
        why = "trailing bytes";
    if (why) {
        DebugPrintf("CShaderProgram: shader cache %s: %s\n", what ? what : "(memory)", why);
        return false;
    }
    *out = std::move(b);
    return true;
}

std::vector<std::string> SplitShaderList(const char* text, size_t limit) {
    std::vector<std::string> items;
    if (!text)
        return items;
    std::string item;
    for (const char* p = text;; ++p) {
        char c = *p;
        // The closing zero counts as a separator, so the last item is stored before the loop ends.
        // "A; B" gives A and B, the empty item between ';' and the blank being skipped. Items
        // beyond the limit are dropped.
        if (c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0) {
            if (!item.empty() && items.size() < limit)
                items.push_back(item);
            item.clear();
            if (!c)
                break;
        } else {
            item += c;
        }
    }
    return items;
}

uint32_t ShaderVariantHash(const char* vertexEntry, const char* pixelEntry, const std::vector<std::string>& defines) {
    // The hashes are added modulo 2^32, so the order of the defines does not matter: "A;B" and
    // "B;A" name the same variant. A missing entry point adds a fixed value instead of a name's
    // hash, and the first 16 defines take part.
    uint32_t hash = vertexEntry ? HashString32(vertexEntry, false) : kShaderAbsentEntryHash;
    hash += pixelEntry ? HashString32(pixelEntry, false) : kShaderAbsentEntryHash;
    for (size_t i = 0; i < defines.size() && i < 16; ++i)
        hash += HashString32(defines[i].c_str(), false);
    return hash;
}

uint32_t ShaderPathHash(const char* name) {
    char path[FILE_PATH_SIZE * 2];
    std::snprintf(path, sizeof(path), "bmp/vsh/%s.vsh", name ? name : "");
    return HashString32(path, false);
}

std::string ShaderVariantSourcePath(const char* name, uint32_t variantHash) {
    char path[FILE_PATH_SIZE * 2];
    // The hash is always eight upper-case digits: name "glow" with hash 0x1A2B gives
    // "bmp/vsh/glow.00001A2B.PC.vst". Variant files on disk must be named exactly so to be found.
    std::snprintf(path, sizeof(path), "bmp/vsh/%s.%08X.%s.vst", name ? name : "", variantHash, "PC");
    return path;
}

std::string ShaderCachePath(uint32_t pathHash, uint32_t variantHash, bool pixel) {
    char path[64];
    // The pixel stage uses the path hash plus one, wrapping from FFFFFFFF to 0. Path hash 0x10 and
    // variant hash 0x20 give "csh/0000001000000020.vsb" and "csh/0000001100000020.psb".
    std::snprintf(path, sizeof(path), pixel ? "csh/%08X%08X.psb" : "csh/%08X%08X.vsb",
                  pixel ? uint32_t(pathHash + 1u) : pathHash, variantHash);
    return path;
}

uint32_t ShaderCompileFlags(const std::vector<std::string>& options) {
    // The options end up in this number only; they change neither the stage text nor the cache
    // names. "/Od" and "/Gfp" together give 8 + 4 + 0x400 = 0x40C.
    uint32_t flags = 8;
    for (const std::string& o : options) {
        if (o == "/Gfp")
            flags |= 0x400;
        else if (o == "/Od")
            flags |= 4;
    }
    return flags;
}

// The handle owns its description. With stage back at 0, later constant writes through it do
// nothing until it is looked up again.
void CShaderConstant::Clear() {
    delete desc;
    desc = nullptr;
    stage = 0;
}

bool CShaderProgram::CompileShader(bool pixelStage, const char* text, uint32_t length, const char* entry,
                                   const std::vector<std::string>& options, void** code, uint32_t* size) {
    ++g_stats.compiles;
    m_lastFlags = ShaderCompileFlags(options);
    const char* stageName = pixelStage ? "Pixel Shader" : "Vertex Shader";
    // This string doubles as the failure flag: the helpers fill it whenever they return false, and
    // any text in it ends the compilation below before a blob is made.
    std::string error;
    ShaderBlob blob;
    blob.backend = kShaderBlobBackendGLSL;
    blob.stage = pixelStage ? 2 : 1;
    std::string body;
    if (!text || length == 0 || length >= kShaderSourceLimit)
        error = "no source text, or 64 KB and more";
    else if (!entry || !*entry)
        error = "no entry point";
    else if (std::memchr(text, 0, length))
        error = "a zero byte inside the source";
    else if (CutStage(std::string(text, length), pixelStage, &body, &error)) {
        // Comments are stripped for this test only, so a commented-out function does not pass as
        // the entry point, while the blob keeps the text with its comments.
        if (!HasFunction(StripComments(body), entry))
            error = std::string("entry point '") + entry + "' not found";
        else if (BuildConstantTable(body, pixelStage, &blob.constants, &error)) {
            blob.text = std::string(pixelStage ? "#define PIXEL_SHADER 1\n" : "#define VERTEX_SHADER 1\n");
            // GLSL starts at main, so another entry name is renamed by the preprocessor: entry
            // "vsMain" adds "#define vsMain main". For "main" itself no define is needed.
            if (std::strcmp(entry, "main") != 0)
                blob.text += std::string("#define ") + entry + " main\n";
            blob.text += body;
            if (blob.text.size() >= kShaderSourceLimit)
                error = "stage text of 64 KB and more";
        }
    }
    if (!error.empty()) {
        DebugPrintf("CShaderProgram::CompileShader (D3D) (Error compiling %s)\n%s", stageName, (error + "\n").c_str());
        return false;
    }
    std::vector<uint8_t> bytes = WriteShaderBlob(blob);
    void* block = MEM_ALLOC(bytes.size(), MEMORY_TYPE_RenderShader);
    if (!block)
        return false;
    std::memcpy(block, bytes.data(), bytes.size());
    // A caller that passes no code pointer wants only the check and the constant table, so the
    // block is freed here instead of leaking.
    if (code)
        *code = block;
    else
        MemFree(block);
    if (size)
        *size = uint32_t(bytes.size());
    // The stage's table becomes the program's, as the compiler's would.
    auto*& table = pixelStage ? m_pixelConstants : m_vertexConstants;
    // Reached only on success; a failed compilation leaves the table of the previous one in place.
    delete table;
    table = new std::vector<ShaderConstantEntry>(blob.constants);
    return true;
}

bool CShaderProgram::BuildStage(bool pixel, bool mustCompile, const std::string& cachePath,
                                const std::string& sourcePath, const char* entry,
                                const std::vector<std::string>& options, std::string* source, bool* sourceRead) {
    void* code = nullptr;
    uint32_t size = 0;
    ShaderBlob blob;
    bool haveBlob = false;
    if (!mustCompile) {
        ++g_stats.cacheLoads;
        if (LoadFileToMemory(cachePath.c_str(), &code, &size, 0)) {
            // The blob must also be of the stage asked for. A cache that fails either test is
            // freed and treated as missing, so a damaged file leads to a new compilation rather
            // than an error.
            haveBlob = ReadShaderBlob(code, size, &blob, cachePath.c_str()) && blob.stage == (pixel ? 2u : 1u);
            if (!haveBlob) {
                MemFree(code);
                code = nullptr;
            }
        }
    }
    if (!haveBlob) {
        // source and sourceRead are shared by both stages, so the text is fetched at most once per
        // CreateShader. After a failed fetch it stays empty, and the second stage fails without
        // trying again.
        if (!*sourceRead) {
            *sourceRead = true;
            if (!ReadVariantSource(sourcePath, source))
                source->clear();
        }
        if (source->empty()) {
            DebugPrintf("CShaderProgram::CompileShader (D3D) (Error compiling %s)\n%s",
                        pixel ? "Pixel Shader" : "Vertex Shader", "no variant source\n");
            return false;
        }
        if (!CompileShader(pixel, source->data(), uint32_t(source->size()), entry, options, &code, &size))
            return false;
        WriteCache(cachePath, code, size);
        // The fresh bytes are parsed back so that compiled and cached stages continue along the
        // same path from here.
        ReadShaderBlob(code, size, &blob, cachePath.c_str());
    }
    auto*& table = pixel ? m_pixelConstants : m_vertexConstants;
    delete table;
    table = new std::vector<ShaderConstantEntry>(blob.constants);
    // These entries point into the name strings of the table just stored, so that table must not
    // change until the device call has returned.
    std::vector<ShaderConstant> deviceTable;
    for (const ShaderConstantEntry& e : *table)
        deviceTable.push_back({e.name.c_str(), e.desc.registerIndex, e.desc.registerCount});
    IDirect3DDevice9* device = ShaderDevice();
    IDirect3DShader9*& shader = pixel ? m_pixelShader : m_vertexShader;
    // Stays a failure when there is no device. The shader is then null, but the table and byte
    // count are kept and the result is still true: it tells that the stage's text was obtained,
    // not that a device shader exists.
    HRESULT hr = E_FAIL;
    if (device) {
        const ShaderConstant* constants = deviceTable.empty() ? nullptr : deviceTable.data();
        hr = pixel ? device->CreatePixelShader(blob.text.c_str(), constants, int(deviceTable.size()), &shader)
                   : device->CreateVertexShader(blob.text.c_str(), constants, int(deviceTable.size()), &shader);
    }
    if (FAILED(hr)) {
        shader = nullptr;
        if (!pixel)
            DebugPrintf("CShaderProgram::CreateShader (D3D) (Error creating Vertex Shader)\n");
    }
    MemFree(code);
    // Counts the whole blob, not just its text, and adds up over both stages. Release takes the
    // same sum off the shared video memory figure, so the two must change together.
    m_codeBytes += int32_t(size);
    VideoRamUsed() += float(size);
    return true;
}

bool CShaderProgram::CreateShader(const char* name, const char* defines, const char* vertexEntry,
                                  const char* pixelEntry, const char* vertexOptions, const char* pixelOptions) {
    // The folder is needed only when caches can be written as loose files, so nothing is made
    // while packs are mounted.
    if (!g_cacheFolderMade) {
        g_cacheFolderMade = true;
        if (!PacksMounted())
            MakeDirectory("csh");
    }
    uint32_t pathHash = ShaderPathHash(name);
    std::vector<std::string> defineList = SplitShaderList(defines, 64);
    std::vector<std::string> vertexOptionList = SplitShaderList(vertexOptions, 64);
    std::vector<std::string> pixelOptionList = SplitShaderList(pixelOptions, 64);
    uint32_t variantHash = ShaderVariantHash(vertexEntry, pixelEntry, defineList);
    std::string sourcePath = ShaderVariantSourcePath(name, variantHash);

    // Without a variant file of its own the text is composed from the
    // program's source, whose time then decides the cache's freshness.
    const bool composed = !DataFileExists(sourcePath.c_str());
    const std::string timePath = composed ? std::string("bmp/vsh/") + (name ? name : "") + ".vsh" : sourcePath;
    // Compile when the cache is missing or its time is earlier than the source's. The path must be
    // chosen first, since a composed program is compared with its .vsh file; the times of included
    // parts are not looked at.
    auto mustCompile = [&](const std::string& cache) {
        return !DataFileExists(cache.c_str()) || CompareFileTimes(cache.c_str(), timePath.c_str(), 0) < 0;
    };
    std::string vsCache = ShaderCachePath(pathHash, variantHash, false);
    std::string psCache = ShaderCachePath(pathHash, variantHash, true);
    // A null entry point means the program lacks that stage, and its cache is not even checked.
    bool vsCompile = vertexEntry && mustCompile(vsCache);
    bool psCompile = pixelEntry && mustCompile(psCache);

    std::string source;
    bool sourceRead = false;
    if (vsCompile || psCompile) {
        // Set even if the read fails, so BuildStage reports the missing source instead of reading
        // again.
        sourceRead = true;
        if (!(composed ? ComposeVariantSource(name, defineList, &source) : ReadVariantSource(sourcePath, &source)))
            source.clear();
    } else if (composed) {
        // A damaged cache blob reads the source later: it is composed then.
        g_composition = {true, name ? name : "", defineList};
    }
    // Each BuildStage call stands before "&& ok", so the pixel stage is built and cached even when
    // the vertex stage failed. With neither entry point nothing is built and the result is true.
    bool ok = true;
    if (vertexEntry)
        ok = BuildStage(false, vsCompile, vsCache, sourcePath, vertexEntry, vertexOptionList, &source, &sourceRead) &&
             ok;
    if (pixelEntry)
        ok = BuildStage(true, psCompile, psCache, sourcePath, pixelEntry, pixelOptionList, &source, &sourceRead) && ok;
    // Must be cleared on the way out, or the next program's ReadVariantSource would compose this
    // one's text.
    g_composition = Composition();
    return ok;
}

// Lookups fail after this, but handles already filled keep working because they hold copies of
// their descriptions.
void CShaderProgram::ReleaseConstantTables() {
    delete m_vertexConstants;
    delete m_pixelConstants;
    m_vertexConstants = m_pixelConstants = nullptr;
}

// Pointers and byte count are reset, so a second call, such as the destructor's after an explicit
// one, changes nothing.
void CShaderProgram::Release() {
    ReleaseConstantTables();
    if (m_vertexShader)
        m_vertexShader->Release();
    if (m_pixelShader)
        m_pixelShader->Release();
    m_vertexShader = m_pixelShader = nullptr;
    VideoRamUsed() -= float(m_codeBytes);
    m_codeBytes = 0;
}

namespace {
bool LookUp(std::vector<ShaderConstantEntry>* table, IDirect3DShader9* shader, int stage, const char* name,
            CShaderConstant* handle) {
    // A constant is found only if its stage has a device shader. On any failure the handle keeps
    // what it held before; names are compared exactly, with case.
    if (!shader || !table || !name || !handle)
        return false;
    for (const ShaderConstantEntry& e : *table) {
        if (e.name == name) {
            delete handle->desc;
            // The handle gets its own copy, so it does not depend on the lifetime of the program's
            // table.
            handle->desc = new CShaderConstantDesc(e.desc);
            handle->stage = stage;
            return true;
        }
    }
    return false;
}
} // namespace

bool CShaderProgram::GetVSConstant(const char* name, CShaderConstant* handle) {
    return LookUp(m_vertexConstants, m_vertexShader, 1, name, handle);
}

bool CShaderProgram::GetPSConstant(const char* name, CShaderConstant* handle) {
    return LookUp(m_pixelConstants, m_pixelShader, 2, name, handle);
}

void CShaderProgram::Bind(bool vertex, bool pixel) {
    IDirect3DDevice9* device = ShaderDevice();
    if (!device)
        return;
    // A stage the program lacks is left alone, so whatever shader is set there stays in use;
    // Unbind follows the same rule.
    if (vertex && m_vertexShader)
        device->SetVertexShader(m_vertexShader);
    if (pixel && m_pixelShader)
        device->SetPixelShader(m_pixelShader);
}

void CShaderProgram::Unbind(bool vertex, bool pixel) {
    IDirect3DDevice9* device = ShaderDevice();
    if (!device)
        return;
    if (vertex && m_vertexShader)
        device->SetVertexShader(nullptr);
    if (pixel && m_pixelShader)
        device->SetPixelShader(nullptr);
}

namespace {
// The common gate of the setters below: a handle that was never found, a missing device or empty
// data makes the write a silent no-op. count is in registers, so data must hold count * 4 floats.
void WriteRegisters(const CShaderConstant& handle, const float* data, uint32_t count) {
    IDirect3DDevice9* device = ShaderDevice();
    if (handle.stage == 0 || !handle.desc || !device || !data || count == 0)
        return;
    if (handle.stage == 1)
        device->SetVertexShaderConstantF(handle.desc->registerIndex, data, count);
    else if (handle.stage == 2)
        device->SetPixelShaderConstantF(handle.desc->registerIndex, data, count);
}
} // namespace

void SetShaderConstantFloat(const CShaderConstant& handle, float value) {
    // A register holds four floats, so the value goes into x and the rest is written as zero.
    float v[4] = {value, 0, 0, 0};
    WriteRegisters(handle, v, 1);
}

void SetShaderConstantVector(const CShaderConstant& handle, const float v[4]) {
    WriteRegisters(handle, v, 1);
}

// n counts vec4 values, not floats: n = 3 reads 12 floats.
void SetShaderConstantVectors(const CShaderConstant& handle, const float* data, int n) {
    if (n > 0)
        WriteRegisters(handle, data, uint32_t(n));
}

void SetShaderConstantMatrix(const CShaderConstant& handle, const float m[16]) {
    // Writes at most the registers the constant has: one declared as vec4[3] takes the first 12
    // floats, and the register after it is not overwritten. The desc test is needed here because
    // it is read before WriteRegisters checks it.
    if (handle.desc)
        WriteRegisters(handle, m, handle.desc->registerCount < 4 ? handle.desc->registerCount : 4);
}

// The column count is ignored since each row fills a whole register. count 2 with rows 3 writes 6
// registers from 24 floats, so narrower rows must already be padded to four floats.
void SetShaderConstantArray(const CShaderConstant& handle, const float* data, int count, int, int rows) {
    if (count > 0 && rows > 0)
        WriteRegisters(handle, data, uint32_t(count) * uint32_t(rows));
}

IDirect3DDevice9* ShaderDevice() {
    // Asked anew on each call rather than stored, so a changed device is picked up by the next
    // bind or constant write.
    if (g_deviceOverride)
        return g_deviceOverride;
    CD3DApplication* app = GetD3DApplication();
    return app ? app->GetDevice() : nullptr;
}

void SetShaderDevice(IDirect3DDevice9* device) {
    // Null hands control back to the application's device.
    g_deviceOverride = device;
}

ShaderCacheStats& GetShaderCacheStats() {
    // A reference to the live counters, so a caller can zero them before measuring.
    return g_stats;
}

void ResetShaderCacheFolder() {
    g_cacheFolderMade = false;
}
