#pragma once

#include <string>

// Short sounds that do not block (MessageBeep, PlaySoundA).
class ISound {
public:
    virtual ~ISound() = default;

    // The default beep (MessageBeep with 0xFFFFFFFF or MB_OK).
    virtual void MessageBeep() = 0;

    // Plays a sound file asynchronously; a file that cannot be played, or a
    // machine without a sound device, is silent. The path is file-system
    // bytes (relative to the current directory when it has no folder).
    virtual void PlaySound(const std::string& strFile) = 0;
};
