#pragma once

#include <QString>

#include <functional>

class QDBusConnection;
class QWidget;

// A window-modal chooser on `parent` for one existing file or folder, which
// does not hold the caller: `chosen` later gets the picked path, never an
// empty one. Cancelling calls nothing. The desktop's own chooser is asked
// where its portal is on the session bus, else Qt's file dialog opens.
namespace PathChooser {

enum class Pick { file, folder };

void open(QWidget* parent, Pick pick, const QString& acceptLabel, const QString& title,
          std::function<void(const QString&)> chosen);
// The same, asking the portal on `bus`.
void open(const QDBusConnection& bus, QWidget* parent, Pick pick, const QString& acceptLabel, const QString& title,
          std::function<void(const QString&)> chosen);

}
