/*
 * Turns the user's actions in the voice section into store updates, page changes and shortcut
 * calls, and passes state changes on through changed(). Edits go to the store, whose prefsChanged
 * signal comes back here, where a changed voice model also clears the stored voice. The models and
 * microphone setters stay silent when the value is the same.
 */
#include "AppView/ViewModels/AskAISettings/AskAIVoiceSectionVM.h"

#include "AppView/AppServices.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/TalkAIControlling.h"
#include "AskAI/TalkPrefs.h"

#include <algorithm>

AskAIVoiceSectionVM::AskAIVoiceSectionVM(AppServices& services, AskAIStore& store, TalkAIControlling* talk,
                                         std::function<void(bool)> suspendTextHotKey,
                                         std::function<void()> showMicrophoneGuide, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_store(store)
    , m_talk(talk)
    , m_suspendTextHotKey(std::move(suspendTextHotKey))
    , m_showMicrophoneGuide(std::move(showMicrophoneGuide))
    , m_watchedModel(store.prefs().talk.model)
{
    connect(&m_store, &AskAIStore::prefsChanged, this, &AskAIVoiceSectionVM::prefsChanged);
    if (talk)
        connect(talk, &TalkAIControlling::hotKeyErrorChanged, this, &AskAIVoiceSectionVM::changed);
}

// While the section is not shown the voice is left alone, but changed() is still emitted.
void AskAIVoiceSectionVM::prefsChanged()
{
    // A new voice model starts with its own default voice, whoever changed it.
    const QString model = m_store.prefs().talk.model;
    if (m_shown && model != m_watchedModel) {
        // Recorded before the update, so that if the update signals prefsChanged again, the nested
        // call finds the same model and does not clear twice.
        m_watchedModel = model;
        m_store.update([](AskAIPrefs& prefs) { prefs.talk.voice.clear(); });
    }
    emit changed();
}

void AskAIVoiceSectionVM::setShown(bool shown)
{
    m_shown = shown;
    // Taken afresh at both showing and hiding, so a model changed in between does not count as a
    // change on return.
    m_watchedModel = m_store.prefs().talk.model;
}

void AskAIVoiceSectionVM::setModels(const std::optional<QStringList>& models)
{
    if (models == m_models)
        return;
    m_models = models;
    emit changed();
}

void AskAIVoiceSectionVM::setMicrophone(MicrophoneAccess::State state)
{
    if (state == m_microphone)
        return;
    m_microphone = state;
    emit changed();
}

void AskAIVoiceSectionVM::allowMicrophone()
{
    if (m_showMicrophoneGuide)
        m_showMicrophoneGuide();
}

void AskAIVoiceSectionVM::openDownloads()
{
    m_services.setRequestedSection(AppSection::downloads);
}

void AskAIVoiceSectionVM::openAdvanced()
{
    m_services.setAskAIPage(AskAIPage::voiceAdvanced);
}

void AskAIVoiceSectionVM::setRecording(bool recording)
{
    if (m_suspendTextHotKey)
        m_suspendTextHotKey(recording);
    if (m_talk) {
        // The flag is set before applyHotKey, which then works with the new state. The QPointer
        // turns null once the controller is destroyed, so this part is skipped.
        m_talk->setHotKeySuspended(recording);
        m_talk->applyHotKey();
    }
}

void AskAIVoiceSectionVM::setModel(const QString& model)
{
    m_store.update([&](AskAIPrefs& prefs) { prefs.talk.model = model; });
}

void AskAIVoiceSectionVM::setSpeechSpeed(double speed)
{
    m_store.update([&](AskAIPrefs& prefs) { prefs.talk.speechSpeed = speed; });
}

QList<AskAIVoiceSectionVM::SpeedOption> AskAIVoiceSectionVM::speedOptions(double speed, const QLocale& locale)
{
    QList<double> values = TalkPrefs::speechSpeeds();
    // An exact comparison: a stored 1.333 becomes an entry of its own, placed in order, so the
    // picker can show it as selected.
    if (!values.contains(speed)) {
        values.append(speed);
        std::sort(values.begin(), values.end());
    }
    QList<SpeedOption> options;
    for (double value : values) {
        // One or two fraction digits: 1.0, 1.25, 1.33 (from 1.333).
        QString text = locale.toString(value, 'f', 2);
        // Only one trailing zero goes: "1.00" becomes "1.0" and "1.50" becomes "1.5", while "1.25"
        // stays. The locale's own zero is used, and its size, since it may take more than one code
        // unit.
        if (text.endsWith(locale.zeroDigit()))
            text.chop(locale.zeroDigit().size());
        options.append({value, text + QChar(0x00D7)});
    }
    return options;
}
