#include "ui/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ulv {
namespace {

// Not owned: the installer keeps the sink alive until another one, or null, replaces it.
MessageSink* installedSink = nullptr;

void showBox(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, QString::fromUtf8(kAppTitle), text, QMessageBox::Ok, QApplication::activeWindow());
    // Names and typed texts are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void showMessage(const QString& text)
{
    if (installedSink)
        installedSink->message(text);
    else
        showBox(QMessageBox::NoIcon, text);
}

void showError(const QString& text)
{
    if (installedSink)
        installedSink->error(text);
    else
        showBox(QMessageBox::Critical, text);
}

bool askYesNo(const QString& text)
{
    if (installedSink)
        return installedSink->ask(text);
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kAppTitle), text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    box.setDefaultButton(QMessageBox::No);
    // Closing the box from its title bar counts as Escape, so it also answers "Não".
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

SaveAnswer askToSave(const QString& text)
{
    if (installedSink)
        return installedSink->askToSave(text);
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kAppTitle), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Save)->setText(QStringLiteral("Salvar"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Descartar"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveAnswer::save;
    case QMessageBox::Discard:
        return SaveAnswer::discard;
    // Escape and the title bar end here too, so only an explicit choice saves or discards.
    default:
        return SaveAnswer::cancel;
    }
}

namespace {

// "… não é mais o arquivo que o Load leu …": the files named, the first few
// when there are many.
QString overwriteQuestion(const QStringList& files)
{
    constexpr qsizetype kListed = 5;
    QString text;
    if (files.size() == 1) {
        text = QStringLiteral("%1 não é mais o arquivo que o Load leu: foi alterado, criado ou removido desde "
                              "então.\nSobrescrever mesmo assim?")
                   .arg(files.front());
    } else {
        text = QStringLiteral("Estes %1 arquivos não são mais os que o Load leu: foram alterados, criados ou "
                              "removidos desde então.\n")
                   .arg(files.size());
        text += files.mid(0, kListed).join(QLatin1Char('\n'));
        if (files.size() > kListed)
            text += QStringLiteral("\n… e mais %1.").arg(files.size() - kListed);
        text += QStringLiteral("\nSobrescrever todos mesmo assim?");
    }
    return text;
}

} // namespace

bool askToOverwrite(const QStringList& files, const QString& declined)
{
    if (files.isEmpty())
        return true;
    if (askYesNo(overwriteQuestion(files)))
        return true;
    showMessage(declined);
    return false;
}

OverwriteAnswer askToOverwriteOrReload(const QStringList& files, const QString& declined)
{
    if (files.isEmpty())
        return OverwriteAnswer::overwrite;
    const QString text = overwriteQuestion(files);
    OverwriteAnswer answer = OverwriteAnswer::keep;
    if (installedSink) {
        answer = installedSink->askToOverwrite(text);
    } else {
        QMessageBox box(QMessageBox::Question, QString::fromUtf8(kAppTitle), text, QMessageBox::Yes | QMessageBox::No,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
        QPushButton* reload = box.addButton(QStringLiteral("Recarregar do disco"), QMessageBox::ResetRole);
        reload->setObjectName(QStringLiteral("ButtonReloadFromDisk"));
        // Tab from "Não" reaches "Sim" first, as in the question without
        // the third button.
        QWidget::setTabOrder(box.button(QMessageBox::No), box.button(QMessageBox::Yes));
        QWidget::setTabOrder(box.button(QMessageBox::Yes), reload);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        box.exec();
        if (box.clickedButton() == reload)
            answer = OverwriteAnswer::reload;
        else if (box.clickedButton() == box.button(QMessageBox::Yes))
            answer = OverwriteAnswer::overwrite;
    }
    if (answer == OverwriteAnswer::keep)
        showMessage(declined);
    return answer;
}

MessageSink* setMessageSink(MessageSink* sink)
{
    // Handing back the old sink lets a caller restore it afterwards, so installations can nest.
    MessageSink* previous = installedSink;
    installedSink = sink;
    return previous;
}

} // namespace ulv
