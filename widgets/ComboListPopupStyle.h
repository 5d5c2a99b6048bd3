#pragma once

#include <QProxyStyle>

// Combo boxes whose drop-down is a list below the combo, not a menu over it.
// Everything else is the application's style.
class ComboListPopupStyle : public QProxyStyle {
    Q_OBJECT

public:
    ComboListPopupStyle();

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};
