#pragma once

#include "AskAI/AskAIToolPrefs.h"

#include <QString>

// What the tool rows show for one set of tool switches.
struct AskAIToolRowsState {
    bool showsChoices = false;      // the three checkboxes under "Tool Calling"
    bool switchRowIsLast = false;   // "Tool Calling" ends the group
    bool screenEnabled = false;     // screen capture can be changed
    QString screenDetail;
    bool showsScreenNotice = false; // the permission notice under the checkboxes

    // `screenGranted`: whether this session lets the application see the screen.
    static AskAIToolRowsState make(const AskAIToolPrefs& tools, bool modelReadsImages, bool isLast, bool screenGranted);
};
