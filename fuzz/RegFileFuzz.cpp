// A settings file a person edited by hand: whatever it holds, reading it
// must not crash, and what was read must survive being written and read
// again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/RegFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CRegFile file("HKEY_CURRENT_USER");
    file.Parse(text);
    const std::string written = file.Format();
    CRegFile again("HKEY_CURRENT_USER");
    again.Parse(written);
    if (!again.Errors().empty() || again.Format() != written) std::abort();
    return 0;
}
