#include "app/StartUp.h"

#include "creatures/Creatures.h"
#include "items/Effects.h"
#include "items/Items.h"
#include "spawns/Spawns.h"

#include <QApplication>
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

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ulv {

StartOptions parseStartOptions(const QStringList& arguments)
{
    StartOptions options;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            options.help = true;
        } else if (!optionsEnded && argument == QLatin1String("--version")) {
            options.version = true;
        } else if (!optionsEnded && argument == QLatin1String("--print-caption")) {
            options.printCaption = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            options.error = QStringLiteral("opção desconhecida: %1").arg(argument);
            return options;
        } else if (argument.isEmpty()) {
            // A launcher that had no folder to pass may pass an empty one.
        } else if (options.folder.isEmpty()) {
            options.folder = argument;
        } else {
            options.error = QStringLiteral("uma pasta só, não também %1").arg(argument);
            return options;
        }
    }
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

bool hasWindowSystem(int argc, char** argv)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

QString noWindowSystemHint()
{
    return QStringLiteral("sem tela gráfica (DISPLAY e WAYLAND_DISPLAY vazios): abra o editor numa sessão gráfica "
                          "ou por ssh -X; sem tela, use o programa 'ulv'.");
}

QString enterWorkFolder(const QString& folder)
{
    const QString full = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return QStringLiteral("Pasta não encontrada: %1").arg(full);
    if (!ec && !std::filesystem::is_directory(status))
        return QStringLiteral("Não é uma pasta: %1").arg(full);
    if (!ec)
        std::filesystem::current_path(path, ec);
    if (ec)
        return QStringLiteral("Não foi possível abrir a pasta %1: %2.")
            .arg(full, QString::fromLocal8Bit(ec.message().c_str()));
    return {};
}

ServerFile serverFileOf(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return {};
    const QString name = info.fileName();
    const QString folder = QDir::cleanPath(info.absolutePath());
    if (name == QString::fromLatin1(Spawns::kDefaultPath).section(QLatin1Char('/'), -1))
        return {folder, QStringLiteral("SpawnPage"), name};
    if (name == QLatin1String(Effects::kDefaultPath))
        return {folder, QStringLiteral("ItemPage"), name};
    if (QFileInfo(folder).fileName() == QLatin1String("npc"))
        return {QDir::cleanPath(folder + QStringLiteral("/..")), QStringLiteral("CreaturePage"),
                QStringLiteral("npc/") + name};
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
    QPalette desktop = QApplication::palette();
    // Every colour counts as set, so that Fusion's own palette fills in none.
    desktop.setResolveMask(~QPalette::ResolveMask(0));
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
        QApplication::setPalette(desktop);
    }
}

bool isServerFolder(const QString& folder)
{
    const QDir dir(folder);
    return QFileInfo(dir.filePath(QString::fromLatin1(Creatures::kDefaultFolder))).isDir() ||
           QFileInfo(dir.filePath(QString::fromLatin1(Spawns::kDefaultPath))).isFile() ||
           QFileInfo(dir.filePath(QString::fromLatin1(Items::kDefaultPath))).isFile();
}

QSettings editorSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tools-Ulv"),
                     QStringLiteral("tools-ulv"));
}

namespace {
const QString kRecentKey = QStringLiteral("folders/recent");
}

QStringList recentFolders()
{
    QStringList folders = editorSettings().value(kRecentKey).toStringList();
    folders.removeAll(QString());
    return folders.mid(0, kRecentFolderCount);
}

void addRecentFolder(const QString& folder)
{
    const QString full = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList folders = recentFolders();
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
    if (!recent.isEmpty() && QFileInfo(recent.first()).isDir())
        return recent.first();
    QString start = QDir::homePath();
    if (!recent.isEmpty()) {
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
    delete translator;
    return false;
}

} // namespace ulv
