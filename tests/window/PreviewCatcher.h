#pragma once

#include <QObject>
#include <QString>

class ReportPreview;

// For tests: while it lives, every report preview that opens is counted, its pages written as
// they show (the run it opened with, not a new one) to the PDF file given to writeTo(), if
// any, and then closed, so that "Imprimir" returns.
class PreviewCatcher : public QObject {
    Q_OBJECT

public:
    PreviewCatcher();
    ~PreviewCatcher() override;

    void writeTo(const QString& pdf) { pdf_ = pdf; }
    int previewsShown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take(ReportPreview& preview);

    QString pdf_;
    int shown_ = 0;
};
