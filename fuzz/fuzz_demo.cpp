// The demo file: any bytes are either refused with a reason or read whole, and every record of
// an accepted demo is walked without reading outside it; the frames counted on the way are the
// frames the file says it holds.
#include "platform/demo/demo_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DemoFile demo;
    std::string error;
    if (!parseDemo(data, size, demo, error)) {
        if (error.empty()) {
            std::abort();
        }
        return 0;
    }
    if (demo.bodyEnd > size || demo.bodyStart > demo.bodyEnd) {
        std::abort();
    }
    std::uint64_t frames = 0;
    bool ended = false;
    DemoReader reader(demo);
    for (; !reader.atEnd(); reader.take()) {
        const DemoRecord& r = reader.peek();
        frames += r.op == DemoOp::Frame ? r.a : 0;
        ended = r.op == DemoOp::End;
    }
    if (frames != demo.frameCount || ended != demo.finished) {
        std::abort();
    }
    return 0;
}
