#pragma once

#include "AppView/ViewModels/Common/RefusedField.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

struct GlobalSettingsDTO;
struct GlobalSettingsPatch;
class VORNClient;

// What every screen editing the server's global settings shares: whether it
// loads, saves or fetches the server's defaults, the reset notice with its
// one-step undo, and the last error. A screen's own model says what it reads,
// sends and fills in. Main thread only; `changed` after any change.
class GlobalSettingsFormVM : public QObject {
    Q_OBJECT

public:
    bool isSaving() const { return m_isSaving; }
    bool isLoading() const { return m_isLoading; }
    bool isResetting() const { return m_isResetting; }
    bool showResetNotice() const { return m_showResetNotice; }
    const std::function<void()>& restoreBeforeReset() const { return m_restoreBeforeReset; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    // The key of the field the last error belongs to (a setting's name), or empty.
    const QString& refusedField() const { return m_refused.key(); }

    // The user dismissed the shown error: it is over, and the next failure shows again.
    void dismissError() { setLastError(std::nullopt); }

    void confirmReset();
    // The notice's Cancel: undo the reset, then confirm.
    void undoReset();

signals:
    void changed();

protected:
    explicit GlobalSettingsFormVM(QObject* parent = nullptr);

    void setFlag(bool& flag, bool on);
    // A new message (or none) no longer names the field the old one refused.
    void setLastError(const std::optional<QString>& text);
    // The error `text` that belongs to the field `key`.
    void refuse(const QString& text, const QString& key);
    // The user changed the field `key`: a refusal of it no longer marks it.
    void fieldEdited(const QString& key);

    // Reads the settings while loading; `apply` takes them in, then the error clears.
    QCoro::Task<> loadWith(VORNClient& client, std::function<void(const GlobalSettingsDTO&)> apply);
    // Sends `patch` while saving; `saved` records that the server holds it, then the error clears.
    QCoro::Task<> saveWith(VORNClient& client, GlobalSettingsPatch patch, std::function<void()> saved);
    // Fills in the server's defaults, with the notice and its undo. `snapshot`
    // is asked first, for what puts back the values the form holds now; `fill`
    // writes the defaults in. Nothing happens while loading, resetting or
    // while a notice still waits.
    QCoro::Task<> resetWith(VORNClient& client, const std::function<std::function<void()>()>& snapshot,
                            std::function<void(const GlobalSettingsDTO&)> fill);

    bool m_isSaving = false;
    bool m_isLoading = false;
    bool m_isResetting = false;
    bool m_showResetNotice = false;
    std::function<void()> m_restoreBeforeReset;
    std::optional<QString> m_lastError;

private:
    RefusedField m_refused;
    // Awaits `start()` with `flag` raised. If the form is still there, `done`
    // takes the answer and the error clears; a failure becomes the last error,
    // of the field `refusedKey` finds in its description (when given).
    template<typename Start, typename Done>
    QCoro::Task<> whileFlagged(bool& flag, Start start, Done done,
                               std::function<QString(const QString&)> refusedKey = {});
};
