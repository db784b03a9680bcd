// The style and palette the program's own windows are drawn in, whatever the desktop picks.
#pragma once

#include <QString>

class QWidget;

namespace verrano {

// The toolkit's own style, in which the windows' twips were laid out and measured.
QString DesignedStyleName();

// Gives a window and every control in it, its menus included, the designed style and that
// style's own palette. Call once the window's controls exist, before it is first shown.
void KeepDesignedStyle(QWidget* window);

} // namespace verrano
