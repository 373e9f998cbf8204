#pragma once

#include "AppView/AppSection.h"

#include <QWidget>

// Stands in for the screen of a section whose screen is not built yet.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderScreen(AppSection section, QWidget* parent = nullptr);

    static QString message();
};
