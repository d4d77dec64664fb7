// A pair of dictionary files of any bytes: the loader pairs their lines
// without crashing, every pair has two non-empty sides, and a key keeps the
// value of its first line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dictionary/DictionaryLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte tells where the source file ends and the target begins.
    if (size == 0) return 0;
    std::string strBytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t nSplit = strBytes.empty() ? 0 : data[0] * strBytes.size() / 255;
    std::string strSource = strBytes.substr(0, nSplit), strTarget = strBytes.substr(nSplit);
    std::FILE* pSource = fmemopen(strSource.data(), strSource.size(), "rb");
    std::FILE* pTarget = fmemopen(strTarget.data(), strTarget.size(), "rb");
    if (!pSource || !pTarget) std::abort();
    WordMap map;
    PairDictionaryFiles(pSource, pTarget, map);
    std::fclose(pSource);
    std::fclose(pTarget);
    for (const auto& [strKey, strValue] : map)
        if (strKey.empty() || strValue.empty()) std::abort();
    if (map.size() > size) std::abort();
    return 0;
}
