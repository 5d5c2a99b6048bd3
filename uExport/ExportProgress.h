#pragma once

// The export dialog's progress bar, as the writers drive it.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual int position() const = 0;
};
