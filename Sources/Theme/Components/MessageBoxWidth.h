#pragma once

class QMessageBox;

// A message box sizes its informative text to its small default width, a
// narrow column of wrapped words: this lets the text ask for its own width,
// up to a comfortable line. Call it after the texts are set.
void fitInformativeWidth(QMessageBox& box);
