#include "Theme/Components/PlainTextBox.h"

#include <QLabel>
#include <QMessageBox>

void showAsPlainText(QMessageBox& box)
{
    box.setTextFormat(Qt::PlainText);
    // The informative text's label keeps an automatic format of its own.
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->pixmap().isNull())
            label->setTextFormat(Qt::PlainText);
}
