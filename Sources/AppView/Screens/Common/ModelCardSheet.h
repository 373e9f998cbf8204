#pragma once

#include "AppView/ViewModels/Common/ModelCardTarget.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class ModelCardSheetVM;
class QStackedLayout;
class QVBoxLayout;
class VORNButton;
class VORNClient;

// The model card of one hub repository as a window-modal sheet (720 × 600):
// its README, files with check boxes (Hugging Face) and tags, and the download
// actions. It never downloads anything itself: a download action hands the
// repository id and the chosen file names (none: the whole repository) to
// `onDownload` and closes the sheet. Used by the Downloads screen and by the
// models library for an update.
class ModelCardSheet : public QDialog {
    Q_OBJECT

public:
    using OnDownload = std::function<void(const QString& repoId, const std::optional<QList<QString>>& files)>;

    // Shows the sheet over `over`'s window and loads the card; `onClosed` runs
    // once when it has closed, however it closed. The client must outlive it.
    static ModelCardSheet* present(QWidget* over, const ModelCardTarget& target, VORNClient& client,
                                   OnDownload onDownload, std::function<void()> onClosed);

    ModelCardSheet(const ModelCardTarget& target, VORNClient& client, OnDownload onDownload,
                   QWidget* parent = nullptr);
    ~ModelCardSheet() override;

    const ModelCardTarget& target() const;
    ModelCardSheetVM& viewModel() const { return *vm; }
    // The buttons of the footer or of the error view, by their title's start
    // ("Download Selected", "Update", ...); none when not offered.
    VORNButton* button(const QString& titleStart) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showState();
    void focusContent();
    void showTab();
    void showSelection();
    QWidget* makeHeader();
    QWidget* makeLoading();
    QWidget* makeError();
    QWidget* makeLoaded();
    QWidget* makeMetadataRow();
    QWidget* makeLoraBanner();
    QWidget* makeTabBar();
    QWidget* makeReadme();
    QWidget* makeFiles();
    QWidget* makeTags();
    QWidget* makeFooter();
    QWidget* makeActions();
    void download(const std::optional<QList<QString>>& files);

    ModelCardSheetVM* vm;
    OnDownload onDownload;
    QStackedLayout* pages = nullptr;
    QWidget* loadedPage = nullptr;
    QStackedLayout* tabPages = nullptr;
    QList<class QAbstractButton*> tabButtons;
    QWidget* filesPage = nullptr;
    class QBoxLayout* footerLine = nullptr;
    QWidget* upstreamLink = nullptr;
    QVBoxLayout* actionsSlot = nullptr;
    QWidget* actions = nullptr;
    QList<class QCheckBox*> checks;
    VORNButton* defaultButton = nullptr;
};
