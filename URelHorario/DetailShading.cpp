/*
 * Alternates two fills without a counter, so an unexpected starting colour falls into step after
 * one line.
 */
#include "DetailShading.h"

QColor nextDetailFill(const QColor& fill)
{
    static const QColor white(255, 255, 255);
    static const QColor lightGrey(244, 244, 244);
    return fill == white ? lightGrey : white;
}
