#pragma once
// The editor's settings file, which the window and the pages keep their
// choices in between runs.

#include <QSettings>

namespace ulv {

// The editor's settings file (~/.config/Tools-Ulv/tools-ulv.ini, under
// $XDG_CONFIG_HOME when that is set).
inline QSettings editorSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tools-Ulv"),
                     QStringLiteral("tools-ulv"));
}

} // namespace ulv
