#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// Two arrow buttons that step the number an edit shows at the moment of the click
// and write the result back: within [minimum, maximum], no wrap, plain decimal (no
// thousands separator). Text that is not a number is left alone. The edit still
// accepts any typed text; its Up and Down keys step as the arrows do.
class UpDownSpinner : public QWidget {
    Q_OBJECT

public:
    explicit UpDownSpinner(QWidget* parent = nullptr);

    void setEdit(QLineEdit* edit);
    QLineEdit* edit() const { return edit_; }
    void setRange(int minimum, int maximum);
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    void setStep(int step) { step_ = step; }
    int step() const { return step_; }

    void stepUp();
    void stepDown();

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stepBy(int steps);

    QLineEdit* edit_ = nullptr;
    QToolButton* up_;
    QToolButton* down_;
    int min_ = 0;
    int max_ = 100;
    int step_ = 1;
};
