#pragma once

#include "platform/Sound.h"

struct ca_context;

// Sounds through libcanberra: a sound file played asynchronously, silent
// where there is no sound device; the beep of the display.
class CCanberraSound : public ISound {
public:
    CCanberraSound();
    ~CCanberraSound() override;
    CCanberraSound(const CCanberraSound&) = delete;
    CCanberraSound& operator=(const CCanberraSound&) = delete;

    void MessageBeep() override;
    void PlaySound(const std::string& strFile) override;

    // The path played for a file name: a name without a folder is taken in
    // the current directory.
    static std::string ResolvePath(const std::string& strFile);

private:
    ca_context* m_pContext = nullptr;
};
