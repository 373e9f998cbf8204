/*
 * Works out which files of a model card a download takes and whether they fit on disk. The
 * constructor seeds a set of chosen names, toggle edits it, and the size and permission queries
 * recompute from that set and the card on each call, so nothing cached can go stale. Updates
 * follow the card's own list of changed names and ignore the user's choice.
 */
#include "Net/DTO/ModelCardFileSelection.h"

#include "Net/SizeSum.h"

#include <algorithm>

namespace {

qint64 totalSize(const QList<ModelCardFile>& files)
{
    return saturatingSum(files, [](const ModelCardFile& file) { return file.size; });
}

// The pointer leads into the given list, so it holds only while that list is unchanged; toggle
// edits only m_chosen.
const ModelCardFile* findFile(const QList<ModelCardFile>& files, const QString& name)
{
    const auto it = std::find_if(files.begin(), files.end(), [&](const ModelCardFile& f) { return f.name == name; });
    return it == files.end() ? nullptr : &*it;
}

} // namespace

// m_files is filled from m_card, so m_card must stay declared first.
ModelCardFileSelection::ModelCardFileSelection(ModelCardDTO card)
    : m_card(std::move(card))
    , m_files(m_card.fileList())
{
    for (const ModelCardFile& file : std::as_const(m_files)) {
        if ((file.isPreselected() || file.isOutdated()) && !file.isLocal())
            m_chosen.insert(file.name);
    }
}

bool ModelCardFileSelection::isChosen(const ModelCardFile& file) const
{
    // Required files count without being in m_chosen, so chosenNames() may omit them.
    return !file.isLocal() && (file.isRequired() || m_chosen.contains(file.name));
}

void ModelCardFileSelection::setChosen(const ModelCardFile& file, bool chosen)
{
    if (chosen)
        m_chosen.insert(file.name);
    else
        m_chosen.remove(file.name);
}

void ModelCardFileSelection::toggle(const QString& name)
{
    const ModelCardFile* file = findFile(m_files, name);
    if (!file || file->isRequired() || file->isLocal())
        return;
    // The named file decides for its whole group: with a chosen and b not, toggling a drops both,
    // toggling b takes both.
    const bool choose = !m_chosen.contains(file->name);
    if (file->group) {
        for (const ModelCardFile& member : std::as_const(m_files)) {
            if (member.group == file->group && !member.isLocal())
                setChosen(member, choose);
        }
    } else {
        setChosen(*file, choose);
    }
    // Dropping a file leaves its projector chosen, as another file may still need it.
    if (choose && file->mmproj) {
        const ModelCardFile* projector = findFile(m_files, *file->mmproj);
        if (projector && !projector->isLocal())
            m_chosen.insert(projector->name);
    }
}

QList<ModelCardFile> ModelCardFileSelection::chosenFiles() const
{
    QList<ModelCardFile> chosen;
    std::copy_if(m_files.begin(), m_files.end(), std::back_inserter(chosen),
                 [&](const ModelCardFile& file) { return isChosen(file); });
    return chosen;
}

qint64 ModelCardFileSelection::chosenSize() const
{
    return totalSize(chosenFiles());
}

QList<ModelCardFile> ModelCardFileSelection::updateFiles() const
{
    const QList<QString> names = m_card.updateFileNames();
    QList<ModelCardFile> changed;
    std::copy_if(m_files.begin(), m_files.end(), std::back_inserter(changed),
                 [&](const ModelCardFile& file) { return names.contains(file.name); });
    return changed;
}

qint64 ModelCardFileSelection::updateSize() const
{
    return totalSize(updateFiles());
}

QStringList ModelCardFileSelection::updateRequestNames() const
{
    QStringList names = m_card.updateFileNames();
    // Sorting a copy leaves the card as it was: b, a, b becomes a, b.
    names.sort();
    names.removeDuplicates();
    return names;
}

bool ModelCardFileSelection::offersDownloads() const
{
    return !m_card.isUnsupported();
}

// Without a free-space figure (absent, 0 or less) nothing is held back.
bool ModelCardFileSelection::hasRoomFor(qint64 bytes) const
{
    const qint64 free = m_card.diskFree.value_or(0);
    // With 100 bytes free, 100 fit and 101 do not.
    return free <= 0 || free >= bytes;
}

bool ModelCardFileSelection::spaceWarning() const
{
    // Listed updates take precedence over the user's choice here.
    const qint64 needed = m_card.updateFileNames().isEmpty() ? chosenSize() : updateSize();
    return !hasRoomFor(needed);
}

bool ModelCardFileSelection::canDownloadAll() const
{
    const qint64 all = m_card.downloadAllSize.value_or(0);
    return offersDownloads() && (all < 1 || hasRoomFor(all));
}

bool ModelCardFileSelection::canDownloadChosen() const
{
    return offersDownloads() && !chosenFiles().isEmpty() && hasRoomFor(chosenSize());
}

bool ModelCardFileSelection::canUpdate() const
{
    // Changed names missing from the card's files still allow an update but add nothing to its
    // size.
    return offersDownloads() && !m_card.updateFileNames().isEmpty() && hasRoomFor(updateSize());
}
