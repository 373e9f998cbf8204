#pragma once

#include <QString>
#include <QWidget>

class ThemeText;

// A feature chip of a profile card: a dot and a label on a capsule, green while
// the feature is on, quiet while it is off.
class ProfileFlagChip : public QWidget {
    Q_OBJECT
public:
    ProfileFlagChip(const QString& label, bool on, QWidget* parent = nullptr);

    QString label() const;
    bool isOn() const { return on; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on;
    ThemeText* text;
};
