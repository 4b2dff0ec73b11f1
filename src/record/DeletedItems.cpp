#include "DeletedItems.h"

#include <algorithm>
#include <utility>

void DeletedItems::versionDeleted(int at, const TVersion &version)
{
    push(Item{at, -1, version, {}});
}

void DeletedItems::entryDeleted(int version, int at, const TDebug &entry)
{
    push(Item{version, at, {}, entry});
}

void DeletedItems::push(Item item)
{
    if (m_items.size() == kept)
        m_items.removeFirst();
    m_items.append(std::move(item));
}

std::optional<DeletedItems::Place> DeletedItems::restoreLast(Record &record)
{
    if (m_items.isEmpty())
        return std::nullopt;
    const Item item = m_items.takeLast();
    // Every delete since is undone first, and adds only append: the place is
    // still there. The clamps keep a record changed some other way whole.
    const int versions = int(record.Versions().size());
    if (item.entry < 0) {
        const int at = std::clamp(item.version, 0, versions);
        record.InsertVersion(at, item.deletedVersion);
        return Place{at, -1};
    }
    const int version = std::clamp(item.version, 0, versions - 1);
    const int at = std::clamp(item.entry, 0, int(record.Versions()[version].Debugs.size()));
    record.InsertDebug(version, at, item.deletedEntry);
    return Place{version, at};
}
