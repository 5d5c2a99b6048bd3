#pragma once

#include <QProxyStyle>

// Group boxes without a check box whose caption sits on a thin frame line: a 1-pixel
// frame in the palette's mid colour, 6 pixels below the top, broken by the caption 7
// pixels from the left. Everything else is the application's style.
class GroupBoxFrameLineStyle : public QProxyStyle {
    Q_OBJECT

public:
    GroupBoxFrameLineStyle();

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};
