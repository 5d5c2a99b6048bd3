#include "ComboListPopupStyle.h"

#include <QApplication>
#include <QPointer>

ComboListPopupStyle::ComboListPopupStyle() : QProxyStyle(QApplication::style()->name()) {}

ComboListPopupStyle* ComboListPopupStyle::instance()
{
    static QPointer<ComboListPopupStyle> style;
    if (!style) {
        style = new ComboListPopupStyle;
        style->setParent(qApp);
    }
    return style;
}

int ComboListPopupStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                   QStyleHintReturn* returnData) const
{
    if (hint == SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
