#pragma once

#include "Net/DTO/ZQTaskDTO.h"

#include <QDialog>
#include <QPointer>

class MessageBanner;
class QuantizationPickerSlot;
class QuantizationScreenVM;
class QScrollArea;
class Row;
class RowSwitch;
class SectionHeader;
class Spinner;
class TextInput;
class ThemeText;
class VORNButton;
class VORNClient;

// Publishes the output of one finished quantization to a hub repository, as a
// window-modal sheet: the token checked through the server, the namespace,
// the repository's name and visibility and its README. It sends one start
// request through the view model; Return submits, Escape cancels. Closing it
// empties the view model's upload target. It is as tall as its content within
// the window it covers, scrolling inside when that window is shorter.
class UploadSheet : public QDialog {
    Q_OBJECT

public:
    // Shows the sheet over `over`'s window; it deletes itself once closed.
    static UploadSheet* present(QWidget* over, const ZQTaskDTO& task, QuantizationScreenVM& vm, VORNClient& client);
    UploadSheet(const ZQTaskDTO& task, QuantizationScreenVM& vm, VORNClient& client, QWidget* parent = nullptr);

    bool canSubmit() const;
    void submit();

    TextInput* tokenField() const { return token; }
    VORNButton* validateButton() const { return validate; }
    Row* tokenRow() const { return tokenLine; }
    TextInput* repoNameField() const { return repoName; }
    VORNButton* uploadButton() const { return upload; }
    VORNButton* cancelButton() const { return cancel; }
    SectionHeader* credentialsHeader() const { return credentials; }
    MessageBanner* errorBox() const { return error; }
    ThemeText* namespaceText() const { return namespaceValue; }
    QuantizationPickerSlot* namespacePicker() const { return namespaceSlot; }
    QuantizationPickerSlot* readmePicker() const { return readmeSlot; }
    Row* noticeRow() const { return notice; }

    QScrollArea* scrollArea() const { return scroller; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToContent();
    void showBackground();
    QWidget* makeHeader();
    QWidget* makeCredentials();
    QWidget* makeRepository();
    QWidget* makeReadme();
    QWidget* makeFooter();
    void showUpload();
    void showReadme();
    // Shows `text` in the error box, marking the field the view model names with it.
    void showError(const std::optional<QString>& text);
    void showSubmit();
    void validateToken();
    void dismiss(); // empties the upload target, which the screen answers by closing

    ZQTaskDTO task;
    QPointer<QuantizationScreenVM> vm;
    VORNClient& client;
    QString readmeSourcePath;
    bool addRedownloadNotice = true;
    bool isPrivate = false;
    bool isStarting = false;

    QWidget* body = nullptr;
    QScrollArea* scroller = nullptr;
    QWidget* footer = nullptr;
    SectionHeader* credentials = nullptr;
    TextInput* token = nullptr;
    VORNButton* validate = nullptr;
    Spinner* validating = nullptr;
    Row* tokenLine = nullptr;
    Row* namespacePickerRow = nullptr;
    Row* namespaceTextRow = nullptr;
    QuantizationPickerSlot* namespaceSlot = nullptr;
    ThemeText* namespaceValue = nullptr;
    Row* repoRow = nullptr;
    ThemeText* prefix = nullptr;
    TextInput* repoName = nullptr;
    QuantizationPickerSlot* readmeSlot = nullptr;
    Row* notice = nullptr;
    Row* noticeOff = nullptr;
    RowSwitch* noticeSwitch = nullptr;
    MessageBanner* error = nullptr;
    std::optional<QString> shownError;
    QString shownField;  // the key of the field the shown error belongs to
    VORNButton* cancel = nullptr;
    VORNButton* upload = nullptr;
    Spinner* uploading = nullptr;
};
