/*
 * Shows the tool preferences reached through a Binding and writes each change straight back
 * through it, so the widget keeps no copy of them. A click goes to write, which stores the changed
 * set and calls refresh; refresh reads the binding again and lets AskAIToolRowsState decide what
 * is visible and enabled. Besides the tools, that state rests on three values kept here: whether
 * the model reads images, whether the rows end their group, and whether the screen may be
 * captured.
 */
#include "AppView/Screens/AskAISettings/AskAIToolRows.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/AskAISettings/AskAIToolCheckBox.h"
#include "AppView/Screens/AskAISettings/ScreenCaptureGuideSheet.h"
#include "AppView/ViewModels/AskAISettings/AskAIToolRowsState.h"
#include "AskAI/ScreenCapture.h"
#include "Shared/DesktopSession.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ReadableColor.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

// An empty screenGranted falls back to ScreenCapture::sessionAllowsCapture; passing a function
// replaces that check. The arguments are moved from in the initialiser list, so the body has to
// reach the members through this->.
AskAIToolRows::AskAIToolRows(AppServices& services, Binding binding, bool modelReadsImages, bool isLast,
                             std::function<bool()> screenGranted, QWidget* parent)
    : QWidget(parent)
    , services(services)
    , binding(std::move(binding))
    , screenGranted(screenGranted ? std::move(screenGranted) : std::function<bool()>(ScreenCapture::sessionAllowsCapture))
    , modelReadsImages(modelReadsImages)
    , isLast(isLast)
{
    setObjectName(QStringLiteral("askai-tool-rows"));
    granted = this->screenGranted();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Reads the current set first and changes one field, so the other tool choices survive
    // switching the tools off and on.
    enabledSwitch = new RowSwitch(this->binding.tools().enabled, [this](bool on) {
        AskAIToolPrefs tools = this->binding.tools();
        tools.enabled = on;
        write(tools);
    });
    switchRow = new Row(localized("askai.tools.row", "Tool Calling"),
                        localized("askai.tools.row.sub",
                                  "Lets the model search the web, read links and look at your screen when it needs to."),
                        std::nullopt, false, enabledSwitch);
    column->addWidget(switchRow);

    auto* list = new QWidget;
    auto* items = new QVBoxLayout(list);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(10);
    items->addWidget(toolToggle(webSearch, localized("askai.tools.web_search", "Web Search"), webSub,
                                localized("askai.tools.web_search.sub",
                                          "Uses the search provider set in Dashboard Settings > Integrations."),
                                &AskAIToolPrefs::webSearch));
    items->addWidget(toolToggle(readLinks, localized("askai.tools.read_links", "Read Links"), linksSub,
                                localized("askai.tools.read_links.sub",
                                          "Reads web pages, including links you put in a question."),
                                &AskAIToolPrefs::readLinks));
    // The subtitle starts empty because refresh supplies it from the computed state.
    items->addWidget(toolToggle(screen, localized("askai.tools.screen", "Screen Capture"), screenSub, QString(),
                                &AskAIToolPrefs::screenCapture));
    notice = makeNotice();
    items->addWidget(notice);
    choices = new FreeRow(isLast, 10, list);
    column->addWidget(choices);

    // The answer may have changed while the user was in another application, such as the system
    // settings, so it is asked again before the rows are refreshed. With this as the context
    // object, the connection ends with the widget.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            granted = this->screenGranted();
            refresh();
        }
    });
    refresh();
}

// Makes one choice and hands the box and its subtitle back through the reference parameters, so
// refresh can reach them later. member selects the preference that the box writes.
QWidget* AskAIToolRows::toolToggle(QCheckBox*& box, const QString& title, ThemeText*& detail,
                                   const QString& detailText, bool AskAIToolPrefs::*member)
{
    auto* item = new QWidget;
    auto* line = new QHBoxLayout(item);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    box = new AskAIToolCheckBox;
    box->setAccessibleName(title);
    // clicked is emitted when the user activates the box, not by setChecked, so the setChecked
    // calls in refresh do not write back. toggled would fire for both and send a refresh round
    // again through write.
    connect(box, &QCheckBox::clicked, this, [this, member](bool on) {
        AskAIToolPrefs tools = binding.tools();
        tools.*member = on;
        write(tools);
    });
    line->addWidget(box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(new ThemeText(title, themeFont(13, QFont::Medium), themeColor(&VORNTheme::text)));
    detail = new ThemeText(detailText, themeFont(11.5), themeColor(&VORNTheme::textSecondary));
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    return item;
}

// Chooses the wording and the buttons once, for the kind of session; refresh then just shows or
// hides the box.
QWidget* AskAIToolRows::makeNotice()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("screen-permission-notice"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* warning = new QHBoxLayout;
    warning->setSpacing(6);
    warning->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12,
                                      themeColor(&VORNTheme::amberDot)),
                       0, Qt::AlignTop);
    // Under Wayland nothing is switched off and a restart changes nothing: only
    // another kind of session lets the screen be seen.
    const bool wayland = DesktopSession::isWayland();
    const QString words = wayland ? localized("askai.tools.screen.needs_x11",
                                              "Screen Capture needs an X11 session. Under Wayland, Ask AI can't see "
                                              "your screen.")
                                  : localized("askai.tools.screen.warning",
                                              "Screen recording permission is off, so Ask AI can't see your screen.");
    warning->addWidget(new ThemeText(words, themeFont(12), readableColor(&VORNTheme::amberDot)), 1);
    line->addLayout(warning, 1);
    const VORNButtonStyle small{VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small};
    // The restart button is left out under Wayland; the guide button is there in both cases, with
    // a caption to match.
    if (!wayland)
        line->addWidget(new VORNButton(localized("askai.restart_app", "Restart Vorn"), small,
                                       [this] { services.relaunchApp(); }),
                        0, Qt::AlignVCenter);
    const QString guideButton = wayland ? localized("askai.tools.screen.how", "How…")
                                        : localized("askai.tools.screen.allow", "Allow…");
    line->addWidget(new VORNButton(guideButton, small, [this] { showGuide(); }), 0, Qt::AlignVCenter);
    return box;
}

ScreenCaptureGuideSheet* AskAIToolRows::guide() const { return sheet; }

void AskAIToolRows::write(const AskAIToolPrefs& tools)
{
    binding.setTools(tools);
    // Not every page that holds the rows refreshes them on a change: the rows under the switch follow it here.
    refresh();
}

void AskAIToolRows::showGuide()
{
    // sheet is a QPointer and the guide deletes itself when closed, so the pointer is null again
    // afterwards. A second click while the guide exists does nothing; a click after it is gone
    // makes a new one.
    if (sheet)
        return;
    sheet = new ScreenCaptureGuideSheet(window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void AskAIToolRows::refresh(bool readsImages)
{
    modelReadsImages = readsImages;
    refresh();
}

void AskAIToolRows::refresh()
{
    const AskAIToolPrefs tools = binding.tools();
    const AskAIToolRowsState state = AskAIToolRowsState::make(tools, modelReadsImages, isLast, granted);
    enabledSwitch->setOn(tools.enabled);
    // Hiding the choices can leave the switch row at the end of the group, so its flag is set on
    // each refresh.
    switchRow->setLast(state.switchRowIsLast);
    choices->setVisible(state.showsChoices);
    webSearch->setChecked(tools.webSearch);
    readLinks->setChecked(tools.readLinks);
    // The tick shows the stored choice even while the box is disabled, so moving to a model that
    // cannot read images does not erase it.
    screen->setChecked(tools.screenCapture);
    screen->setEnabled(state.screenEnabled);
    screenSub->setText(state.screenDetail);
    notice->setVisible(state.showsScreenNotice);
}
