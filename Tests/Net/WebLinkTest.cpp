// Addresses from the server that a screen opens in the browser.
#include "Net/DTO/AccuracyUploadDTO.h"
#include "Net/DTO/HFUploadTaskDTO.h"
#include "Net/WebLink.h"

#include <gtest/gtest.h>

namespace {

struct LinkCase {
    const char* text;
    bool openable;
};

const LinkCase kLinks[] = {
    {"https://huggingface.co/alice/model", true},
    {"http://leaderboard.example:8080/r/1?x=2#top", true},
    {"HTTPS://Example.org/a", true},
    {"file:///home/alice/.ssh/id_ed25519", false},
    {"vornapp://main", false},
    {"javascript:alert(1)", false},
    {"ftp://files.example/model", false},
    {"/admin/api/upload/tasks", false},
    {"huggingface.co/alice/model", false},
    {"http:///no-host", false},
    {"http://[bad", false},
    {"", false},
};

TEST(WebLink, OnlyAbsoluteHttpOrHttpsAddressesOpen)
{
    for (const LinkCase& link : kLinks) {
        const QString text = QString::fromLatin1(link.text);
        EXPECT_EQ(openableWebLink(text).has_value(), link.openable) << link.text;

        HFUploadTaskDTO task;
        task.status = QStringLiteral("completed");
        task.repoUrl = text;
        EXPECT_EQ(task.openableRepoUrl().has_value(), link.openable) << "upload: " << link.text;

        AccuracyUploadDTO upload;
        upload.url = text;
        EXPECT_EQ(upload.openableUrl().has_value(), link.openable) << "accuracy: " << link.text;
        // The outcome follows the link: an upload whose address cannot be opened does not count as
        // uploaded, even when the record carries a url.
        EXPECT_EQ(upload.outcome() == AccuracyUploadDTO::Outcome::uploaded, link.openable) << link.text;
    }
}

} // namespace
