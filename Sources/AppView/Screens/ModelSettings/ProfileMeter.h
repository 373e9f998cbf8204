#pragma once

#include <QString>
#include <QWidget>

// One sampling or penalty value of a profile card: the label and the number
// on one line above a thin bar filled to where the value lies in its range.
class ProfileMeter : public QWidget {
    Q_OBJECT
public:
    ProfileMeter(const QString& label, double value, double min, double max, const char* format,
                 QWidget* parent = nullptr);

    QString valueText() const { return text; }
    // How far the bar is filled, 0 to 1.
    double fraction() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label;
    QString text;
    double value;
    double min;
    double max;
};
