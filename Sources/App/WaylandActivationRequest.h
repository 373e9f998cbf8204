#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QObject;

// An activation token of the application's own, asked of the Wayland
// compositor (xdg_activation_v1) on a connection of its own, for a window
// that is to come forward with no token from the user's action. Such a token
// carries no input event, so the compositor decides what it is worth: most
// mark the window as wanting attention, some bring it forward.
class WaylandActivationRequest {
public:
    static constexpr std::chrono::milliseconds answerTime {2000};

    // Asks off the main thread; `done` runs on `context`'s thread with the
    // token, or an empty text when the compositor gives none in time.
    static void request(QObject* context, std::function<void(const QString& token)> done);
    // The token and the connection it came on, which keeps it valid.
    struct Grant;
    // The blocking request, bounded by `limit`; `appID` names the application.
    static std::shared_ptr<Grant> ask(const QString& appID, std::chrono::milliseconds limit = answerTime);
};
