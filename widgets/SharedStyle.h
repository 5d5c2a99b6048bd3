#pragma once

#include <QApplication>
#include <QPointer>

// The one instance of a style set on single widgets, made at first use and owned by the
// application, so that it outlives every widget.
template <class Style>
Style* sharedStyle()
{
    static QPointer<Style> style;
    if (!style) {
        style = new Style;
        style->setParent(qApp);
    }
    return style;
}
