#pragma once

#include "Theme/ThemeColor.h"

#include <QString>
#include <QWidget>

#include <optional>

class ThemeText;

// A card of one serving figure: an upper-case caption, the value large under
// it and an optional small third line, centred on the group background. Takes
// all the width it is offered, so the tiles of a row share it equally.
class StatTile : public QWidget {
    Q_OBJECT

public:
    enum class AccentRole { neutral, success, warning, danger };

    StatTile(const QString& label, const QString& value, const std::optional<QString>& sub = std::nullopt,
             AccentRole role = AccentRole::neutral, QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString label() const;
    QString value() const;
    static ThemeColor accentColor(AccentRole role);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeText* caption;
    ThemeText* figure;
};
