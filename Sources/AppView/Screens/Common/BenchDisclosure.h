#pragma once

#include <QAbstractButton>

// The quiet disclosure of the benchmark screens: a chevron (right while closed,
// down while open) and a short text, both secondary; the whole label is the
// hit area. Pressing it flips the state and calls `onToggle` with the new one.
class BenchDisclosure : public QAbstractButton {
    Q_OBJECT
public:
    BenchDisclosure(const QString& closedText, const QString& openText, bool open,
                    std::function<void(bool open)> onToggle, QWidget* parent = nullptr);

    bool isOpen() const { return isChecked(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString textFor(bool open) const { return open ? openText : closedText; }

    QString closedText;
    QString openText;
};
