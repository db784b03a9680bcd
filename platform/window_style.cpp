// The designed style and palette for a window and its controls.
#include "platform/window_style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace verrano {

namespace {

// One instance for every window, living as long as the application, so no control outlives the
// style it is drawn with.
QStyle* DesignedStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(DesignedStyleName());
        style->setParent(qApp);
    }
    return style;
}

} // namespace

QString DesignedStyleName() {
    return QStringLiteral("Fusion");
}

void KeepDesignedStyle(QWidget* window) {
    // A desktop style draws larger indicators, wider margins and thinner scroll bars than the
    // controls' fixed sizes leave room for, and a dark palette under the design's blue captions.
    QStyle* style = DesignedStyle();
    const QPalette palette = style->standardPalette();
    // A drop-down list makes its list when first opened, which would then take the desktop's
    // style; made now, it takes the designed one with the rest.
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        combo->view();
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        widget->setStyle(style);
        // Set on each control: one with colour rules of its own, and its contents, takes the
        // application's palette rather than its window's, and the menus are windows of their own.
        widget->setPalette(palette);
    }
}

} // namespace verrano
