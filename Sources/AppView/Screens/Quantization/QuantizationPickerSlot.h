#pragma once

#include "Theme/Components/PopupOption.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class Popup;

// A row's place for a picker whose options follow the server's lists: the
// picker is rebuilt only when its options change, otherwise it just shows the
// new selection.
class QuantizationPickerSlot : public QWidget {
    Q_OBJECT

public:
    QuantizationPickerSlot(int width, std::function<void(const QVariant&)> onSelect, QWidget* parent = nullptr);
    void showOptions(const QVariant& selection, const QList<PopupOption>& options);
    Popup* picker() const { return popup; }

private:
    int width;
    std::function<void(const QVariant&)> onSelect;
    QStringList shownOptions;
    Popup* popup = nullptr;
};
