#pragma once

#include <QString>
#include <QtGlobal>

// Free and total space of a volume, as the bar's disk display shows them.
struct DiskSpace
{
    qint64 freeBytes = -1; // available to the current user; -1: the query failed
    qint64 totalBytes = -1;
};

// The volume that holds path; -1 for what cannot be learned.
DiskSpace diskSpaceOf(const QString &path);

// The volume of the process's current directory at this moment.
DiskSpace currentDirectorySpace();

// A byte count in gigabytes (2^30 bytes): two decimals rounded half away
// from zero, a minus sign for any negative count (also -0.00), right-aligned
// in at least 5 characters and never cut.
QString gigabyteFigure(qint64 bytes);

// The caption of the disk display: "<free> GB / <total> GB".
QString diskCaption(const DiskSpace &space);
