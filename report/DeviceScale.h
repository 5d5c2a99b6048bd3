#pragma once

#include "LayoutRect.h"

#include <QRectF>

// Converts thousandths of a millimetre to the units of a paint device.
class DeviceScale {
public:
    DeviceScale(double dpiX, double dpiY) : x_(dpiX / 25400.0), y_(dpiY / 25400.0) {}

    double x(double microns) const { return microns * x_; }
    double y(double microns) const { return microns * y_; }
    QRectF rect(const LayoutRect& r, double originX, double originY) const
    {
        return QRectF(x(originX + r.left), y(originY + r.top), x(r.width), y(r.height));
    }

private:
    double x_;
    double y_;
};
