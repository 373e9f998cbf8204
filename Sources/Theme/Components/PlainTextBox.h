#pragma once

class QMessageBox;

// Makes every text of a message box plain text: its text and informative text
// may carry a server's reply, a log line, a model or a file name, which must
// never be read as markup (a heading, colours, an image loaded from a file).
// Call it after the texts are set.
void showAsPlainText(QMessageBox& box);
