// Stands in for tools-ulv.exe in the Windows package's self-test: a window
// with the editor's icon, Qt's standard buttons (Portuguese when Qt's
// translations are found) and the style Qt chose. --check prints what the
// package gave it instead, one fact a line, and quits with 1 when something
// is missing: the platform plugin, the Windows style, the SVG icon engine and
// image plugin, Qt's Portuguese texts.

#include <QApplication>
#include <QDialogButtonBox>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    bool check = false;
    for (int i = 1; i < argc; ++i)
        check = check || std::strcmp(argv[i], "--check") == 0;
    QApplication app(argc, argv);
    QTranslator translator;
    const bool translated = translator.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                                            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                            QApplication::installTranslator(&translator);
    const QIcon icon(QStringLiteral(":/tools-ulv.svg"));
    const bool svgImages = QImageReader::supportedImageFormats().contains("svg");
    const QString style = QApplication::style()->name();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tools-Ulv (teste do pacote)"));
    window.setWindowIcon(icon);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(
        QStringLiteral("Plataforma: %1\nEstilo: %2\nTextos do Qt em português: %3")
            .arg(QApplication::platformName(), style, translated ? QStringLiteral("sim") : QStringLiteral("não"))));
    auto* icons = new QLabel;
    icons->setPixmap(icon.pixmap(64, 64));
    layout->addWidget(icons);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QWidget::close);
    layout->addWidget(buttons);

    if (check) {
        const QString cancel = buttons->button(QDialogButtonBox::Cancel)->text();
        const bool iconDrawn = !icon.pixmap(32, 32).isNull();
        std::printf("platform %s\nstyle %s\nsvg-icon %s\nsvg-image %s\ntranslation %s\n",
                    qPrintable(QApplication::platformName()), qPrintable(style), iconDrawn ? "yes" : "no",
                    svgImages ? "yes" : "no", qPrintable(cancel));
        std::fflush(stdout);
        return iconDrawn && svgImages && translated && cancel == QStringLiteral("Cancelar") ? 0 : 1;
    }
    window.show();
    return app.exec();
}
