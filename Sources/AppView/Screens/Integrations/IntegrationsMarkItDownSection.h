#pragma once

#include "Theme/Components/PopupOption.h"

#include <QWidget>

class IntegrationsScreenVM;
class Popup;
class QHBoxLayout;
class Row;
class RowSwitch;
class TextInput;
class VORNClient;

// The MarkItDown section: the converter's switch, "Show as model" (off and
// disabled while the converter is off), the two limits that save on Return,
// on leaving the field and when the section goes while one has focus, and
// the PDF engine with its warning.
class IntegrationsMarkItDownSection : public QWidget {
    Q_OBJECT

public:
    IntegrationsMarkItDownSection(IntegrationsScreenVM& vm, VORNClient& client, QWidget* parent = nullptr);

    RowSwitch* enabledSwitch() const { return enabled; }
    RowSwitch* exposeSwitch() const { return expose; }
    TextInput* maxFileSizeInput() const { return maxFileSize; }
    TextInput* maxFilesInput() const { return maxFiles; }
    Popup* pdfEngineChoice() const { return pdfEngine; }
    Row* pdfEngineRow() const { return pdfRow; }

    // Saves the limit that has keyboard focus; the screen calls it as it closes.
    void commitFocused();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void refreshPdfEngine();

    IntegrationsScreenVM& vm;
    VORNClient& client;
    RowSwitch* enabled;
    RowSwitch* expose;
    TextInput* maxFileSize;
    TextInput* maxFiles;
    QHBoxLayout* pdfSlot;
    Popup* pdfEngine = nullptr;
    QList<PopupOption> pdfOptions;
    Row* pdfRow;
};
