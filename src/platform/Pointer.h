#pragma once

#include "platform/Types.h"

// The mouse cursor's position.
class IPointer {
public:
    virtual ~IPointer() = default;

    // The cursor position in screen (device) pixels.
    virtual POINT GetCursorPos() const = 0;
};
