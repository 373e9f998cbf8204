/*
 * Records one shortcut by watching the events of the whole application between start() and stop().
 * Key presses are swallowed and judged: a combination that HotKeyCombo accepts goes to the
 * callback and ends the recording, a refused one leaves it running. Escape, a left or right mouse
 * press, and the application becoming inactive end it through the same stop(), which removes the
 * filter and reports the change. The time of an ending mouse press is kept so that click() can
 * tell a late click from a new one.
 */
#include "AskAI/HotKeyRecordingSession.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr qint64 kClickGraceMs = 500;
constexpr quint32 kEscapeKeyCode = 53;

// Far enough back that the first click is outside the grace time and starts a recording.
const QDateTime kDistantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);

bool isEscapeAlone(const QKeyEvent& event)
{
    // Only these four count as held, so other flags, such as the keypad one, do not spoil a plain
    // Escape.
    const Qt::KeyboardModifiers held =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // The result is used without a test, so the key table must keep its row for code 53.
    const std::optional<HotKeyKeys::Key> escape = HotKeyKeys::byKeyCode(kEscapeKeyCode);
    return event.key() == escape->qtKey && held == Qt::NoModifier;
}

// Modifiers alone are part of a combination still being pressed.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

}

HotKeyRecordingSession::HotKeyRecordingSession(std::function<void()> beep, QObject* parent)
    : QObject(parent)
    , m_beep(std::move(beep))
    , m_stoppedByClickAt(kDistantPast)
{
}

HotKeyRecordingSession::~HotKeyRecordingSession()
{
    // Ends a running recording, so its callback still hears that it is over.
    stop();
}

void HotKeyRecordingSession::click(std::function<void(HotKeyCombo)> onRecord,
                                   std::function<void(bool)> onRecordingChange)
{
    if (m_recording) {
        stop();
        return;
    }
    // A press that ended the recording 100 ms ago also causes this click, which is then ignored;
    // after 501 ms it counts as a new one. When ignored, both callbacks are dropped.
    if (m_stoppedByClickAt.msecsTo(QDateTime::currentDateTimeUtc()) > kClickGraceMs)
        start(std::move(onRecord), std::move(onRecordingChange));
}

void HotKeyRecordingSession::start(std::function<void(HotKeyCombo)> onRecord,
                                   std::function<void(bool)> onRecordingChange)
{
    if (m_recording || !qGuiApp)
        return;
    m_recording = true;
    m_onRecord = std::move(onRecord);
    m_onRecordingChange = std::move(onRecordingChange);
    if (m_onRecordingChange)
        m_onRecordingChange(true);
    qGuiApp->installEventFilter(this);
    m_stateWatch = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            stop();
    });
    emit recordingChanged(true);
}

void HotKeyRecordingSession::stop()
{
    if (!m_recording)
        return;
    if (qGuiApp)
        qGuiApp->removeEventFilter(this);
    disconnect(m_stateWatch);
    m_recording = false;
    m_onRecord = nullptr;
    // Moved out before the call, with m_recording already false: a callback that calls stop()
    // again returns at once, and one that starts a new recording does not have its new callback
    // cleared.
    const std::function<void(bool)> changed = std::exchange(m_onRecordingChange, nullptr);
    if (changed)
        changed(false);
    emit recordingChanged(false);
}

bool HotKeyRecordingSession::eventFilter(QObject* watched, QEvent* event)
{
    // Every key event reaches the filter once per object on its way; only
    // the first delivery (to the window) is judged.
    if (!m_recording || !watched->isWindowType())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        event->accept();  // no shortcut of the application fires while recording
        return true;
    case QEvent::KeyPress: return keyPressed(static_cast<const QKeyEvent&>(*event));
    case QEvent::KeyRelease: return true;
    case QEvent::MouseButtonPress: {
        const auto button = static_cast<const QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton || button == Qt::RightButton) {
            // Noted before stop(), and only for presses that end a recording. Returning false
            // below lets the press go on to its target, which may be the field whose click() reads
            // this time.
            m_stoppedByClickAt = QDateTime::currentDateTimeUtc();
            stop();
        }
        return false;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

bool HotKeyRecordingSession::keyPressed(const QKeyEvent& event)
{
    if (isModifierKey(event.key()))
        return true;
    if (isEscapeAlone(event)) {
        stop();
        return true;
    }
    const std::optional<HotKeyCombo> combo = HotKeyCombo::fromKeyEvent(event);
    if (!combo) {
        // A held key repeats its press, so only the first refused one beeps.
        if (m_beep && !event.isAutoRepeat())
            m_beep();
        return true;
    }
    // A copy, because the callback may itself call stop(), which clears m_onRecord while it is
    // still running. The callback runs before stop(), so it still sees isRecording() as true.
    const std::function<void(HotKeyCombo)> record = m_onRecord;
    if (record)
        record(*combo);
    stop();
    return true;
}
