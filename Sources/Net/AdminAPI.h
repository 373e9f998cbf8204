#pragma once

#include <QString>

// Administrative paths that more than one caller builds. Paths are returned in
// their URL form: an identifier or name is percent-encoded as whole segments
// (a model id keeps its "/" as a separator, a profile or template name is one
// segment), so a name can never change which path is addressed. The client
// refuses a path with an empty, "." or ".." segment before sending it.
class AdminAPI {
public:
    static const QString& prefillHelperCandidates();
    static const QString& prefillLending();
    static const QString& prefillLendingStop();

    static QString accuracyQueueRemove(qint64 index);
    static QString modelProfile(const QString& id, const QString& name);
    static QString applyModelProfile(const QString& id, const QString& name);
    static QString applyModelTemplate(const QString& id, const QString& name);

    // "/admin/api/models/{id}" followed by `suffix` (e.g. "/load").
    static QString model(const QString& id, const QString& suffix = {});
    // "/admin/api/profile-templates/{name}".
    static QString profileTemplate(const QString& name);
    // "/admin/api/prefill-helper/models/{id}".
    static QString prefillHelperModel(const QString& id);

    // One path segment: everything but unreserved characters is encoded, "/" included.
    static QString segment(const QString& text);
    // A model id: each "/"-separated part encoded as a segment, the "/" kept.
    static QString modelIdSegments(const QString& id);
};
