// XML reader throughput: a 10 MB generated particle-style document parsed
// through handler tables, beside a plain scan of the same buffer that only
// finds every '<' with memchr. Prints MB/s of both and their ratio.
#include "Fx/xmlio/xmlinput/XmlReader.h"

#include <benchmark/benchmark.h>

#include "QuickRun.h"
#include "RatioReporter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds one large XML text on first use and times two passes over it: a byte scan and a full
// parse. The parse descends through three tables, root to systems to emitter, and one Emitter
// pointer travels down through each handler as its data. Every emitter element overwrites the
// fields of that same struct, while its total keeps adding up, so the parsed values have a visible
// use. At the end the text's size is divided by the fastest time of each pass.
const std::string& Document() {
    static std::string doc;
    if (!doc.empty())
        return doc;
    doc = "<?xml version=\"1.0\" encoding=\"US-ASCII\" standalone=\"yes\"?>\n<systems>\n";
    char item[512];
    // The size is tested before each append, so the text ends a little past 10,485,760 bytes and
    // never stops inside an element.
    for (int i = 0; doc.size() < 10u * 1024 * 1024; ++i) {
        // For i = 3 this gives rate 0.75, loop True, count 3, life 4.5 and smoke_3. The comment
        // and the unknown element match no table entry, so the parse also covers content without a
        // handler.
        snprintf(item, sizeof(item),
                 "\t<emitter name=\"emitter_%d\" rate=\"%g\" loop=\"%s\" colour=\"(1.000,0.500,0.250,1.000)\">\n"
                 "\t\t<count>%d</count>\n\t\t<life>%g</life>\n\t\t<texture>fx/smoke_%d.tex</texture>\n"
                 "\t\t<!-- tuned by hand -->\n\t\t<unknown a=\"1\"><deeper/></unknown>\n\t</emitter>\n",
                 i, i * 0.25, i % 2 ? "True" : "False", i % 500, 1.5 + i % 7, i % 31);
        doc += item;
    }
    doc += "</systems>\n";
    return doc;
}

struct Emitter {
    int count;
    float life;
    char texture[64];
    long total;
};

// The offsets are relative to the data pointer given to ParseChildren, which must therefore point
// to an Emitter. The generated counts run from 0 to 499, inside the 0 and 1000 given here.
const XML::HandlerEntry kEmitterTable[] = {{"count", XML_ENTRY_INT, offsetof(Emitter, count), 4, nullptr, 0, 1000},
                                           {"life", XML_ENTRY_FLOAT, offsetof(Emitter, life), 4, nullptr, {}, {}},
                                           {"texture", XML_ENTRY_TEXT, offsetof(Emitter, texture), 64, nullptr, 63, {}},
                                           {}};

int OnEmitter(XML::Element& e, void* data) {
    Emitter* out = (Emitter*)data;
    float rate;
    bool loop;
    e.GetAttributeFloat("rate", &rate, 0.0f);
    e.GetAttributeBool("loop", &loop, false);
    // The emitter with i = 5 adds 1 for its rate of 1.25, 1 for True and 9 for the name's length;
    // its count then adds 5, 16 in all.
    out->total += (long)rate + loop + (long)strlen(e.GetAttribute("name", ""));
    int r = e.ParseChildren(kEmitterTable, data);
    // This has to follow ParseChildren, which fills count from the child element.
    out->total += out->count;
    return r;
}

// The cast to a plain pointer hides the handler's signature from the compiler, so a change to
// OnEmitter's parameters would go unnoticed here.
const XML::HandlerEntry kSystemsTable[] = {{"emitter", XML_ENTRY_HANDLER, 0, 0, (const void*)&OnEmitter, {}, {}}, {}};

int OnSystems(XML::Element& e, void* data) {
    return e.ParseChildren(kSystemsTable, data);
}

const XML::HandlerEntry kRootTable[] = {{"systems", XML_ENTRY_HANDLER, 0, 0, (const void*)&OnSystems, {}, {}}, {}};

void BM_MemchrScan(benchmark::State& state) {
    const std::string& doc = Document();
    for (auto _ : state) {
        size_t tags = 0;
        const char* p = doc.data();
        const char* end = p + doc.size();
        // The remaining length shrinks as p moves past each hit; when the last byte is a '<' the
        // next search covers zero bytes and returns null.
        while ((p = (const char*)memchr(p, '<', (size_t)(end - p))) != nullptr) {
            ++tags;
            ++p;
        }
        benchmark::DoNotOptimize(tags);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)doc.size());
}

void BM_XmlReader(benchmark::State& state) {
    const std::string& doc = Document();
    for (auto _ : state) {
        // The stream, the reader and a zeroed Emitter are made anew in each iteration, so every
        // pass reads from the start and the set-up is part of the time.
        XML::MemoryInputStream in(doc.data(), doc.size());
        XML::Reader reader(in);
        Emitter e{};
        if (reader.Parse(kRootTable, &e) != XML_STATUS_OK)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(e.total);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)doc.size());
}

BENCHMARK(BM_MemchrScan)->Repetitions(QuickCount(5))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlReader)->Repetitions(QuickCount(5))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto scan = reporter.fastest.find("BM_MemchrScan");
    auto parse = reporter.fastest.find("BM_XmlReader");
    // A benchmark filter can leave either entry out, and the iterators are dereferenced below.
    if (scan == reporter.fastest.end() || parse == reporter.fastest.end())
        return 0;
    double mb = Document().size() / (1024.0 * 1024.0);
    std::printf("memchr scan: %.0f MB/s; XML reader with handler tables: %.0f MB/s (target 100 MB/s)\n",
                mb / scan->second, mb / parse->second);
    std::printf("ratio XML reader / memchr scan: %.1fx slower (fastest runs)\n", parse->second / scan->second);
    return 0;
}
