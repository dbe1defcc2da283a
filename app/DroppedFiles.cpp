/*
 * Refuses anything but a single local URL, then accepts a folder at once, so serverFileOf is asked
 * only about paths that are not folders.
 */
#include "app/DroppedFiles.h"

#include "app/StartUp.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace ulv {

QString openableDrop(const QMimeData& data)
{
    if (!data.hasUrls())
        return {};
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    const QString path = urls.first().toLocalFile();
    if (QFileInfo(path).isDir() || !serverFileOf(path).folder.isEmpty())
        return path;
    return {};
}

} // namespace ulv
