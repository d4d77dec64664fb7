#pragma once

#include <string>
#include <string_view>

// Bytes kept between runs under a key: what the font path renders and
// measures once and reads again at the next start. The store may lose
// anything at any time (a cap on its size, a damaged file): a caller checks
// what it loads and renders again what is missing.
class IGlyphCache {
public:
    virtual ~IGlyphCache() = default;

    // The bytes last stored under the key; false when there are none.
    virtual bool Load(const std::string& strKey, std::string& strBytes) = 0;
    // Keeps the bytes under the key, replacing what was there; false when
    // they could not be written (the caller goes on without).
    virtual bool Store(const std::string& strKey, std::string_view bytes) = 0;
    // What tells a file's contents apart cheaply (its size and modification
    // time), for keys that must change when a font file changes; empty when
    // the file cannot be looked at.
    virtual std::string FileStamp(const std::string& strPath) = 0;
};
