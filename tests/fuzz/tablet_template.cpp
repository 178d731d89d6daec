// Tablet templates and tablet reports as the digitizer driver reads them: whatever a
// template file or a serial line holds, reading and mapping it stays within its buffers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tablet_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tablet_template t;
    std::string why;
    if (tablet_template_parse(text, &t, &why)) {
        tablet_template again;
        tablet_template_parse(tablet_template_text(t), &again, &why);
    }
    std::string pending;
    std::vector<tablet_report> reports;
    tablet_reports(&pending, text.data(), text.size(), &reports);
    for (const tablet_report& r : reports) tablet_map(t, r.x, r.y, r.buttons);
    return 0;
}
