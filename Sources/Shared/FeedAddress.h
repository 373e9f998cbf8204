#pragma once

#include <QUrl>

// The addresses Vorn fetches when a release feed names them (the archive, its
// signature, the images of the release notes): https only, and plain http
// only to this computer's loopback interface (a local test feed). Anything
// else, `file:` above all, would let a feed entry read or reach what it names.
struct FeedAddress {
    static bool isAllowed(const QUrl& url);
};
