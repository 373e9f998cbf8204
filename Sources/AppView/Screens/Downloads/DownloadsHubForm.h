#pragma once

#include "AppView/ViewModels/Downloads/DownloadSource.h"

#include <QWidget>

class AppServices;
class DownloadsScreenVM;
class DownloadsSearchList;
class QLabel;
class QStackedLayout;
class TextInput;
class ThemeText;
class VORNButton;
class QWidget;

// "Add Model from Hugging Face" or "from ModelScope": the repository field with
// its Download button, the live search list under it and the hub's mirror row
// (summary, or the inline editor). Shows one hub's state of the view model and
// turns every edit and click into one call of it.
class DownloadsHubForm : public QWidget {
    Q_OBJECT

public:
    DownloadsHubForm(DownloadSource source, DownloadsScreenVM& vm, AppServices& services, QWidget* parent = nullptr);

    TextInput* repoField() const { return repo; }
    VORNButton* downloadButton() const { return download; }
    DownloadsSearchList* searchList() const { return search; }
    TextInput* mirrorField() const { return draft; }

private:
    QWidget* makeInputRow();
    QWidget* makeSummary();
    QWidget* makeEditor();
    void submit();
    void showRepo();
    void showSearch();
    void showMirror();

    DownloadSource source;
    DownloadsScreenVM& vm;
    AppServices& services;
    TextInput* repo = nullptr;
    QWidget* spinner = nullptr;
    VORNButton* download = nullptr;
    DownloadsSearchList* search = nullptr;
    QStackedLayout* mirrorRow = nullptr;
    ThemeText* host = nullptr;
    QWidget* customBadge = nullptr;
    VORNButton* configure = nullptr;
    TextInput* draft = nullptr;
    VORNButton* reset = nullptr;
    VORNButton* cancel = nullptr;
    VORNButton* save = nullptr;
};
