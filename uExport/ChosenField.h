#pragma once

#include <QString>
#include <vector>

// An entry of the export dialog's target list: a field's display name and its
// 0-based position in the dataset's field list. The writers use the position only.
struct ChosenField {
    QString text;
    int position = 0;
};
using ChosenFields = std::vector<ChosenField>;
