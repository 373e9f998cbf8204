#pragma once

#include "Theme/Components/VORNButton.h"

// A button of the interface's styles whose label is a symbol, optionally
// followed by a title.
class WelcomeSymbolButton : public VORNButton {
    Q_OBJECT
public:
    WelcomeSymbolButton(const QString& symbol, qreal points, const QString& title, VORNButtonStyle style,
                        const QString& tooltip, std::function<void()> action, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol, const QString& tooltip);
    QString symbol() const { return name; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int labelWidth() const;

    QString name;
    qreal points;
    QString title;
};
