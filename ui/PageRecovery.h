#pragma once
// What a page holds that is not written, as the recovery file keeps it: the
// records changed in memory as their images (creatures by key, the entries
// of a changed spawn list by number), the changed item list as its writer
// writes it, and the open record's typed fields as the user typed them. A
// page puts it back with restoreRecovery.

#include <QMap>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace ulv {

struct PageRecovery {
    // Creature file name -> its 756-byte image; spawn number -> its entry.
    std::vector<std::pair<std::string, std::string>> records;
    // The whole item list as its save writes it; empty when the list holds
    // nothing unsaved.
    std::string list;
    // The file the list stands for, when it is not always the same one
    // (the item list).
    QString file;
    // The open record's list entry and the texts of its edits (and choices
    // of its boxes, by index) by objectName, when they hold typed edits.
    QString open;
    QMap<QString, QString> typed;

    bool any() const { return !records.empty() || !list.empty() || !typed.isEmpty(); }
    bool operator==(const PageRecovery&) const = default;
};

} // namespace ulv
