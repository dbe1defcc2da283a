#pragma once
// What may be dropped on the main window to be opened: a folder, or one of
// the server's files, as the command line takes them.

#include <QString>

class QMimeData;

namespace ulv {

// The local folder or file that `data` carries, when it carries exactly one
// that the editor opens (a folder, or a server file as serverFileOf knows
// them); empty otherwise, and then the drop is refused.
QString openableDrop(const QMimeData& data);

} // namespace ulv
