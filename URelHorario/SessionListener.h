#pragma once

#include "FilterList.h"

// What a timetable session tells the controls bound to it, at the step of the cascade that
// does it.
class SessionListener {
public:
    virtual ~SessionListener() = default;
    // The cascade unchecked a filter's box; the steps of unchecking it follow.
    virtual void boxUnchecked(FilterList list) = 0;
    // A filter's combo is enabled or disabled.
    virtual void listEnabled(FilterList list, bool enabled) = 0;
    // A list was opened anew: its combo selects the key of the list's current row.
    virtual void listReopened(FilterList list) = 0;
};
