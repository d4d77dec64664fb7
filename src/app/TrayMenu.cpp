/*
 * Keeps a popup menu as an ordered list of items that views can read through GetItems. Items are
 * appended first; check marks and pictures are then set by command id, and an id that is not there
 * is reported to the caller.
 */
#include "app/TrayMenu.h"

void CTrayMenu::AppendMenu(unsigned nId, const std::string& strText) {
    Item item;
    item.nId = nId;
    item.strText = strText;
    m_items.push_back(item);
}

void CTrayMenu::AppendSeparator() {
    Item item;
    item.bSeparator = true;
    m_items.push_back(item);
}

// Returns the first item with the id. The pointer goes into m_items, so it must not be kept across
// an append, which may move the items.
CTrayMenu::Item* CTrayMenu::Find(unsigned nId) {
    for (Item& item : m_items) {
        // Separators carry id 0, so without this test a search for 0 would return one.
        if (!item.bSeparator && item.nId == nId) return &item;
    }
    return nullptr;
}

const CTrayMenu::Item* CTrayMenu::Find(unsigned nId) const {
    for (const Item& item : m_items) {
        if (!item.bSeparator && item.nId == nId) return &item;
    }
    return nullptr;
}

bool CTrayMenu::CheckMenuRadioItem(unsigned nFirst, unsigned nLast, unsigned nId) {
    // Tested before the loop, so a refused call leaves the existing marks alone. Both ends of the
    // range belong to it.
    if (nId < nFirst || nId > nLast || !Find(nId)) return false;
    for (Item& item : m_items) {
        if (item.bSeparator || item.nId < nFirst || item.nId > nLast) continue;
        item.bChecked = item.nId == nId;
        item.bRadio = true;
    }
    return true;
}

unsigned CTrayMenu::CheckMenuItem(unsigned nId, bool bCheck) {
    Item* pItem = Find(nId);
    if (!pItem) return MF_NOTFOUND;
    const unsigned nPrevious = pItem->bChecked ? MF_CHECKED : 0;
    pItem->bChecked = bCheck;
    return nPrevious;
}

unsigned CTrayMenu::GetMenuState(unsigned nId) const {
    const Item* pItem = Find(nId);
    if (!pItem) return MF_NOTFOUND;
    return pItem->bChecked ? MF_CHECKED : 0;
}

bool CTrayMenu::SetMenuItemBitmap(unsigned nId, int nBitmap) {
    Item* pItem = Find(nId);
    if (!pItem) return false;
    pItem->nBitmap = nBitmap;
    return true;
}
