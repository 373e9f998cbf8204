#pragma once

#include "AppView/ViewModels/ModelSettings/ActiveProfileState.h"
#include "Net/DTO/AnyCodable.h"
#include "Net/DTO/GlobalSettingsSamplingDTO.h"
#include "Net/DTO/ProfileScope.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ActiveProfileBanner;
class ModelSettingsScreenVM;
class PresetBundleStore;
class ProfileDetailCard;
class ProfileGroup;
class QVBoxLayout;
class SaveAsPopover;
class VORNClient;
struct ProfileDTO;

// The profiles page of a model's settings: which profile the model follows,
// the preset, global and model profiles as chip groups, a card for the
// previewed or active profile and the server's defaults. It keeps only what it
// shows (the preview and the save-as panel); every change goes through the view
// model, the preset store or, to delete, the client.
class ProfilesTab : public QWidget {
    Q_OBJECT
public:
    ProfilesTab(ModelSettingsScreenVM& vm, PresetBundleStore* presetStore, std::shared_ptr<VORNClient> client,
                std::function<void()> onEditServer, QWidget* parent = nullptr);

    const std::optional<ActiveProfileState::NamedProfileRef>& preview() const { return previewRef; }
    bool isSaveAsOpen() const { return saveAsOpen; }
    const QString& saveAsName() const { return saveAsText; }
    ProfileScope saveAsScope() const { return saveAsScopeValue; }

    ActiveProfileBanner* banner() const { return bannerView; }
    SaveAsPopover* saveAsPanel() const { return saveAs; }
    ProfileGroup* group(ProfileScope scope) const;
    ProfileDetailCard* detailCard() const { return card; }
    ProfileDetailCard* serverDefaultsCard() const { return defaultsCard; }

    // Page operations, as the controls call them.
    void openSaveAs(ProfileScope scope);
    void previewChip(ProfileScope scope, const QString& name);
    QCoro::Task<> deleteChip(ProfileScope scope, QString name);

    // Values derived from the view model and the store.
    QStringList names(ProfileScope scope) const;
    std::optional<AnyCodable::Map> lookupSettings(ProfileScope scope, const QString& name) const;
    std::optional<ProfileDTO> modelProfile(ProfileScope scope, const QString& name) const;
    static AnyCodable::Map serverDefaultsAsDict(const std::optional<GlobalSettingsSamplingDTO>& sampling);

    // Redraws from the view model now rather than on the next turn of the event loop.
    void refreshNow();

private:
    void scheduleRefresh();
    void refreshGroups();
    void refreshCard();
    void refreshServerDefaults();
    void closeSaveAs();
    QCoro::Task<> commitSaveAs();
    QCoro::Task<> applyFromCard(ActiveProfileState::NamedProfileRef ref);
    QCoro::Task<> updateFromCard(ActiveProfileState::NamedProfileRef ref);
    QCoro::Task<> deleteFromCard(ActiveProfileState::NamedProfileRef ref);
    void replaceCard(ProfileDetailCard*& slot, ProfileDetailCard* next, int index);

    ModelSettingsScreenVM& vm;
    QPointer<PresetBundleStore> presetStore;
    std::shared_ptr<VORNClient> client;
    std::function<void()> onEditServer;

    std::optional<ActiveProfileState::NamedProfileRef> previewRef;
    QString saveAsText;
    ProfileScope saveAsScopeValue = ProfileScope::global;
    bool saveAsOpen = false;

    QVBoxLayout* column;
    ActiveProfileBanner* bannerView;
    SaveAsPopover* saveAs;
    ProfileGroup* presetGroup;
    ProfileGroup* globalGroup;
    ProfileGroup* modelGroup;
    ProfileDetailCard* card = nullptr;
    ProfileDetailCard* defaultsCard = nullptr;
    QTimer refreshTimer;
};
