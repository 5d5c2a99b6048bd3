/*
 * Overrides one style hint over a base style created by name, since a proxy takes ownership of a
 * style object given to it.
 */
#include "ComboListPopupStyle.h"

#include <QApplication>

ComboListPopupStyle::ComboListPopupStyle() : QProxyStyle(QApplication::style()->name()) {}

int ComboListPopupStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                   QStyleHintReturn* returnData) const
{
    if (hint == SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
