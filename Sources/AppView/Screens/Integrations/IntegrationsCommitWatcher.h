#pragma once

#include <QObject>

#include <functional>

class TextInput;

// Commits a text field of the Integrations screen when the user is done with
// it: on Return and when keyboard focus leaves it. The view model drops a
// commit whose value is saving or already saved, so firing twice is harmless.
class IntegrationsCommitWatcher : public QObject {
    Q_OBJECT

public:
    static void watch(TextInput* input, std::function<void()> commit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IntegrationsCommitWatcher(QObject* parent, std::function<void()> commit);

    std::function<void()> commit;
};
