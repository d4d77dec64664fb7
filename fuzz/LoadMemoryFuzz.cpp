// Memory files of any contents: loading never fails unsafely, and what was
// loaded saves and loads back as the same tables.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "recognition/SymbolMemory.h"

namespace {

const std::string& Folder() {
    static const std::string s_strFolder = [] {
        std::string strTemplate = (std::filesystem::temp_directory_path() / "loadmemfuzz-XXXXXX").string();
        if (::mkdtemp(strTemplate.data()) == nullptr) std::abort();
        return strTemplate;
    }();
    return s_strFolder;
}

void WriteFile(const std::string& strPath, const uint8_t* pData, size_t nSize) {
    FILE* f = std::fopen(strPath.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (nSize > 0 && std::fwrite(pData, 1, nSize, f) != nSize) std::abort();
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    const std::string strIn = Folder() + "/in.mem";
    const std::string strOut = Folder() + "/out.mem";
    WriteFile(strIn, pData, nSize);

    CSymbolMemory loaded(strIn);
    if (loaded.SaveMemory(strOut) != 1) std::abort();
    CSymbolMemory again(strOut);
    for (int i = 0; i < kTableCount; ++i) {
        if (loaded.Table(static_cast<ETable>(i)) != again.Table(static_cast<ETable>(i))) std::abort();
    }
    // Learning into what was loaded keeps the lists well formed.
    loaded.LearnSymbol(ETable::P5, 0, "a");
    const std::string* pList = loaded.LookUp(ETable::P5, 0);
    if (pList == nullptr || pList->find("a|") == std::string::npos) std::abort();
    return 0;
}
