#pragma once

// A box in thousandths of a millimetre, from the top left corner of its band.
struct LayoutRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
};
