#pragma once

#include <QString>

#include <functional>

class QWidget;

// A window-modal chooser on `parent` for one existing file or folder, which
// does not hold the caller: `chosen` later gets the picked path, never an
// empty one. Cancelling calls nothing.
namespace PathChooser {

enum class Pick { file, folder };

void open(QWidget* parent, Pick pick, const QString& acceptLabel, const QString& title,
          std::function<void(const QString&)> chosen);

}
