#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

// Whether a compositing manager blends the screen's windows, followed while
// the application runs: on X, whether anyone owns the screen's
// `_NET_WM_CM_S<n>` selection (a compositor can start or stop at any time;
// the X server reports each change of owner through XFixes, which Qt selects
// for that selection). Other platforms always blend.
class CompositorWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // The application's one watch, made at first use (after the application object).
    static CompositorWatch& instance();
    ~CompositorWatch() override;

    bool isRunning() const { return m_running; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void runningChanged(bool running);

private:
    CompositorWatch();
    bool ownerExists() const;

    quint32 m_selection = 0;
    int m_selectionNotify = -1;  // the XFixes selection-notify event code
    bool m_running = true;
};
