#pragma once

#include <string>

// The dictionary window as the main window drives it: the tray menu's
// Dictionary command creates and destroys it, a left click on the tray icon
// brings it forward or minimises it.
class IDictionaryWindow {
public:
    virtual ~IDictionaryWindow() = default;
    virtual bool Exists() const = 0;
    // Creates and shows the window for the pair (codes of the language table).
    virtual void Create(const std::string& strLangFirst, const std::string& strLangSecond) = 0;
    // Destroys the window; it saves its own settings.
    virtual void Destroy() = 0;
    virtual bool IsActive() const = 0;
    virtual void Minimise() = 0;
    // To the top of the window order, shown in its normal state, foreground.
    virtual void BringForward() = 0;
};
