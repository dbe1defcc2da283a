#include "app/StartUp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
        "Uso: tools-ulv [PASTA]\n"
        "Abre o editor na pasta de trabalho do servidor PASTA (sem ela, na pasta atual):\n"
        "npc/, NPCGener.txt, a lista de itens e ItemEffect.h são lidos e gravados ali.\n"
        "\n"
        "  --help           mostra este texto\n"
        "  --print-caption  mostra a janela, imprime o título e o tamanho e fecha\n"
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
    return QStringLiteral("sem tela gráfica (DISPLAY e WAYLAND_DISPLAY vazios): abra o editor numa sessão gráfica, "
                          "por ssh -X ou com xvfb-run; sem tela, use o programa 'ulv'.");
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

} // namespace ulv
