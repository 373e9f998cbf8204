/*
 * Declares a section whose fixed controls are made once and then updated in place by refresh(),
 * while its model rows are replaced as the served models change. The accessors hand out those same
 * widgets, which stay under the section's control.
 */
#pragma once

#include <QList>
#include <QWidget>

class IntegrationsScreenVM;
class Popup;
class QVBoxLayout;
class Row;
class RowSwitch;
class StatusPill;
class TextInput;
class ThemeText;
class VORNButton;
class VORNClient;

// The External Engines section: the engine's launcher (its path, or its
// status once the server finds it), the engine-wide options that save at
// once, the two memory limits applied together, and one row per model the
// engine serves.
class IntegrationsEnginesSection : public QWidget {
    Q_OBJECT

public:
    // Both references are kept and used by later callbacks, so the view model and the client must
    // outlive the section.
    IntegrationsEnginesSection(IntegrationsScreenVM& vm, VORNClient& client, QWidget* parent = nullptr);

    Row* launcherRow() const { return launcher; }
    TextInput* pathInput() const { return path; }
    VORNButton* chooseButton() const { return choose; }
    VORNButton* applyPathButton() const { return applyPath; }
    VORNButton* detectButton() const { return detect; }
    VORNButton* cancelButton() const { return cancel; }
    StatusPill* statusPill() const { return pill; }
    VORNButton* changeButton() const { return change; }
    Popup* kvFormatChoice() const { return kvFormat; }
    Popup* activationsChoice() const { return activations; }
    Popup* concurrencyChoice() const { return concurrency; }
    RowSwitch* prefillSwitch() const { return prefill; }
    TextInput* memoryInput() const { return memory; }
    TextInput* ssdCacheInput() const { return ssdCache; }
    VORNButton* applyLimitsButton() const { return applyLimits; }
    // The pointers in this list hold good only until the served models next change, so callers
    // should fetch it again and not keep a row.
    const QList<Row*>& modelRows() const { return models; }

private:
    QWidget* makeLauncherControls();
    void refresh();
    void refreshModels();

    IntegrationsScreenVM& vm;
    VORNClient& client;
    // These pointers have no initial value here. The constructor and makeLauncherControls() must
    // set them all before refresh() first runs.
    Row* launcher;
    TextInput* path;
    VORNButton* choose;
    VORNButton* applyPath;
    VORNButton* detect;
    VORNButton* cancel;
    StatusPill* pill;
    VORNButton* change;
    Popup* kvFormat;
    Popup* activations;
    Popup* concurrency;
    RowSwitch* prefill;
    Row* prefillRow;
    TextInput* memory;
    TextInput* ssdCache;
    VORNButton* applyLimits;
    QVBoxLayout* modelSlot;
    QList<Row*> models;
    // The text the current model rows were built from, compared on each refresh to decide whether
    // to rebuild them.
    QStringList shownModels;
};
