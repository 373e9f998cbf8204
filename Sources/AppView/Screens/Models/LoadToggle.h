#pragma once

#include <QWidget>

#include <functional>

class QToolButton;
class Spinner;

// The load / unload button of a library row: an outlined upload arrow that
// fills under the pointer for a model on disk, a check mark that turns into an
// eject symbol under the pointer for a loaded one, and a small spinner (not
// clickable) while the model loads.
class LoadToggle : public QWidget {
    Q_OBJECT

public:
    LoadToggle(bool isLoaded, bool isLoading, std::function<void()> onLoad, std::function<void()> onUnload,
               QWidget* parent = nullptr);

    static QString symbol(bool isLoaded, bool isHovered);
    static QString label(bool isLoaded);

    QToolButton* button() const { return toggle; }
    Spinner* spinner() const { return loadingSpinner; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSymbol();

    bool isLoaded;
    bool isHovered = false;
    QToolButton* toggle = nullptr;
    Spinner* loadingSpinner = nullptr;
};
