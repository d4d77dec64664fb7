#pragma once

#include <string>

class CAboutDlg;

// What the About box asks of its window.
class IAboutView {
public:
    virtual ~IAboutView() = default;
    // Shows the box modally (timers go on firing) with the controller's
    // texts, icon 128 and bitmap 149, until OK; returns IDOK, or -1 when it
    // cannot be shown.
    virtual int RunModal(const CAboutDlg& dlg) = 0;
};

// The About box: the product's name and version.
class CAboutDlg {
public:
    explicit CAboutDlg(IAboutView& view) : m_view(view) {}
    int DoModal() { return m_view.RunModal(*this); }

    // Texts in code page 1251.
    std::string GetCaption() const { return "About Hoverlex\xAE"; }
    std::string GetProductText() const { return "Hoverlex v2.0"; }

private:
    IAboutView& m_view;
};
