/*
 * A timer gathers the unsaved state of the pages, turns it into bytes and replaces the recovery
 * file when those bytes differ from the last ones written. On the way back the bytes are checked
 * and parsed, the user is asked, and each part goes to the page whose objectName it carries.
 * lastFile_ ties the two directions together: a file already on disk is overwritten or removed
 * only when its path equals lastFile_, which is set by a finished write or an answered offer. The
 * path follows the process's current folder, so a change of folder also changes which file is
 * meant.
 */
#include "app/Recovery.h"

#include "platform/SafeSave.h"
#include "platform/TerminationSignal.h"
#include "ui/Busy.h"
#include "ui/CodePageText.h"
#include "ui/EditorPage.h"
#include "ui/Messages.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSocketNotifier>

namespace ulv {
namespace {

constexpr quint32 kMagic = 0x554C5652; // "ULVR"
// The reader accepts exactly this number, so a change to the layout written below needs a new one;
// older files then count as unreadable.
constexpr quint16 kVersion = 1;
// How often the unsaved work is looked at.
constexpr int kPeriodMs = 5000;
// No more parts than any folder holds; a count beyond it is damage.
constexpr quint32 kMostParts = 10'000'000;

// Resolves symbolic links, so that two routes to one folder give one recovery file.
// canonicalFilePath() is empty for a path that does not exist; the plain absolute path stands in
// then.
QString realFolder(const QString& folder)
{
    const QString real = QFileInfo(folder).canonicalFilePath();
    return real.isEmpty() ? QDir(folder).absolutePath() : real;
}

QByteArray asBytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The order and the integer widths here are the format: readPart() takes the fields back in the
// same sequence. Each count goes before its entries, because the reader has no other way to know
// where they end.
void writePart(QDataStream& out, const PageRecovery& part)
{
    out << static_cast<quint32>(part.records.size());
    for (const auto& [key, image] : part.records)
        out << asBytes(key) << asBytes(image);
    out << asBytes(part.list) << part.file << part.open << static_cast<quint32>(part.typed.size());
    for (auto it = part.typed.begin(); it != part.typed.end(); ++it)
        out << it.key() << it.value();
}

bool readPart(QDataStream& in, PageRecovery& part)
{
    quint32 records = 0;
    in >> records;
    // Checked before the loop, so that a damaged count is refused rather than followed.
    if (records > kMostParts)
        return false;
    // The status is tested at each turn as well: a count below the limit but larger than the data
    // stops at the first failed read instead of appending empty records.
    for (quint32 i = 0; i < records && in.status() == QDataStream::Ok; ++i) {
        QByteArray key;
        QByteArray image;
        in >> key >> image;
        part.records.emplace_back(key.toStdString(), image.toStdString());
    }
    QByteArray list;
    quint32 typed = 0;
    in >> list >> part.file >> part.open >> typed;
    part.list = list.toStdString();
    if (typed > kMostParts)
        return false;
    for (quint32 i = 0; i < typed && in.status() == QDataStream::Ok; ++i) {
        QString key;
        QString value;
        in >> key >> value;
        part.typed.insert(key, value);
    }
    // Data that ended early shows here, since a stream keeps its first error through the later
    // reads.
    return in.status() == QDataStream::Ok;
}

QString listOfNames(const QStringList& names)
{
    // Seven names give the first five and then " e mais 2"; exactly five are listed without a
    // tail.
    constexpr qsizetype kListed = 5;
    QString text = names.mid(0, kListed).join(QStringLiteral(", "));
    if (names.size() > kListed)
        text += QStringLiteral(" e mais %1").arg(names.size() - kListed);
    return text;
}

} // namespace

QByteArray recoveryBytes(const RecoveryFile& file)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixes how Qt encodes its own types, whatever Qt version the editor is built with.
    // readRecoveryBytes() must set the same value.
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << file.folder << file.written.toMSecsSinceEpoch()
        << static_cast<quint32>(file.pages.size());
    for (const auto& [name, part] : file.pages) {
        out << name;
        writePart(out, part);
    }
    return bytes;
}

std::optional<RecoveryFile> readRecoveryBytes(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion)
        return std::nullopt;
    RecoveryFile file;
    qint64 written = 0;
    quint32 pages = 0;
    in >> file.folder >> written >> pages;
    // Refused before any part is read: 16 pages pass, 17 do not.
    if (in.status() != QDataStream::Ok || pages > 16)
        return std::nullopt;
    file.written = QDateTime::fromMSecsSinceEpoch(written);
    for (quint32 i = 0; i < pages; ++i) {
        QString name;
        PageRecovery part;
        in >> name;
        if (!readPart(in, part))
            return std::nullopt;
        file.pages.append({name, part});
    }
    // Bytes left over after the last part make the file invalid too, not only missing ones.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return file;
}

QString recoverySummary(const RecoveryFile& file)
{
    QStringList said;
    for (const auto& [name, part] : file.pages) {
        if (name == QStringLiteral("CreaturePage")) {
            QStringList names;
            for (const auto& record : part.records)
                names << fromCp1252(record.first);
            // The open creature may have a record already. It is compared after the record names
            // are decoded from code page 1252, so it is counted once.
            if (!part.open.isEmpty() && !names.contains(part.open))
                names << part.open;
            if (names.size() == 1)
                said << QStringLiteral("1 criatura: %1").arg(names.front());
            else if (names.size() > 1)
                said << QStringLiteral("%1 criaturas: %2").arg(names.size()).arg(listOfNames(names));
        } else if (name == QStringLiteral("SpawnPage")) {
            // Without records only the form's fields are unsaved, and `open` then tells which
            // spawn they belong to.
            said << (part.records.empty() ? QStringLiteral("os campos do Spawn %1").arg(part.open)
                                          : QStringLiteral("a lista de spawns"));
        } else if (name == QStringLiteral("ItemPage")) {
            said << (part.list.empty() ? QStringLiteral("os campos de um item")
                                       : QStringLiteral("a lista de itens %1").arg(part.file));
        }
    }
    return said.join(QStringLiteral("; "));
}

Recovery::Recovery(QList<EditorPage*> pages, QObject* parent) : QObject(parent), pages_(std::move(pages))
{
    setObjectName(QStringLiteral("Recovery"));
    timer_.setInterval(kPeriodMs);
    connect(&timer_, &QTimer::timeout, this, [this] { writeNow(); });
    timer_.start();
}

QString Recovery::stateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules ask; otherwise the
    // file's place would move with the working folder.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Tools-Ulv");
}

QString Recovery::fileOf(const QString& folder)
{
    // The first 32 hex digits are 128 bits of the hash. The full folder name is kept inside the
    // file, and offer() compares it.
    const QByteArray hash = QCryptographicHash::hash(realFolder(folder).toUtf8(), QCryptographicHash::Sha256);
    return stateFolder() + QLatin1Char('/') + QString::fromLatin1(hash.toHex().left(32)) + QStringLiteral(".recovery");
}

QString Recovery::file() const
{
    return fileOf(QDir::currentPath());
}

RecoveryFile Recovery::collect() const
{
    RecoveryFile file;
    // `written` stays unset here, so that two collections of the same work give the same bytes.
    file.folder = realFolder(QDir::currentPath());
    for (const EditorPage* page : pages_) {
        PageRecovery part = page->recoveryState();
        if (part.any())
            file.pages.append({page->objectName(), std::move(part)});
    }
    return file;
}

// A file found at start belongs to the work of an earlier run until it is
// offered: only a file this run wrote, or offered, is replaced or removed.
bool Recovery::writeNow()
{
    // A Load or a save at work holds the stores: the next period looks.
    if (offering_ || Busy::anyHeld())
        return true;
    const QString path = file();
    // False after a change of working folder, and at start, so a file found at the new path waits
    // for offer().
    const bool ours = path == lastFile_;
    if (!ours && QFileInfo::exists(path))
        return true;
    RecoveryFile now = collect();
    if (now.pages.isEmpty()) {
        if (ours)
            drop();
        return true;
    }
    // Serialised without the date for the comparison. With the date in it, every period would look
    // like a change and write again.
    const QByteArray parts = recoveryBytes(now);
    // The file must also still exist: one deleted from outside is written again although the work
    // is the same.
    if (ours && parts == lastWritten_ && QFileInfo::exists(path))
        return true;
    now.written = clock_();
    QDir().mkpath(stateFolder());
    // The work may be anyone's business but the user's.
    QFile::setPermissions(stateFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray bytes = recoveryBytes(now);
    SafeWriter writer(QFile::encodeName(path).toStdString(), FileKind::side);
    if (!writer.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))) ||
        !writer.commit()) {
        // Said once, not at every period.
        if (!failureSaid_)
            showMessage(QStringLiteral("Não foi possível gravar o arquivo de recuperação %1: %2.")
                            .arg(path, QString::fromStdString(writer.lastError())));
        failureSaid_ = true;
        return false;
    }
    failureSaid_ = false;
    // Both are updated only after the commit. A failed write leaves them as they were, and the
    // next period tries again.
    lastWritten_ = parts;
    lastFile_ = path;
    return true;
}

void Recovery::drop()
{
    const QString path = file();
    if (path == lastFile_)
        QFile::remove(path);
    // Forgetting the last bytes and path ends the claim on the file: one that appears there later
    // is left alone until it is offered.
    lastWritten_.clear();
    lastFile_.clear();
}

void Recovery::offer()
{
    const QString path = file();
    QFile found(path);
    if (!found.exists())
        return;
    // Stays empty both when the file cannot be opened and when its bytes are refused, so both
    // cases are set aside below.
    std::optional<RecoveryFile> read;
    if (found.open(QIODevice::ReadOnly))
        read = readRecoveryBytes(found.readAll());
    found.close();
    if (!read) {
        const QString aside = path + QStringLiteral(".danificado");
        // QFile::rename() does not overwrite, so an earlier damaged copy has to go first.
        QFile::remove(aside);
        QFile::rename(path, aside);
        showMessage(
            QStringLiteral("O arquivo de recuperação desta pasta está danificado e foi posto de lado: %1").arg(aside));
        return;
    }
    // Another folder's file under the same name is left to that folder.
    if (read->folder != realFolder(QDir::currentPath()))
        return;
    const QDateTime when = read->written;
    const QString time = when.date() == clock_().date() ? when.toString(QStringLiteral("HH:mm"))
                                                        : when.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    // The question runs an event loop in which the timer still fires; this flag makes writeNow()
    // return without touching the file being asked about.
    offering_ = true;
    const bool yes =
        askYesNo(QStringLiteral("Há alterações não salvas de %1: recuperar?\n%2").arg(time, recoverySummary(*read)));
    offering_ = false;
    // A question cut short by the end of the process answers nothing.
    if (ending_)
        return;
    // Claims the file. This must come before drop(), which removes only lastFile_, and before
    // writeNow(), which skips an existing file that is not ours.
    lastFile_ = path;
    lastWritten_.clear();
    if (!yes) {
        drop();
        return;
    }
    for (const auto& [name, part] : read->pages)
        for (EditorPage* page : pages_)
            if (page->objectName() == name)
                page->restoreRecovery(part);
    // Replaces the old file with what the pages report now, or removes it when they report nothing
    // unsaved.
    writeNow();
}

void onTerminationRequest(QObject* owner, std::function<void()> handler)
{
    const int fd = terminationSignalFd();
    if (fd < 0)
        return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, owner);
    // The handler runs from the event loop and not inside the signal handler, so it may use Qt
    // freely. The notifier is a child of `owner` and ends with it.
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [handler = std::move(handler)] {
        if (takeTerminationSignals())
            handler();
    });
}

} // namespace ulv
