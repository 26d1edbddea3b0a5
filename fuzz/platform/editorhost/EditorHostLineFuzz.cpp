// Bytes from the editor host's peer: the line reader and the field split
// must stay within their bounds for any stream, and a split line must join
// back to the same text.
#include "platform/editorhost/EditorHostChannel.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    editorhost::LineReader reader;
    // Fed in two pieces, as a socket may deliver them.
    const size_t half = size / 2;
    reader.Feed(reinterpret_cast<const char*>(data), half);
    reader.Feed(reinterpret_cast<const char*>(data) + half, size - half);
    std::string line;
    std::vector<std::string> fields;
    while (reader.Next(&line)) {
        if (line.size() > editorhost::kMaxLineBytes)
            __builtin_trap();
        if (editorhost::SplitFields(line, &fields) && editorhost::JoinFields(fields) != line)
            __builtin_trap();
    }
    return 0;
}
