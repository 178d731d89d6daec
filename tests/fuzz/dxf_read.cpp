// DXF files come from other programs: whatever the bytes, the reader either refuses them
// with a line number inside the file or hands over entities, and what it handed over,
// written again, reads back as the same number of entities.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "exchange/dxf.h"

namespace {
struct keep : dxf::sink {
    std::vector<dxf::entity> entities;
    void layer(const dxf::layer_def&) override {}
    bool add(const dxf::entity& e) override {
        if (entities.size() < 10000) entities.push_back(e);
        return true;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    keep first;
    const dxf::read_report r = dxf::read(reinterpret_cast<const char*>(data), size, first);
    if (!r.ok) {
        if (r.message.empty() || r.line < 0) std::abort();
        return 0;
    }
    dxf::writer w(8);
    for (const dxf::entity& e : first.entities) w.add(e);
    const std::string text = w.text();
    keep second;
    const dxf::read_report again = dxf::read(text.data(), text.size(), second);
    if (!again.ok || second.entities.size() != first.entities.size()) std::abort();
    return 0;
}
