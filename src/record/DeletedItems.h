#pragma once

#include "Record.h"

#include <QList>

#include <optional>

// The versions and entries deleted from the open record, last first, so
// that a delete can be undone until another record is opened or begun.
class DeletedItems
{
public:
    // The oldest go once there are more than this many.
    static constexpr qsizetype kept = 100;

    void versionDeleted(int at, const TVersion &version);
    void entryDeleted(int version, int at, const TDebug &entry);
    bool isEmpty() const { return m_items.isEmpty(); }
    void clear() { m_items.clear(); }

    // Where the item put back now stands; entry is -1 for a whole version.
    struct Place
    {
        int version;
        int entry;
    };
    // Puts the last item deleted back where it was, or as near as the
    // record now allows; nothing when none is left.
    std::optional<Place> restoreLast(Record &record);

private:
    struct Item
    {
        int version;
        int entry; // -1: the whole version
        TVersion deletedVersion;
        TDebug deletedEntry;
    };
    void push(Item item);

    QList<Item> m_items;
};
