#pragma once

#include <cstdint>
#include <string>

#include "platform/GlyphCache.h"

// ${XDG_CACHE_HOME:-~/.cache}/hoverlex: the folder of what the programs
// keep between runs and may lose.
std::string CacheHome();
// The glyph sets and face measures of the font path, and their cap.
std::string GlyphCacheFolder();
constexpr std::uint64_t kGlyphCacheBytes = 64u << 20;

// The cache as files in one folder: one file per key, named after a hash of
// the key, holding the whole key before the bytes, so that a file of another
// key (a hash collision, a foreign or damaged file) is never taken for this
// one. Files are written with ReplaceFileContents (a reader sees the old
// file or the new one, never half of one). When the folder's files pass the
// size cap, the least recently used go until a quarter is free again.
class CCacheFolder : public IGlyphCache {
public:
    CCacheFolder(std::string strFolder, std::uint64_t nMaxBytes);

    bool Load(const std::string& strKey, std::string& strBytes) override;
    bool Store(const std::string& strKey, std::string_view bytes) override;
    std::string FileStamp(const std::string& strPath) override;

    const std::string& Folder() const { return m_strFolder; }
    // The bytes the folder's cache files take, as last counted.
    std::uint64_t UsedBytes();

    // Files larger than this are never read.
    static constexpr std::uint64_t kMaxFileBytes = 32u << 20;

private:
    std::string PathOf(const std::string& strKey) const;
    void Count();
    void Trim();

    std::string m_strFolder;
    std::uint64_t m_nMaxBytes;
    std::uint64_t m_nUsed = 0;
    bool m_bCounted = false;
    bool m_bMade = false;
};
