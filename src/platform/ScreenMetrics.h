#pragma once

// The primary screen's size, as the popup and the windows place themselves.
class IScreenMetrics {
public:
    virtual ~IScreenMetrics() = default;

    // Width and height of the primary screen in device pixels
    // (GetSystemMetrics with SM_CXSCREEN and SM_CYSCREEN).
    virtual int GetScreenWidth() const = 0;
    virtual int GetScreenHeight() const = 0;
};
