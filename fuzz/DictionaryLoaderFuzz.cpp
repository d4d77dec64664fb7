// A pair of dictionary files of any bytes: the loader pairs their lines
// without crashing, every pair has two non-empty sides, no more pairs than
// lines, and the line counts are those of the bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dictionary/DictionaryLoader.h"

namespace {

size_t Lines(std::string_view text) {
    if (text.empty()) return 0;
    size_t n = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    return text.back() == '\n' ? n : n + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte tells where the source file ends and the target begins.
    if (size == 0) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t nSplit = bytes.size() * data[0] / 255;
    std::string_view source = bytes.substr(0, nSplit), target = bytes.substr(nSplit);
    WordMap map;
    PairedLines counts = PairDictionaryLines(source, target, map);
    if (counts.nSourceLines != Lines(source) || counts.nTargetLines != Lines(target)) std::abort();
    if (map.size() > std::min(counts.nSourceLines, counts.nTargetLines)) std::abort();
    for (const auto& [strKey, strValue] : map)
        if (strKey.empty() || strValue.empty()) std::abort();
    return 0;
}
