#pragma once

#include <QMenu>
#include <QPoint>
#include <memory>

#include "app/TrayMenu.h"

// Builds a QMenu from the menu model, with its check and radio marks.
std::unique_ptr<QMenu> BuildMenu(const CTrayMenu& menu);

// Shows the model's menu with its right edge at the point (device pixels),
// runs its loop and gives the command chosen, or 0.
unsigned TrackMenu(const CTrayMenu& menu, int x, int y);
