#pragma once

#include "AskAI/HotKeyCombo.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>

#include <functional>

// The recording behind one shortcut field. While it records, an application
// event filter sees every key press first and swallows it: an acceptable
// combination is handed to `onRecord`, a refused one beeps, Escape alone
// cancels. A mouse press anywhere, or the application losing the focus,
// ends recording; the press still reaches what was clicked.
class HotKeyRecordingSession : public QObject {
    Q_OBJECT
public:
    explicit HotKeyRecordingSession(std::function<void()> beep = {}, QObject* parent = nullptr);
    ~HotKeyRecordingSession() override;

    bool isRecording() const { return m_recording; }
    const QDateTime& stoppedByClickAt() const { return m_stoppedByClickAt; }

    // A click on the field: stops a recording, or starts one unless a click
    // ended the last one within half a second (the same click, arriving late).
    void click(std::function<void(HotKeyCombo)> onRecord, std::function<void(bool)> onRecordingChange);

    void start(std::function<void(HotKeyCombo)> onRecord, std::function<void(bool)> onRecordingChange);
    void stop();

signals:
    void recordingChanged(bool recording);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPressed(const QKeyEvent& event);

    std::function<void()> m_beep;
    std::function<void(HotKeyCombo)> m_onRecord;
    std::function<void(bool)> m_onRecordingChange;
    QMetaObject::Connection m_stateWatch;
    QDateTime m_stoppedByClickAt;
    bool m_recording = false;
};
