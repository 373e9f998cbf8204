#pragma once

#include <QString>
#include <QVariant>

// One entry of a Popup: the value choosing it writes, and its ready-to-show label.
struct PopupOption {
    QVariant value;
    QString label;
};
