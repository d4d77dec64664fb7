#pragma once

#include <string>
#include <vector>

// The commands of the tray menu and of the main window's system menu.
inline constexpr unsigned IDM_ABOUTBOX = 16;
inline constexpr unsigned ID_TRAY_EXIT = 32771;
inline constexpr unsigned ID_TRAY_ABOUT = 32777;
inline constexpr unsigned ID_TRAY_START = 32789;
inline constexpr unsigned ID_TRAY_STOP = 32790;
inline constexpr unsigned ID_TRAY_DICTIONARY = 32800;
inline constexpr unsigned ID_TRAY_TRAINING = 32801;
inline constexpr unsigned ID_TRAY_OPTIONS = 32802;

// The check bit of an item's state, and the state of an item that is not there.
inline constexpr unsigned MF_CHECKED = 0x8;
inline constexpr unsigned MF_NOTFOUND = 0xFFFFFFFF;

// A popup menu as data: the views draw it, the program asks it for check
// marks. The tray menu's Start mark is the program's started state.
class CTrayMenu {
public:
    struct Item {
        unsigned nId = 0;          // 0 for a separator
        std::string strText;       // code page 1251; '&' marks the access key
        bool bSeparator = false;
        bool bChecked = false;
        bool bRadio = false;       // drawn as a radio mark when checked
        int nBitmap = 0;           // resource number of the picture beside it, 0 for none
    };

    void AppendMenu(unsigned nId, const std::string& strText);
    void AppendSeparator();
    // Checks nId and unchecks every other item of the range, as a radio group.
    // False when nId is outside the range or missing.
    bool CheckMenuRadioItem(unsigned nFirst, unsigned nLast, unsigned nId);
    // Sets or clears the check mark; the previous state, or MF_NOTFOUND.
    unsigned CheckMenuItem(unsigned nId, bool bCheck);
    // MF_CHECKED when the item is checked, 0 when not, MF_NOTFOUND when missing.
    unsigned GetMenuState(unsigned nId) const;
    bool IsChecked(unsigned nId) const { return GetMenuState(nId) == MF_CHECKED; }
    // The same picture stands for the checked and the unchecked item.
    bool SetMenuItemBitmap(unsigned nId, int nBitmap);

    const std::vector<Item>& GetItems() const { return m_items; }

private:
    Item* Find(unsigned nId);
    const Item* Find(unsigned nId) const;
    std::vector<Item> m_items;
};
