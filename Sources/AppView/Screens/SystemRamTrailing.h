#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class ProgressBar;
class SystemMetricsPoller;
class ThemeText;

// The trailing end of the "System RAM" row: a bar of the machine's memory in
// use against its total and "used / total GB", redrawn on every new sample.
class SystemRamTrailing : public QWidget {
    Q_OBJECT

public:
    explicit SystemRamTrailing(SystemMetricsPoller& metrics, QWidget* parent = nullptr);

    QString text() const;
    double fraction() const;

    // "12.3 / 31.2 GB" in gigabytes of 2^30 bytes; "—" when either is missing.
    static QString labelText(std::optional<quint64> used, std::optional<quint64> total);
    // used / total; 0 without both or with a total of 0.
    static double fillFraction(std::optional<quint64> used, std::optional<quint64> total);

private:
    void refresh();
    void recolor();

    SystemMetricsPoller& metrics;
    ProgressBar* bar;
    ThemeText* label;
};
