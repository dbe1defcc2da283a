/*
 * Settles what the editor runs with before its window opens: the arguments become a StartOptions,
 * a folder or server file becomes a working folder, and the application gets its style and Qt's
 * translations. Parsing works on plain strings and needs no application object, while the style
 * and translation functions need one to exist. The folder functions share two pieces of state, the
 * process's current folder and the list of recent folders in the settings. Failures come back as
 * texts or empty values for the caller to act on.
 */
#include "app/StartUp.h"

#include "creatures/Creatures.h"
#include "items/Effects.h"
#include "items/Items.h"
#include "spawns/Spawns.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace ulv {

namespace {

// Qt's own options, which Qt takes from the command line itself: with a
// value ("-style Fusion", "-style=Fusion"), then without one. The X11 ones
// are taken where the editor runs on X11.
const char* const kQtValueOptions[] = {"platform",
                                       "platformpluginpath",
                                       "platformtheme",
                                       "plugin",
                                       "qwindowgeometry",
                                       "qwindowtitle",
                                       "qwindowicon",
                                       "session",
                                       "style",
                                       "stylesheet",
                                       "qmljsdebugger",
                                       "display",
                                       "geometry",
                                       "title",
                                       "icon",
                                       "name",
                                       "visual"};
const char* const kQtFlags[] = {"reverse", "widgetcount", "testability", "nograb", "dograb", "sync"};

// A lone "-" is no option; the parser too takes it as a positional argument.
bool looksLikeOption(const QString& argument)
{
    return argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
}

// An option's name as the parser knows it: without its dashes and value.
QString nameOf(const QString& argument)
{
    // "--style=Fusion" and "-style" both give "style", the form in which the parser reports
    // unknown names.
    const QString bare = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    return bare.section(QLatin1Char('='), 0, 0);
}

} // namespace

StartOptions parseStartOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Single-dash words are whole names, as Qt's own options are.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption printCaption(QStringLiteral("print-caption"));
    parser.addOptions({help, version, printCaption});
    // Qt's options are declared so that their values are not taken for the folder: in "-style
    // Fusion /srv/game" only "/srv/game" is positional.
    for (const char* name : kQtValueOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("valor")));
    for (const char* name : kQtFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
    // parse() reports a fault by its result and neither prints nor exits, as process() would. It
    // takes the first entry for the program name, hence the one put in front.
    const bool parsed = parser.parse(QStringList{QStringLiteral("tools-ulv")} + arguments);

    StartOptions options;
    // Only the options before "--"; ours only as the help spells them.
    const qsizetype end =
        arguments.contains(QStringLiteral("--")) ? arguments.indexOf(QStringLiteral("--")) : arguments.size();
    const QStringList ours{QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--version"),
                           QStringLiteral("--print-caption")};
    // Gives `end` when none of the spellings is there, so an absent option compares as later than
    // any present one.
    const auto firstOf = [&](const QStringList& spellings) {
        for (qsizetype i = 0; i < end; ++i)
            if (spellings.contains(arguments[i]))
                return i;
        return end;
    };
    // The first of --help and --version answers.
    const qsizetype helpAt = firstOf({ours[0], ours[1]}), versionAt = firstOf({ours[2]});
    // With "--version --help" the positions are 1 and 0, so only the version is answered. With
    // neither, both positions equal `end` and both flags stay false.
    options.help = helpAt < versionAt;
    options.version = versionAt < helpAt;
    options.printCaption = firstOf({ours[3]}) < end;
    options.platformGiven = parser.isSet(QStringLiteral("platform"));

    // A launcher that had no folder to pass may pass an empty one.
    QStringList folders = parser.positionalArguments();
    // Done before the folders are counted, so an empty argument neither becomes the folder nor
    // makes a real one the second.
    folders.removeAll(QString());
    if (!folders.isEmpty())
        options.folder = folders.first();

    // The first fault on the command line is said: an option that is none
    // (ours spelled otherwise too), a flag given a value, an option left
    // without its value ...
    const QStringList unknown = parser.unknownOptionNames();
    qsizetype badOption = -1;
    for (qsizetype i = 0; i < end && badOption < 0; ++i) {
        const QString& argument = arguments[i];
        if (!looksLikeOption(argument))
            continue;
        const QString name = nameOf(argument);
        // True for every name that takes no value, unknown ones included. When parsing failed
        // without an unknown name, two faults are looked for: a flag with a value, as in
        // "-sync=1", and a value option standing last, as in "-style" with nothing after it.
        const bool flag = std::find(std::begin(kQtValueOptions), std::end(kQtValueOptions), name.toStdString()) ==
                          std::end(kQtValueOptions);
        if (name == QLatin1String("h") || name == QLatin1String("help") || name == QLatin1String("version") ||
            name == QLatin1String("print-caption"))
            badOption = ours.contains(argument) ? -1 : i;
        else if (unknown.contains(name) ||
                 (!parsed && unknown.isEmpty() && flag && argument.contains(QLatin1Char('='))) ||
                 (!parsed && unknown.isEmpty() && !flag && i + 1 == end))
            badOption = i;
    }
    // ... or a second folder.
    qsizetype secondFolder = -1;
    // The search starts after the first folder, so the same folder given twice is found at its
    // second place and refused as well.
    if (folders.size() > 1)
        secondFolder = arguments.indexOf(folders[1], arguments.indexOf(folders[0]) + 1);
    // Whichever fault stands further left is the one said. The other fields are already filled in
    // by then, so a caller has to look at `error` before using them.
    if (badOption >= 0 && (secondFolder < 0 || badOption < secondFolder))
        options.error = QStringLiteral("opção desconhecida: %1").arg(arguments[badOption]);
    else if (secondFolder >= 0)
        options.error = QStringLiteral("uma pasta só, não também %1").arg(folders[1]);
    return options;
}

QString startUsage()
{
    return QStringLiteral(
        "Uso: tools-ulv [PASTA | ARQUIVO]\n"
        "Abre o editor na pasta de trabalho do servidor PASTA: npc/, NPCGener.txt,\n"
        "a lista de itens e ItemEffect.h são lidos e gravados ali. Sem PASTA, fica na\n"
        "pasta atual se ela tem esses arquivos; senão abre a última pasta usada ou,\n"
        "na primeira vez, pergunta qual.\n"
        "Com um ARQUIVO do servidor (NPCGener.txt, uma criatura em npc/, uma lista de\n"
        "itens .csv ou ItemEffect.h), trabalha na pasta do servidor que o contém e\n"
        "mostra a página dele.\n"
        "\n"
        "  -h, --help  mostra este texto\n"
        "  --version   mostra a versão\n"
        "  --          o que vem depois é a pasta, mesmo que comece com '-'\n"
        "\n"
        "Sem tela gráfica, o programa 'ulv' trabalha nos mesmos arquivos.\n");
}

bool hasWindowSystem(const StartOptions& options)
{
    // A variable that is set but empty counts as missing.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return options.platformGiven;
}

QString noWindowSystemHint()
{
    return QStringLiteral("sem tela gráfica (DISPLAY e WAYLAND_DISPLAY vazios): abra o editor numa sessão gráfica "
                          "ou por ssh -X; sem tela, use o programa 'ulv'.");
}

QString enterWorkFolder(const QString& folder)
{
    const QString full = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The path in the file system's own encoding, for the standard library. The calls below take
    // an error_code, so a failure becomes a text and not an exception.
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Tested before `ec`, because a missing path may set `ec` too, and this message is the clearer
    // one.
    if (status.type() == std::filesystem::file_type::not_found)
        return QStringLiteral("Pasta não encontrada: %1").arg(full);
    if (!ec && !std::filesystem::is_directory(status))
        return QStringLiteral("Não é uma pasta: %1").arg(full);
    if (!ec)
        std::filesystem::current_path(path, ec);
    // Reached both when the status could not be read and when entering failed, for instance in a
    // folder without permission to enter it.
    if (ec)
        return QStringLiteral("Não foi possível abrir a pasta %1: %2.")
            .arg(full, QString::fromLocal8Bit(ec.message().c_str()));
    return {};
}

ServerFile serverFileOf(const QString& file)
{
    const QFileInfo info(file);
    // A folder or a missing path gives the empty result. Links are followed, so a link to a file
    // counts as a file.
    if (!info.isFile())
        return {};
    const QString name = info.fileName();
    const QString folder = QDir::cleanPath(info.absolutePath());
    // The order of the tests decides: the spawn and effects files are known by name wherever they
    // lie, and inside npc/ even a .csv file counts as a creature.
    if (name == QString::fromLatin1(Spawns::kDefaultPath).section(QLatin1Char('/'), -1))
        return {folder, QStringLiteral("SpawnPage"), name};
    if (name == QLatin1String(Effects::kDefaultPath))
        return {folder, QStringLiteral("ItemPage"), name};
    // "/srv/game/npc/Kobold" gives the folder "/srv/game" and the path "npc/Kobold". Only files
    // directly in npc/ match, since just the last folder's name is compared.
    if (QFileInfo(folder).fileName() == QLatin1String("npc"))
        return {QDir::cleanPath(folder + QStringLiteral("/..")), QStringLiteral("CreaturePage"),
                QStringLiteral("npc/") + name};
    // Matches "List.csv", "LIST.CSV" and "List.csv[123]", but not "List.csv.bak" or "List.csv[]":
    // the name must end there, and the brackets need at least one digit.
    static const QRegularExpression itemList(QStringLiteral("\\.csv(\\[[0-9]+\\])?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (itemList.match(name).hasMatch())
        return {folder, QStringLiteral("ItemPage"), name};
    return {};
}

void useEditorStyle()
{
    // The palette of the desktop's theme and style (the style is made on its
    // first use); Fusion keeps it.
    QApplication::style();
    // Copied before the style changes, because setting a style can replace the application's
    // palette.
    QPalette desktop = QApplication::palette();
    // Every colour counts as set, so that Fusion's own palette fills in none.
    desktop.setResolveMask(~QPalette::ResolveMask(0));
    // create() gives null when there is no such style; the desktop's style and palette then stay
    // as they are.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        // The application takes ownership of the style, so it is not deleted here. The palette
        // follows it, so that the desktop's colours are the ones that remain.
        QApplication::setStyle(fusion);
        QApplication::setPalette(desktop);
    }
}

bool isServerFolder(const QString& folder)
{
    const QDir dir(folder);
    // One match is enough, and the kind counts: a plain file named like the creature folder does
    // not qualify. The effects file is not looked for.
    return QFileInfo(dir.filePath(QString::fromLatin1(Creatures::kDefaultFolder))).isDir() ||
           QFileInfo(dir.filePath(QString::fromLatin1(Spawns::kDefaultPath))).isFile() ||
           QFileInfo(dir.filePath(QString::fromLatin1(Items::kDefaultPath))).isFile();
}

namespace {
const QString kRecentKey = QStringLiteral("folders/recent");
}

QStringList recentFolders()
{
    QStringList folders = editorSettings().value(kRecentKey).toStringList();
    // Empty entries go before the list is cut, so they take none of the places.
    folders.removeAll(QString());
    return folders.mid(0, kRecentFolderCount);
}

void addRecentFolder(const QString& folder)
{
    const QString full = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList folders = recentFolders();
    // Removing before prepending moves a known folder to the front instead of listing it twice.
    // The path is made absolute and cleaned first, so "/srv/a/../b" and "/srv/b" are one entry.
    // With five others stored, the oldest drops off below.
    folders.removeAll(full);
    folders.prepend(full);
    editorSettings().setValue(kRecentKey, folders.mid(0, kRecentFolderCount));
}

QString folderToStartIn(const FolderChooser& choose)
{
    if (isServerFolder(QDir::currentPath()))
        return {};
    // Only the last folder: another server's folder must not open silently
    // in its place.
    const QStringList recent = recentFolders();
    // A last folder that is gone, such as one on an unmounted disk, is not replaced by the next in
    // the list; the user is asked.
    if (!recent.isEmpty() && QFileInfo(recent.first()).isDir())
        return recent.first();
    QString start = QDir::homePath();
    if (!recent.isEmpty()) {
        // Climbs to the nearest parent that still exists, so the chooser opens close to the lost
        // folder. For "/mnt/disk/game" it tries "/mnt/disk" and then "/mnt"; at "/" it stops, and
        // the home folder is kept.
        for (QString up = QFileInfo(recent.first()).path(); up != QLatin1String("/"); up = QFileInfo(up).path()) {
            if (QFileInfo(up).isDir()) {
                start = up;
                break;
            }
        }
    }
    return choose(start);
}

bool loadQtTranslations()
{
    // The editor speaks Brazilian Portuguese whatever the desktop's language,
    // so Qt's texts follow it (qtbase_pt_BR, else qtbase_pt).
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        return true;
    // Not in use after a failure, so it is freed now rather than kept until the application ends.
    delete translator;
    return false;
}

} // namespace ulv
