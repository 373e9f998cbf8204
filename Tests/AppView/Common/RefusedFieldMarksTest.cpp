// A value the server refuses marks the input it was typed in, on every screen
// that sends typed values, through the same path: the view model names the
// field with its error, the frame's pinned banner marks the input that carries
// that key. The mark stays while the error shows and goes when the user edits
// the field. The server's refusals come from the development server's path
// faults; renders at the window's default 920×600 land in the build tree.
#include "AppView/OpenedAppView.h"

#include "AppView/AppViewVM.h"
#include "AppView/ContentScaffold.h"
#include "Theme/Components/PinnedBanner.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

enum class Commit { applyButton, returnKey, autosave };

struct Refusal {
    const char* name;
    AppSection section;
    std::optional<QString> modelDetail;
    const char* faultPath;  // "METHOD /path" the server refuses
    const char* key;        // the field's key, named in the server's reason
    const char* typed;
    Commit commit;
    const char* opener = nullptr;  // the button that shows the field first, if any
};

const Refusal refusals[] = {
    {"integrations-memory-limit", AppSection::integrations, {}, "POST /admin/api/global-settings",
     "brumo_max_memory_gb", "8", Commit::applyButton},
    {"integrations-web-search-results", AppSection::integrations, {}, "POST /admin/api/global-settings",
     "web_search_max_results", "7", Commit::returnKey},
    {"performance-max-concurrent", AppSection::performance, {}, "POST /admin/api/global-settings",
     "max_concurrent_requests", "96", Commit::applyButton},
    {"server-max-tokens", AppSection::server, {}, "POST /admin/api/global-settings", "sampling_max_tokens", "2048",
     Commit::applyButton},
    {"network-https-proxy", AppSection::network, {}, "POST /admin/api/global-settings", "network_https_proxy",
     "http://proxy.invalid:3128", Commit::applyButton},
    {"downloads-mirror", AppSection::downloads, {}, "POST /admin/api/global-settings", "hf_endpoint",
     "https://mirror.invalid", Commit::returnKey, "Configure mirror…"},
    {"security-api-key", AppSection::security, {}, "POST /admin/api/setup-api-key", "api_key",
     "a-long-enough-test-key-0123456789", Commit::returnKey},
    {"model-settings-ttl", AppSection::models, QStringLiteral("m1"), "PUT /admin/api/models/m1/settings",
     "ttl_seconds", "600", Commit::returnKey},
    {"model-settings-context-length", AppSection::models, QStringLiteral("m1"), "PUT /admin/api/models/m1/settings",
     "max_context_window", "65536", Commit::autosave},
};

QByteArray refusing(const Refusal& refusal)
{
    return QByteArrayLiteral(R"({")") + refusal.faultPath + QByteArrayLiteral(R"(": {"status": 400, "body": {"detail": ")")
        + refusal.key + QByteArrayLiteral(R"( is not accepted by this server"}}})");
}

TextInput* inputOf(QWidget* screen, const QString& key)
{
    for (TextInput* input : screen->findChildren<TextInput*>()) {
        if (input->fieldKey() == key && input->isVisibleTo(screen))
            return input;
    }
    return nullptr;
}

// The keys of the marked inputs the screen shows (a setting may have an input on more than one page).
QStringList markedKeys(QWidget* screen)
{
    QStringList keys;
    for (TextInput* input : screen->findChildren<TextInput*>()) {
        if (input->isInvalid() && input->isVisibleTo(screen) && !keys.contains(input->fieldKey()))
            keys << input->fieldKey();
    }
    return keys;
}

VORNButton* visibleButton(QWidget* screen, const QString& text)
{
    for (VORNButton* button : screen->findChildren<VORNButton*>()) {
        if (button->text() == text && button->isEnabled() && button->isVisibleTo(screen))
            return button;
    }
    return nullptr;
}

// Scrolls the scroll view that holds `input` (the frame's, or a screen's own) so it shows.
void scrollIntoView(QWidget* input)
{
    for (QWidget* up = input->parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroller = qobject_cast<QScrollArea*>(up)) {
            scroller->ensureWidgetVisible(input, 50, 120);
            return;
        }
    }
}

void type(TextInput* input, const QString& text)
{
    QLineEdit* field = input->field();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class RefusedFieldMarks : public testing::TestWithParam<Refusal> {};

}

TEST_P(RefusedFieldMarks, TheFieldIsMarkedWhileItsErrorShowsAndClearedOnEdit)
{
    const Refusal& refusal = GetParam();
    ServerTestRig rig({{"VORN_DEV_PATH_FAULTS", refusing(refusal)}});
    rig.startAndWait();
    OpenedAppView opened(rig);
    AppView& window = opened.window;
    rig.services.setModelDetailID(refusal.modelDetail);
    window.viewModel().select(refusal.section);
    QWidget* screen = window.scaffold()->screen();
    const QString key = QString::fromLatin1(refusal.key);
    if (refusal.opener) {
        VORNButton* opener = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (opener = visibleButton(screen, QString::fromUtf8(refusal.opener))); }));
        opener->click();
    }
    TextInput* input = nullptr;
    // The screen's first read settles before the user types.
    ASSERT_TRUE(waitUntil([&] { return (input = inputOf(screen, key)) && input->isEnabled(); }, 10s));
    QTest::qWait(1000);
    input = inputOf(screen, key);
    type(input, QString::fromLatin1(refusal.typed));
    if (refusal.commit == Commit::returnKey) {
        QTest::keyClick(input->field(), Qt::Key_Return);
    } else if (refusal.commit == Commit::applyButton) {
        VORNButton* apply = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (apply = visibleButton(screen, QStringLiteral("Apply"))) != nullptr; }));
        apply->click();
    }

    PinnedBanner* banner = window.scaffold()->pinnedBanner();
    ASSERT_TRUE(waitUntil([&] { return !banner->shownErrors().isEmpty() && banner->isVisible(); }, 10s));
    ASSERT_TRUE(waitUntil([&] { return inputOf(screen, key) && inputOf(screen, key)->isInvalid(); }))
        << banner->shownErrors().join(u'|').toStdString() << " refused: "
        << QStringList(banner->refusedFields().values()).join(u',').toStdString();
    input = inputOf(screen, key);
    EXPECT_EQ(markedKeys(screen), QStringList{key});
    scrollIntoView(input);
    renderWindow(window, QStringLiteral("refused-field-") + QString::fromLatin1(refusal.name));

    // Any key that changes the text is an edit. A refused autosave puts the
    // server's value back, which may be empty, so a key is typed, not erased.
    QTest::keyClicks(input->field(), QStringLiteral("1"));
    EXPECT_TRUE(waitUntil([&] { return markedKeys(screen).isEmpty(); })) << markedKeys(screen).join(u',').toStdString();
    // Closed as the application closes it: a field that commits when it loses focus does so now.
    window.hide();
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, RefusedFieldMarks, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             return name.remove(u'-').toStdString();
                         });
