#pragma once

#include <QWidget>

// The About section: the logo, name, tagline, version and build; links to the
// project; the licence; and the projects the application is built on.
class AboutScreen : public QWidget {
    Q_OBJECT

public:
    explicit AboutScreen(QWidget* parent = nullptr);

    // The running version ("0.0.0" when the build gave none) and build ("—").
    static QString version();
    static QString build();
};
