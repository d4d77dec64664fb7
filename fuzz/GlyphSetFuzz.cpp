// Glyph set bytes of any contents: reading never fails unsafely, and a set
// that was read writes back as the same bytes. The input is tried as it is
// and with a right checksum after it, so that the checks behind the
// checksum are reached too.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "reader/GlyphSet.h"

namespace {

std::string Sealed(std::string bytes) {
    const std::uint64_t h = CGlyphSet::Checksum(bytes);
    for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<char>(h >> (8 * k)));
    return bytes;
}

void Check(const std::string& bytes) {
    CGlyphSet set;
    std::string strError;
    if (!set.FromBytes(bytes, strError)) {
        if (strError.empty() || !set.Classes().empty()) std::abort();
        return;
    }
    const std::string again = set.ToBytes();
    CGlyphSet copy;
    if (!copy.FromBytes(again, strError) || copy.ToBytes() != again || copy.Bytes() != set.Bytes())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    const std::string bytes(reinterpret_cast<const char*>(pData), nSize);
    Check(bytes);
    Check(Sealed(bytes));
    return 0;
}
