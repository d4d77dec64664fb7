/*
 * Turns the menu model into a QMenu and runs it at a point, carrying each command id in its
 * action's data so that the choice can be handed back as a number.
 */
#include "ui/MenuView.h"

#include <QAction>
#include <QActionGroup>

#include "ui/QtResources.h"
#include "ui/QtText.h"

std::unique_ptr<QMenu> BuildMenu(const CTrayMenu& menu) {
    auto pMenu = std::make_unique<QMenu>();
    pMenu->setObjectName(QStringLiteral("HoverlexTrayMenu"));
    pMenu->setWindowTitle(QStringLiteral("Hoverlex menu"));
    QActionGroup* pRadio = nullptr;
    for (const CTrayMenu::Item& item : menu.GetItems()) {
        if (item.bSeparator) {
            pMenu->addSeparator();
            continue;
        }
        QAction* pAction = pMenu->addAction(ToQString(item.strText));
        pAction->setData(item.nId);
        if (item.nBitmap) pAction->setIcon(QIcon(LoadBitmap(item.nBitmap)));
        if (item.bRadio) {
            // One group serves the whole menu, so radio items exclude each other even across
            // separators.
            if (!pRadio) {
                pRadio = new QActionGroup(pMenu.get());
                pRadio->setExclusive(true);
            }
            pRadio->addAction(pAction);
            pAction->setCheckable(true);
        } else if (item.bChecked) {
            pAction->setCheckable(true);
        }
        // Comes after setCheckable; plain items pass false here.
        pAction->setChecked(item.bChecked);
    }
    return pMenu;
}

unsigned TrackMenu(const CTrayMenu& menu, int x, int y) {
    std::unique_ptr<QMenu> pMenu = BuildMenu(menu);
    QPoint pt = DeviceToLogical(x, y);
    // With x at 1000 and a menu 180 wide, the left edge goes to 820.
    pt.rx() -= pMenu->sizeHint().width();
    const QAction* pChosen = pMenu->exec(pt);
    return pChosen ? pChosen->data().toUInt() : 0;
}
