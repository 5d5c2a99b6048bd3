/*
 * Holds one piece of fixed text for a band. Place and font are set at construction; caption and
 * visibility can change later.
 */
#pragma once

#include "LayoutRect.h"
#include "ReportFont.h"

#include <QString>

// A text label: it grows to the width of its caption from its left edge.
class ReportLabel {
public:
    // Places are in thousandths of a millimetre, from the top left corner of the band.
    ReportLabel(QString name, QString caption, ReportFont font, int left, int top, int height)
        : name_(std::move(name)),
          caption_(std::move(caption)),
          font_(std::move(font)),
          left_(left),
          top_(top),
          height_(height)
    {
    }

    const QString& name() const { return name_; }
    const QString& caption() const { return caption_; }
    // A PagePainter copies the caption when it is made, so a later change does not show in it.
    void setCaption(const QString& caption) { caption_ = caption; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    const ReportFont& font() const { return font_; }
    int left() const { return left_; }
    int top() const { return top_; }
    int height() const { return height_; }

private:
    QString name_;
    QString caption_;
    ReportFont font_;
    int left_;
    int top_;
    int height_;
    bool visible_ = true;
};
