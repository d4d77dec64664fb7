#pragma once

#include <string>

// The icon a message box shows (MB_ICONINFORMATION, MB_ICONWARNING,
// MB_ICONERROR, or none).
enum class MessageStyle { Plain, Information, Warning, Error };

// Whom a message box belongs to: the window that shows it (modal to it,
// placed over it) where the box has one, or nobody.
enum class MessageOwner { None, Window };

// Message boxes with an OK button (MessageBoxA), the only user-facing
// reports of the system. The caller chooses the icon and the owner.
class IMessageBox {
public:
    virtual ~IMessageBox() = default;

    // Shows the text under the caption, both in code page 1251, and returns
    // when the user has pressed OK. Runs a modal loop: timers keep firing.
    virtual void MessageBox(const std::string& strText, const std::string& strCaption, MessageStyle style,
                            MessageOwner owner) = 0;
};
