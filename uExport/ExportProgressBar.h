#pragma once

#include "ExportProgress.h"

#include <QElapsedTimer>
#include <QProgressBar>

// The export dialog's progress bar as the writers drive it. It keeps the maximum and
// position it is given and shows a position above the maximum as full; a maximum of 0
// shows an empty bar (not the busy indicator). It moves in steps of half a percent at least,
// some thirty times a second at most.
class ExportProgressBar : public QProgressBar, public ExportProgress {
    Q_OBJECT
public:
    explicit ExportProgressBar(QWidget* parent = nullptr);

    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    int position() const override { return position_; }
    int exportMaximum() const { return maximum_; }

private:
    void moveTo(int shown);

    int maximum_ = 100;
    int position_ = 0;
    int lookedAt_ = 0;  // the position at which the clock was last read
    QElapsedTimer shownAt_;  // since the bar last moved
};
