#pragma once

#include <QWidget>

#include <memory>

class SettingsRowSet;
class ModelSettingsScreenVM;
class VORNClient;

// The features that trade speed or quality for memory: the SSD N-gram
// offload (saved at once), MoE expert offload with its resident share, and the
// quantised KV cache (both saved with the working profile).
class MemorySavingSection : public QWidget {
    Q_OBJECT
public:
    MemorySavingSection(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent = nullptr);

    SettingsRowSet& rowSet() const { return *rows; }
    QWidget* schemePicker() const { return scheme; }
    QWidget* bitsPicker() const { return bits; }

private:
    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    SettingsRowSet* rows;
    QWidget* scheme;
    QWidget* bits;
};
