// DXF files come from other programs: whatever the bytes, the reader either refuses them
// with a line number inside the file or hands over entities, and what it handed over,
// written again (in each release and form), reads back as the same number of entities;
// release 12 has no hatch entity, so hatches are not written there.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "exchange/dxf.h"
#include "exchange/dxf_binary.h"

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
    size_t hatches = 0;
    for (const dxf::entity& e : first.entities) hatches += e.what == dxf::kind::hatch ? 1 : 0;
    // Each written form: R12 and R2000 text, and R2000 binary.
    for (const int form : {0, 1, 2}) {
        dxf::writer w(8, form == 0 ? 12 : 15);
        w.set_binary(form == 2);
        for (const dxf::entity& e : first.entities) w.add(e);
        std::string text = w.text();
        if (form == 2) {
            const std::string plain = text;
            if (!dxf::text_to_binary(plain, true, text)) std::abort();
        }
        keep second;
        const dxf::read_report again = dxf::read(text.data(), text.size(), second);
        const size_t written = first.entities.size() - (form == 0 ? hatches : 0);
        if (!again.ok || second.entities.size() != written) std::abort();
    }
    return 0;
}
