#pragma once

#include <string>

// Message boxes with an OK button (MessageBoxA), the only user-facing
// reports of the system.
class IMessageBox {
public:
    virtual ~IMessageBox() = default;

    // Shows the text under the caption, both in code page 1251, and returns
    // when the user has pressed OK. Runs a modal loop: timers keep firing.
    virtual void MessageBox(const std::string& strText, const std::string& strCaption) = 0;
};
