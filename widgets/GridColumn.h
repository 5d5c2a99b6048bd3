#pragma once

#include <QString>

// One column of a data grid.
struct GridColumn {
    GridColumn(QString fieldName, QString titleText, int pixels = 0, QString widestText = {})
        : field(std::move(fieldName)), title(std::move(titleText)), width(pixels), widest(std::move(widestText))
    {
    }

    QString field;
    QString title;
    int width = 0;  // pixels; 0: the field's display width × the grid font's average character width
    QString widest;  // a text the column always shows whole, in the cell font (with width 0)
};
