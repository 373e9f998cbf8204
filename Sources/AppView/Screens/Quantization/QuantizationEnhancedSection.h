#pragma once

#include <QWidget>

class QuantizationScreenVM;
class Row;
class RowSwitch;
class TextInput;

// The Zqe switch and, while it is on, the Zqh switch and the imatrix options.
// Hiding a row keeps its value.
class QuantizationEnhancedSection : public QWidget {
    Q_OBJECT

public:
    explicit QuantizationEnhancedSection(QuantizationScreenVM& vm, QWidget* parent = nullptr);
    void refresh();

    Row* enableRow() const { return enable; }
    Row* hadamardRow() const { return hadamard; }
    Row* strictRow() const { return strict; }
    RowSwitch* enableSwitch() const { return enableToggle; }
    RowSwitch* hadamardSwitch() const { return hadamardToggle; }
    TextInput* cachePathField() const { return cachePath; }

private:
    QuantizationScreenVM& vm;
    Row* enable;
    Row* hadamard;
    Row* reuse;
    Row* path;
    Row* strict;
    RowSwitch* enableToggle;
    RowSwitch* hadamardToggle;
    RowSwitch* reuseToggle;
    RowSwitch* strictToggle;
    TextInput* cachePath;
};
